#pragma once

#include <QList>
#include <QString>

// One ":NAME" parameter in a statement's text.
struct SqlPlaceholder {
    qsizetype position; // of the colon
    qsizetype length;   // colon included
    QString name;       // as written
};

// A character of an unquoted name in SQL text (letters, digits, "_", "$").
bool IsSqlNameChar(QChar c);

// Every ":NAME" outside quoted text, in order of appearance, repeats included. The one reading
// of parameters shared by the Qt-driven queries and the direct read-committed ones.
QList<SqlPlaceholder> FindSqlPlaceholders(const QString& sql);
