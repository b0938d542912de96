/*
 * Owns the two database connections of the access module and the queries on the access connection,
 * and answers the context's user lookups from them. The constructor wires each client dataset to
 * its provider and query, then reads the paths and the database type from the settings and
 * configures the connections. The datasets open only when a lookup runs. Every query in this file
 * runs on connLogin; connUser is configured here but never queried in this file.
 */
#include "access/UDmIbAcesso.h"

#include <QDir>

namespace {

// A path written as MONO:name, with the prefix in any case, becomes programFolder/bdados/name; for
// example, mono:acesso.gdb under folder /opt/app gives /opt/app/bdados/acesso.gdb. Any other path
// is returned unchanged. Only the ACESSO path goes through this rule.
QString applyMonoRule(const QString& path, const QString& programFolder) {
    if (path.left(5).toUpper() != QLatin1String("MONO:"))
        return path;
    return QDir(programFolder).filePath(QStringLiteral("bdados/") + path.mid(5));
}

} // namespace

// Members are built in declaration order, connections first, so each query receives a connection
// that already exists and each provider receives its query.
TdmIbAcesso::TdmIbAcesso(TSistema& sistema, QObject* parent)
    : QObject(parent), connLogin_(QStringLiteral("ACESSO")), connUser_(QStringLiteral("USER")),
      sqlFilialUsu_(&connLogin_, QStringLiteral("Select * from filial_usuarios\norder by usuario_fu")),
      dspFilialUsu_(&sqlFilialUsu_), sqlCodGrupoUsuario_(&connLogin_, QStringLiteral("Select CODIGO_GR \n"
                                                                                        "from Grupos\n"
                                                                                        "where DESC_GR = :DESC_GRUPO")),
      sqlUsu_(&connLogin_), dspUsu_(&sqlUsu_) {
    setObjectName(QStringLiteral("dmIbAcesso"));
    sqlFilialUsu_.setObjectName(QStringLiteral("sqlFilialUsu"));
    dspFilialUsu_.setObjectName(QStringLiteral("dspFilialUsu"));
    cdsFilialUsu_.setObjectName(QStringLiteral("cdsFilialUsu"));
    cdsFilialUsu_.setProvider(&dspFilialUsu_);
    sqlCodGrupoUsuario_.setObjectName(QStringLiteral("sqlCodGrupoUsuario"));
    sqlUsu_.setObjectName(QStringLiteral("sqlUsu"));
    dspUsu_.setObjectName(QStringLiteral("dspUsu"));
    cdsUsu_.setObjectName(QStringLiteral("cdsUsu"));
    cdsUsu_.setProvider(&dspUsu_);

    accessPath_ = applyMonoRule(sistema.ReadIniValue(QStringLiteral("Paths"), QStringLiteral("ACESSO")),
                                sistema.programFolder());
    userPath_ = sistema.ReadIniValue(QStringLiteral("Paths"), QStringLiteral("USER"));
    const QString type = sistema.ReadIniValue(QStringLiteral("Banco"), QStringLiteral("Banco"));
    // InterBase must match exactly and case-sensitively. The other branch compares only the first
    // 14 characters and ignores case, so any suffix after that prefix also selects it.
    if (type == QLatin1String("InterBase")) {
        connLogin_.configure(accessPath_, QStringLiteral("sysdba"), sistema.DatabasePassword());
        connUser_.configure(userPath_, QStringLiteral("sysdba"), sistema.DatabasePassword());
        connLogin_.open();
    } else if (type.left(14).compare(QLatin1String("DevartFireBird"), Qt::CaseInsensitive) == 0) {
        sistema.ConfigureDevartConnection(connLogin_, accessPath_, sistema.DatabasePassword());
        sistema.ConfigureDevartConnection(connUser_, userPath_, sistema.DatabasePassword());
    }
}

// Explicit closes in dependency order, rather than relying on reverse declaration order, keep
// every dataset and query shut before its connection closes.
TdmIbAcesso::~TdmIbAcesso() {
    // Statements before their connections.
    cdsUsu_.close();
    cdsFilialUsu_.close();
    sqlUsu_.close();
    sqlFilialUsu_.close();
    sqlCodGrupoUsuario_.close();
    connUser_.close();
    connLogin_.close();
}

// Closing first forces a fresh fetch: reopening cdsUsu runs the newly bound query through dspUsu.
// A name without a row gives an empty cdsUsu.
void TdmIbAcesso::LoadUser(const QString& name) {
    cdsUsu_.close();
    sqlUsu_.setSql(QStringLiteral("SELECT * FROM USUARIOS WHERE NOME_US = :NOME_US"));
    sqlUsu_.setParam(QStringLiteral("NOME_US"), name);
    cdsUsu_.open();
}

// Reopens so the grants are current, then scans every row and compares the user name in code,
// exactly and case-sensitively. The query has no WHERE, so the whole table is fetched on each
// call. An unknown user gives an empty list.
QStringList TdmIbAcesso::BranchGrants(const QString& userName) {
    cdsFilialUsu_.close();
    cdsFilialUsu_.open();
    QStringList branches;
    const int user = cdsFilialUsu_.fieldIndex(QStringLiteral("USUARIO_FU"));
    const int branch = cdsFilialUsu_.fieldIndex(QStringLiteral("FILIAL_FU"));
    for (cdsFilialUsu_.first(); !cdsFilialUsu_.eof(); cdsFilialUsu_.next()) {
        if (cdsFilialUsu_.value(user).toString() == userName)
            branches << cdsFilialUsu_.value(branch).toString();
    }
    return branches;
}

// The query is closed on both paths: on error it is closed and the exception rethrown, so the next
// call always starts from a closed query. No matching group gives an empty code; with several
// matches, the first row's code is used.
QString TdmIbAcesso::GroupCode(const QString& groupDescription) {
    sqlCodGrupoUsuario_.close();
    sqlCodGrupoUsuario_.setParam(QStringLiteral("DESC_GRUPO"), groupDescription);
    QString code;
    try {
        sqlCodGrupoUsuario_.open();
        if (!sqlCodGrupoUsuario_.eof())
            code = sqlCodGrupoUsuario_.value(QStringLiteral("CODIGO_GR")).toString();
    } catch (...) {
        sqlCodGrupoUsuario_.close();
        throw;
    }
    sqlCodGrupoUsuario_.close();
    return code;
}

// After this runs, the context builds one TdmIbAcesso for itself the first time it needs user
// access.
void RegisterAccessModule() {
    TSistema::SetUserAccessFactory(
        [](TSistema& sistema) -> std::unique_ptr<UserAccessSource> { return std::make_unique<TdmIbAcesso>(sistema); });
}
