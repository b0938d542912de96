#pragma once

#include "utils/SqlLexer.h"

#include <QList>
#include <QString>

// One ":NAME" parameter in a statement's text.
struct SqlPlaceholder {
    qsizetype position; // of the colon
    qsizetype length;   // colon included
    QString name;       // as written
};

// Every ":NAME" outside literals, quoted names and comments, in order of appearance, repeats
// included. The one reading of parameters shared by the Qt-driven queries and the direct
// read-committed ones. The text is not parsed further: inside an EXECUTE BLOCK body the ":VAR"
// references to the block's own variables are listed as parameters too.
QList<SqlPlaceholder> FindSqlPlaceholders(const QString& sql);
