/*
 * Builds a station on a fresh test database plus a second connection, and does all of its inserts
 * and deletes of report rows through that second connection. The constructor's order matters: the
 * standard folder is written with the database's connection string before the station is built
 * from it, and the station's connections are created before they are configured. addTemplate,
 * addOrder, setParam and clear are thin SQL wrappers over run, so a test can arrange rows and read
 * them back with value without touching the station's own connections.
 */
#include "reports/ReportManagerSite.h"

ReportManagerSite::ReportManagerSite() {
    folder.writeStandard(db.connectionString());
    sistema = folder.build();
    sistema->CreateConnections();
    sistema->ConfigureConnections();
    other = db.connect(QStringLiteral("report-test"));
}

// An empty fileName or order is bound as a null QVariant rather than an empty string, so those
// columns are stored as null. The form column takes the struct's default of frmTeste unless the
// test sets another.
void ReportManagerSite::addTemplate(const Template& t) {
    run(QStringLiteral(
            "insert into REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, "
            "PADRAO_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP) values (:C, :D, :N, :A, :F, :P, :O, 5, '')"),
        {{QStringLiteral("C"), t.code},
         {QStringLiteral("D"), t.description},
         {QStringLiteral("N"), t.fileName.isEmpty() ? QVariant() : QVariant(t.fileName)},
         {QStringLiteral("A"), t.xml},
         {QStringLiteral("F"), t.form},
         {QStringLiteral("P"), t.padrao},
         {QStringLiteral("O"), t.order.isEmpty() ? QVariant() : QVariant(t.order)}});
}

void ReportManagerSite::addOrder(int code, const QString& dataSetName, const QString& order) {
    // ID_RO is always inserted as 0. The template is tied to the ordering only by the code bound
    // to COD_REPORTS_RO.
    run(QStringLiteral(
            "insert into REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, FRX_USER_NAME_RO, ORDENACAO_RO) "
            "values (0, :C, :N, :O)"),
        {{QStringLiteral("C"), code}, {QStringLiteral("N"), dataSetName}, {QStringLiteral("O"), order}});
}

void ReportManagerSite::setParam(const QString& name, const QString& value) {
    run(QStringLiteral(
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONFIG_RELATORIOS', :P, :V)"),
        {{QStringLiteral("P"), name}, {QStringLiteral("V"), value}});
}

// Orderings are removed first, since their rows point at templates by COD_REPORTS_RO. Only the
// CONFIG_RELATORIOS group is deleted from PARAM, so every other parameter survives between tests.
void ReportManagerSite::clear() {
    run(QStringLiteral("delete from REPORTS_ORDENACAO"));
    run(QStringLiteral("delete from REPORTS"));
    run(QStringLiteral("delete from PARAM where GRUPO_PA = 'CONFIG_RELATORIOS'"));
}

int ReportManagerSite::run(const QString& sql, const QVariantMap& params) {
    return other->execute(sql, params);
}

QVariant ReportManagerSite::value(const QString& sql, const QVariantMap& params) {
    return other->selectValue(sql, params);
}
