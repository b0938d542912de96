/*
 * Turns a search window's descriptor and the operator's input into SQL. ParseFindDescriptor keeps
 * only entries whose field is a plain or one-dot reference and whose type is known.
 * BuildFindStatement splits the configured lines where row selection ends and puts a filter bound
 * to one named parameter before that point. It replaces the configured ORDER BY with the chosen
 * column's order followed by key tie-breakers, and derives an unordered listing and a count over
 * it. A value refused for an Int or Tim column returns only a status, with every SQL string left
 * empty.
 */
#include "lookup/FindSearch.h"

#include "utils/SqlRewrite.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Matches the three-letter type after trimming, in any case. An unknown type returns false and
// leaves `kind` as it was, which makes ParseFindDescriptor drop the entry.
bool kindOf(const QString& type, FindColumnKind& kind) {
    const QString t = type.trimmed().toUpper();
    if (t == "STR")
        kind = FindColumnKind::Str;
    else if (t == "INT")
        kind = FindColumnKind::Int;
    else if (t == "TIM")
        kind = FindColumnKind::Tim;
    else if (t == "COT")
        kind = FindColumnKind::Cot;
    else
        return false;
    return true;
}

// A line that ends the row selection: the filter must come before it.
bool endsSelection(const QString& line) {
    // Anchored at the start of a line, so the keyword must open the line. Runs of spaces are
    // allowed ("ORDER   BY"), and \b stops "ROWS" from matching inside a longer word.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(GROUP\\s+BY|HAVING|ORDER\\s+BY|UNION|PLAN|ROWS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(line).hasMatch();
}

// A WHERE as a whole word on any line of the head, in any case, makes the filter join with AND.
bool hasWhere(const QStringList& lines) {
    static const QRegularExpression re(QStringLiteral("\\bWHERE\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (const QString& l : lines) {
        if (re.match(l).hasMatch())
            return true;
    }
    return false;
}

// ", key..." for the ORDER BY after `orderField`, and the keys as the result names them; nothing
// when there is no key or a key is not a plain field reference (the caller then reads the rows
// in one go).
QString tieBreakers(const QStringList& keyFields, const QString& orderField, QStringList& resultNames) {
    // Cleared first, so each early return leaves orderKeys empty. The model reads that as an order
    // that is not total.
    resultNames.clear();
    if (keyFields.isEmpty() || !std::all_of(keyFields.begin(), keyFields.end(), IsFieldReference))
        return {};
    QString out;
    for (const QString& key : keyFields) {
        // A key "P.COD_PR" is named "COD_PR" in the result. A key equal to the order field is
        // still named here but is not repeated in the ORDER BY.
        resultNames.append(key.section('.', -1));
        if (key.compare(orderField, Qt::CaseInsensitive) != 0)
            out += ", " + key;
    }
    return out;
}

} // namespace

bool IsFieldReference(const QString& field) {
    // "A.B.C" splits into three parts and is refused. Each part must pass IsSqlIdentifier on its
    // own.
    const QStringList parts = field.split('.');
    if (parts.size() > 2)
        return false;
    for (const QString& p : parts) {
        if (!IsSqlIdentifier(p))
            return false;
    }
    return true;
}

QList<FindColumn> ParseFindDescriptor(const QString& descriptor) {
    // The greedy label takes everything up to the last '[' whose group ends the entry. For
    // example, "Nome[nome_re:STR|200/1]" gives label "Nome", field "nome_re", kind Str, width 200
    // and flag 1. A missing |width or /flag leaves an empty capture, which toInt turns into 0.
    static const QRegularExpression entry(
        QStringLiteral("^(.*)\\[([^:\\]]+):([A-Za-z]{3})(?:\\|(\\d+))?(?:/(\\d+))?\\]$"));
    QList<FindColumn> columns;
    // Splitting on '=' drops empty parts, so a trailing '=' is harmless.
    for (const QString& part : descriptor.split('=', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = entry.match(part);
        if (!m.hasMatch())
            continue;
        FindColumn c;
        c.label = m.captured(1);
        c.field = m.captured(2).trimmed();
        // The field is checked before it can reach any statement text.
        if (!IsFieldReference(c.field) || !kindOf(m.captured(3), c.kind))
            continue;
        c.width = m.captured(4).toInt();
        c.orderFlag = m.captured(5).toInt();
        columns.append(c);
    }
    return columns;
}

// For example, "50%_a" becomes "50\%\_a", matching the ESCAPE '\' that BuildFindStatement gives
// its LIKE.
QString EscapeLikeText(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar ch : text) {
        if (ch == '\\' || ch == '%' || ch == '_')
            out += '\\';
        out += ch;
    }
    return out;
}

// A Cot column filters on b.nome_re when its field is nome_re and on d.nome_re for any other
// field. OrderFieldOf, by contrast, orders it by its own field.
QString FilterFieldOf(const FindColumn& column) {
    if (column.field.compare("DESCLINHATP", Qt::CaseInsensitive) == 0)
        return QStringLiteral("T.DESC_TA");
    if (column.kind == FindColumnKind::Cot)
        return column.field.compare("nome_re", Qt::CaseInsensitive) == 0 ? QStringLiteral("b.nome_re")
                                                                         : QStringLiteral("d.nome_re");
    return column.field;
}

QString OrderFieldOf(const FindColumn& column) {
    if (column.field.compare("DESCLINHATP", Qt::CaseInsensitive) == 0)
        return QStringLiteral("T.DESC_TA");
    return column.field;
}

