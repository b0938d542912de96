#pragma once

#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <utility>

class SqlConnection;

// A statement with named parameters (":NAME"), kept by the screen or service that owns it,
// as the suite's query components are. Inside an explicit transaction it is prepared once
// per transaction. A SELECT run outside one is released when it is closed, which ends the
// driver's snapshot transaction: every open() reads the database as it is now, at the price of a
// prepare and a commit. A SELECT repeated at that rate (the scan's reads) is an
// FbReadCommittedQuery instead.
// A QObject so that a screen's queries are its children: binding a screen to the main connection
// walks them, and the object name is the component name (e.g. "sqlCodCxUnit").
class SqlQuery : public QObject {
    Q_OBJECT

public:
    explicit SqlQuery(SqlConnection* connection = nullptr, const QString& sql = {}, QObject* parent = nullptr);
    ~SqlQuery() override;

    void setConnection(SqlConnection* connection);
    SqlConnection* connection() const { return connection_; }

    void setSql(const QString& sql);
    void setSqlLines(const QStringList& lines); // joined with line breaks
    void addLine(const QString& line);
    void clearSql();
    const QString& sql() const { return sql_; }

    // Parameters are kept by name (without the colon, case-insensitive) until changed.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    const QVariantMap& params() const { return params_; }
    void setParams(const QVariantMap& params);
    void clearParams();
    // Names of the parameters the SQL text uses, in order of first use.
    QStringList paramNames() const;

    // SELECT: executes and moves to the first row. Throws EDatabaseError.
    void open();
    void close();
    bool isOpen() const { return open_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return open_ && eof_ && rowsRead_ == 0; }
    void next();
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    QSqlRecord record() const;

    // INSERT/UPDATE/DELETE/EXECUTE: returns the rows affected. Throws EDatabaseError.
    int execSql();

    QSqlQuery& raw() { return query_; }

private:
    void prepareIfNeeded();
    void run(); // prepared, bound and executed; throws EDatabaseError
    void bindAll();

    SqlConnection* connection_ = nullptr;
    QString sql_;
    QVariantMap params_; // keys upper-cased
    QSqlQuery query_;
    // Upper-case column name -> index of the open result, filled on the first value(name):
    // asking the driver for the record on every read costs more than the read itself.
    mutable QHash<QString, int> columnIndex_;
    bool prepared_ = false;
    QList<std::pair<QString, QString>> placeholders_; // ":Name" as written, key in params_
    quint64 preparedEpoch_ = 0;
    bool open_ = false;
    bool eof_ = true;
    int rowsRead_ = 0;
};
