#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the generic search window adds to its configured query, kept apart from the window so
// that each kind of column can be tried against a database without a screen.

enum class FindColumnKind { Str, Int, Tim, Cot };

struct FindColumn {
    QString label;
    QString field;
    FindColumnKind kind = FindColumnKind::Str;
    int width = 0;     // pixels; 0 keeps the grid's width
    int orderFlag = 0; // parsed, not used by any configuration
};

// "Label[field:TYP|width/flag]=" repeated. An entry that does not follow the form, names a
// field that is not a plain (or one-dot qualified) identifier, or has an unknown type is left
// out, so a field name never carries SQL text into a statement.
QList<FindColumn> ParseFindDescriptor(const QString& descriptor);

// True for NAME or ALIAS.NAME of identifier characters only.
bool IsFieldReference(const QString& field);

// The operator's text made a literal LIKE pattern: "\" escapes itself, "%" and "_".
QString EscapeLikeText(const QString& text);

struct FindRequest {
    QStringList sqlLines;   // configuration lines 1..n (SELECT first)
    QVariantMap sqlParams;  // parameters the configuration lines use
    int column = -1;        // selected column, -1 for none
    QString text;           // what the operator typed
    bool subSearch = false; // "contains" instead of "begins with"
    int orderColumn = -1;   // a column whose title was clicked; -1 orders by the selected one
    QStringList keyFields;  // the configuration's key among the SELECT's fields (FindConfiguration)
};

struct FindStatement {
    enum Status { Ok, NotNumeric, InvalidDate };
    Status status = Ok;
    QString sql;            // the listing, with the filter and the order
    QString listingSql;     // the same rows without the order
    QString countSql;       // count(*) over them
    int orderedColumn = -1; // the column the listing is ordered by, -1 for none
    // The key fields the order goes on with after that column, as the result names them. Not
    // empty only when the order is total: every row then has the same place in every statement
    // over these rows, so they may be read a page at a time.
    QStringList orderKeys;
    QVariantMap params;

    bool ok() const { return status == Ok; }
    // The text the window shows for a refused value (empty when ok).
    QString message() const;
};

// The parameter that carries the operator's value.
inline constexpr const char* FindValueParam = "QV_FIND_VALOR";

// The configured lines with the filter inserted before the first GROUP BY/HAVING/ORDER BY/UNION
// line (empty lines dropped), joined with WHERE or AND depending on whether the lines before it
// already hold a WHERE, and the order appended: the column's field, then the key fields (left
// out, all of them, when one is not a plain field reference). A value refused for its column's kind gives a
// status other than Ok and no statement: the search stops there.
FindStatement BuildFindStatement(const QList<FindColumn>& columns, const FindRequest& request);

// The field a column filters and orders by (the suite's aliases for two special fields).
QString FilterFieldOf(const FindColumn& column);
QString OrderFieldOf(const FindColumn& column);

// Dates typed as dd/mm/yyyy (or dd/mm/yy, or ISO); an invalid QDate when none fits.
QDate ParseFindDate(const QString& text);