QDate ParseFindDate(const QString& text) {
    const QString t = text.trimmed();
    // Formats are tried in this order, and the first valid parse wins.
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) {
            // A two-digit year moves by whole centuries to within 50 years of the current year. In
            // 2024, a date parsed as 1924 gives (2024-1924+50)/100 = 1 and gains 100 years, while
            // 1980 gives 94/100 = 0 and stays.
            if (QString::fromLatin1(format).endsWith("yy") && !QString::fromLatin1(format).endsWith("yyyy"))
                d = d.addYears(100 * ((QDate::currentDate().year() - d.year() + 50) / 100));
            return d;
        }
    }
    return {};
}

QString FindStatement::message() const {
    switch (status) {
    case NotNumeric:
        return QStringLiteral("Você deve fornecer valores numéricos.");
    case InvalidDate:
        return QStringLiteral("A data fornecida não é válida.");
    case Ok:
        break;
    }
    return {};
}

FindStatement BuildFindStatement(const QList<FindColumn>& columns, const FindRequest& request) {
    FindStatement st;
    // The filter value is added under FindValueParam, so a configured parameter of that name is
    // replaced.
    st.params = request.sqlParams;

    QStringList head; // up to the filter
    QStringList tail; // GROUP BY and what follows
    // Once one line ends the selection, every later line goes to the tail. For example, "SELECT…",
    // "FROM X", "WHERE A=1", "ORDER BY NOME" gives a head of three lines and a tail of one.
    for (const QString& line : request.sqlLines) {
        if (line.trimmed().isEmpty())
            continue;
        if (tail.isEmpty() && !endsSelection(line))
            head.append(line);
        else
            tail.append(line);
    }

    QString filter;
    QString order;
    if (request.column >= 0 && request.column < columns.size()) {
        const FindColumn& c = columns.at(request.column);
        const QString connector = hasWhere(head) ? QStringLiteral("AND") : QStringLiteral("WHERE");
        const QString f = FilterFieldOf(c);
        // Emptiness and the Int and Tim parses use the trimmed text. The Str and Cot branches bind
        // request.text as typed.
        const QString text = request.text.trimmed();
        const QString param = QStringLiteral(":") + QLatin1String(FindValueParam);
        // Empty text adds no filter, but the listing is still ordered by the selected column.
        if (!text.isEmpty()) {
            switch (c.kind) {
            case FindColumnKind::Int: {
                bool ok = false;
                // Text such as "12a" or "1.5" is refused. A whole number is bound as a number and
                // compared with "=".
                const qlonglong n = text.toLongLong(&ok);
                if (!ok) {
                    st.status = FindStatement::NotNumeric;
                    return st;
                }
                filter = connector + " " + f + " = " + param;
                st.params.insert(FindValueParam, n);
                break;
            }
            case FindColumnKind::Tim: {
                const QDate d = ParseFindDate(text);
                if (!d.isValid()) {
                    st.status = FindStatement::InvalidDate;
                    return st;
                }
                filter = connector + " " + f + " = " + param;
                st.params.insert(FindValueParam, d);
                break;
            }
            case FindColumnKind::Str:
            case FindColumnKind::Cot: {
                // The cast gives the parameter a type wide enough for any text UPPER can take.
                // "Begins with" needs no pattern, and an index on UPPER(field) serves it; "contains"
                // is a LIKE whose pattern holds the operator's text literally.
                if (request.subSearch) {
                    filter = connector + " UPPER(" + f + ") LIKE UPPER(CAST(" + param +
                             " AS VARCHAR(400))) ESCAPE '\\'";
                    // For example, "ab" is bound as "%ab%".
                    st.params.insert(FindValueParam, QStringLiteral("%") + EscapeLikeText(request.text) +
                                                         QStringLiteral("%"));
                } else {
                    filter = connector + " UPPER(" + f + ") STARTING WITH UPPER(CAST(" + param +
                             " AS VARCHAR(400)))";
                    st.params.insert(FindValueParam, request.text);
                }
                break;
            }
            }
        }
        order = "ORDER BY " + OrderFieldOf(c);
        st.orderedColumn = request.column;
    }
    // A clicked title changes only the order. The filter stays on the selected column.
    if (request.orderColumn >= 0 && request.orderColumn < columns.size()) {
        order = "ORDER BY " + OrderFieldOf(columns.at(request.orderColumn));
        st.orderedColumn = request.orderColumn;
    }
    // order is non-empty only when one of the two branches above set orderedColumn, so columns.at
    // is in range here.
    if (!order.isEmpty())
        order += tieBreakers(request.keyFields, OrderFieldOf(columns.at(st.orderedColumn)), st.orderKeys);

    QStringList body = head;
    if (!filter.isEmpty())
        body.append(filter);
    QStringList withoutOrder = body;
    // body keeps every tail line except a configured ORDER BY when this function supplies its own.
    // withoutOrder drops every ORDER BY line in all cases, so the count and locate statements
    // never carry an order.
    for (const QString& l : tail) {
        static const QRegularExpression orderBy(QStringLiteral("^\\s*ORDER\\s+BY\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (orderBy.match(l).hasMatch() && !order.isEmpty())
            continue; // the operator's column orders
        body.append(l);
        if (!orderBy.match(l).hasMatch())
            withoutOrder.append(l);
    }
    // The order goes after the whole tail, following any GROUP BY or HAVING.
    if (!order.isEmpty())
        body.append(order);
    st.sql = body.join('\n');
    st.listingSql = withoutOrder.join('\n');
    // Counting over a derived table holds whatever grouping or union the listing carries.
    st.countSql = "SELECT COUNT(*) AS NUMREG FROM (\n" + st.listingSql + "\n)";
    return st;
}
