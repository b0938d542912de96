/*
 * Pairs a TransactionGuard with a record of the row ids each provider wrote. The datasets' change
 * logs are merged only after guard_.commit() has returned, so a throwing commit leaves every log
 * whole.
 */
#include "data/UpdateTransaction.h"

#include "data/ClientDataSet.h"
#include "data/Provider.h"
#include "utils/QvError.h"

UpdateTransaction::UpdateTransaction(SqlConnection& connection) : connection_(connection), guard_(connection) {}

UpdateTransaction::~UpdateTransaction() = default;

void UpdateTransaction::apply(Provider& provider, ClientDataSet& dataSet) {
    if (provider.connection() != &connection_)
        throw QvError(QStringLiteral("Provedor %1 usa outra conexão que não a da transação.").arg(provider.objectName()));
    std::vector<quint64> ids = provider.writeUpdates(dataSet);
    if (!ids.empty())
        written_.push_back({&dataSet, std::move(ids)});
}

void UpdateTransaction::commit() {
    guard_.commit();
    for (const Written& w : written_) {
        // The QPointer is null for a dataset destroyed after apply(); that entry is skipped.
        if (w.dataSet)
            w.dataSet->mergeChanges(w.rowIds);
    }
    written_.clear();
}
