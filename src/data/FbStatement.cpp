#include "data/FbStatement.h"

#include "data/ExactDecimal.h"
#include "data/FbClient.h"
#include "data/SqlConnection.h"
#include "utils/SqlLexer.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace {

constexpr unsigned CharSetOctets = 1;
constexpr unsigned CharSetUtf8 = 4;
// Modified Julian day 0 (1858-11-17), Firebird's day zero.
constexpr qint64 JulianDayOfDayZero = 2400001;

// Always allocates at least one byte, so a statement with no parameters or no columns still gets a
// usable pointer to hand to the client library.
std::unique_ptr<unsigned char[]> newBuffer(unsigned length) {
    auto buffer = std::make_unique<unsigned char[]>(std::max(1U, length));
    std::memset(buffer.get(), 0, std::max(1U, length));
    return buffer;
}

// Copies the per-column metadata once, so later reads need no calls into the metadata object. A
// null metadata pointer gives an empty list.
std::vector<FbColumn> columnsOf(IMessageMetadata* meta) {
    std::vector<FbColumn> columns;
    if (!meta)
        return columns;
    fb::Status status;
    const unsigned count = meta->getCount(&status);
    status.check();
    columns.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        FbColumn c;
        const char* alias = meta->getAlias(&status, i);
        c.name = QString::fromUtf8(alias ? alias : "");
        // The low bit of a Firebird SQL type only marks the column as nullable; clearing it lets
        // every switch compare against the plain type codes.
        c.type = meta->getType(&status, i) & ~1U;
        c.subType = meta->getSubType(&status, i);
        c.scale = meta->getScale(&status, i);
        c.length = meta->getLength(&status, i);
        c.charSet = meta->getCharSet(&status, i);
        c.offset = meta->getOffset(&status, i);
        c.nullOffset = meta->getNullOffset(&status, i);
        c.nullable = meta->isNullable(&status, i) != 0;
        // Each getter only records its failure in status, so one check per column surfaces the
        // first error of any of them.
        status.check();
        columns.push_back(std::move(c));
    }
    return columns;
}

// UTF8, NONE (0) and UNICODE_FSS are decoded as UTF-8; any other character set is read as Latin-1.
QString decodeText(const char* bytes, unsigned length, unsigned charSet) {
    if (charSet == CharSetUtf8 || charSet == 0 || charSet == 3 /* UNICODE_FSS */)
        return QString::fromUtf8(bytes, qsizetype(length));
    return QString::fromLatin1(bytes, qsizetype(length));
}

// CHAR(n) arrives padded to n × (bytes per character); the column holds n characters.
QString charValue(const char* bytes, const FbColumn& c) {
    // Example: CHAR(3) in UTF8 holds 12 bytes; "ção" takes 5 of them plus 7 padding spaces, which
    // decode to 10 characters, and truncating to 12 / 4 = 3 leaves "ção". Other character sets
    // keep their padding.
    QString text = decodeText(bytes, c.length, c.charSet);
    if (c.charSet == CharSetUtf8)
        text.truncate(qsizetype(c.length / 4));
    return text;
}

// dateOf(0) gives Julian day 2400001, which is 1858-11-17, Firebird's day zero.
QDate dateOf(ISC_DATE date) { return QDate::fromJulianDay(qint64(date) + JulianDayOfDayZero); }
// ISC_TIME counts ten-thousandths of a second, and dividing by 10 gives milliseconds: 123456789
// becomes 12345678 ms, i.e. 03:25:45.678. The fourth decimal is dropped.
QTime timeOf(ISC_TIME time) { return QTime::fromMSecsSinceStartOfDay(int(time / 10)); }
ISC_DATE iscDate(const QDate& date) { return ISC_DATE(date.toJulianDay() - JulianDayOfDayZero); }
// Inverse of timeOf: 13:30 is 48600000 ms and becomes 486000000.
ISC_TIME iscTime(const QTime& time) { return ISC_TIME(time.msecsSinceStartOfDay()) * 10; }

// Anything other than SMALLINT or INTEGER is read as 8 bytes, so it must only be called for the
// three integer types.
qint64 readInteger(const unsigned char* p, unsigned type) {
    switch (type) {
    case SQL_SHORT: { qint16 v; std::memcpy(&v, p, sizeof v); return v; }
    case SQL_LONG: { qint32 v; std::memcpy(&v, p, sizeof v); return v; }
    default: { qint64 v; std::memcpy(&v, p, sizeof v); return v; }
    }
}

