#include "data/SqlPlaceholders.h"

bool IsSqlNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QList<SqlPlaceholder> FindSqlPlaceholders(const QString& sql) {
    QList<SqlPlaceholder> found;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && IsSqlNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < sql.size() && IsSqlNameChar(sql.at(j)))
                ++j;
            found.append({i, j - i, sql.mid(i + 1, j - i - 1)});
            i = j - 1;
        }
    }
    return found;
}
