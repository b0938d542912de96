#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class SqlConnection;
class FbReadSession;

// A SELECT with named parameters (":NAME") that sees the database as it is now at every open()
// and costs no more than re-executing a prepared statement. The Qt driver reads in a snapshot
// transaction, so a kept statement would go stale and a fresh one costs a commit; this class
// talks to the client library on the attachment Qt opened and runs in one read-only,
// read-committed transaction kept for the life of the attachment and shared by every such
// query of the connection. Such a transaction never holds locks and does not hold back garbage
// collection. It reads only what others have committed: rows written inside an uncommitted
// explicit transaction of the same connection stay invisible until that commits.
//
// The statement is prepared once per attachment. Values come back with the types the Qt driver
// gives (scaled numbers as double, CHAR without its padding). Blob columns are refused.
// A QObject so that a screen's queries are its children: BindToConnection binds them, and the
// object name is the component name.
class FbReadCommittedQuery : public QObject {
    Q_OBJECT

public:
    explicit FbReadCommittedQuery(SqlConnection* connection = nullptr, const QString& sql = {},
                                  QObject* parent = nullptr);
    ~FbReadCommittedQuery() override;

    void setConnection(SqlConnection* connection);
    SqlConnection* connection() const { return connection_; }

    void setSql(const QString& sql);
    void setSqlLines(const QStringList& lines); // joined with line breaks
    const QString& sql() const { return sql_; }

    // Parameters are kept by name (without the colon, case-insensitive) until changed.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();

    // Executes and moves to the first row. Throws EDatabaseError.
    void open();
    // Closes the cursor; the statement stays prepared.
    void close();
    bool isOpen() const { return open_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return open_ && eof_ && rowsRead_ == 0; }
    void next();
    // Null QVariant when there is no current row; an unknown name throws EDatabaseError.
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    // Columns of the prepared statement (empty before the first open()).
    int fieldCount() const { return int(fieldNames_.size()); }
    const QStringList& fieldNames() const { return fieldNames_; }
    int indexOf(const QString& field) const; // -1 when there is no such column

private:
    friend class FbReadSession;
    struct Statement;

    void prepareIfNeeded();
    void fetch();
    void dropStatement(); // frees the handle while the attachment is there
    void forgetStatement(); // the attachment is going: the session frees the handle

    SqlConnection* connection_ = nullptr;
    std::shared_ptr<FbReadSession> session_;
    std::unique_ptr<Statement> statement_;
    QString sql_;
    QVariantMap params_; // keys upper-cased
    QStringList fieldNames_;
    QHash<QString, int> columnIndex_; // upper-case name -> first column of that name
    QList<QVariant> row_;
    bool open_ = false;
    bool eof_ = true;
    int rowsRead_ = 0;
};

// What a connection keeps for its FbReadCommittedQuery statements: the attachment handle, the
// shared read-committed transaction and the statements prepared on it. SqlConnection lets it go
// before the attachment is detached (an attachment with a running transaction cannot be).
class FbReadSession {
    Q_DISABLE_COPY(FbReadSession)

public:
    explicit FbReadSession(SqlConnection& connection);
    ~FbReadSession();

    // Frees every statement and ends the transaction; the next use starts over.
    void release();
    // release(), and every later use fails: the connection is being destroyed.
    void disown();

private:
    friend class FbReadCommittedQuery;
    struct Handles;

    // The attachment's handle and a running transaction; throws EDatabaseError.
    void ensureStarted();

    SqlConnection* connection_;
    std::unique_ptr<Handles> handles_;
    QList<FbReadCommittedQuery*> queries_; // those holding a statement handle
};
