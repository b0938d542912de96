/*
 * Wraps Firebird's object-oriented client API for the data module. Status owns one status vector
 * per call site and turns a failure into an EDatabaseError whose kind comes from the GDS codes and
 * whose text puts an operator sentence above the database's own text. FbSession holds one
 * attachment, a read-only transaction started on first use, and an explicit write transaction
 * between begin() and commit() or rollback(). Statements enrol with it so their cursors close
 * before a transaction ends and their handles go before the attachment. attach() comes before
 * readTransaction() or begin(), and commit() or rollback() follow begin().
 */
#include "data/FbClient.h"

#include "data/FbStatement.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace Firebird;

namespace fb {

// One master interface for the process, fetched on first use; C++11 makes the initialisation of a
// function-local static thread-safe.
IMaster* master() {
    static IMaster* const instance = fb_get_master_interface();
    return instance;
}

IUtil* util() {
    static IUtil* const instance = master()->getUtilInterface();
    return instance;
}

// Each Status takes a fresh IStatus from the master and disposes it in the destructor; calls
// receive the wrapper through operator&.
Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::failed() const { return (wrapper_.getState() & IStatus::STATE_ERRORS) != 0; }

// table only feeds the lock time-out sentence built in error().
void Status::check(const QString& table) {
    if (failed())
        throw error(table);
}

namespace {

// What codesOf gathers from a status vector: every GDS code in order, an operating-system error
// number, and the transaction number that followed isc_concurrent_transaction.
struct Codes {
    std::vector<long long> gds;
    int unixError = 0;
    long long concurrentTransaction = 0;
};

// Maps a text back to one of four errno values by comparing it with this process's strerror text;
// null or any other text gives 0.
int errnoOfText(const char* text) {
    if (!text)
        return 0;
    for (int code : {ENOENT, EACCES, EROFS, EPERM})
        if (std::strcmp(text, std::strerror(code)) == 0)
            return code;
    return 0;
}

// Walks the vector as tag/value pairs up to isc_arg_end. isc_arg_cstring carries a length and a
// pointer, so it skips two slots; unknown tags skip one. An explicit isc_arg_unix code is kept
// over one recovered from interpreted text.
Codes codesOf(const intptr_t* vector) {
    Codes codes;
    for (const intptr_t* p = vector; p && *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        switch (kind) {
        case isc_arg_gds: codes.gds.push_back(static_cast<long long>(*p++)); break;
        case isc_arg_unix: codes.unixError = int(*p++); break;
        case isc_arg_interpreted:
            // A server sends the operating system's text instead of its code.
            if (codes.unixError == 0)
                codes.unixError = errnoOfText(reinterpret_cast<const char*>(*p));
            ++p;
            break;
        case isc_arg_number:
        case isc_arg_string:
            // The engine hands the transaction number over as text or as a number.
            if (!codes.gds.empty() && codes.gds.back() == isc_concurrent_transaction && codes.concurrentTransaction == 0)
                codes.concurrentTransaction = kind == isc_arg_number
                                                  ? static_cast<long long>(*p)
                                                  : QByteArray(reinterpret_cast<const char*>(*p)).toLongLong();
            ++p;
            break;
        case isc_arg_cstring: p += 2; break;
        default: ++p; break;
        }
    }
    return codes;
}

bool has(const Codes& codes, long long code) {
    return std::find(codes.gds.begin(), codes.gds.end(), code) != codes.gds.end();
}

// The order of the tests decides a vector carrying several codes: a lock time-out wins over the
// conflict codes, and those win over connection loss. An I/O error is sorted by its errno: EACCES,
// EROFS or EPERM give CannotWrite and ENOENT gives MissingFile.
EDatabaseError::Kind kindOf(const Codes& c) {
    using Kind = EDatabaseError::Kind;
    if (has(c, isc_lock_timeout))
        return Kind::LockTimeout;
    if (has(c, isc_update_conflict) || has(c, isc_deadlock) || has(c, isc_lock_conflict))
        return Kind::Conflict;
    for (long long code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                           isc_lost_db_connection, isc_shutdown, isc_att_shutdown})
        if (has(c, code))
            return Kind::LostConnection;
    if (has(c, isc_bad_db_format))
        return Kind::NotADatabase;
    if (has(c, isc_read_only_database) || has(c, isc_io_write_err) ||
        (has(c, isc_io_error) && (c.unixError == EACCES || c.unixError == EROFS || c.unixError == EPERM)))
        return Kind::CannotWrite;
    if (has(c, isc_io_error) && c.unixError == ENOENT)
        return Kind::MissingFile;
    if (has(c, isc_transliteration_failed))
        return Kind::TextNotStorable;
    return Kind::Other;
}

// Empty for Conflict and Other, which leaves the database's text alone as the message; only the
// lock time-out sentence names the table, and only when one is given.
QString operatorSentence(EDatabaseError::Kind kind, const QString& table) {
    using Kind = EDatabaseError::Kind;
    switch (kind) {
    case Kind::LockTimeout:
        return table.isEmpty()
                   ? QStringLiteral("Um registro está em uso por outra estação há tempo demais. Tente novamente em instantes.")
                   : QStringLiteral("Um registro da tabela %1 está em uso por outra estação há tempo demais. "
                                    "Tente novamente em instantes.")
                         .arg(table);
    case Kind::LostConnection:
        return QStringLiteral("A conexão com o banco de dados foi perdida ou não pôde ser aberta. "
                              "A próxima operação tenta conectar de novo.");
    case Kind::MissingFile:
        return QStringLiteral("O arquivo do banco de dados não existe.");
    case Kind::NotADatabase:
        return QStringLiteral("O arquivo indicado não é um banco de dados Firebird.");
    case Kind::CannotWrite:
        return QStringLiteral("O banco de dados não pode ser gravado (somente leitura ou sem permissão).");
    case Kind::TextNotStorable:
        return QStringLiteral("O texto contém um caractere que o banco de dados não aceita.");
    case Kind::Conflict:
    case Kind::Other:
        break;
    }
    return {};
}

} // namespace

