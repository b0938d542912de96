#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class SqlConnection;
class FbStatement;
struct NamedSql;

// A statement with named parameters (":NAME"), kept by the screen or service that owns it,
// as the suite's query components are. It is prepared on its first use and stays prepared
// (across commits and closes) until its text or connection changes. Every open() reads the
// database as it is now: outside an explicit transaction in the connection's read-only
// read-committed reader, inside one in that transaction.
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
    // Ends the cursor; the statement stays prepared.
    void close();
    bool isOpen() const { return open_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return open_ && eof_ && rowsRead_ == 0; }
    void next();
    // Null when there is no current row; an unknown name throws EDatabaseError.
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    // Columns of the prepared statement (0 before the first open()).
    int fieldCount() const;
    QString fieldName(int index) const;
    int indexOf(const QString& field) const; // -1 when there is no such column

    // INSERT/UPDATE/DELETE/EXECUTE: returns the rows affected. Throws EDatabaseError.
    int execSql();

    // The prepared statement behind the query, for the data module's provider.
    FbStatement& statement();

private:
    int run(); // prepared, bound and executed; throws EDatabaseError
    const NamedSql& named() const;

    SqlConnection* connection_ = nullptr;
    QString sql_;
    QVariantMap params_; // keys upper-cased
    mutable std::unique_ptr<NamedSql> named_;
    std::unique_ptr<FbStatement> statement_;
    // Upper-case column name -> index of the first column of that name, per preparation.
    mutable QHash<QString, int> columnIndex_;
    bool open_ = false;
    bool eof_ = true;
    int rowsRead_ = 0;
};
