/*
 * Splits SQL text into tokens by taking the token at an index and going on from its end, so the
 * tokens cover the text without gaps. The table-name helpers look only at significant tokens, so
 * comments and spacing between keywords do not matter. fromTable counts parenthesis depth so that
 * subqueries are skipped. A construct the text ends inside of becomes a token with closed false
 * that runs to the end.
 */
#include "utils/SqlLexer.h"

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool startsAt(const QString& s, qsizetype i, QLatin1String what) {
    return QStringView(s).mid(i).startsWith(what);
}

// A literal or quoted name opened by the quote at i, in which a doubled quote is one character.
SqlToken quoted(const QString& s, qsizetype i, SqlTokenKind kind) {
    // A doubled quote is skipped as one character. For example, 'a''b' is a single token of length
    // 6.
    const QChar quote = s.at(i);
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        if (s.at(j) != quote)
            continue;
        if (j + 1 < s.size() && s.at(j + 1) == quote) {
            ++j;
            continue;
        }
        return {kind, i, j + 1 - i};
    }
    return {kind, i, s.size() - i, false};
}

// q'<d>...<d>' at i: no escapes inside, it ends at the closing delimiter followed by a quote.
// An opening bracket is closed by its partner, any other delimiter by itself.
SqlToken alternativeString(const QString& s, qsizetype i) {
    // A "q'" at the very end of the text, with no delimiter after it, is an unclosed string.
    if (i + 2 >= s.size())
        return {SqlTokenKind::String, i, s.size() - i, false};
    const QChar open = s.at(i + 2);
    QChar close = open;
    if (open == QLatin1Char('('))
        close = QLatin1Char(')');
    else if (open == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (open == QLatin1Char('{'))
        close = QLatin1Char('}');
    else if (open == QLatin1Char('<'))
        close = QLatin1Char('>');
    // The search starts after the delimiter. In q'[it's]' the inner quote has no "]" before it, so
    // only "]'" ends the token, and the length includes both.
    for (qsizetype j = i + 3; j + 1 < s.size(); ++j) {
        if (s.at(j) == close && s.at(j + 1) == QLatin1Char('\''))
            return {SqlTokenKind::String, i, j + 2 - i};
    }
    return {SqlTokenKind::String, i, s.size() - i, false};
}

SqlToken number(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i;
    // Reads digits, an optional fraction, then an exponent. For example, "1.5e+3" is one token.
    while (j < n && isDigit(s.at(j)))
        ++j;
    if (j < n && s.at(j) == QLatin1Char('.')) {
        ++j;
        while (j < n && isDigit(s.at(j)))
            ++j;
    }
    if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
            ++k;
        // The exponent's sign is taken only when a digit follows. In "1e-", j stays at "e"; the
        // letter loop below still takes "e", giving "1e" followed by "-" as punctuation.
        if (k < n && isDigit(s.at(k)))
            j = k;
    }
    // Hexadecimal literals (0x1F) and exponents end here too.
    while (j < n && IsSqlNameChar(s.at(j)))
        ++j;
    return {SqlTokenKind::Number, i, j - i};
}

qsizetype nameEnd(const QString& s, qsizetype i) {
    while (i < s.size() && IsSqlNameChar(s.at(i)))
        ++i;
    return i;
}

SqlToken tokenAt(const QString& s, qsizetype i) {
    const QChar c = s.at(i);
    // At the end of the text, next is a null QChar, which is neither a quote nor a name character,
    // so the lookahead tests fail.
    const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
    if (c.isSpace()) {
        qsizetype j = i + 1;
        while (j < s.size() && s.at(j).isSpace())
            ++j;
        return {SqlTokenKind::Whitespace, i, j - i};
    }
    if (c == QLatin1Char('\''))
        return quoted(s, i, SqlTokenKind::String);
    if (c == QLatin1Char('"'))
        return quoted(s, i, SqlTokenKind::QuotedIdentifier);
    // This test must come before the Word test, or "q" would begin a word and the quote would
    // start a separate string.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\''))
        return alternativeString(s, i);
    // The line break stays outside the comment and becomes whitespace.
    if (startsAt(s, i, QLatin1String("--"))) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i + 2);
        return {SqlTokenKind::LineComment, i, (end < 0 ? s.size() : end) - i};
    }
    if (startsAt(s, i, QLatin1String("/*"))) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        if (end < 0)
            return {SqlTokenKind::BlockComment, i, s.size() - i, false};
        return {SqlTokenKind::BlockComment, i, end + 2 - i};
    }
    // A colon followed by a name character is a parameter, colon included. A lone colon or "::"
    // falls through to punctuation.
    if (c == QLatin1Char(':') && IsSqlNameChar(next))
        return {SqlTokenKind::Parameter, i, nameEnd(s, i + 1) - i};
    // A point begins a number only before a digit, as in ".5". In "A.B" the point is punctuation.
    if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next)))
        return number(s, i);
    if (IsSqlNameChar(c))
        return {SqlTokenKind::Word, i, nameEnd(s, i) - i};
    // Every token is at least one character long, so SqlTokens always advances.
    return {SqlTokenKind::Punctuation, i, 1};
}

