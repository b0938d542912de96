#pragma once

#include <QString>

class SqlConnection;

// The small log data module (unit UDmLog), created for one record and freed after it.
// It writes on the connection given to it, inside the caller's transaction when one is open.
class TdmLog {
public:
    TdmLog(const QString& userName, SqlConnection& connection);

    // CHAVE, ARQ, CAMPO, USUARIO, VRANT, VRATU cut as the DmGlobal writer cuts them (the suite's
    // TdmLog left ARQ and CAMPO whole; both writers now cut alike); DATA = CURRENT_TIMESTAMP read
    // through sqlDataServidor on the same connection.
    void WriteLog(const QString& key, const QString& table, const QString& column, const QString& before,
                  const QString& after);

private:
    QString userName_;
    SqlConnection& connection_;
};