EDatabaseError parameterError(const QString& text) { return EDatabaseError(text); }

// Turns a parameter into a whole number for an unscaled integer column, or throws naming the
// 1-based parameter. Doubles pass only when finite, whole and below 9.2e18 in magnitude, so the
// qint64 cast cannot overflow: 3.0 gives 3, 3.5 throws. Strings are trimmed, so " 42 " gives 42.
// Bools give 1 or 0.
qint64 wholeOf(const QVariant& v, int index) {
    bool ok = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        ok = std::isfinite(d) && std::nearbyint(d) == d && std::fabs(d) < 9.2e18;
        n = ok ? qint64(d) : 0;
        break;
    }
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: n = v.toString().trimmed().toLongLong(&ok); break;
    default: n = v.toLongLong(&ok); break;
    }
    if (!ok)
        throw parameterError(QStringLiteral("Parâmetro %1: '%2' não é um número inteiro.").arg(index + 1).arg(v.toString()));
    return n;
}

QDateTime dateTimeOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        // An ISO date-time is tried first; a date-only string such as "2020-01-31" then gets
        // midnight. A string that fits neither leaves an invalid QDateTime, which the callers turn
        // into a parameter error.
        QDateTime dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(v.toString().trimmed(), Qt::ISODate), QTime(0, 0));
        return dt;
    }
    default: return v.toDateTime();
    }
}

} // namespace

// CHAR and VARCHAR in OCTETS hold raw bytes and count as Blob; integer types with a negative scale
// are NUMERIC or DECIMAL and count as Numeric.
FieldType FbColumn::fieldType() const {
    switch (type) {
    case SQL_VARYING:
    case SQL_TEXT: return charSet == CharSetOctets ? FieldType::Blob : FieldType::String;
    case SQL_SHORT:
    case SQL_LONG: return scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::Numeric : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_BLOB: return subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::String;
    }
}

