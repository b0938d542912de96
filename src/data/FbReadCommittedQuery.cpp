/*
 * Reads rows through the legacy ISC API on the attachment the Qt QIBASE driver opened, inside a
 * transaction of its own. FbReadSession takes the driver's isc_db_handle from the connection,
 * starts one read-only read-committed transaction on it and keeps the list of queries prepared
 * there; release() makes each forget its statement before the transaction is committed.
 * FbReadCommittedQuery turns ":NAME" placeholders into positional ones, prepares once per session
 * and attachment, binds parameters by name, executes and fetches one row at a time into QVariants
 * of the types the Qt driver gives. Callers set SQL and parameters, call open(), read value() and
 * call next() until the end.
 */
#include "data/FbReadCommittedQuery.h"

#include "data/EDatabaseError.h"
#include "data/SqlConnection.h"
#include "data/SqlPlaceholders.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <ibase.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Read-only and read committed: each statement sees what is committed when it runs, no row is
// ever locked, and Firebird 3 treats such a transaction as committed from the start, so keeping it
// open does not hold back garbage collection. rec_version reads the last committed version of a
// row another transaction is changing instead of waiting for it.
const char ReadTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                        isc_tpb_nowait};

// The SQL dialect passed to every prepare, describe, execute and fetch.
const unsigned short Dialect = 3;

using Status = ISC_STATUS[20];

// A status vector holds an error when its first slot is isc_arg_gds (1) and the code after it is
// non-zero.
bool failed(const Status& status) { return status[0] == 1 && status[1] != 0; }

// fb_interpret advances the vector pointer past each message it formats and returns 0 after the
// last, so every message becomes one trimmed line, joined by spaces.
QString statusText(const Status& status) {
    QStringList lines;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector))
        lines << QString::fromUtf8(buffer).trimmed();
    return lines.join(QLatin1Char(' '));
}

// Errors raised here carry text only, so their kind is Other and no codes are kept.
[[noreturn]] void raise(const Status& status) { throw EDatabaseError(statusText(status)); }

void check(const Status& status) {
    if (failed(status))
        raise(status);
}

// Matches the calloc of allocSqlDa: descriptors are freed with free(), not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using SqlDa = std::unique_ptr<XSQLDA, FreeDeleter>;

// Room for at least one variable, zero-filled; sqln is the capacity a describe may fill, and sqld
// later says how many it needed.
SqlDa allocSqlDa(int count) {
    const int n = std::max(count, 1);
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!da)
        throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return SqlDa(da);
}

