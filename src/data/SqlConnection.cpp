/*
 * Wraps one Firebird session together with its configuration, transaction control and a small
 * cache of prepared one-shot statements. Each cached entry keeps the original text, its positional
 * form and a statement prepared on that form, and entries are ordered from most to least recently
 * used. execute and selectValue take a statement from the cache, bind the upper-cased parameters
 * and close the cursor after use. When a transaction call fails with a lost connection,
 * connectionLost drops the session so that the next statement attaches again. TransactionGuard
 * begins a transaction and rolls it back unless it was committed.
 */
#include "data/SqlConnection.h"

#include "data/EDatabaseError.h"
#include "data/FbClient.h"
#include "data/FbStatement.h"
#include "data/NamedParams.h"

namespace {
// The most distinct statement texts kept prepared; beyond this, the least recently used one is
// dropped.
constexpr std::size_t CachedStatements = 32;
}

struct SqlConnection::Cached {
    QString sql;
    NamedSql named;
    FbStatement statement;

    // The cache is keyed by the original text, while the statement receives the positional form.
    Cached(SqlConnection& connection, const QString& text) : sql(text), named(NamedSql::from(text)), statement(connection) {
        statement.setSql(named.positional);
    }
};

SqlConnection::SqlConnection(const QString& name) : name_(name), session_(std::make_unique<FbSession>()) {}

// The cache is cleared first, so the cached statements go before the session detaches.
SqlConnection::~SqlConnection() {
    cache_.clear();
    session_->detach();
}

void SqlConnection::configure(const QString& databaseAddress, const QString& user, const QString& password,
                              const QString& role) {
    // Closing first means new settings never reuse the old session or its cached statements.
    close();
    databaseAddress_ = databaseAddress;
    user_ = user;
    password_ = password;
    role_ = role;
    configured_ = true;
}

void SqlConnection::clearConfiguration() {
    close();
    databaseAddress_.clear();
    user_.clear();
    password_.clear();
    role_.clear();
    configured_ = false;
}

// A negative value is clamped to 0, which means waiting for ever.
void SqlConnection::setLockTimeout(int seconds) { session_->lockTimeoutSeconds = std::max(0, seconds); }

int SqlConnection::lockTimeout() const { return session_->lockTimeoutSeconds; }

bool SqlConnection::isOpen() const { return session_->attached(); }

void SqlConnection::open() {
    if (session_->attached())
        return;
    if (!configured_)
        throw EDatabaseError(QStringLiteral("Conexão %1 não configurada.").arg(name_));
    session_->attach(databaseAddress_, user_, password_, role_);
}

void SqlConnection::close() {
    cache_.clear();
    session_->detach();
}

void SqlConnection::connectionLost() {
    session_->abandon();
}

bool SqlConnection::inTransaction() const { return session_->inTransaction(); }

void SqlConnection::beginTransaction() {
    open();
    if (session_->inTransaction())
        throw EDatabaseError(QStringLiteral("Transação já iniciada na conexão %1.").arg(name_));
    // On a lost connection the session is dropped, so that the next statement attaches again; the
    // error is still rethrown.
    try {
        session_->begin();
    } catch (const EDatabaseError& error) {
        if (error.kind() == EDatabaseError::Kind::LostConnection)
            connectionLost();
        throw;
    }
}

void SqlConnection::commit() {
    if (!session_->inTransaction())
        throw EDatabaseError(QStringLiteral("Nenhuma transação aberta na conexão %1.").arg(name_));
    try {
        session_->commit();
    } catch (const EDatabaseError& error) {
        if (error.kind() == EDatabaseError::Kind::LostConnection)
            connectionLost();
        throw;
    }
}

void SqlConnection::rollback() {
    // Without an open transaction this is a no-op, so the guard's destructor can always call it.
    if (!session_->inTransaction())
        return;
    try {
        session_->rollback();
    } catch (const EDatabaseError& error) {
        if (error.kind() == EDatabaseError::Kind::LostConnection)
            connectionLost();
        throw;
    }
}

FbStatement& SqlConnection::cachedStatement(const QString& sql, const QVariantMap& params) {
    // Found by a linear search and moved to the front; a new text is added at the front.
    auto it = std::find_if(cache_.begin(), cache_.end(), [&](const auto& c) { return c->sql == sql; });
    if (it == cache_.end()) {
        cache_.push_front(std::make_unique<Cached>(*this, sql));
        // For example, the 33rd distinct text evicts the least recently used one.
        if (cache_.size() > CachedStatements)
            cache_.pop_back();
    } else if (it != cache_.begin()) {
        cache_.splice(cache_.begin(), cache_, it);
    }
    Cached& cached = *cache_.front();
    // Keys are upper-cased to match NamedSql's upper-case names. Keys that differ only in case
    // collapse into one, and the later key in map order wins.
    QVariantMap upper;
    for (auto p = params.begin(); p != params.end(); ++p)
        upper.insert(p.key().toUpper(), p.value());
    cached.statement.prepare();
    cached.statement.setParams(cached.named.values(upper));
    return cached.statement;
}

int SqlConnection::execute(const QString& sql, const QVariantMap& params) {
    FbStatement& statement = cachedStatement(sql, params);
    const int affected = statement.execute();
    statement.closeCursor();
    return affected;
}

QVariant SqlConnection::selectValue(const QString& sql, const QVariantMap& params) {
    FbStatement& statement = cachedStatement(sql, params);
    statement.execute();
    QVariant value;
    // Only the first column of the first row is read; with no row the result is an invalid
    // QVariant.
    if (statement.fetch() && statement.columnCount() > 0)
        value = statement.value(0);
    statement.closeCursor();
    return value;
}

TransactionGuard::TransactionGuard(SqlConnection& connection) : connection_(connection) {
    connection_.beginTransaction();
}

TransactionGuard::~TransactionGuard() {
    // Rollback errors are swallowed so that an exception already propagating is not replaced,
    // since a destructor throwing during unwinding would terminate the program.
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
    // Set only after commit succeeds, so a failed commit still gets a rollback attempt in the
    // destructor.
    done_ = true;
}