int FbColumn::fieldSize() const {
    switch (fieldType()) {
    // The size is counted in characters: for UTF8 the byte length is divided by 4, so a 40-byte
    // column reports 10. It never goes below 1.
    case FieldType::String: return std::max(1, int(charSet == CharSetUtf8 ? length / 4 : length));
    // A scale of -2 gives 2 decimals.
    case FieldType::Numeric: return -scale;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------

FbStatement::FbStatement(SqlConnection& connection) : connection_(connection) {}

// Releasing on destruction also withdraws the statement from the session, so the session never
// keeps a pointer to a destroyed statement.
FbStatement::~FbStatement() { releaseHandles(); }

FbSession& FbStatement::session() const { return connection_.session(); }

// Setting the same text keeps the prepared handle; any other text drops it and the cached target
// table, and the next execute() prepares afresh.
void FbStatement::setSql(const QString& positionalSql) {
    if (positionalSql == sql_)
        return;
    releaseHandles();
    sql_ = positionalSql;
    tableKnown_ = false;
}

// Order matters: the cursor is closed (and any own transaction ended) before the metadata and the
// statement handle go, and the session enrolment is removed last. Every step is guarded, so
// calling it twice or on an unprepared statement does nothing.
void FbStatement::releaseHandles() {
    closeCursor();
    fb::releaseQuietly(outMeta_);
    fb::releaseQuietly(inMeta_);
    if (statement_) {
        fb::Status status;
        statement_->free(&status);
        // When free() fails the handle is still released so the reference is not leaked; the
        // pointer is cleared either way.
        if (status.failed())
            fb::releaseQuietly(statement_);
        statement_ = nullptr;
    }
    if (enrolled_) {
        enrolled_->withdraw(this);
        enrolled_ = nullptr;
    }
}

void FbStatement::prepare() {
    if (statement_)
        return;
    // Opens the connection first so session() has an attachment to prepare on.
    connection_.open();
    FbSession& s = session();
    // The transaction used for preparing follows the same choice as execution: the explicit one
    // when it runs, otherwise the shared reader. The argument 3 is the SQL dialect.
    ITransaction* transaction = s.inTransaction() ? s.explicitTransaction() : s.readTransaction();
    fb::Status status;
    const QByteArray text = sql_.toUtf8();
    IStatement* statement = s.attachment()->prepare(&status, transaction, unsigned(text.size()), text.constData(), 3,
                                                    IStatement::PREPARE_PREFETCH_METADATA);
    if (status.failed()) {
        // A lost connection is reported to the connection before the error leaves, so its state is
        // updated even when the caller catches the error.
        EDatabaseError error = status.error(targetTable());
        if (error.kind() == EDatabaseError::Kind::LostConnection)
            connection_.connectionLost();
        throw error;
    }
    statement_ = statement;
    // Enrolled before describe() so that its failure, handled by releaseHandles(), also withdraws
    // the enrolment.
    s.enrol(this);
    enrolled_ = &s;
    try {
        describe();
    } catch (...) {
        releaseHandles();
        throw;
    }
}

void FbStatement::describe() {
    fb::Status status;
    const unsigned type = statement_->getType(&status);
    status.check();
    select_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    // Any statement text mentioning MON$ is treated as reading monitoring tables, which changes
    // the transaction execute() picks.
    monitoring_ = sql_.contains(QLatin1String("MON$"), Qt::CaseInsensitive);
    procedure_ = type == isc_info_sql_stmt_exec_procedure;

    // CHAR parameters become VARCHAR of the same size: no padding to write, same meaning.
    IMessageMetadata* described = statement_->getInputMetadata(&status);
    status.check();
    IMetadataBuilder* builder = described->getBuilder(&status);
    status.check();
    const unsigned count = described->getCount(&status);
    // Failures of getType or setType stay in status and are reported by the check after the
    // builder and the described metadata are released, so neither leaks.
    for (unsigned i = 0; i < count; ++i)
        if ((described->getType(&status, i) & ~1U) == SQL_TEXT)
            builder->setType(&status, i, SQL_VARYING);
    inMeta_ = builder->getMetadata(&status);
    builder->release();
    described->release();
    status.check();
    inputs_ = columnsOf(inMeta_);
    // Parameters are reset to null, one per input of the new statement.
    params_.assign(inputs_.size(), QVariant());
    inBuffer_ = newBuffer(inMeta_->getMessageLength(&status));

    outMeta_ = statement_->getOutputMetadata(&status);
    status.check();
    columns_ = columnsOf(outMeta_);
    outBuffer_ = newBuffer(outMeta_->getMessageLength(&status));
    status.check();
}

// An index outside the prepared inputs is ignored without error; before preparation every index is
// ignored because params_ is empty.
void FbStatement::setParam(int index, const QVariant& value) {
    if (index >= 0 && std::size_t(index) < params_.size())
        params_[std::size_t(index)] = value;
}

// Before preparation the list is kept as given; execute() keeps it only when its size matches the
// prepared inputs. Once prepared it is cut or padded with nulls to the input count.
void FbStatement::setParams(std::vector<QVariant> values) {
    params_ = std::move(values);
    if (statement_)
        params_.resize(inputs_.size());
}

// Case-insensitive and returns the first column with that name, so duplicate aliases resolve to
// the leftmost one.
int FbStatement::columnIndex(const QString& upperName) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(upperName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString FbStatement::targetTable() const {
    // SqlTargetTable is run at most once per SQL text; setSql() clears the flag.
    if (!tableKnown_) {
        table_ = SqlTargetTable(sql_);
        tableKnown_ = true;
    }
    return table_;
}

// ---------------------------------------------------------------------------------------------
// Execution

int FbStatement::execute() {
    // Any previous cursor is closed first, which also commits a transaction the statement started
    // for itself.
    closeCursor();
    if (!statement_) {
        // Values set before the (re)preparation stay when the statement takes as many.
        std::vector<QVariant> kept = std::move(params_);
        prepare();
        if (kept.size() == params_.size())
            params_ = std::move(kept);
    }
    FbSession& s = session();
    const bool inTransaction = s.inTransaction();
    ITransaction* transaction = nullptr;
    bool autocommit = false;
    if (inTransaction) {
        transaction = s.explicitTransaction();
    } else if (select_ && !monitoring_) {
        transaction = s.readTransaction();
    } else if (select_) {
        // The monitoring tables are a snapshot taken once per transaction: the long-lived
        // reader would show the first picture for ever.
        ownTransaction_ = fb::startTransaction(s.attachment(), true, s.lockTimeoutSeconds);
        transaction = ownTransaction_;
    } else {
        // Statements outside an explicit transaction run in a write transaction of their own,
        // committed below after success and rolled back on failure.
        transaction = fb::startTransaction(s.attachment(), false, s.lockTimeoutSeconds);
        autocommit = true;
    }
    try {
        run(transaction);
    } catch (...) {
        if (autocommit)
            fb::rollbackQuietly(transaction);
        if (ownTransaction_)
            endOwnTransaction(false);
        retryOrRethrow(inTransaction);
        return -1;
    }
    fb::Status status;
    int affected = -1;
    if (!select_) {
        // Only non-SELECT statements report affected rows; a failed count gives -1 rather than an
        // error.
        affected = int(statement_->getAffectedRecords(&status));
        if (status.failed())
            affected = -1;
    }
    if (autocommit) {
        fb::Status commit;
        transaction->commit(&commit);
        if (commit.failed()) {
            // The error is taken before the rollback so it reports the commit failure and not the
            // rollback's.
            EDatabaseError error = commit.error(targetTable());
            fb::rollbackQuietly(transaction);
            throw error;
        }
    }
    return affected;
}

// Firebird 3 reports a wait that ran out of time exactly as a row changed by a transaction
// that has since committed (deadlock, update conflict, concurrent transaction N). While N still
// runs, the row is still held: that is the lock time-out.
bool FbStatement::otherTransactionStillRuns(const EDatabaseError& conflict) {
    // Only a conflict naming another transaction can be checked; without a number it stays a
    // conflict.
    if (conflict.otherTransaction() <= 0)
        return false;
    try {
        // Example: a conflict naming transaction 812 counts as a lock time-out only while
        // MON$TRANSACTIONS still lists 812.
        return connection_
                   .selectValue(QStringLiteral("select count(*) from MON$TRANSACTIONS where MON$TRANSACTION_ID = :T"),
                                {{QStringLiteral("T"), conflict.otherTransaction()}})
                   .toInt() > 0;
    } catch (const EDatabaseError&) {
        return false; // the conflict itself is what the caller must hear about
    }
}

// Called from a catch block: decides what the failure means for the statement and the
// connection, and either runs the statement again where that is the cure or rethrows.
void FbStatement::retryOrRethrow(bool inTransaction) {
    try {
        // Rethrowing the exception being handled lets it be classified here; exceptions that are
        // not EDatabaseError pass on unchanged.
        throw;
    } catch (const EDatabaseError& error) {
        if (error.kind() == EDatabaseError::Kind::LostConnection) {
            connection_.connectionLost();
            throw;
        }
        if (error.kind() == EDatabaseError::Kind::Conflict && otherTransactionStillRuns(error)) {
            // Handles are dropped before the lock time-out error leaves, so the next execution
            // prepares afresh.
            releaseHandles();
            throw fb::lockTimeoutError(error, targetTable());
        }
        // A SELECT of a procedure that writes cannot run in the read-only reader.
        if (select_ && !inTransaction && error.gdsCode() == isc_read_only_trans) {
            runInOwnWriteTransaction();
            return;
        }
        // A statement prepared before a change of the schema keeps running the old triggers
        // and formats; after a failure the next execution prepares afresh.
        releaseHandles();
        throw;
    }
}

// Parameters are written with the transaction that runs the statement, since blob parameters are
// created in it.
void FbStatement::run(ITransaction* transaction) {
    writeParams(transaction);
    fb::Status status;
    if (select_) {
        cursor_ = statement_->openCursor(&status, transaction, inMeta_, inBuffer_.get(), outMeta_, 0);
        status.check(targetTable());
        // The cursor's transaction is recorded so readBlob() reads in it and closeCursorIn() can
        // close the cursor when that transaction ends.
        cursorTransaction_ = transaction;
        rowsFetched_ = 0;
        return;
    }
    // For EXECUTE PROCEDURE the output row lands in outBuffer_ here, with no cursor.
    statement_->execute(&status, transaction, inMeta_, inBuffer_.get(), outMeta_, outBuffer_.get());
    status.check(targetTable());
    // A procedure with output columns leaves one row pending, which the next fetch() reports as
    // current.
    singletonPending_ = procedure_ && !columns_.empty();
    if (singletonPending_)
        cursorTransaction_ = transaction;
}

bool FbStatement::fetch() {
    // First fetch after EXECUTE PROCEDURE: the row is already in outBuffer_, so it only becomes
    // current.
    if (singletonPending_) {
        singletonPending_ = false;
        singletonCurrent_ = true;
        return true;
    }
    // The second fetch ends the single-row result.
    if (singletonCurrent_) {
        closeCursor();
        return false;
    }
    if (!cursor_)
        return false;
    fb::Status status;
    const int result = cursor_->fetchNext(&status, outBuffer_.get());
    if (status.failed()) {
        EDatabaseError error = status.error(targetTable());
        // Computed before closeCursor(), which clears cursorTransaction_. Only a failure on the
        // first row in the shared reader, with no own transaction, qualifies for the rerun below.
        const bool firstRowInReader = rowsFetched_ == 0 && !ownTransaction_ && cursorTransaction_ == session().readTransactionIfStarted();
        closeCursor();
        if (error.kind() == EDatabaseError::Kind::LostConnection)
            connection_.connectionLost();
        // A selectable procedure that writes fails on its first row in the read-only reader:
        // it runs again in a transaction of its own, committed when the cursor closes.
        if (firstRowInReader && error.gdsCode() == isc_read_only_trans) {
            runInOwnWriteTransaction();
            // The rerun opens a fresh cursor, and the recursive call fetches its first row.
            return fetch();
        }
        throw error;
    }
    // Any other result means no more rows; the cursor is closed at once, which commits an own
    // transaction.
    if (result == IStatus::RESULT_OK) {
        ++rowsFetched_;
        return true;
    }
    closeCursor();
    return false;
}
void FbStatement::closeCursor() {
    if (cursor_) {
        fb::Status status;
        cursor_->close(&status);
        // A close that fails still drops the reference, so a broken cursor never stays set.
        if (status.failed())
            fb::releaseQuietly(cursor_);
        cursor_ = nullptr;
    }
    singletonPending_ = false;
    singletonCurrent_ = false;
    cursorTransaction_ = nullptr;
    // Closing the cursor ends the result, so the statement's own transaction (monitoring read or
    // writing SELECT) is committed here.
    if (ownTransaction_)
        endOwnTransaction(true);
}

// For a SELECT that writes: a read-committed transaction of the statement's own, committed
// when its cursor closes.
void FbStatement::runInOwnWriteTransaction() {
    FbSession& s = session();
    // Not read-only, with the session's lock time-out; it stays in ownTransaction_ until
    // closeCursor() commits it.
    ownTransaction_ = fb::startTransaction(s.attachment(), false, s.lockTimeoutSeconds);
    try {
        run(ownTransaction_);
    } catch (...) {
        // A failed run rolls the transaction back before the error leaves.
        endOwnTransaction(false);
        throw;
    }
}

void FbStatement::endOwnTransaction(bool commit) {
    ITransaction* transaction = ownTransaction_;
    // The member is cleared before ending, so a failure cannot leave a finished transaction set
    // and ending it twice does not happen.
    ownTransaction_ = nullptr;
    fb::Status status;
    if (commit)
        transaction->commit(&status);
    else
        transaction->rollback(&status);
    // A failed commit or rollback falls back to a quiet rollback, and the error is not reported.
    if (status.failed())
        fb::rollbackQuietly(transaction);
}

void FbStatement::closeCursorIn(ITransaction* transaction) {
    // The null check stops a null transaction from matching a statement that has no cursor, whose
    // cursorTransaction_ is also null.
    if (cursorTransaction_ == transaction && transaction)
        closeCursor();
}

// ---------------------------------------------------------------------------------------------
// Parameters

void FbStatement::writeParams(ITransaction* transaction) {
    unsigned char* buffer = inBuffer_.get();
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        const FbColumn& c = inputs_[i];
        const QVariant& v = params_[i];
        // Each input has a 2-byte null indicator at nullOffset: -1 means NULL, 0 means the value
        // at offset is set.
        short* nullFlag = reinterpret_cast<short*>(buffer + c.nullOffset);
        if (v.isNull() || !v.isValid()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        unsigned char* p = buffer + c.offset;
        switch (c.type) {
        case SQL_NULL: // "? is null": only the indicator counts
            break;
        case SQL_VARYING: {
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            // The limit is in bytes, not characters: with c.length 10, an 11-byte UTF-8 string
            // throws. QByteArray values are sent as they are, other values as UTF-8 text.
            if (unsigned(bytes.size()) > c.length)
                throw parameterError(QStringLiteral("Texto longo demais para o parâmetro %1 (%2 de no máximo %3 bytes).")
                                         .arg(i + 1)
                                         .arg(bytes.size())
                                         .arg(c.length));
            const quint16 length = quint16(bytes.size());
            // VARCHAR layout: a 2-byte length followed by the bytes.
            std::memcpy(p, &length, sizeof length);
            std::memcpy(p + sizeof length, bytes.constData(), std::size_t(bytes.size()));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // Scaled columns are converted by ExactDecimal::toUnits with -scale decimals; unscaled
            // ones by wholeOf. The parameter is named "?1", "?2" and so on in errors.
            const qint64 n = c.scale < 0 ? ExactDecimal::toUnits(v, -c.scale, QStringLiteral("?%1").arg(i + 1))
                                         : wholeOf(v, int(i));
            if (c.type == SQL_SHORT) {
                // Range checks stop silent truncation: 40000 for a SMALLINT throws instead of
                // wrapping.
                if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
                    throw parameterError(QStringLiteral("Parâmetro %1: valor %2 fora dos limites.").arg(i + 1).arg(n));
                const qint16 s = qint16(n);
                std::memcpy(p, &s, sizeof s);
            } else if (c.type == SQL_LONG) {
                if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
                    throw parameterError(QStringLiteral("Parâmetro %1: valor %2 fora dos limites.").arg(i + 1).arg(n));
                const qint32 l = qint32(n);
                std::memcpy(p, &l, sizeof l);
            } else {
                std::memcpy(p, &n, sizeof n);
            }
            break;
        }
        case SQL_FLOAT: {
            // No validation here: a value that does not convert becomes 0.
            const float f = float(v.toDouble());
            std::memcpy(p, &f, sizeof f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            bool ok = true;
            // A comma in a string is taken as the decimal point, so "1,5" gives 1.5.
            const double d = v.typeId() == QMetaType::QString
                                 ? v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                                 : v.toDouble(&ok);
            if (!ok)
                throw parameterError(QStringLiteral("Parâmetro %1: '%2' não é um número.").arg(i + 1).arg(v.toString()));
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TYPE_DATE: {
            // Only the date part is used; a time in the value is ignored.
            const QDateTime dt = dateTimeOf(v);
            if (!dt.isValid())
                throw parameterError(QStringLiteral("Parâmetro %1: '%2' não é uma data.").arg(i + 1).arg(v.toString()));
            const ISC_DATE d = iscDate(dt.date());
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            // A date-only value yields midnight through dateTimeOf.
            const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : dateTimeOf(v).time();
            if (!t.isValid())
                throw parameterError(QStringLiteral("Parâmetro %1: '%2' não é uma hora.").arg(i + 1).arg(v.toString()));
            const ISC_TIME it = iscTime(t);
            std::memcpy(p, &it, sizeof it);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = dateTimeOf(v);
            if (!dt.isValid())
                throw parameterError(QStringLiteral("Parâmetro %1: '%2' não é uma data e hora.").arg(i + 1).arg(v.toString()));
            ISC_TIMESTAMP ts;
            ts.timestamp_date = iscDate(dt.date());
            ts.timestamp_time = iscTime(dt.time());
            std::memcpy(p, &ts, sizeof ts);
            break;
        }
        case SQL_BOOLEAN: {
            const unsigned char b = v.toBool() ? 1 : 0;
            *p = b;
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            fb::Status status;
            ISC_QUAD id{};
            // The blob is created in the transaction that runs the statement, and only its id goes
            // into the message.
            IBlob* blob = session().attachment()->createBlob(&status, transaction, &id, 0, nullptr);
            status.check();
            // Written in segments of at most 32768 bytes; the loop stops at the first failure. An
            // empty value creates an empty blob.
            for (qsizetype at = 0; at < bytes.size() && !status.failed(); at += 32768) {
                const qsizetype chunk = std::min<qsizetype>(32768, bytes.size() - at);
                blob->putSegment(&status, unsigned(chunk), bytes.constData() + at);
            }
            if (status.failed()) {
                EDatabaseError error = status.error();
                fb::Status ignored;
                // A blob that failed midway is cancelled, and the cancel's own status is ignored
                // so the write error is the one thrown.
                blob->cancel(&ignored);
                throw error;
            }
            blob->close(&status);
            status.check();
            std::memcpy(p, &id, sizeof id);
            break;
        }
        default:
            // Any other SQL type, such as an array, refuses the parameter by number.
            throw parameterError(QStringLiteral("Parâmetro %1: tipo %2 não suportado.").arg(i + 1).arg(c.type));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Values

bool FbStatement::isNull(int index) const {
    // columns_.at throws std::out_of_range for a bad index. A nonzero indicator means NULL.
    const FbColumn& c = columns_.at(std::size_t(index));
    return *reinterpret_cast<const short*>(outBuffer_.get() + c.nullOffset) != 0;
}

QByteArray FbStatement::readBlob(int index) const {
    const FbColumn& c = columns_.at(std::size_t(index));
    ISC_QUAD id;
    std::memcpy(&id, outBuffer_.get() + c.offset, sizeof id);
    // The cursor's transaction is preferred; without one the shared reader is used.
    ITransaction* transaction = cursorTransaction_ ? cursorTransaction_ : session().readTransaction();
    fb::Status status;
    IBlob* blob = session().attachment()->openBlob(&status, transaction, &id, 0, nullptr);
    status.check();
    QByteArray bytes;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
        if (status.failed())
            break;
        bytes.append(chunk, qsizetype(got));
        // RESULT_SEGMENT means the segment did not fit and more of it follows, so reading goes on;
        // any other result ends the blob.
        if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
            break;
    }
    if (status.failed()) {
        EDatabaseError error = status.error();
        fb::releaseQuietly(blob);
        throw error;
    }
    blob->close(&status);
    if (status.failed())
        fb::releaseQuietly(blob);
    return bytes;
}

QVariant FbStatement::value(int index) const {
    // No current row gives a null QVariant.
    if (!cursorOpen() && !singletonCurrent_)
        return {};
    if (isNull(index))
        return {};
    const FbColumn& c = columns_.at(std::size_t(index));
    const unsigned char* p = outBuffer_.get() + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        quint16 length;
        std::memcpy(&length, p, sizeof length);
        const char* bytes = reinterpret_cast<const char*>(p + sizeof length);
        // Text in OCTETS comes back as QByteArray rather than QString.
        if (c.charSet == CharSetOctets)
            return QByteArray(bytes, length);
        return decodeText(bytes, length, c.charSet);
    }
    case SQL_TEXT:
        if (c.charSet == CharSetOctets)
            return QByteArray(reinterpret_cast<const char*>(p), c.length);
        return charValue(reinterpret_cast<const char*>(p), c);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 n = readInteger(p, c.type);
        if (c.scale < 0)
            return ExactDecimal::toDouble(n, -c.scale);
        if (c.type == SQL_INT64)
            return QVariant(qlonglong(n));
        // SMALLINT and INTEGER come back as int, BIGINT as qlonglong.
        return QVariant(int(n));
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return double(f);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return dateOf(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return timeOf(t);
    }
    case SQL_BOOLEAN: return *p != 0;
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(index);
        // A text blob (sub-type 1) is decoded as UTF-8; other blobs are returned as bytes.
        if (c.subType == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    default: return {};
    }
}

// For scaled integers it returns the stored, unscaled number: a NUMERIC(9,2) holding 12.34 gives
// 1234. Every other column gives the same result as value().
QVariant FbStatement::storageValue(int index) const {
    const FbColumn& c = columns_.at(std::size_t(index));
    if ((c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64) && c.scale < 0) {
        if (isNull(index))
            return {};
        return QVariant(qlonglong(readInteger(outBuffer_.get() + c.offset, c.type)));
    }
    return value(index);
}
