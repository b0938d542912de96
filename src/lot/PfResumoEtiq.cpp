/*
 * Builds the box summary dialog of the lot screen: a grid of summary groups over cdsResEtiq and
 * size cells over cdsResEtiqGrade, both data sets of TLoteCxUnitData. Nothing here fills them;
 * they show whatever BuildSummary last built. The panel is built hidden and then hosted modally by
 * a TMDPanelForm. Its single Fechar button closes the host form.
 */
#include "lot/PfResumoEtiq.h"

#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"
#include "kit/DlgDataGrid.h"
#include "kit/DlgSizeCells.h"
#include "lot/LoteCxUnitData.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PfResumoEtiq::PfResumoEtiq(TLoteCxUnitData& data, QWidget* screen) : QObject(screen), data_(data) {
    setObjectName(QStringLiteral("PfResumoEtiq"));
    buildPanel(screen);
    // The panel exists before the form, so setPanel can host it; the form itself only gets a
    // caption, borders and centering.
    pfResumoEtiq_ = new TMDPanelForm(this, QStringLiteral("pfResumoEtiq"));
    TFormConfig& config = pfResumoEtiq_->FormConfig();
    config.Caption = QStringLiteral("Resumo Caixa Unitária");
    config.BorderIcons = TFormConfig::biSystemMenu;
    config.Position = TFormConfig::poScreenCenter;
    config.BorderStyle = TFormConfig::bsSingle;
    pfResumoEtiq_->setKeyPreview(false);
    pfResumoEtiq_->setPanel(panel_);
    // The close handler runs inside RunGuarded, as the search dialog's handlers do.
    connect(MDButton1_, &QPushButton::clicked, this, [this] { RunGuarded([this] { MDButton1Click(); }); });
}

PfResumoEtiq::~PfResumoEtiq() = default;

void PfResumoEtiq::buildPanel(QWidget* screen) {
    panel_ = new TMDDesignPanel(screen);
    panel_->hide();
    panel_->resize(DesignWidth, DesignHeight);

    dbgResEtiq_ = new DlgDataGrid(panel_);
    dbgResEtiq_->setObjectName(QStringLiteral("dbgResEtiq"));
    dbgResEtiq_->setFocusPolicy(Qt::StrongFocus);
    dbgResEtiq_->setDataSet(data_.cdsResEtiq());
    dbgResEtiq_->setAlternateRowColor(QColor(217, 255, 217));
    dbgResEtiq_->setColumns({{QStringLiteral("PROD"), 70},
                             {QStringLiteral("DESC_PROD"), 200},
                             {QStringLiteral("PADRON"), 70},
                             {QStringLiteral("DESC_PADRON"), 170},
                             {QStringLiteral("DESC_MARCA"), 0}},
                            QStringLiteral("DESC_MARCA"));

    // The size cells follow cdsResEtiqGrade, the sizes of the group that is current in the grid
    // above.
    dbgResEtiqGrade_ = new DlgSizeCells(panel_);
    dbgResEtiqGrade_->setObjectName(QStringLiteral("dbgResEtiqGrade"));
    dbgResEtiqGrade_->setDataSet(data_.cdsResEtiqGrade());

    MDButton1_ = new TMDButton(QStringLiteral("Fechar"), panel_);
    MDButton1_->setObjectName(QStringLiteral("MDButton1"));
    MDButton1_->setImageList(&imPadrao());
    MDButton1_->setAction(QStringLiteral("FECHAR"));
    MDButton1_->setMinimumWidth(95);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MDButton1_);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(3, 3, 3, 6);
    column->setSpacing(6);
    column->addWidget(dbgResEtiq_, 1);
    // Stretch 0 and centered: the size cells keep their own size while the group grid above takes
    // the extra height.
    column->addWidget(dbgResEtiqGrade_, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
}

int PfResumoEtiq::ShowModal() { return pfResumoEtiq_->ShowModal(); }

void PfResumoEtiq::MDButton1Click() { pfResumoEtiq_->HostForm()->close(); }
