/*
 * Wraps one FbStatement behind named parameters. The SQL text is translated once into positional
 * form, cached in named_, and the statement is created on first use and then reused. Parameter
 * values are matched by upper-cased name at each run. open() and execSql() both go through run(),
 * which ends any cursor, prepares the statement if needed, binds and executes. open() then fetches
 * the first row, so eof_ and rowsRead_ describe the cursor. Changing the text or the connection
 * drops the cached statement and the column map, so the next run prepares again.
 */
#include "data/SqlQuery.h"

#include "data/EDatabaseError.h"
#include "data/FbStatement.h"
#include "data/NamedParams.h"
#include "data/SqlConnection.h"

SqlQuery::SqlQuery(SqlConnection* connection, const QString& sql, QObject* parent)
    : QObject(parent), connection_(connection), sql_(sql) {}

SqlQuery::~SqlQuery() = default;

// With the same connection the prepared statement survives. A new one drops the statement and its
// column map, because they belong to the old connection, but keeps named_, since the text has not
// changed.
void SqlQuery::setConnection(SqlConnection* connection) {
    if (connection == connection_)
        return;
    close();
    statement_.reset();
    columnIndex_.clear();
    connection_ = connection;
}

void SqlQuery::setSql(const QString& sql) {
    // The cursor is closed even when the text is unchanged, so re-setting the same SQL ends the
    // cursor but keeps the preparation.
    close();
    if (sql == sql_)
        return;
    sql_ = sql;
    named_.reset();
    statement_.reset();
    columnIndex_.clear();
}

void SqlQuery::setSqlLines(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }

void SqlQuery::addLine(const QString& line) { setSql(sql_.isEmpty() ? line : sql_ + QLatin1Char('\n') + line); }

void SqlQuery::clearSql() { setSql(QString()); }

void SqlQuery::setParam(const QString& name, const QVariant& value) { params_.insert(name.toUpper(), value); }

QVariant SqlQuery::param(const QString& name) const { return params_.value(name.toUpper()); }

void SqlQuery::setParams(const QVariantMap& params) {
    // Replaces every parameter, so names missing from the new map are forgotten.
    params_.clear();
    for (auto it = params.begin(); it != params.end(); ++it)
        setParam(it.key(), it.value());
}

void SqlQuery::clearParams() { params_.clear(); }

const NamedSql& SqlQuery::named() const {
    if (!named_)
        named_ = std::make_unique<NamedSql>(NamedSql::from(sql_));
    return *named_;
}

QStringList SqlQuery::paramNames() const {
    QStringList names;
    // A name used twice (":ID ... :id") is listed once, in the spelling of its first use.
    for (const QString& name : named().names)
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    return names;
}

FbStatement& SqlQuery::statement() {
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Consulta sem conexão."));
    if (!statement_) {
        statement_ = std::make_unique<FbStatement>(*connection_);
        statement_->setSql(named().positional);
    }
    return *statement_;
}

int SqlQuery::run() {
    close();
    FbStatement& st = statement();
    // The column map is rebuilt only when this call actually prepared. A statement kept prepared
    // across runs keeps its columns.
    const bool wasPrepared = st.isPrepared();
    st.prepare();
    if (!wasPrepared)
        columnIndex_.clear();
    st.setParams(named().values(params_));
    return st.execute();
}

void SqlQuery::open() {
    // If run() throws, its close() has already left open_ false and eof_ true, so a failed open()
    // leaves the query closed.
    run();
    open_ = true;
    rowsRead_ = 0;
    eof_ = !statement_->fetch();
    if (!eof_)
        rowsRead_ = 1;
}

void SqlQuery::close() {
    if (statement_)
        statement_->closeCursor();
    open_ = false;
    eof_ = true;
    rowsRead_ = 0;
}

void SqlQuery::next() {
    if (!open_ || eof_)
        return;
    eof_ = !statement_->fetch();
    if (!eof_)
        ++rowsRead_;
}

int SqlQuery::fieldCount() const { return statement_ && statement_->isPrepared() ? statement_->columnCount() : 0; }

QString SqlQuery::fieldName(int index) const {
    return index >= 0 && index < fieldCount() ? statement_->column(index).name : QString();
}

int SqlQuery::indexOf(const QString& field) const {
    if (columnIndex_.isEmpty()) {
        // Walking from the last column down means the lowest index is written last for each name.
        // With no prepared columns the map stays empty and is tried again on the next lookup.
        for (int i = fieldCount() - 1; i >= 0; --i)
            columnIndex_.insert(statement_->column(i).name.toUpper(), i); // the first of equal names wins
    }
    // Callers name columns as the statement does (upper case): no new string on the way.
    const auto hit = columnIndex_.constFind(field);
    if (hit != columnIndex_.constEnd())
        return hit.value();
    // Fallback for other spellings: "codigo" misses the first lookup and then finds "CODIGO".
    return columnIndex_.value(field.toUpper(), -1);
}

QVariant SqlQuery::value(const QString& field) const {
    if (!open_ || eof_)
        return {};
    const int index = indexOf(field);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Campo %1 não encontrado.").arg(field));
    return statement_->value(index);
}

QVariant SqlQuery::value(int index) const {
    return open_ && !eof_ && index >= 0 && index < fieldCount() ? statement_->value(index) : QVariant();
}

int SqlQuery::execSql() {
    const int affected = run();
    // The cursor is closed even for statements that return rows, so execSql() never leaves one
    // open.
    statement_->closeCursor();
    return affected;
}
