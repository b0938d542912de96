/*
 * Writes one change-log record on the caller's connection. It reads the server's current time on
 * that same connection, cuts the fields and runs GRAVALOG, so the record joins any transaction
 * already open there.
 */
#include "access/UDmLog.h"

#include "access/ChangeLog.h"
#include "data/SqlConnection.h"

TdmLog::TdmLog(const QString& userName, SqlConnection& connection) : userName_(userName), connection_(connection) {}

void TdmLog::WriteLog(const QString& key, const QString& table, const QString& column, const QString& before,
                      const QString& after) {
    const QDateTime now =
        connection_.selectValue(QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE")).toDateTime();
    changelog::ExecuteGravaLog(connection_, changelog::CutLogFields(key, table, column, userName_, before, after), now);
}
