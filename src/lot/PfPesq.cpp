/*
 * Builds the lot search dialog of the lot screen and wires it to TLoteCxUnitData. The constructor
 * builds a hidden design panel, then gives it to a TMDPanelForm that shows it modally. Each
 * opening clears the filters and resets the search. Pesquisar packs the four filters into a
 * LotSearchFilter for Search, whose results fill cdsPesq, the data set the grid shows. Selecionar
 * or a double-click opens the current row's lot, emits lotSelected and closes the host form.
 */
#include "lot/PfPesq.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uMDEdit.h"
#include "kit/uPanelForm.h"
#include "kit/DlgDataGrid.h"
#include "kit/DlgDateEdit.h"
#include "lot/LoteCxUnitData.h"
#include "lot/LotTexts.h"
#include "utils/MessageBoxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The lot number takes digits and backspace from the keyboard; every other key that types a
// character (Ctrl+V included, so nothing is pasted by keyboard) is dropped. Keys that type
// nothing (arrows, Delete, Home) pass.
void edNumLotePesqKeyPress(int& key, Qt::KeyboardModifiers) {
    // Qt gives keys that type nothing codes from Key_Escape upward, so those pass untouched; below
    // it the code is the character itself, e.g. Qt::Key_5 is the code of '5' and Qt::Key_V of 'V'.
    if (key == Qt::Key_Backspace || key >= Qt::Key_Escape)
        return;
    QChar ch = QChar(char16_t(key));
    DigitsOnlyKey(ch);
    // A null character after DigitsOnlyKey marks the key as refused, and setting key to 0 drops
    // it.
    if (ch.isNull())
        key = 0;
}

// Every button here shares the standard image list, an action name and a 95-pixel minimum width,
// so the button rows line up.
TMDButton* makeButton(const QString& caption, const QString& action, QWidget* parent, const char* name) {
    auto* button = new TMDButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setImageList(&imPadrao());
    button->setAction(action);
    button->setMinimumWidth(95);
    return button;
}

} // namespace

PfPesq::PfPesq(TLoteCxUnitData& data, QWidget* screen) : QObject(screen), data_(data) {
    setObjectName(QStringLiteral("PfPesq"));
    // The panel is built first because setPanel below hands it to the form; buildPanel already
    // binds the grid to data_.cdsPesq(), which works because data_ is bound in the initializer
    // list.
    buildPanel(screen);
    pfPesq_ = new TMDPanelForm(this, QStringLiteral("pfPesq"));
    TFormConfig& config = pfPesq_->FormConfig();
    config.Caption = QStringLiteral("Pesquisar");
    config.BorderIcons = TFormConfig::biSystemMenu;
    config.Position = TFormConfig::poScreenCenter;
    config.BorderStyle = TFormConfig::bsSingle;
    // OnShow fires at every opening, so the reset in pfPesqShow happens each time, not once.
    pfPesq_->Events().OnShow = [this](QObject*) { pfPesqShow(); };
    pfPesq_->setKeyPreview(false);
    pfPesq_->setPanel(panel_);

    // Runs each handler inside RunGuarded, so an EDatabaseError thrown by Search or
    // SelectCurrentLot reaches the guard instead of leaving the Qt slot; the grid's double-click
    // shares the Selecionar handler.
    auto guarded = [this](void (PfPesq::*handler)()) { return [this, handler] { RunGuarded([&] { (this->*handler)(); }); }; };
    connect(btPesq_, &QPushButton::clicked, this, guarded(&PfPesq::btPesqClick));
    connect(btSelecLote_, &QPushButton::clicked, this, guarded(&PfPesq::btSelecLoteClick));
    connect(dbgPesq_, &QAbstractItemView::doubleClicked, this, guarded(&PfPesq::btSelecLoteClick));
    connect(btFecharPesq_, &QPushButton::clicked, this, guarded(&PfPesq::btFecharPesqClick));
}

PfPesq::~PfPesq() = default;

