#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <list>
#include <memory>

class FbSession;
class FbStatement;

// One Firebird connection. It is configured first and opened by its first statement, never
// with a login prompt. A database connection string is either a local file path (embedded engine) or
// "host[/port]:path" (Firebird server), passed to the client library unchanged.
//
// Every transaction is read committed, record version, waiting on another's lock at most
// lockTimeout() seconds. Outside an explicit transaction a SELECT reads in a shared read-only
// read-committed transaction and any other statement commits at once. Prepared statements
// belong to the connection and survive commits. After a lost connection (server restarted)
// the failing statement reports it and the next one attaches again.
class SqlConnection {
    Q_DISABLE_COPY(SqlConnection)

public:
    explicit SqlConnection(const QString& name);
    ~SqlConnection();

    const QString& name() const { return name_; }

    void configure(const QString& databaseAddress, const QString& user, const QString& password,
                   const QString& role = {});
    void clearConfiguration();
    bool isConfigured() const { return configured_; }
    const QString& databaseAddress() const { return databaseAddress_; }
    const QString& userName() const { return user_; }

    // Seconds a statement waits for a row another transaction holds (0 = for ever); applies
    // to transactions started afterwards.
    void setLockTimeout(int seconds);
    int lockTimeout() const;

    bool isOpen() const;
    // Opens the connection if needed; throws EDatabaseError with the database's message.
    void open();
    void close();

    bool inTransaction() const;
    void beginTransaction();
    void commit();
    void rollback();

    // One-shot statements on this connection (autocommit outside a transaction). The last few
    // distinct texts stay prepared.
    int execute(const QString& sql, const QVariantMap& params = {});
    QVariant selectValue(const QString& sql, const QVariantMap& params = {});

    // The client-library side, for the data module's statements.
    FbSession& session() { return *session_; }
    // The server is gone: every handle is dropped so the next statement attaches again.
    void connectionLost();

private:
    FbStatement& cachedStatement(const QString& sql, const QVariantMap& params);

    QString name_;
    QString databaseAddress_;
    QString user_;
    QString password_;
    QString role_;
    bool configured_ = false;
    std::unique_ptr<FbSession> session_;
    struct Cached;
    std::list<std::unique_ptr<Cached>> cache_; // most recently used first
};

// Rolls the transaction back on destruction unless commit() was called.
class TransactionGuard {
    Q_DISABLE_COPY(TransactionGuard)

public:
    explicit TransactionGuard(SqlConnection& connection);
    ~TransactionGuard();
    void commit();

private:
    SqlConnection& connection_;
    bool done_ = false;
};
