#pragma once

#include "data/SqlConnection.h"

#include <QPointer>
#include <vector>

class ClientDataSet;
class Provider;

// Writes several datasets (and any statements of the caller) in one transaction. The change
// logs are merged only when commit() succeeds; otherwise the destructor rolls back and every
// dataset keeps its whole log, so the save can be repeated.
//
//   UpdateTransaction tx(conn);
//   conn.execute(...);                // the caller's own statements join the transaction
//   tx.apply(*dspLote, *cdsLote);
//   tx.apply(*dspItens, *cdsItens);
//   tx.commit();
class UpdateTransaction {
    Q_DISABLE_COPY(UpdateTransaction)

public:
    explicit UpdateTransaction(SqlConnection& connection);
    ~UpdateTransaction();

    SqlConnection& connection() { return connection_; }
    // Posts a pending edit and writes the dataset's change log; throws EDatabaseError.
    void apply(Provider& provider, ClientDataSet& dataSet);
    void commit();

private:
    struct Written {
        QPointer<ClientDataSet> dataSet;
        std::vector<quint64> rowIds;
    };

    SqlConnection& connection_;
    TransactionGuard guard_;
    std::vector<Written> written_;
};