void PfPesq::buildPanel(QWidget* screen) {
    // Parented to the screen and hidden until the panel form shows it, at its design size of 491
    // by 292.
    panel_ = new TMDDesignPanel(screen);
    panel_->hide();
    panel_->resize(DesignWidth, DesignHeight);

    auto* filters = new QGroupBox(QStringLiteral(" Filtros "), panel_);
    filters->setObjectName(QStringLiteral("gbFiltros"));
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    edNumLotePesq_ = new TMDEdit(filters);
    edNumLotePesq_->setObjectName(QStringLiteral("edNumLotePesq"));
    edNumLotePesq_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edNumLotePesq_->setMaxLength(10);
    edNumLotePesq_->setFixedWidth(80);
    edNumLotePesq_->setOnKeyDown(&edNumLotePesqKeyPress);
    edDescPesq_ = new QLineEdit(filters);
    edDescPesq_->setObjectName(QStringLiteral("edDescPesq"));
    edDescPesq_->setMaxLength(100);
    dtPesqIni_ = new DlgDateEdit(filters);
    dtPesqIni_->setObjectName(QStringLiteral("dtPesqIni"));
    dtPesqFim_ = new DlgDateEdit(filters);
    dtPesqFim_->setObjectName(QStringLiteral("dtPesqFim"));
    btPesq_ = makeButton(QStringLiteral("Pesquisar"), QStringLiteral("PESQUISAR"), filters, "btPesq");

    auto label = [filters](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, filters);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Lote"), edNumLotePesq_), 0, 0);
    grid->addWidget(edNumLotePesq_, 0, 1);
    grid->addWidget(label(QStringLiteral("Descrição"), edDescPesq_), 0, 2);
    grid->addWidget(edDescPesq_, 0, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Data Inicial"), dtPesqIni_), 1, 0);
    grid->addWidget(dtPesqIni_, 1, 1);
    grid->addWidget(label(QStringLiteral("Final"), dtPesqFim_), 1, 2);
    grid->addWidget(dtPesqFim_, 1, 3);
    grid->addWidget(btPesq_, 1, 5);
    // Column 4 is the only one that stretches, so on row 1 the Pesquisar button in column 5 stays
    // at the right edge.
    grid->setColumnStretch(4, 1);

    dbgPesq_ = new DlgDataGrid(panel_);
    dbgPesq_->setObjectName(QStringLiteral("dbgPesq"));
    dbgPesq_->setFocusPolicy(Qt::StrongFocus);
    dbgPesq_->setDataSet(data_.cdsPesq());
    dbgPesq_->setAlternateRowColor(QColor(230, 255, 255));
    dbgPesq_->setColumns({{QStringLiteral("ID_CL"), 60},
                          {QStringLiteral("DESCRICAO_CL"), 200},
                          {QStringLiteral("DATA_CL"), 80},
                          {QStringLiteral("USUARIO_CL"), 0}},
                         QStringLiteral("USUARIO_CL"));

    btSelecLote_ = makeButton(QStringLiteral("Selecionar"), QStringLiteral("OK2"), panel_, "btSelecLote");
    btFecharPesq_ = makeButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), panel_, "btFecharPesq");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btSelecLote_);
    buttons->addWidget(btFecharPesq_);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addWidget(filters);
    column->addWidget(dbgPesq_, 1);
    column->addLayout(buttons);

    // Tab runs through the filters, Pesquisar, the results and then the two buttons, whatever the
    // creation order.
    QWidget::setTabOrder(edNumLotePesq_, edDescPesq_);
    QWidget::setTabOrder(edDescPesq_, dtPesqIni_);
    QWidget::setTabOrder(dtPesqIni_, dtPesqFim_);
    QWidget::setTabOrder(dtPesqFim_, btPesq_);
    QWidget::setTabOrder(btPesq_, dbgPesq_);
    QWidget::setTabOrder(dbgPesq_, btSelecLote_);
    QWidget::setTabOrder(btSelecLote_, btFecharPesq_);
}

int PfPesq::ShowModal() { return pfPesq_->ShowModal(); }

void PfPesq::pfPesqShow() {
    edNumLotePesq_->clear();
    edDescPesq_->clear();
    dtPesqIni_->clear();
    dtPesqFim_->clear();
    // Focus lands on the lot number so a number can be typed at once.
    edNumLotePesq_->setFocus();
    data_.ResetSearch();
}

void PfPesq::btPesqClick() {
    LotSearchFilter filter;
    filter.lotNumber = edNumLotePesq_->text();
    filter.description = edDescPesq_->text();
    filter.startDate = dtPesqIni_->value();
    filter.endDate = dtPesqFim_->value();
    // Search refuses a lot number holding anything but digits and empties the results; the key
    // filter stops only typed non-digits, so text that arrives another way still reaches this
    // check.
    if (!data_.Search(filter))
        ShowWarning(LotTexts::LotNumberDigitsOnly());
}

void PfPesq::btSelecLoteClick() {
    // With no rows SelectCurrentLot returns false; the dialog then stays open and emits nothing.
    if (!data_.SelectCurrentLot())
        return;
    // Emitted before the close, when the lot is already open in data_, so listeners see the new
    // lot.
    emit lotSelected();
    pfPesq_->HostForm()->close();
}

void PfPesq::btFecharPesqClick() { pfPesq_->HostForm()->close(); }
