#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class FbReadSession;

// One Firebird connection. It is configured first and opened by its first statement, never
// with a login prompt. A database connection string is either a local file path (embedded engine) or
// "host[/port]:path" (Firebird server), passed to the client library unchanged.
class SqlConnection {
    Q_DISABLE_COPY(SqlConnection)

public:
    explicit SqlConnection(const QString& name);
    ~SqlConnection();

    const QString& name() const { return name_; }

    void configure(const QString& databaseSpec, const QString& user, const QString& password,
                   const QString& role = {});
    void clearConfiguration();
    bool isConfigured() const { return configured_; }
    const QString& databaseSpec() const { return databaseSpec_; }
    const QString& userName() const { return user_; }

    bool isOpen() const;
    // Opens the connection if needed; throws EDatabaseError with the database's message.
    void open();
    void close();
    // The open Qt handle (opened on demand).
    QSqlDatabase database();

    // Explicit transactions. Statements prepared inside one are tied to it, so SqlQuery
    // re-prepares whenever the epoch has moved on.
    bool inTransaction() const { return inTransaction_; }
    void beginTransaction();
    void commit();
    void rollback();
    quint64 epoch() const { return epoch_; }

    // One-shot statements on this connection (autocommit outside a transaction).
    int execute(const QString& sql, const QVariantMap& params = {});
    QVariant selectValue(const QString& sql, const QVariantMap& params = {});

    // Shared by this connection's FbReadCommittedQuery statements (created on first use).
    std::shared_ptr<FbReadSession> readSession();

private:
    void releaseReadSession();

    QString name_;
    QString databaseSpec_;
    QString user_;
    QString password_;
    QString role_;
    bool configured_ = false;
    bool inTransaction_ = false;
    quint64 epoch_ = 0;
    std::shared_ptr<FbReadSession> readSession_;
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
