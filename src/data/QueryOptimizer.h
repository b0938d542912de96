#pragma once

#include <QString>

class SqlQuery;

// Rewrites the query's text without the joins nothing references (RemoveUnusedJoins); the
// parameter values set on it survive. Returns the query.
SqlQuery& OptimizeQuerySql(SqlQuery& query);

// What the search screens call just before opening their search: saves the text as it stands to
// <program folder>/SQL/<name>.sql, rewrites the query with OptimizeQuerySql and saves the result
// with the parameters' values to <name>_Otimizado.sql, both overwritten each time. An empty name
// means the query's object name. When the folder cannot be created the query is left as it was;
// the file writes themselves fail silently, a dump being only an aid.
void OptimizeAndDumpQuery(SqlQuery& query, const QString& name = {});
