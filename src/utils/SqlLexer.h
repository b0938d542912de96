#pragma once

#include <QList>
#include <QString>

// The one reading of Firebird SQL text shared by the parameter scanner, the provider's table
// name and the join pruning, so that none of them takes a colon, a keyword or a parenthesis
// inside a comment or a literal for SQL.

enum class SqlTokenKind {
    Word,             // unquoted name or keyword: letters, digits, "_", "$"
    QuotedIdentifier, // "name", "" standing for one quote
    String,           // 'text' with '' for one quote, or q'<d>text<d>'
    LineComment,      // "--" up to the line break, which is not part of it
    BlockComment,     // "/*" up to the first "*/"; comments do not nest
    Parameter,        // ":NAME", colon included
    Number,           // digits, point, exponent and any letters glued on (0x1F)
    Punctuation,      // one character
    Whitespace,
};

struct SqlToken {
    SqlTokenKind kind;
    qsizetype position;
    qsizetype length;
    // false for a literal, quoted name or block comment that the text ends inside of
    bool closed = true;

    qsizetype end() const { return position + length; }
    // Neither whitespace nor a comment.
    bool significant() const;
};

// A character of an unquoted name in SQL text (letters, digits, "_", "$").
bool IsSqlNameChar(QChar c);

// Every character of sql in exactly one token, in order. Never fails: whatever the text ends
// inside of runs to its end.
QList<SqlToken> SqlTokens(const QString& sql);

// The name a Word or QuotedIdentifier stands for: a word in upper case, a quoted name as
// written, without its quotes and with doubled quotes made single.
QString SqlTokenName(const QString& sql, const SqlToken& token);

// The first table after the statement's top-level FROM (outside parentheses), empty when none
// or when a derived table follows.
QString SqlFromTable(const QString& sql);

// The table the statement writes: the one after INSERT INTO, UPDATE, UPDATE OR INSERT INTO,
// DELETE FROM or MERGE INTO; for a SELECT (also one opened by WITH) the first table after its
// top-level FROM. Empty for anything else.
QString SqlTargetTable(const QString& sql);
