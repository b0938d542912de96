/*
 * Collects each parameter token the SQL lexer finds, with its offset, its length and the name
 * after the colon.
 */
#include "data/SqlPlaceholders.h"

QList<SqlPlaceholder> FindSqlPlaceholders(const QString& sql) {
    QList<SqlPlaceholder> found;
    for (const SqlToken& token : SqlTokens(sql)) {
        if (token.kind == SqlTokenKind::Parameter)
            found.append({token.position, token.length, sql.mid(token.position + 1, token.length - 1)});
    }
    return found;
}
