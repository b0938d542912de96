/*
 * Reads and writes the full name and e-mail stored for one login name in USUARIOS. It goes through
 * the login connection of an access module that the object owns for its lifetime.
 */
#include "tracker/RequesterRecord.h"

#include "access/UDmIbAcesso.h"
#include "data/SqlQuery.h"

RequesterRecord::RequesterRecord(TSistema& sistema, QString userName)
    : access_(std::make_unique<TdmIbAcesso>(sistema)), userName_(std::move(userName)) {}

RequesterRecord::~RequesterRecord() = default;

RequesterRecord::Values RequesterRecord::Load() {
    SqlQuery query(&access_->connLogin(),
                   QStringLiteral("SELECT NOME_COMPLETO_US, EMAIL_US FROM USUARIOS WHERE NOME_US = :NOME_US"));
    query.setParam(QStringLiteral("NOME_US"), userName_);
    query.open();
    Values values;
    // With no matching row, found stays false and both strings stay empty; with several rows, only
    // the first is read.
    if (!query.eof()) {
        values.found = true;
        values.fullName = query.value(QStringLiteral("NOME_COMPLETO_US")).toString();
        values.email = query.value(QStringLiteral("EMAIL_US")).toString();
    }
    query.close();
    return values;
}

bool RequesterRecord::Save(const QString& fullName, const QString& email) {
    SqlQuery update(&access_->connLogin(),
                    QStringLiteral("UPDATE USUARIOS SET NOME_COMPLETO_US = :NOME, EMAIL_US = :EMAIL\n"
                                   "WHERE NOME_US = :NOME_US AND (NOME_COMPLETO_US IS DISTINCT FROM :NOME\n"
                                   "  OR EMAIL_US IS DISTINCT FROM :EMAIL)"));
    update.setParam(QStringLiteral("NOME"), fullName);
    update.setParam(QStringLiteral("EMAIL"), email);
    update.setParam(QStringLiteral("NOME_US"), userName_);
    return update.execSql() > 0;
}