// ":NAME" becomes "?"; `names` gets the upper-cased name of each placeholder in order.
QString positionalSql(const QString& sql, QStringList& names) {
    // Example: "WHERE A = :a OR B = :a" becomes "WHERE A = ? OR B = ?", with the name of :a listed
    // twice, upper-cased, so one parameter can feed several positions.
    QString out;
    out.reserve(sql.size());
    qsizetype copied = 0;
    for (const SqlPlaceholder& placeholder : FindSqlPlaceholders(sql)) {
        out += QStringView(sql).mid(copied, placeholder.position - copied);
        out += QLatin1Char('?');
        names << placeholder.name.toUpper();
        copied = placeholder.position + placeholder.length;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

// A Firebird date counts days from this one: toDate(0) is 1858-11-17, and fromDate of that day is
// 0.
const QDate BaseDate(1858, 11, 17); // day 0 of Firebird's dates

QDate toDate(ISC_DATE days) { return BaseDate.addDays(days); }
// Firebird's times count 1/10000 s; Qt keeps milliseconds.
QTime toTime(ISC_TIME ticks) { return QTime::fromMSecsSinceStartOfDay(int(ticks / 10)); }
// fromTime multiplies by ten: 10:00 is 36000000 ms and 360000000 ticks. toTime divides and drops
// sub-millisecond ticks, so 12345 ticks read as 1234 ms.
ISC_DATE fromDate(const QDate& date) { return ISC_DATE(BaseDate.daysTo(date)); }
ISC_TIME fromTime(const QTime& time) { return ISC_TIME(time.msecsSinceStartOfDay()) * 10; }

// The lowest bit of sqltype only marks the value as nullable; clearing it leaves the type.
int baseType(const XSQLVAR& var) { return var.sqltype & ~1; }

// The type the Qt driver gives the column, also for its NULLs.
QMetaType columnType(const XSQLVAR& var) {
    // Integers with a negative scale (NUMERIC and DECIMAL) map to double; unscaled ones map to int
    // or qlonglong.
    switch (baseType(var)) {
    case SQL_SHORT:
    case SQL_LONG:
        return var.sqlscale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
        return var.sqlscale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// The Qt driver's arithmetic, so that both read the same double (1234567.8900000001).
double scaled(qint64 value, short scale) { return double(value) * std::pow(10.0, scale); }

QVariant columnValue(const XSQLVAR& var) {
    // A NULL becomes a null QVariant of the column's type, so callers see the same type for NULLs
    // as for values.
    if ((var.sqltype & 1) && *var.sqlind == -1)
        return QVariant(columnType(var));
    const char* data = var.sqldata;
    switch (baseType(var)) {
    case SQL_VARYING: {
        short length;
        // memcpy reads the two-byte length prefix of a VARYING, and the numbers below, without
        // assuming how sqldata is aligned.
        std::memcpy(&length, data, sizeof length);
        return QString::fromUtf8(data + sizeof(short), length);
    }
    case SQL_TEXT: {
        // CHAR comes padded with blanks to the column's width in bytes (four per character in
        // UTF8), which the Qt driver passes on; the blanks are no part of the value.
        qsizetype length = var.sqllen;
        // Example: 'AB' in a CHAR(3) column arrives with sqllen 12 under UTF8 and reads as "AB".
        while (length > 0 && data[length - 1] == ' ')
            --length;
        return QString::fromUtf8(data, length);
    }
    case SQL_SHORT: {
        ISC_SHORT v;
        std::memcpy(&v, data, sizeof v);
        // A SHORT 1234 at scale -2 reads as the double 12.34 by way of scaled(); at scale 0 it
        // reads as the int 1234.
        return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, sizeof v);
        return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof v);
        return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(qlonglong(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return double(v);
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return QDateTime(toDate(v.timestamp_date), toTime(v.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return toDate(v);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        return toTime(v);
    }
    case SQL_BOOLEAN:
        // Any non-zero byte reads as true.
        return *data != 0;
    default:
        return {};
    }
}

// Values of these types are bound as text, and Firebird converts them to the parameter's type
// itself.
bool isTextValue(const QVariant& value) {
    const int id = value.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// Blobs, arrays and any other type are refused when the query is prepared.
bool isSupportedColumn(int type) {
    switch (type) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_BOOLEAN:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct FbReadSession::Handles {
    // The driver's attachment handle, borrowed: release() zeroes it without detaching.
    isc_db_handle db = 0;
    // Zero while no transaction runs; ensureStarted() starts one.
    isc_tr_handle tr = 0;
    quint64 epoch = 0; // the connection's epoch when the attachment was last checked
};

struct FbReadCommittedQuery::Statement {
    // Zero until allocated and after free(); cursorOpen tells close() whether a DSQL_close is due.
    isc_stmt_handle handle = 0;
    bool cursorOpen = false;
    QStringList paramOrder; // upper-cased name of each placeholder
    SqlDa out;
    SqlDa in;
    std::vector<qint64> outData; // 8-byte aligned column buffers
    std::vector<ISC_SHORT> outNull;
    std::vector<QByteArray> inData;
    std::vector<ISC_SHORT> inNull;
    std::vector<XSQLVAR> inDescribed; // as described: binding changes type and length per value

    // The handle goes; the attachment must still be there or the call fails harmlessly.
    void free() {
        // DSQL_drop frees the statement handle entirely, unlike the DSQL_close of close().
        if (handle) {
            Status status;
            isc_dsql_free_statement(status, &handle, DSQL_drop);
            handle = 0;
        }
        cursorOpen = false;
    }
};

FbReadSession::FbReadSession(SqlConnection& connection)
    : connection_(&connection), handles_(std::make_unique<Handles>()) {}

FbReadSession::~FbReadSession() { release(); }

// The list is copied and cleared first, so the queries are out of it before forgetStatement()
// frees their handles. A failed commit falls back to a rollback. db is only zeroed, since the
// attachment belongs to the driver.
void FbReadSession::release() {
    const QList<FbReadCommittedQuery*> queries = queries_;
    queries_.clear();
    for (FbReadCommittedQuery* query : queries)
        query->forgetStatement();
    if (handles_->tr) {
        Status status;
        if (isc_commit_transaction(status, &handles_->tr))
            isc_rollback_transaction(status, &handles_->tr);
        handles_->tr = 0;
    }
    handles_->db = 0;
}

// With connection_ null, every later ensureStarted() throws.
void FbReadSession::disown() {
    release();
    connection_ = nullptr;
}

// The precondition of every statement call: a running transaction on the driver's current
// attachment.
void FbReadSession::ensureStarted() {
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Conexão encerrada."));
    // Every close goes through SqlConnection, which releases us and moves the epoch on: while
    // it stands still, the attachment checked last time is still the one (the scan's fast path).
    if (handles_->tr && handles_->epoch == connection_->epoch())
        return;
    const QSqlDatabase db = connection_->database();
    // Without a driver the variant stays invalid, and the type check below throws.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The QIBASE driver hands out its isc_db_handle by value type (an unsigned int here).
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<isc_db_handle>())
        throw EDatabaseError(QStringLiteral("O driver da conexão %1 não expõe o handle do Firebird (%2).")
                                 .arg(connection_->name(), QString::fromLatin1(handle.typeName())));
    const isc_db_handle attachment = *static_cast<const isc_db_handle*>(handle.constData());
    // Zero means the driver holds no open attachment.
    if (!attachment)
        throw EDatabaseError(QStringLiteral("Conexão %1 fechada.").arg(connection_->name()));
    // Closing through SqlConnection releases us first; a handle that changed anyway means the
    // old statements and transaction died with their attachment.
    if (handles_->db && handles_->db != attachment)
        release();
    // Recorded before the early return, so the fast path applies on the next call even when the
    // transaction survived.
    handles_->epoch = connection_->epoch();
    // After the release() above, tr is 0 and a new transaction starts on the new attachment.
    if (handles_->tr)
        return;
    handles_->db = attachment;
    Status status;
    isc_start_transaction(status, &handles_->tr, 1, &handles_->db, (unsigned short)sizeof ReadTpb, ReadTpb);
    // Both handles are zeroed on failure, so the next call tries again from scratch.
    if (failed(status)) {
        handles_->tr = 0;
        handles_->db = 0;
        raise(status);
    }
}

// ---------------------------------------------------------------------------------------------

FbReadCommittedQuery::FbReadCommittedQuery(SqlConnection* connection, const QString& sql, QObject* parent)
    : QObject(parent), connection_(connection), sql_(sql) {}

// The cursor is closed before its statement handle is dropped.
FbReadCommittedQuery::~FbReadCommittedQuery() {
    close();
    dropStatement();
}

void FbReadCommittedQuery::setConnection(SqlConnection* connection) {
    close();
    dropStatement();
    // Forgets the old session, so prepareIfNeeded() takes the new connection's.
    session_.reset();
    connection_ = connection;
}

void FbReadCommittedQuery::setSql(const QString& sql) {
    close();
    dropStatement();
    sql_ = sql;
}

void FbReadCommittedQuery::setSqlLines(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }

void FbReadCommittedQuery::setParam(const QString& name, const QVariant& value) {
    // Names are kept upper-cased, so :id and setParam("ID") meet; a placeholder whose name was
    // never set binds as NULL in open().
    params_.insert(name.toUpper(), value);
}

QVariant FbReadCommittedQuery::param(const QString& name) const { return params_.value(name.toUpper()); }

void FbReadCommittedQuery::clearParams() { params_.clear(); }

// params_ stay; only the prepared statement and the column names go.
void FbReadCommittedQuery::dropStatement() {
    if (session_)
        session_->queries_.removeOne(this);
    if (statement_)
        statement_->free();
    statement_.reset();
    fieldNames_.clear();
    columnIndex_.clear();
}

// Resets the cursor state as well, because the transaction it ran in is ending.
void FbReadCommittedQuery::forgetStatement() {
    // Called by the session, which has already let go of us.
    if (statement_)
        statement_->free();
    statement_.reset();
    open_ = false;
    eof_ = true;
    rowsRead_ = 0;
    row_.clear();
}

void FbReadCommittedQuery::prepareIfNeeded() {
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Consulta sem conexão."));
    std::shared_ptr<FbReadSession> session = connection_->readSession();
    // A reconnect can hand out a different session object; the statement prepared in the old one
    // cannot run in the new transaction, so it is dropped.
    if (session_ != session) {
        dropStatement();
        session_ = std::move(session);
    }
    session_->ensureStarted(); // may have dropped our statement with an old attachment
    if (statement_)
        return;

    auto st = std::make_unique<Statement>();
    Status status;
    isc_dsql_allocate_statement(status, &session_->handles_->db, &st->handle);
    check(status);
    // From here a failure frees the handle with the statement.
    const QByteArray text = positionalSql(sql_, st->paramOrder).toUtf8();
    // Starts with room for 20 columns; when the prepare reports more (sqld above sqln), the
    // descriptor is reallocated to fit and described again.
    st->out = allocSqlDa(20);
    isc_dsql_prepare(status, &session_->handles_->tr, &st->handle, 0, text.constData(), Dialect, st->out.get());
    if (failed(status)) {
        const QString message = statusText(status);
        st->free();
        throw EDatabaseError(message);
    }
    auto fail = [&](const QString& message) {
        st->free();
        throw EDatabaseError(message);
    };
    if (st->out->sqld > st->out->sqln) {
        st->out = allocSqlDa(st->out->sqld);
        isc_dsql_describe(status, &st->handle, Dialect, st->out.get());
        if (failed(status))
            fail(statusText(status));
    }
    // sqld 0 means a statement without result columns, such as an UPDATE, which this class
    // refuses.
    if (st->out->sqld == 0)
        fail(QStringLiteral("Só consultas que devolvem linhas podem ser lidas assim: %1").arg(sql_));
    // The bind descriptor is sized from the placeholder count, then grown the same way if the
    // statement needs more.
    st->in = allocSqlDa(int(st->paramOrder.size()));
    isc_dsql_describe_bind(status, &st->handle, Dialect, st->in.get());
    if (failed(status))
        fail(statusText(status));
    if (st->in->sqld > st->in->sqln) {
        st->in = allocSqlDa(st->in->sqld);
        isc_dsql_describe_bind(status, &st->handle, Dialect, st->in.get());
        if (failed(status))
            fail(statusText(status));
    }
    // The placeholders found in the text must match what Firebird describes; a '?' written in the
    // SQL, for instance, adds a parameter with no name.
    if (st->in->sqld != st->paramOrder.size())
        fail(QStringLiteral("A consulta tem %1 parâmetros, mas o texto nomeia %2.")
                 .arg(st->in->sqld)
                 .arg(st->paramOrder.size()));

    // Column buffers, each on an 8-byte boundary.
    const int columns = st->out->sqld;
    std::vector<size_t> offsets(columns);
    size_t words = 0;
    QStringList names;
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& var = st->out->sqlvar[i];
        names << QString::fromUtf8(var.aliasname, var.aliasname_length).trimmed();
        if (!isSupportedColumn(baseType(var)))
            fail(QStringLiteral("Coluna %1: tipo %2 não suportado (blobs e arrays não são lidos aqui).")
                     .arg(names.last())
                     .arg(baseType(var)));
        // Bytes per column are sqllen plus the two-byte length of a VARYING. Example: VARCHAR(10)
        // under UTF8 has sqllen 40, so 42 bytes round up to 6 eight-byte words.
        const size_t bytes = size_t(var.sqllen) + (baseType(var) == SQL_VARYING ? sizeof(short) : 0);
        offsets[i] = words;
        words += (bytes + 7) / 8;
    }
    // At least one word, so data() is a real pointer even when every column has length 0.
    st->outData.assign(std::max<size_t>(words, 1), 0);
    st->outNull.assign(columns, 0);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& var = st->out->sqlvar[i];
        // The buffers are wired into the descriptor once here and fetch writes into them in place,
        // so outData and outNull keep their size from here on.
        var.sqldata = reinterpret_cast<ISC_SCHAR*>(st->outData.data() + offsets[i]);
        var.sqlind = &st->outNull[i];
    }
    const int params = st->in->sqld;
    st->inData.assign(params, QByteArray());
    st->inNull.assign(params, 0);
    st->inDescribed.assign(st->in->sqlvar, st->in->sqlvar + params);

    fieldNames_ = names;
    columnIndex_.clear();
    // Example: for columns ID, NAME, ID the backward loop ends by writing 0, so "ID" maps to index
    // 0.
    for (int i = columns - 1; i >= 0; --i)
        columnIndex_.insert(names.at(i).toUpper(), i); // the first of equal names wins
    statement_ = std::move(st);
    // Listed with the session only once the statement is complete, so release() reaches every
    // prepared query.
    session_->queries_.append(this);
}

namespace {

// One parameter in a form Firebird converts to the described type itself.
void bindValue(XSQLVAR& var, const XSQLVAR& declared, const QVariant& value, QByteArray& buffer,
               ISC_SHORT& null) {
    // Starts from the described variable each time, because the previous bind changed its type,
    // length and data pointer.
    var = declared;
    var.sqlind = &null;
    const ISC_SHORT described = ISC_SHORT(baseType(declared));
    // A NULL keeps the described type, flagged nullable, over a zeroed buffer of sqllen plus two
    // bytes.
    if (value.isNull()) {
        null = -1;
        var.sqltype = ISC_SHORT(described | 1);
        buffer = QByteArray(var.sqllen + int(sizeof(short)), '\0');
        var.sqldata = buffer.data();
        return;
    }
    null = 0;
    // Copies the value into the parameter's own buffer, which has to live until the execute; the
    // nullable flag is set because sqlind always points at null.
    auto raw = [&](ISC_SHORT type, const void* data, int size) {
        buffer = QByteArray(static_cast<const char*>(data), size);
        var.sqltype = ISC_SHORT(type | 1);
        var.sqllen = ISC_SHORT(size);
        var.sqldata = buffer.data();
    };
    auto text = [&](const QString& s) {
        buffer = s.toUtf8();
        var.sqltype = SQL_TEXT | 1;
        var.sqllen = ISC_SHORT(buffer.size());
        var.sqldata = buffer.data();
        // Text columns carry the connection's character set; anything else reads the digits.
        if (described != SQL_TEXT && described != SQL_VARYING)
            var.sqlsubtype = 0;
    };
    switch (described) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        if (isTextValue(value))
            return text(value.toString());
        ISC_INT64 v;
        // Example, NUMERIC(15,2): scale -2 gives factor 100; the double 12.5 becomes 1250 by
        // llround and the integer 7 becomes 700, and both go as INT64 at scale -2 for Firebird to
        // convert.
        const double factor = std::pow(10.0, -var.sqlscale);
        const int id = value.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float)
            v = ISC_INT64(std::llround(value.toDouble() * factor));
        else
            v = ISC_INT64(value.toLongLong()) * ISC_INT64(factor);
        return raw(SQL_INT64, &v, sizeof v); // keeps the described scale
    }
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        if (isTextValue(value))
            return text(value.toString());
        const double v = value.toDouble();
        // Numbers go unscaled as DOUBLE, whether FLOAT or DOUBLE was described.
        var.sqlscale = 0;
        return raw(SQL_DOUBLE, &v, sizeof v);
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        if (isTextValue(value))
            return text(value.toString());
        const int id = value.metaType().id();
        // The Qt type picks what is sent: a QDate as DATE, a QTime as TIME, anything else through
        // toDateTime() as TIMESTAMP; Firebird converts it to the described type.
        if (id == QMetaType::QDate) {
            const ISC_DATE v = fromDate(value.toDate());
            return raw(SQL_TYPE_DATE, &v, sizeof v);
        }
        if (id == QMetaType::QTime) {
            const ISC_TIME v = fromTime(value.toTime());
            return raw(SQL_TYPE_TIME, &v, sizeof v);
        }
        const QDateTime dt = value.toDateTime();
        ISC_TIMESTAMP v{fromDate(dt.date()), fromTime(dt.time())};
        return raw(SQL_TIMESTAMP, &v, sizeof v);
    }
    case SQL_BOOLEAN: {
        if (isTextValue(value))
            return text(value.toString());
        const char v = value.toBool() ? 1 : 0;
        return raw(SQL_BOOLEAN, &v, 1);
    }
    // Blob-like parameters throw before anything is executed.
    case SQL_BLOB:
    case SQL_ARRAY:
    case SQL_QUAD:
        throw EDatabaseError(QStringLiteral("Parâmetros blob não são suportados nesta consulta."));
    // Types not handled above are sent as text.
    default:
        return text(value.toString());
    }
}

} // namespace

// close() first, so reopening runs the statement again from its first row. Each parameter is
// looked up in params_ by the name at its position.
void FbReadCommittedQuery::open() {
    close();
    prepareIfNeeded();
    Statement& st = *statement_;
    for (int i = 0; i < st.in->sqld; ++i)
        bindValue(st.in->sqlvar[i], st.inDescribed[i], params_.value(st.paramOrder.at(i)), st.inData[i], st.inNull[i]);
    Status status;
    // No input descriptor is passed when the statement has no parameters.
    isc_dsql_execute(status, &session_->handles_->tr, &st.handle, Dialect, st.in->sqld ? st.in.get() : nullptr);
    check(status);
    st.cursorOpen = true;
    open_ = true;
    rowsRead_ = 0;
    // The first row is fetched at once, so right after open() eof_ already tells whether the
    // result is empty.
    fetch();
}

void FbReadCommittedQuery::fetch() {
    Statement& st = *statement_;
    Status status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &st.handle, Dialect, st.out.get());
    // 100 is the fetch result for no more rows; the cursor stays open until close().
    if (rc == 100) {
        eof_ = true;
        row_.clear();
        return;
    }
    // A fetch error closes the cursor before the throw, leaving the query closed.
    if (failed(status)) {
        const QString message = statusText(status);
        close();
        throw EDatabaseError(message);
    }
    const int columns = st.out->sqld;
    row_.resize(columns);
    for (int i = 0; i < columns; ++i)
        row_[i] = columnValue(st.out->sqlvar[i]);
    eof_ = false;
    ++rowsRead_;
}

