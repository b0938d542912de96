#include "data/SqlConnection.h"

#include "data/EDatabaseError.h"
#include "data/FbReadCommittedQuery.h"

#include <QSqlError>
#include <QSqlQuery>

SqlConnection::SqlConnection(const QString& name) : name_(name) {}

SqlConnection::~SqlConnection() {
    if (readSession_)
        readSession_->disown();
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
}

void SqlConnection::configure(const QString& databaseSpec, const QString& user, const QString& password,
                              const QString& role) {
    close();
    databaseSpec_ = databaseSpec;
    user_ = user;
    password_ = password;
    role_ = role;
    configured_ = true;
}

void SqlConnection::clearConfiguration() {
    close();
    databaseSpec_.clear();
    user_.clear();
    password_.clear();
    role_.clear();
    configured_ = false;
}

bool SqlConnection::isOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void SqlConnection::open() {
    if (isOpen())
        return;
    if (!configured_)
        throw EDatabaseError(QStringLiteral("Conexão %1 não configurada.").arg(name_));
    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("Driver QIBASE do Firebird não disponível."));
    db.setDatabaseName(databaseSpec_);
    db.setUserName(user_);
    db.setPassword(password_);
    db.setConnectOptions(role_.isEmpty() ? QString() : QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role_);
    if (!db.open())
        throw EDatabaseError(DatabaseErrorText(db.lastError()));
    ++epoch_;
}

void SqlConnection::close() {
    releaseReadSession();
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    inTransaction_ = false;
    ++epoch_;
}

QSqlDatabase SqlConnection::database() {
    open();
    return QSqlDatabase::database(name_, false);
}

void SqlConnection::beginTransaction() {
    QSqlDatabase db = database();
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("Transação já iniciada na conexão %1.").arg(name_));
    if (!db.transaction())
        throw EDatabaseError(DatabaseErrorText(db.lastError()));
    inTransaction_ = true;
    ++epoch_;
}

void SqlConnection::commit() {
    QSqlDatabase db = database();
    const bool ok = db.commit();
    inTransaction_ = false;
    ++epoch_;
    if (!ok)
        throw EDatabaseError(DatabaseErrorText(db.lastError()));
}

void SqlConnection::rollback() {
    if (!isOpen()) {
        inTransaction_ = false;
        return;
    }
    QSqlDatabase db = database();
    const bool ok = db.rollback();
    inTransaction_ = false;
    ++epoch_;
    if (!ok)
        throw EDatabaseError(DatabaseErrorText(db.lastError()));
}

int SqlConnection::execute(const QString& sql, const QVariantMap& params) {
    QSqlQuery q(database());
    if (!q.prepare(sql))
        throw EDatabaseError(DatabaseErrorText(q.lastError()));
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw EDatabaseError(DatabaseErrorText(q.lastError()));
    return q.numRowsAffected();
}

QVariant SqlConnection::selectValue(const QString& sql, const QVariantMap& params) {
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw EDatabaseError(DatabaseErrorText(q.lastError()));
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw EDatabaseError(DatabaseErrorText(q.lastError()));
    if (!q.next())
        return {};
    return q.value(0);
}

std::shared_ptr<FbReadSession> SqlConnection::readSession() {
    if (!readSession_)
        readSession_ = std::make_shared<FbReadSession>(*this);
    return readSession_;
}

void SqlConnection::releaseReadSession() {
    // Firebird refuses to detach an attachment with a transaction still running.
    if (readSession_)
        readSession_->release();
}

TransactionGuard::TransactionGuard(SqlConnection& connection) : connection_(connection) {
    connection_.beginTransaction();
}

TransactionGuard::~TransactionGuard() {
    if (!done_) {
        try {
            connection_.rollback();
        } catch (...) {
            // A failed rollback leaves nothing to undo here; the original error is the one that matters.
        }
    }
}

void TransactionGuard::commit() {
    connection_.commit();
    done_ = true;
}
