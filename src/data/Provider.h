#pragma once

// Moves rows between a SELECT and a ClientDataSet, and writes the dataset's change log back.
//
//   auto* sqlItens = new SqlQuery(nullptr, itemsSelect, this);  // bound later by BindToConnection
//   auto* dspItens = new Provider(sqlItens, this);
//   dspItens->setObjectName("dspLoteCxUnitItens");
//   dspItens->setUpdateMode(Provider::UpdateMode::WhereKey);
//   dspItens->setTableNameHook([] { return QStringLiteral("CODCXUNIT_LOTE_ITENS"); });
//   dspItens->setBeforeUpdateRecord([](DeltaRecord& d) { SetProviderFlags(d, "ID_LI", "_LI"); });
//   sqlItens->setParam("ID_LOTE_CXUNIT", lot);
//   dspItens->fill(*cdsItens);          // or cdsItens->setProvider(dspItens); cdsItens->open();
//   dspItens->applyUpdates(*cdsItens);  // one transaction; throws EDatabaseError, log kept
//
// Several datasets in one transaction (the log of each is merged only after the commit):
//   UpdateTransaction tx(conn);
//   tx.apply(*dspLote, *cdsLote);
//   tx.apply(*dspItens, *cdsItens);
//   tx.commit();
//
// Statements are built from the provider flags with bound parameters only: INSERT writes the
// non-null InUpdate fields; UPDATE sets the InUpdate fields whose value changed; UPDATE and
// DELETE find the row by its old values: every InWhere field (where-all; NULL-safe, blobs and
// memos left out) or the InKey fields (where-key). A statement that changes no row, or more
// than one, is an error. Each distinct statement is prepared once and kept for later applies.

#include "data/DeltaRecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class ClientDataSet;
class SqlConnection;
class SqlQuery;
struct ProviderStatements;

class Provider : public QObject {
    Q_OBJECT

public:
    enum class UpdateMode { WhereAll, WhereKey };
    using TableNameHook = std::function<QString()>;
    using BeforeUpdateRecord = std::function<void(DeltaRecord&)>;
    using AfterWriteRecord = std::function<void(SqlConnection&, const DeltaRecord&)>;

    // Without a query the provider keeps its own (setSql / setParam / setConnection).
    explicit Provider(QObject* parent = nullptr);
    explicit Provider(SqlQuery* query, QObject* parent = nullptr);
    ~Provider() override;

    void setQuery(SqlQuery* query);
    SqlQuery* query() const; // the given query or the provider's own
    void setConnection(SqlConnection* connection); // sets it on the query
    SqlConnection* connection() const;
    void setSql(const QString& sql);
    void setParam(const QString& name, const QVariant& value);

    void setUpdateMode(UpdateMode mode) { updateMode_ = mode; }
    UpdateMode updateMode() const { return updateMode_; }
    void setTableName(const QString& table) { tableName_ = table; }
    void setTableNameHook(TableNameHook hook) { tableNameHook_ = std::move(hook); }
    void setBeforeUpdateRecord(BeforeUpdateRecord hook) { beforeUpdateRecord_ = std::move(hook); }
    // Runs after each record is written, on the same connection and inside the same
    // transaction: what it writes (a change log) is committed or rolled back with the change.
    void setAfterWriteRecord(AfterWriteRecord hook) { afterWriteRecord_ = std::move(hook); }
    // The table written: the hook's, else setTableName's, else the first table after the
    // statement's top-level FROM. Checked against [A-Z0-9_$]; throws QvError otherwise.
    QString resolveTableName() const;
    // The first table after the top-level FROM of a SELECT (upper case), empty if none.
    static QString tableNameOf(const QString& selectSql);

    // Runs the query and loads every row into the dataset (replacing its rows, change log
    // cleared, position on the first row). Fields the dataset already declares are kept with
    // their labels and formats (matched by name); the others are added from the result.
    // The query is closed afterwards, also on error. Throws EDatabaseError.
    void fill(ClientDataSet& dataSet);

    // Posts a pending edit and writes the change log in one transaction of its own. On success
    // the log is merged. Up to maxErrors failing rows are tolerated (-1 = any number): they stay
    // in the log and the others are committed and merged. Beyond that, everything is rolled
    // back, the log is left whole and the first error is thrown (EDatabaseError with the
    // database's text). Returns the number of failed rows.
    int applyUpdates(ClientDataSet& dataSet, int maxErrors = 0);

    // Writes the change log inside the connection's open transaction, without merging it:
    // returns the ids of the rows written, for ClientDataSet::mergeChanges after the caller's
    // commit (UpdateTransaction does both). Throws EDatabaseError at the first failure.
    std::vector<quint64> writeUpdates(ClientDataSet& dataSet);

    // Texts of the rows that failed in the last applyUpdates.
    const QStringList& lastErrors() const { return lastErrors_; }

private:
    struct Outcome {
        std::vector<quint64> written;
        QStringList errors;
    };
    Outcome write(ClientDataSet& dataSet, int maxErrors);
    SqlConnection& requireConnection() const;

    QPointer<SqlQuery> query_;
    SqlQuery* ownQuery_ = nullptr;
    UpdateMode updateMode_ = UpdateMode::WhereAll;
    QString tableName_;
    TableNameHook tableNameHook_;
    BeforeUpdateRecord beforeUpdateRecord_;
    AfterWriteRecord afterWriteRecord_;
    std::unique_ptr<ProviderStatements> statements_; // prepared writes, kept across applies
    QStringList lastErrors_;
};
