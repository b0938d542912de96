/*
 * Dialog that shows the report store's template rows in a read-only grid and returns the CODIGO_RP
 * of the row the operator prints. The grid reads the dataset through a DataSetModel wrapped by
 * SelectionColumns, which retitles the description column and shows the standard mark as text.
 * Moving the grid's current row moves the dataset's current row, so btnImprimirClick reads the
 * code of the highlighted row. Choose centres the dialog, runs it modally and returns 0 unless
 * Imprimir or a double click accepted it.
 */
#include "reports/FSelecRel.h"

#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "reports/ReportStore.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's titles and the standard mark as text ("1 - Sim" / "0 - Não").
class SelectionColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the displayed text of PADRAO_RP changes: PadraoText receives the raw value from
    // ValueRole.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == padraoColumn())
            return TReportStore::PadraoText(QIdentityProxyModel::data(index, DataSetModel::ValueRole));
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == columnOf("DESCRICAO_RP"))
            return QStringLiteral("Relatórios");
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // Returns -1 when no source model is set; that never matches a column, so both overrides fall
    // through to the source.
    int columnOf(const char* field) const {
        auto* source = static_cast<DataSetModel*>(sourceModel());
        return source ? source->columnOf(QString::fromLatin1(field)) : -1;
    }
    int padraoColumn() const { return columnOf("PADRAO_RP"); }
};

// Each button uses the standard image list and an action name, and is owned by parent.
TMDButton* button(const QString& caption, const QString& action, const char* name, QWidget* parent) {
    auto* b = new TMDButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setImageList(&imPadrao());
    b->setAction(action);
    return b;
}

} // namespace

TfrmFastRepSelec::TfrmFastRepSelec(ClientDataSet& templates, QWidget* parent)
    : QDialog(parent), templates_(templates) {
    setObjectName(QStringLiteral("frmFastRepSelec"));
    setWindowTitle(QStringLiteral("Relatórios disponíveis"));
    // Each field is found by name and its visible flag set to false; a field that is missing is
    // skipped.
    for (const char* hidden : {"ORDEM_RP", "USUARIO_RP"})
        if (Field* f = templates_.findField(QString::fromLatin1(hidden)))
            f->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Selecione o relatório "), this);
    auto* groupLayout = new QVBoxLayout(group);
    dbgRelatorios_ = new QTableView(group);
    dbgRelatorios_->setObjectName(QStringLiteral("dbgRelatorios"));
    model_ = new DataSetModel(&templates_, this);
    auto* columns = new SelectionColumns(this);
    columns->setSourceModel(model_);
    dbgRelatorios_->setModel(columns);
    dbgRelatorios_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRelatorios_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRelatorios_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRelatorios_->verticalHeader()->hide();
    dbgRelatorios_->horizontalHeader()->setStretchLastSection(false);
    // The description column takes the spare width; if it is not found, the columns keep their
    // default sizes.
    const int desc = model_->columnOf(QStringLiteral("DESCRICAO_RP"));
    if (desc >= 0)
        dbgRelatorios_->horizontalHeader()->setSectionResizeMode(desc, QHeaderView::Stretch);
    groupLayout->addWidget(dbgRelatorios_);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    btnImprimir_ = button(QStringLiteral("Imprimir"), QStringLiteral("IMPRIMIR"), "btnImprimir", this);
    btnAlterar_ = button(QStringLiteral("Alterar"), QStringLiteral("ALTERAR"), "btnAlterar", this);
    btnFechar_ = button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), "btnFechar", this);
    // Alterar is created but stays hidden and disabled.
    btnAlterar_->setVisible(false);
    btnAlterar_->setEnabled(false);
    buttons->addWidget(btnImprimir_);
    buttons->addWidget(btnAlterar_);
    buttons->addStretch(1);
    buttons->addWidget(btnFechar_);
    layout->addLayout(buttons);

    // The grid's row and the dataset's current row move together.
    connect(dbgRelatorios_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, such as when the selection is cleared, leaves the
                // dataset's row where it was.
                if (current.isValid())
                    model_->setCurrentRow(current.row());
            });
    // The grid opens on the dataset's current row; with no current row (-1) nothing is selected.
    const int row = templates_.currentRow();
    if (row >= 0)
        dbgRelatorios_->selectRow(row);
    // A double click does the same as Imprimir.
    connect(dbgRelatorios_, &QTableView::doubleClicked, this, [this] { btnImprimirClick(); });
    connect(btnImprimir_, &QPushButton::clicked, this, &TfrmFastRepSelec::btnImprimirClick);
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(560, 340);
}

TfrmFastRepSelec::~TfrmFastRepSelec() = default;

void TfrmFastRepSelec::btnImprimirClick() {
    // An empty dataset still accepts the dialog, but with code 0, so Choose returns 0.
    code_ = templates_.isEmpty() ? 0 : templates_.value(QStringLiteral("CODIGO_RP")).toInt();
    accept();
}

int TfrmFastRepSelec::Choose() {
    // Reset so that a code from an earlier run of the same dialog cannot be returned.
    code_ = 0;
    // Centred on the screen, as the suite's dialogs open.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Fechar, Esc or closing the window rejects the dialog, which forces the result to 0.
    if (exec() != QDialog::Accepted)
        code_ = 0;
    return code_;
}
