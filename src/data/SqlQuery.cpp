#include "data/SqlQuery.h"

#include "data/EDatabaseError.h"
#include "data/SqlConnection.h"
#include "data/SqlPlaceholders.h"

#include <QSqlError>

SqlQuery::SqlQuery(SqlConnection* connection, const QString& sql, QObject* parent)
    : QObject(parent), connection_(connection), sql_(sql) {}

SqlQuery::~SqlQuery() = default;

void SqlQuery::setConnection(SqlConnection* connection) {
    close();
    connection_ = connection;
    prepared_ = false;
}

void SqlQuery::setSql(const QString& sql) {
    close();
    sql_ = sql;
    prepared_ = false;
}

void SqlQuery::setSqlLines(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }

void SqlQuery::addLine(const QString& line) { setSql(sql_.isEmpty() ? line : sql_ + QLatin1Char('\n') + line); }

void SqlQuery::clearSql() { setSql(QString()); }

void SqlQuery::setParam(const QString& name, const QVariant& value) { params_.insert(name.toUpper(), value); }

QVariant SqlQuery::param(const QString& name) const { return params_.value(name.toUpper()); }

void SqlQuery::setParams(const QVariantMap& params) {
    params_.clear();
    for (auto it = params.begin(); it != params.end(); ++it)
        setParam(it.key(), it.value());
}

void SqlQuery::clearParams() { params_.clear(); }

QStringList SqlQuery::paramNames() const {
    QStringList names;
    for (const SqlPlaceholder& placeholder : FindSqlPlaceholders(sql_))
        if (!names.contains(placeholder.name))
            names << placeholder.name;
    return names;
}

void SqlQuery::prepareIfNeeded() {
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Consulta sem conexão."));
    QSqlDatabase db = connection_->database();
    if (prepared_ && preparedEpoch_ == connection_->epoch())
        return;
    query_ = QSqlQuery(db);
    query_.setForwardOnly(true);
    if (!query_.prepare(sql_))
        throw EDatabaseError(DatabaseErrorText(query_.lastError()));
    prepared_ = true;
    preparedEpoch_ = connection_->epoch();
    // Worked out with the statement, not on every execution (the write-off runs one per box).
    placeholders_.clear();
    for (const QString& name : paramNames())
        placeholders_.append({QLatin1Char(':') + name, name.toUpper()});
}

void SqlQuery::bindAll() {
    for (const auto& [placeholder, key] : placeholders_)
        query_.bindValue(placeholder, params_.value(key));
}

void SqlQuery::run() {
    close();
    prepareIfNeeded();
    bindAll();
    if (!query_.exec()) {
        const QString text = DatabaseErrorText(query_.lastError());
        prepared_ = false;
        throw EDatabaseError(text);
    }
}

void SqlQuery::open() {
    run();
    open_ = true;
    rowsRead_ = 0;
    eof_ = !query_.next();
    if (!eof_)
        rowsRead_ = 1;
}

void SqlQuery::close() {
    if (open_) {
        query_.finish();
        // Outside an explicit transaction the driver reads in a snapshot transaction of its own
        // that ends only when the statement is released. Kept, a second execution would see the
        // database as it was at the first one (a box written off since would look fresh) and the
        // open snapshot would hold back garbage collection for the whole shift.
        if (connection_ && !connection_->inTransaction()) {
            query_ = QSqlQuery();
            prepared_ = false;
        }
    }
    columnIndex_.clear();
    open_ = false;
    eof_ = true;
    rowsRead_ = 0;
}

void SqlQuery::next() {
    if (!open_ || eof_)
        return;
    eof_ = !query_.next();
    if (!eof_)
        ++rowsRead_;
}

QVariant SqlQuery::value(const QString& field) const {
    if (!open_ || eof_)
        return {};
    if (columnIndex_.isEmpty()) {
        const QSqlRecord rec = query_.record();
        for (int i = rec.count() - 1; i >= 0; --i)
            columnIndex_.insert(rec.fieldName(i).toUpper(), i); // the first of equal names wins
    }
    const auto it = columnIndex_.constFind(field.toUpper());
    if (it == columnIndex_.constEnd())
        throw EDatabaseError(QStringLiteral("Campo %1 não encontrado.").arg(field));
    return query_.value(it.value());
}

QVariant SqlQuery::value(int index) const { return open_ && !eof_ ? query_.value(index) : QVariant(); }

QSqlRecord SqlQuery::record() const { return query_.record(); }

int SqlQuery::execSql() {
    run();
    const int affected = query_.numRowsAffected();
    query_.finish();
    return affected;
}
