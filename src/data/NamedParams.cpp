/*
 * Turns a statement written with named placeholders into its positional "?" form by splicing the
 * text between the placeholders that FindSqlPlaceholders reports, recording each placeholder's
 * upper-cased name in order; values then maps a parameter map back onto those positions.
 */
#include "data/NamedParams.h"

#include "data/SqlPlaceholders.h"

NamedSql NamedSql::from(const QString& sql) {
    NamedSql named;
    const QList<SqlPlaceholder> placeholders = FindSqlPlaceholders(sql);
    if (placeholders.isEmpty()) {
        named.positional = sql;
        return named;
    }
    named.positional.reserve(sql.size());
    qsizetype at = 0;
    for (const SqlPlaceholder& p : placeholders) {
        // Copies the text from the end of the previous placeholder up to this one, so the
        // placeholders must arrive in ascending position order.
        named.positional += QStringView(sql).mid(at, p.position - at);
        named.positional += QLatin1Char('?');
        named.names << p.name.toUpper();
        at = p.position + p.length;
    }
    named.positional += QStringView(sql).mid(at);
    return named;
}

std::vector<QVariant> NamedSql::values(const QVariantMap& upperCasedParams) const {
    std::vector<QVariant> values;
    values.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        values.push_back(upperCasedParams.value(name));
    return values;
}
