/*
 * Hosts a TfrmCadTabelaTIPI as the only child of a TSearchWindow dialog. It answers the lookup
 * side's questions (result grid, whether there are rows, the current value, the double-click
 * handler) by asking that window and its data module's cdsItens. The embedded window's finish
 * handler ends the dialog with the result it reports.
 */
#include "tipi/TipiSearchWindow.h"

#include "data/ClientDataSet.h"
#include "lookup/uMDConfigPesq.h"
#include "tipi/DTabelaTIPI.h"
#include "tipi/FCadTabelaTIPI.h"

#include <QTableView>
#include <QVBoxLayout>

TipiSearchWindow::TipiSearchWindow(QWidget* owner, SqlConnection* connection) : TSearchWindow(owner) {
    setObjectName(QStringLiteral("TipiSearchWindow"));
    setWindowTitle(QStringLiteral("Tabela TIPI - NCM"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    window_ = new TfrmCadTabelaTIPI(this, connection);
    // A plain window inside the dialog, not a window of its own.
    window_->setWindowFlags(Qt::Widget);
    layout->addWidget(window_);
    window_->show();
    window_->setFinishHandler([this](int result) { done(result); });
    // Sized only after the window is built and shown, so the dialog takes on the window's size.
    resize(window_->size());
}

TipiSearchWindow::~TipiSearchWindow() = default;

QAbstractItemView* TipiSearchWindow::gridNamed(const QString& name) const {
    // Only the name dbgTabTipi is known, and any other name gives nullptr.
    return name == QLatin1String("dbgTabTipi") ? window_->dbgTabTipi() : nullptr;
}

bool TipiSearchWindow::hasRows() const {
    const ClientDataSet& items = window_->dm().cdsItens();
    return items.isActive() && !items.isEmpty();
}

QString TipiSearchWindow::currentValue(const QString& field) const {
    ClientDataSet& items = window_->dm().cdsItens();
    // Gives an empty string when the data set is closed, has no rows or has no such field.
    if (!items.isActive() || items.isEmpty() || !items.findField(field))
        return {};
    return items.value(field).toString();
}

TSearchWindow::Handler TipiSearchWindow::swapDoubleClick(Handler handler) {
    return window_->swapDoubleClick(std::move(handler));
}

void RegisterTabelaTipiSearchWindow(TMDConfigPesq& registry, std::function<SqlConnection*()> connection) {
    // The connection function is called each time a window is made, so each window gets the
    // connection current at that moment. An empty function gives nullptr.
    registry.setFactory(tpNCM, QStringLiteral("TfrmCadTabelaTIPI"), [connection](QWidget* owner) -> TSearchWindow* {
        return new TipiSearchWindow(owner, connection ? connection() : nullptr);
    });
}
