/*
 * Rewrites a query's SQL without its unused joins while keeping its parameter values.
 * OptimizeAndDumpQuery also saves the text as it was and the rewritten text, followed by each
 * parameter's value, under the program folder's SQL directory.
 */
#include "data/QueryOptimizer.h"

#include "data/SqlQuery.h"
#include "utils/ProgramFolder.h"
#include "utils/SqlRewrite.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// A dump is only an aid, so open and write failures are ignored.
void writeIgnoringErrors(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

} // namespace

SqlQuery& OptimizeQuerySql(SqlQuery& query) {
    // Parameter values are taken before setSql and set back afterwards, so the rewrite never loses
    // them.
    const QVariantMap params = query.params();
    query.setSql(RemoveUnusedJoins(query.sql()));
    query.setParams(params);
    return query;
}

void OptimizeAndDumpQuery(SqlQuery& query, const QString& name) {
    const QString baseName = name.isEmpty() ? query.objectName() : name;
    const QString folder = ProgramFolder() + QStringLiteral("/SQL");
    if (!QDir().mkpath(folder))
        return;
    writeIgnoringErrors(folder + QLatin1Char('/') + baseName + QStringLiteral(".sql"), query.sql());

    // Names are taken before the rewrite, so parameters used only in removed joins are still
    // listed with their kept values.
    const QStringList paramNames = query.paramNames();
    OptimizeQuerySql(query);

    QStringList lines{query.sql()};
    if (!paramNames.isEmpty()) {
        lines << QString() << QString() << QStringLiteral("--Parametros usados na consulta: ");
        for (const QString& param : paramNames) {
            const QString line = QStringLiteral("--%1: %2").arg(param, query.param(param).toString());
            // Identical "name: value" lines are written once.
            if (!lines.contains(line))
                lines << line;
        }
    }
    writeIgnoringErrors(folder + QLatin1Char('/') + baseName + QStringLiteral("_Otimizado.sql"),
                        lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
