#include "utils/SqlRewrite.h"

#include "utils/SqlLexer.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// One join line found in a pass; position and length refer to the statement as it was when
// the pass began.
struct TMatch {
    qsizetype position;
    qsizetype length;
    QString text;
};

const QLatin1String kCrLf("\r\n");

// true for every position that is SQL text proper, false inside literals, quoted names and
// comments, where a keyword or a parenthesis is just characters. One more entry stands for the
// end of the text.
std::vector<bool> codeMask(const QString& s) {
    std::vector<bool> code(std::size_t(s.size()) + 1, true);
    for (const SqlToken& token : SqlTokens(s)) {
        switch (token.kind) {
        case SqlTokenKind::String:
        case SqlTokenKind::QuotedIdentifier:
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
            std::fill(code.begin() + token.position, code.begin() + token.end(), false);
            break;
        default:
            break;
        }
    }
    return code;
}

QString removeAllGroups(QString text) {
    while (text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')'))) {
        const QString shorter = RemoveParenthesisGroups(text, text.indexOf(QLatin1Char('(')));
        if (shorter == text)
            break;
        text = shorter;
    }
    return text;
}

void putJoinsOnOwnLines(QString& s) {
    static const QLatin1String keywords[] = {QLatin1String("inner join"), QLatin1String("left join"),
                                             QLatin1String("right join"), QLatin1String("where")};
    for (const QLatin1String keyword : keywords) {
        const bool isWhere = keyword == QLatin1String("where");
        std::vector<bool> code = codeMask(s);
        qsizetype at = s.indexOf(keyword, 0, Qt::CaseInsensitive);
        while (at >= 0) {
            if (at >= 2 && code[std::size_t(at)]) {
                const QChar before = s.at(at - 1);
                if (before != QLatin1Char('\r') && before != QLatin1Char('\n') &&
                    (!isWhere || before == QLatin1Char(' '))) {
                    s.insert(at - 1, kCrLf);
                    at += 2;
                    code = codeMask(s);
                }
            }
            at = s.indexOf(keyword, at + keyword.size(), Qt::CaseInsensitive);
        }
    }
}

bool parenthesesBalanced(const QString& text) {
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Whether what follows the join line starts a new clause, so the join's condition cannot go on.
bool nextLineStartsClause(const QString& s, qsizetype lineEnd) {
    static const QStringList clauseWords = {
        QStringLiteral("INNER"), QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),  QStringLiteral("FULL"),
        QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("JOIN"),   QStringLiteral("WHERE"),
        QStringLiteral("GROUP"), QStringLiteral("ORDER"),   QStringLiteral("HAVING"), QStringLiteral("UNION"),
        QStringLiteral("PLAN"),  QStringLiteral("ROWS"),    QStringLiteral("FOR")};
    qsizetype i = lineEnd;
    while (i < s.size() && s.at(i).unicode() <= 32)
        ++i;
    if (i == s.size() || s.at(i) == QLatin1Char(')') || s.at(i) == QLatin1Char(';'))
        return true;
    qsizetype end = i;
    while (end < s.size() && s.at(end).isLetter())
        ++end;
    return clauseWords.contains(s.mid(i, end - i).toUpper());
}

// The alias the rest of the statement would use for the join in line, or an empty text when the
// line does not hold a complete join that may safely go.
QString removableJoinAlias(const QString& s, qsizetype position, const QString& line) {
    static const QRegularExpression tableRe(QStringLiteral("^(?:inner|left|right) join\\s+([^(\\s|\\()]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wordRe(QStringLiteral("[A-Za-z0-9_]+"));
    const QRegularExpressionMatch table = tableRe.match(line);
    if (!table.hasMatch() || table.captured(1).isEmpty())
        return {};
    const QString tableName = table.captured(1);
    // Groups only follow the table name, so its end stays where it was.
    const QString rest = removeAllGroups(line).mid(table.capturedEnd(1));
    QStringList words;
    for (auto it = wordRe.globalMatch(rest); it.hasNext();)
        words << it.next().captured();
    const auto is = [&words](int index, const char* word) {
        return words.size() > index && words.at(index).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    QString alias;
    if (is(0, "AS") && is(2, "ON"))
        alias = words.at(1);
    else if (is(1, "ON"))
        alias = words.at(0);
    else if (is(0, "ON"))
        alias = tableName;
    else
        return {};
    if (!parenthesesBalanced(line) || !nextLineStartsClause(s, position + line.size()))
        return {};
    return alias;
}

bool referencedElsewhere(const QString& upper, const QString& alias, qsizetype position, qsizetype length) {
    const QString needle = alias.toUpper() + QLatin1Char('.');
    for (qsizetype at = upper.indexOf(needle); at >= 0; at = upper.indexOf(needle, at + 1)) {
        if (at < position || at > position + length)
            return true;
    }
    return false;
}

} // namespace

QString RemoveParenthesisGroups(const QString& text, qsizetype pos) {
    QList<qsizetype> opens;
    for (qsizetype at = text.indexOf(QLatin1Char('('), pos); at >= 0;
         at = text.indexOf(QLatin1Char('('), at + 1))
        opens << at;
    // Rightmost first: deleting a later group never moves an earlier "(".
    QString out = text;
    for (auto it = opens.crbegin(); it != opens.crend(); ++it) {
        const qsizetype close = out.indexOf(QLatin1Char(')'), *it);
        if (close > *it)
            out.remove(*it, close - *it + 1);
    }
    return out;
}

QString RemoveUnusedJoins(const QString& statement) {
    static const QRegularExpression joinRe(QStringLiteral("(inner|left|right) join[^\\n]*"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::MultilineOption);
    QString s = statement;
    putJoinsOnOwnLines(s);
    bool removed = true;
    while (removed) {
        const std::vector<bool> code = codeMask(s);
        const QString upper = s.toUpper();
        QList<TMatch> unused;
        for (auto it = joinRe.globalMatch(s); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const TMatch join{m.capturedStart(), m.capturedLength(), m.captured()};
            // A line that ends inside a comment or literal would leave half of it behind.
            if (!code[std::size_t(join.position)] || !code[std::size_t(join.position + join.length)])
                continue;
            const QString alias = removableJoinAlias(s, join.position, join.text);
            if (!alias.isEmpty() && !referencedElsewhere(upper, alias, join.position, join.length))
                unused << join;
        }
        for (auto it = unused.crbegin(); it != unused.crend(); ++it)
            s.remove(it->position, it->length);
        s.replace(QLatin1String("\r\n\r\n"), kCrLf);
        removed = !unused.isEmpty();
    }
    return s;
}

bool IsSqlIdentifier(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        u == u'_' || u == u'$';
        if (!ok)
            return false;
    }
    return true;
}
