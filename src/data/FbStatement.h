#pragma once

// A prepared statement of one connection on Firebird's client API, with positional ("?")
// parameters and message buffers of its own. Internal to the data module.
//
// Prepared once, it belongs to the attachment and survives commits and rollbacks; only a
// new attachment (close, lost connection) makes it prepare again. Which transaction runs it:
// the connection's explicit one when there is one; otherwise a SELECT reads in the shared
// read-only read-committed transaction and anything else runs in a read-committed transaction
// of its own that commits at once (a SELECT of a procedure that writes falls back to that).

#include "data/Field.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class EDatabaseError;
class SqlConnection;
class FbSession;

namespace Firebird {
class IStatement;
class IMessageMetadata;
class IResultSet;
class ITransaction;
} // namespace Firebird

struct FbColumn {
    QString name;     // the alias, as the result names it
    unsigned type = 0; // SQL_* without the nullable bit
    int subType = 0;
    int scale = 0;     // Firebird's: 0 or negative
    unsigned length = 0; // bytes
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool nullable = true;

    // The dataset field type and size that hold this column without loss.
    FieldType fieldType() const;
    int fieldSize() const;
};

class FbStatement {
    Q_DISABLE_COPY(FbStatement)

public:
    explicit FbStatement(SqlConnection& connection);
    ~FbStatement();

    SqlConnection& connection() const { return connection_; }

    // Keeps the text; prepares on the first execution (again after a new attachment).
    void setSql(const QString& positionalSql);
    const QString& sql() const { return sql_; }
    void prepare();
    bool isPrepared() const { return statement_ != nullptr; }
    bool isSelect() const { return select_; }

    int paramCount() const { return int(params_.size()); }
    void setParam(int index, const QVariant& value);
    void setParams(std::vector<QVariant> values);

    // Runs the statement. A SELECT (or a procedure with outputs) leaves a cursor for fetch();
    // returns the rows inserted, updated or deleted otherwise. Throws EDatabaseError.
    int execute();
    bool fetch(); // false after the last row (the cursor is then closed)
    bool cursorOpen() const { return cursor_ != nullptr || singletonPending_ || singletonCurrent_; }
    void closeCursor();

    int columnCount() const { return int(columns_.size()); }
    const FbColumn& column(int index) const { return columns_.at(std::size_t(index)); }
    int columnIndex(const QString& upperName) const; // -1 when absent

    // The current row. Scaled numbers come as double (exact ones through storageValue).
    bool isNull(int index) const;
    QVariant value(int index) const;
    // The value in a dataset's storage form for a field of the column's own type and size
    // (FbColumn::fieldType/fieldSize): NUMERIC as scaled units, CHAR without its padding.
    QVariant storageValue(int index) const;

    // Called by the session: the attachment is going (or gone) and the handles with it.
    void releaseHandles();
    // Called by the session before `transaction` ends.
    void closeCursorIn(Firebird::ITransaction* transaction);

private:
    FbSession& session() const;
    void describe();
    void writeParams(Firebird::ITransaction* transaction);
    void run(Firebird::ITransaction* transaction);
    void retryOrRethrow(bool inTransaction);
    bool otherTransactionStillRuns(const EDatabaseError& conflict);
    QString targetTable() const;
    QByteArray readBlob(int index) const;
    void runInOwnWriteTransaction();
    void endOwnTransaction(bool commit);

    SqlConnection& connection_;
    FbSession* enrolled_ = nullptr; // while holding handles of that session's attachment
    QString sql_;
    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* inMeta_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::ITransaction* cursorTransaction_ = nullptr;
    Firebird::ITransaction* ownTransaction_ = nullptr; // a SELECT that had to write
    std::vector<FbColumn> inputs_;
    std::vector<FbColumn> columns_;
    std::vector<QVariant> params_;
    std::unique_ptr<unsigned char[]> inBuffer_;
    std::unique_ptr<unsigned char[]> outBuffer_;
    bool select_ = false;
    bool procedure_ = false;
    bool monitoring_ = false; // reads MON$ tables
    bool singletonPending_ = false;
    bool singletonCurrent_ = false;
    int rowsFetched_ = 0;
    mutable QString table_;
    mutable bool tableKnown_ = false;
};