void FbReadCommittedQuery::close() {
    // DSQL_close ends only the cursor; the prepared handle stays for the next open().
    if (statement_ && statement_->cursorOpen && statement_->handle) {
        Status status;
        isc_dsql_free_statement(status, &statement_->handle, DSQL_close);
    }
    if (statement_)
        statement_->cursorOpen = false;
    open_ = false;
    eof_ = true;
    rowsRead_ = 0;
    row_.clear();
}

// Does nothing when closed or at the end, so it never steps past the last row.
void FbReadCommittedQuery::next() {
    if (!open_ || eof_)
        return;
    fetch();
}

int FbReadCommittedQuery::indexOf(const QString& field) const {
    return columnIndex_.value(field.toUpper(), -1);
}

// Without a current row the result is a null QVariant, even for an unknown name; with a row, an
// unknown name throws.
QVariant FbReadCommittedQuery::value(const QString& field) const {
    if (!open_ || eof_)
        return {};
    const int index = indexOf(field);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Campo %1 não encontrado.").arg(field));
    return row_.at(index);
}

// An out-of-range index and the lack of a current row both give a null QVariant, never a throw.
QVariant FbReadCommittedQuery::value(int index) const {
    return open_ && !eof_ && index >= 0 && index < row_.size() ? row_.at(index) : QVariant();
}