// The length is clamped to one byte short of the buffer so the text never runs past it. gdsCode is
// the first code of the vector and otherTransaction is the number codesOf found.
EDatabaseError Status::error(const QString& table) {
    char buffer[2048];
    const unsigned length = util()->formatStatus(buffer, sizeof buffer - 1, &wrapper_);
    const QString databaseText = QString::fromUtf8(buffer, int(std::min<unsigned>(length, sizeof buffer - 1))).trimmed();
    const intptr_t* vector = wrapper_.getErrors();
    const Codes codes = codesOf(vector);
    const EDatabaseError::Kind kind = kindOf(codes);
    const int sqlCode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vector)));
    const QString sentence = operatorSentence(kind, table);
    const QString text = sentence.isEmpty() ? databaseText : sentence + QLatin1Char('\n') + databaseText;
    EDatabaseError error(text, kind, sqlCode, codes.gds.empty() ? 0 : codes.gds.front(), databaseText);
    error.setOtherTransaction(codes.concurrentTransaction);
    return error;
}

// Keeps the conflict's codes and database text but gives the error the LockTimeout kind and its
// sentence, so isConcurrencyConflict() stays true.
EDatabaseError lockTimeoutError(const EDatabaseError& conflict, const QString& table) {
    const QString sentence = operatorSentence(EDatabaseError::Kind::LockTimeout, table);
    EDatabaseError error(sentence + QLatin1Char('\n') + conflict.databaseText(), EDatabaseError::Kind::LockTimeout,
                         conflict.sqlCode(), conflict.gdsCode(), conflict.databaseText());
    error.setOtherTransaction(conflict.otherTransaction());
    return error;
}

// Null is a no-op. The pointer is nulled whatever the outcome; when the rollback fails, release()
// frees the interface so it is not left behind.
void rollbackQuietly(ITransaction*& transaction) {
    if (!transaction)
        return;
    Status ignored;
    transaction->rollback(&ignored);
    if (ignored.failed())
        transaction->release();
    transaction = nullptr;
}

// Tags go in without a check after each call: the builder's status is checked once, and the
// builder is disposed on the failing path as well as after the start. With lockTimeoutSeconds 0 no
// time-out tag is added, and isc_tpb_wait then waits without limit.
ITransaction* startTransaction(IAttachment* attachment, bool readOnly, int lockTimeoutSeconds) {
    Status status;
    IXpbBuilder* tpb = util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
    status.check();
    tpb->insertTag(&status, readOnly ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    tpb->insertTag(&status, isc_tpb_wait);
    if (lockTimeoutSeconds > 0)
        tpb->insertInt(&status, isc_tpb_lock_timeout, lockTimeoutSeconds);
    if (status.failed()) {
        tpb->dispose();
        status.check();
    }
    const unsigned length = tpb->getBufferLength(&status);
    const unsigned char* bytes = tpb->getBuffer(&status);
    ITransaction* transaction = attachment->startTransaction(&status, length, bytes);
    tpb->dispose();
    status.check();
    return transaction;
}

} // namespace fb