bool isWord(const QString& sql, const QList<SqlToken>& tokens, qsizetype index, QLatin1String word) {
    if (index >= tokens.size() || tokens.at(index).kind != SqlTokenKind::Word)
        return false;
    const SqlToken& t = tokens.at(index);
    // Keywords are matched without regard to case.
    return QStringView(sql).mid(t.position, t.length).compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunctuation(const QString& sql, const SqlToken& token, QChar c) {
    return token.kind == SqlTokenKind::Punctuation && sql.at(token.position) == c;
}

// A derived table after FROM starts with "(", which is punctuation, so the result is empty.
QString tableAt(const QString& sql, const QList<SqlToken>& tokens, qsizetype index) {
    if (index >= tokens.size())
        return {};
    const SqlToken& t = tokens.at(index);
    if (t.kind != SqlTokenKind::Word && t.kind != SqlTokenKind::QuotedIdentifier)
        return {};
    return SqlTokenName(sql, t);
}

QList<SqlToken> significantTokens(const QString& sql) {
    QList<SqlToken> out;
    for (const SqlToken& t : SqlTokens(sql))
        if (t.significant())
            out << t;
    return out;
}

QString fromTable(const QString& sql, const QList<SqlToken>& tokens) {
    // Depth counting skips a FROM inside parentheses. "SELECT (SELECT 1 FROM X) FROM Y" gives Y,
    // and EXTRACT(YEAR FROM d) is ignored.
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        if (isPunctuation(sql, t, QLatin1Char('(')))
            ++depth;
        else if (isPunctuation(sql, t, QLatin1Char(')')))
            --depth;
        else if (depth == 0 && isWord(sql, tokens, i, QLatin1String("FROM")))
            return tableAt(sql, tokens, i + 1);
    }
    return {};
}

} // namespace

bool SqlToken::significant() const {
    return kind != SqlTokenKind::Whitespace && kind != SqlTokenKind::LineComment &&
           kind != SqlTokenKind::BlockComment;
}

bool IsSqlNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QList<SqlToken> SqlTokens(const QString& sql) {
    QList<SqlToken> tokens;
    for (qsizetype i = 0; i < sql.size();) {
        tokens << tokenAt(sql, i);
        i = tokens.constLast().end();
    }
    return tokens;
}

QString SqlTokenName(const QString& sql, const SqlToken& token) {
    if (token.kind == SqlTokenKind::Word)
        return sql.mid(token.position, token.length).toUpper();
    if (token.kind != SqlTokenKind::QuotedIdentifier)
        return sql.mid(token.position, token.length);
    // An unclosed quoted name has only its opening quote. For example, "a""b" gives a"b, and an
    // unclosed "ab gives ab.
    const qsizetype quotes = token.closed ? 2 : 1;
    return sql.mid(token.position + 1, token.length - quotes)
        .replace(QLatin1String("\"\""), QLatin1String("\""));
}

QString SqlFromTable(const QString& sql) {
    return fromTable(sql, significantTokens(sql));
}

QString SqlTargetTable(const QString& sql) {
    const QList<SqlToken> tokens = significantTokens(sql);
    const auto word = [&](qsizetype index, const char* w) {
        return isWord(sql, tokens, index, QLatin1String(w));
    };
    if (word(0, "INSERT") && word(1, "INTO"))
        return tableAt(sql, tokens, 2);
    // This pattern is checked before plain UPDATE, which would otherwise return the word OR as the
    // table.
    if (word(0, "UPDATE") && word(1, "OR") && word(2, "INSERT") && word(3, "INTO"))
        return tableAt(sql, tokens, 4);
    if (word(0, "UPDATE"))
        return tableAt(sql, tokens, 1);
    if ((word(0, "DELETE") && word(1, "FROM")) || (word(0, "MERGE") && word(1, "INTO")))
        return tableAt(sql, tokens, 2);
    // For WITH, the common table expressions are inside parentheses and are skipped, so the main
    // query's FROM is used. For example, "WITH c AS (SELECT * FROM t) SELECT * FROM c" gives C.
    if (word(0, "SELECT") || word(0, "WITH"))
        return fromTable(sql, tokens);
    return {};
}