// ---------------------------------------------------------------------------------------------

FbSession::~FbSession() { detach(); }

// Does nothing when already attached, so new credentials are ignored until detach(). The DPB asks
// for dialect 3 and adds the role only when one is given.
void FbSession::attach(const QString& databaseAddress, const QString& user, const QString& password, const QString& role) {
    if (attachment_)
        return;
    fb::Status status;
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    status.check();
    dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
    // The server converts to and from the WIN1252 columns; the program sees Unicode only.
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    if (!role.isEmpty())
        dpb->insertString(&status, isc_dpb_sql_role_name, role.toUtf8().constData());
    if (status.failed()) {
        dpb->dispose();
        status.check();
    }
    IProvider* provider = fb::master()->getDispatcher();
    const QByteArray address = databaseAddress.toUtf8();
    IAttachment* attachment = provider->attachDatabase(&status, address.constData(), dpb->getBufferLength(&status),
                                                       dpb->getBuffer(&status));
    // The builder and the provider are let go before the status is checked, so a failed attach
    // leaves neither behind and attachment_ stays null.
    dpb->dispose();
    provider->release();
    status.check();
    attachment_ = attachment;
}

void FbSession::detach() {
    // Statements first: an attachment with live statements or a running transaction cannot go.
    for (FbStatement* statement : std::vector<FbStatement*>(statements_))
        statement->releaseHandles(); // each withdraws itself
    statements_.clear();
    if (!attachment_)
        return;
    fb::Status status;
    // The explicit transaction is rolled back, never committed, on detach. The read transaction is
    // read-only, so committing it loses nothing.
    fb::rollbackQuietly(explicit_);
    if (read_) {
        read_->commit(&status);
        if (status.failed())
            fb::releaseQuietly(read_);
        read_ = nullptr;
    }
    attachment_->detach(&status);
    if (status.failed())
        fb::releaseQuietly(attachment_);
    attachment_ = nullptr;
}

// Only release() is called on each interface, so nothing waits on a server that is gone; all three
// pointers end null.
void FbSession::abandon() {
    for (FbStatement* statement : std::vector<FbStatement*>(statements_))
        statement->releaseHandles();
    statements_.clear();
    fb::releaseQuietly(explicit_);
    fb::releaseQuietly(read_);
    fb::releaseQuietly(attachment_);
}

// Started lazily on the first call and kept until detach() or abandon().
ITransaction* FbSession::readTransaction() {
    if (!read_)
        read_ = fb::startTransaction(attachment_, true, lockTimeoutSeconds);
    return read_;
}

void FbSession::begin() {
    explicit_ = fb::startTransaction(attachment_, false, lockTimeoutSeconds);
}

void FbSession::commit() {
    // Cursors still open in this transaction are closed before the commit.
    closeCursorsOf(explicit_);
    fb::Status status;
    explicit_->commit(&status);
    if (status.failed()) {
        // A failed commit leaves the transaction running; it is rolled back so the connection
        // is usable again, and the caller learns why nothing was stored.
        EDatabaseError error = status.error();
        fb::rollbackQuietly(explicit_);
        throw error;
    }
    explicit_ = nullptr;
}

void FbSession::rollback() {
    closeCursorsOf(explicit_);
    fb::Status status;
    explicit_->rollback(&status);
    // Unlike commit(), a failed rollback is not retried; the interface is released and explicit_
    // nulled before the error is thrown.
    if (status.failed()) {
        EDatabaseError error = status.error();
        fb::releaseQuietly(explicit_);
        throw error;
    }
    explicit_ = nullptr;
}

// A statement enrolled twice appears once.
void FbSession::enrol(FbStatement* statement) {
    if (std::find(statements_.begin(), statements_.end(), statement) == statements_.end())
        statements_.push_back(statement);
}

// Removes every occurrence; a statement that is not enrolled is ignored.
void FbSession::withdraw(FbStatement* statement) {
    statements_.erase(std::remove(statements_.begin(), statements_.end(), statement), statements_.end());
}

// Each statement is handed the transaction and decides itself whether its cursor belongs to it.
void FbSession::closeCursorsOf(ITransaction* transaction) {
    for (FbStatement* statement : statements_)
        statement->closeCursorIn(transaction);
}
