/*
 * TSistema is the process-wide system context. Its constructor reads Parametros.ini through
 * SistemaConfig, takes the main database and its password either from the connection server or
 * from the file plus a stored secret, and rejects an unset database type. CreateConnections and
 * ConfigureConnections then build six SqlConnection objects and configure each one according to
 * the driver family named by the database type. Everything that reaches the database goes through
 * main(), which throws until the connections exist. The PARAM table, the server clock, generators,
 * user groups and branches, the account format and the representative code are read through it,
 * and the last two are cached.
 */
#include "core/UGlobal.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/QueryOptimizer.h"

#include "core/ConnectionServerChoice.h"
#include "core/Conversions.h"
#include "core/IniFile.h"
#include "data/EDatabaseError.h"
#include "data/SqlQuery.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "utils/MessageBoxes.h"
#include "utils/SqlRewrite.h"
#include "utils/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

// The prefix is matched without regard to case. With folder /opt/x, "mono:base.fdb" becomes
// /opt/x/bdados/base.fdb. Other paths pass through unchanged.
QString applyMonoRule(const QString& path, const QString& programFolder) {
    if (path.left(5).toUpper() != QLatin1String("MONO:"))
        return path;
    return QDir(programFolder).filePath(QStringLiteral("bdados/") + path.mid(5));
}

// The enum value is the index into connections_ and records_.
std::size_t slot(ConnectionId id) {
    return static_cast<std::size_t>(id);
}

// Shared by GetParam and by SetParam's existence check.
const QString sqlGetParam = QStringLiteral("select VALOR_PA from PARAM\n"
                                           "where GRUPO_PA=:GRUPO\n"
                                           "and PARAM_PA=:PARAM");

QString programFileName() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Without an application object, the name is taken from the /proc/self/exe link, which exists
    // on Linux.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
}

int nextInstanceNumber() {
    // Counts constructions across the process, starting at 1. From the second instance on,
    // connection names get a suffix.
    static int instances = 0;
    return ++instances;
}

} // namespace

TSistema::TSistema(const QString& programFolder)
    : programFolder_(QDir::cleanPath(programFolder)), serverClient_(std::make_unique<TZVKConnection>()),
      credentials_(programFolder_),
      instance_(nextInstanceNumber()) {
    // Everything readConfiguration throws (EConvertError, ESistemaError, EConnectionServerError)
    // leaves the constructor, so no object results.
    readConfiguration();
}

TSistema::~TSistema() = default;

QString TSistema::iniFilePath() const {
    return QDir(programFolder_).filePath(QStringLiteral("Parametros.ini"));
}

void TSistema::readConfiguration() {
    const IniFile ini = IniFile::load(iniFilePath());
    // Rows 1 to 91 come first because row 91, the server host, decides whether the server is asked
    // before the rest is read.
    config_.readUntilServerHost(ini);
    const bool viaServer = !ServerHost().isEmpty();
    std::optional<QString> serverCatalogue;
    if (viaServer)
        serverCatalogue = useConnectionServer();
    // When the server was used, row 92 (CHAVE) is not read and [Paths] DB is not applied; the
    // server's values stand.
    config_.readRest(ini, !viaServer);
    if (!viaServer)
        databasePath_ = applyMonoRule(config_.text(SistemaConfig::DatabasePathRow), programFolder_);
    catalogueDatabasePath_ = serverCatalogue.value_or(config_.text(SistemaConfig::CatalogueDatabasePathRow));
    // The type check comes after all reading, so a bad strict integer is reported before a missing
    // database type. It also comes before the password lookup, so a missing type is not hidden
    // behind a secret error.
    if (DatabaseType() == QLatin1String("ERRO"))
        throw ESistemaError(QStringLiteral("Banco de dados não configurado no arquivo INI"));
    if (!viaServer)
        resolvePassword();
    // Clearing the cache makes the next SiglaRep call query the database again.
    siglaRep_.reset();
}

// The server names the main database, its password and perhaps the catalogue (without one,
// [Paths] DB_CATALOGO applies); [Paths] DB and CHAVE are not used then. Never falls back to them: the site chose the server for a reason.
std::optional<QString> TSistema::useConnectionServer() {
    // Only ESistemaError thrown by the secret lookups and the server choice is turned into
    // EConnectionServerError; any other exception passes through unchanged. The members are
    // assigned only after the choice succeeds.
    TZVKConnection& client = *serverClient_;
    ServerDatabaseChoice choice;
    try {
        const QString user = credentials_.secret(ServerUserKey());
        client.SetServerCredentials(user, credentials_.secret(ServerPasswordKey()));
        // The response key table is loaded only for encrypted links, and a relative name is taken
        // from the program folder.
        if (client.Encrypt()) {
            const QString table = credentials_.secret(ServerKeyTableKey());
            client.SetResponseKeyTable(TZVKConnection::LoadResponseKeyTable(
                QFileInfo(table).isAbsolute() ? table : QDir(programFolder_).filePath(table)));
        }
        // ArquivoCA is not one of the table's rows, so the file is read again here. Empty means no
        // extra CA, and a relative name is taken from the program folder.
        const QString caFile = IniFile::load(iniFilePath()).readString(QStringLiteral("ZVKSERVER"),
                                                                       QStringLiteral("ArquivoCA"), QString());
        client.SetExtraCaFile(caFile.isEmpty() || QFileInfo(caFile).isAbsolute()
                                  ? caFile
                                  : QDir(programFolder_).filePath(caFile));
        choice = ChooseServerDatabase(client, ServerHost(), programFileName());
    } catch (const ESistemaError& error) {
        throw EConnectionServerError(error.text());
    }
    databasePath_ = choice.databasePath;
    databasePassword_ = choice.password;
    return choice.catalogueDatabasePath;
}

void TSistema::resolvePassword() {
    databasePassword_ = credentials_.secret(PasswordSecretKey(PasswordKey()));
}

QString TSistema::PasswordSecretKey(const QString& passwordKey) {
    // The match is exact: "01" or "4" give DB_PASSWORD_OTHER. Values from the file are already
    // trimmed.
    if (passwordKey == QLatin1String("1"))
        return QStringLiteral("DB_PASSWORD_1");
    if (passwordKey == QLatin1String("2"))
        return QStringLiteral("DB_PASSWORD_2");
    if (passwordKey == QLatin1String("3"))
        return QStringLiteral("DB_PASSWORD_3");
    return QStringLiteral("DB_PASSWORD_OTHER");
}

QString TSistema::DatabaseType() const {
    return config_.text(SistemaConfig::DatabaseTypeRow);
}
QString TSistema::FirebirdVersion() const {
    return config_.text(SistemaConfig::FirebirdVersionRow);
}
QString TSistema::FactoryDatabasePath() const {
    return config_.text(SistemaConfig::FactoryDatabasePathRow);
}
QString TSistema::CepDatabasePath() const {
    return config_.text(SistemaConfig::CepDatabasePathRow);
}
QString TSistema::XmlDatabasePath() const {
    return config_.text(SistemaConfig::XmlDatabasePathRow);
}
QString TSistema::ConsDatabasePath() const {
    return config_.text(SistemaConfig::ConsDatabasePathRow);
}
QString TSistema::ReportTitle() const {
    return config_.text(SistemaConfig::ReportTitleRow);
}
QString TSistema::CompanyCode() const {
    return config_.text(SistemaConfig::CompanyCodeRow);
}
QString TSistema::ServerHost() const {
    return config_.text(SistemaConfig::ServerHostRow);
}
QString TSistema::PasswordKey() const {
    // Empty when the server was used, because row 92 is then never read.
    return config_.text(SistemaConfig::PasswordKeyRow);
}

QString TSistema::ReadIniValue(const QString& section, const QString& key) const {
    // Reads the file again on each call and gives "ERRO" for a missing key, not an empty string.
    return IniFile::load(iniFilePath()).readString(section, key, QStringLiteral("ERRO"));
}

// --- Connections -------------------------------------------------------------------------

void TSistema::CreateConnections() {
    // The kept statement belongs to the old main connection; it must go before the connection does.
    serverNowQuery_.reset();
    // For the second instance, every name gets "_2" appended. Replacing a slot destroys the
    // previous connection, and clearing its record keeps ConnectionConfiguration from describing
    // it.
    for (ConnectionId id : AllConnections) {
        QString name = ConnectionMemberName(id);
        if (instance_ > 1)
            name += QStringLiteral("_%1").arg(instance_);
        connections_[slot(id)] = std::make_unique<SqlConnection>(name);
        records_[slot(id)].reset();
    }
}

void TSistema::ConfigureConnections() {
    if (!MainConnection())
        CreateConnections();
    // Main and catalogue use the paths resolved at start-up, which include the server's choice and
    // the MONO rule. The other four take their [Paths] values as written.
    const auto pathOf = [this](ConnectionId id) -> QString {
        switch (id) {
        case ConnectionId::Main:
            return databasePath_;
        case ConnectionId::Cons:
            return ConsDatabasePath();
        case ConnectionId::Cep:
            return CepDatabasePath();
        case ConnectionId::Factory:
            return FactoryDatabasePath();
        case ConnectionId::Catalogue:
            return catalogueDatabasePath_;
        case ConnectionId::Xml:
            return XmlDatabasePath();
        }
        return {};
    };
    const DriverFamily family = ConnectionRecord::familyFor(DatabaseType());
    switch (family) {
    case DriverFamily::InterBase:
    case DriverFamily::FireBird:
        // The warning is shown each time an older family is configured, before any connection is
        // set up.
        ShowWarning(QStringLiteral("A versão da biblioteca de acesso ao banco de dados está desatualizada.\r"
                                   "Solicite ao suporte a atualização de seu sistema para versão DEVART."));
        for (ConnectionId id : AllConnections)
            applyRecord(id, ConnectionRecord::olderDriver(family, id, pathOf(id), databasePassword_));
        break;
    case DriverFamily::Devart:
        // Each connection goes through ConfigureDevartConnection, which finds the slot again by
        // pointer so that its record is stored.
        for (ConnectionId id : AllConnections)
            ConfigureDevartConnection(*Connection(id), pathOf(id), databasePassword_);
        break;
    case DriverFamily::None:
        // Unknown types configure nothing; the first statement reports the connection as not configured.
        for (ConnectionId id : AllConnections)
            applyRecord(id, std::nullopt);
        break;
    }
}

// Seconds a statement waits for a row another station holds before it gives up and says so:
// [Banco] EsperaBloqueio, 10 when absent or not a whole number (0 waits for ever).
int TSistema::LockTimeoutSeconds() const {
    bool ok = false;
    // The file is read again on each call, and applyRecord calls this once per connection. "abc"
    // and "-5" both give 10, while "0" stays 0.
    const int seconds =
        IniFile::load(iniFilePath()).readString(QStringLiteral("Banco"), QStringLiteral("EsperaBloqueio"), QStringLiteral("10"))
            .trimmed()
            .toInt(&ok);
    return ok && seconds >= 0 ? seconds : 10;
}

void TSistema::applyRecord(ConnectionId id, std::optional<ConnectionRecord> record) {
    SqlConnection& connection = *connections_[slot(id)];
    // The lock timeout is set even when the record is empty, so an unconfigured connection still
    // carries it.
    connection.setLockTimeout(LockTimeoutSeconds());
    if (record)
        connection.configure(record->databasePath(), QStringLiteral("SYSDBA"), record->password());
    else
        connection.clearConfiguration();
    // The record stored here is what ConnectionConfiguration later returns.
    records_[slot(id)] = std::move(record);
}

void TSistema::ConfigureDevartConnection(SqlConnection& connection, const QString& databasePath,
                                         const QString& password) {
    ConnectionRecord record = ConnectionRecord::devart(IsFirebird3(), databasePath, password);
    for (ConnectionId id : AllConnections) {
        if (connections_[slot(id)].get() == &connection) {
            applyRecord(id, std::move(record));
            return;
        }
    }
    // A connection that is not one of the six is configured directly, with no record kept.
    connection.configure(databasePath, QStringLiteral("SYSDBA"), password);
}

bool TSistema::IsFirebird3() const {
    // The match is exact: "3.0" or "3 " count as not Firebird 3.
    return FirebirdVersion() == QLatin1String("3");
}

SqlConnection* TSistema::Connection(ConnectionId id) const {
    // Null until CreateConnections has run.
    return connections_[slot(id)].get();
}

const std::optional<ConnectionRecord>& TSistema::ConnectionConfiguration(ConnectionId id) const {
    return records_[slot(id)];
}

void TSistema::CreateDataModules() {
    // The suite's register, finance, invoicing, production and type modules serve screens this
    // program does not have; the access module is created by its own module at start-up.
}

SqlConnection& TSistema::main() const {
    // Every database call of this class, and each Bind* helper below, comes through here, so all
    // of them throw before the connections are created.
    if (!MainConnection())
        throw ESistemaError(QStringLiteral("As conexões com o banco de dados ainda não foram criadas."));
    return *MainConnection();
}

// --- Parameters --------------------------------------------------------------------------

QString TSistema::GetParam(const QString& group, const QString& name) {
    SqlQuery query(&main(), sqlGetParam);
    query.setParam(QStringLiteral("GRUPO"), group);
    query.setParam(QStringLiteral("PARAM"), name);
    try {
        query.open();
    } catch (const EDatabaseError& error) {
        // A value that could not be read is not an empty value: a switch read as off would
        // change what the caller does (a lot saved without writing its boxes off). The caller
        // fails and its guard shows this once.
        throw EDatabaseError(QStringLiteral("Erro ao abrir a tabela PARAM\r") + error.text(), error.kind(),
                             error.sqlCode(), error.gdsCode(), error.databaseText());
    }
    // A missing row and a stored empty value both give an empty string.
    return query.eof() ? QString() : query.value(QStringLiteral("VALOR_PA")).toString();
}

int TSistema::GetParamInt(const QString& group, const QString& name) {
    int value = 0;
    // The value is trimmed, so " 12 " gives 12. A missing or non-integer value gives 0.
    return ParseIntegerText(GetParam(group, name).trimmed(), &value) ? value : 0;
}

QStringList TSistema::GetParamGroup(const QString& group) {
    SqlQuery query(&main(), QStringLiteral("select PARAM_PA, VALOR_PA from PARAM\nwhere GRUPO_PA=:GRUPO"));
    query.setParam(QStringLiteral("GRUPO"), group);
    // Unlike GetParam, errors from opening reach the caller unchanged. Rows come in whatever order
    // the database returns them, since the query has no order by.
    query.open();
    QStringList result;
    for (; !query.eof(); query.next())
        result << query.value(0).toString() + QLatin1Char('=') + query.value(1).toString();
    return result;
}

void TSistema::SetParam(const QString& group, const QString& name, const QString& value) {
    // The existence check and the write are separate statements, and the lookup is closed before
    // the write runs.
    SqlQuery lookup(&main(), sqlGetParam);
    lookup.setParam(QStringLiteral("GRUPO"), group);
    lookup.setParam(QStringLiteral("PARAM"), name);
    lookup.open();
    const bool exists = !lookup.eof();
    lookup.close();
    SqlQuery write(&main(), exists ? QStringLiteral("update PARAM set VALOR_PA=:VALOR\n"
                                                    "where GRUPO_PA=:GRUPO\n"
                                                    "and PARAM_PA=:PARAM")
                                   : QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)\n"
                                                    "values (:GRUPO, :PARAM, :VALOR)"));
    write.setParam(QStringLiteral("GRUPO"), group);
    write.setParam(QStringLiteral("PARAM"), name);
    write.setParam(QStringLiteral("VALOR"), value);
    write.execSql();
}

int TSistema::GridNumberCount() {
    const int count = GetParamInt(QStringLiteral("PRODUTO"), QStringLiteral("QTDE_NUMEROS_GRADE"));
    // A missing, non-integer or zero setting gives 15.
    return count == 0 ? 15 : count;
}

// --- Server clock and generators ---------------------------------------------------------

QDateTime TSistema::ServerNow() {
    // Every scan reads the clock: the statement is prepared once and only executed afterwards,
    // in the connection's read-committed reader, which costs no commit per call.
    if (!serverNowQuery_)
        serverNowQuery_ = std::make_unique<SqlQuery>(
            &main(), QStringLiteral("select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG"));
    // The statement is closed after every read, so the next open executes it again.
    serverNowQuery_->open();
    // An empty CONFIG table throws, instead of returning an invalid time.
    if (serverNowQuery_->eof()) {
        serverNowQuery_->close();
        throw ESistemaError(
            QStringLiteral("A tabela CONFIG está vazia: não é possível ler a data do servidor."));
    }
    const QDateTime now = serverNowQuery_->value(0).toDateTime();
    serverNowQuery_->close();
    return now;
}

int TSistema::NextGeneratorValue(const QString& generatorName) {
    // The name is placed into the SQL text itself, so it is checked as an identifier first.
    if (!IsSqlIdentifier(generatorName))
        throw ESistemaError(QStringLiteral("Nome de gerador inválido: \"%1\".").arg(generatorName));
    SqlQuery query(&main(), QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generatorName));
    query.open();
    // gen_id has already advanced the generator by 1 when the range check fails, so 2147483648
    // throws and that number is used up.
    const qint64 value = query.value(QStringLiteral("GEN_ID")).toLongLong();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("O gerador %1 passou do limite de números inteiros (%2).")
                              .arg(generatorName)
                              .arg(value));
    return static_cast<int>(value);
}

// --- User --------------------------------------------------------------------------------

namespace {

UserAccessFactory& userAccessFactory() {
    // A function-local static, so the factory exists before any SetUserAccessFactory call.
    static UserAccessFactory factory;
    return factory;
}

} // namespace

void TSistema::SetUserAccessFactory(UserAccessFactory factory) {
    // An instance whose access source has already been created keeps it.
    userAccessFactory() = std::move(factory);
}

UserAccessSource* TSistema::UserAccess() {
    // Built once, on first use. The result is null when no factory is set, and callers then fall
    // back to direct queries.
    if (!userAccess_ && userAccessFactory())
        userAccess_ = userAccessFactory()(*this);
    return userAccess_.get();
}

QStringList TSistema::UserBranches() {
    if (UserAccessSource* access = UserAccess())
        return access->BranchGrants(userName_);
    // The fallback reads every row and keeps those whose user matches userName_ exactly, in the
    // query's order.
    SqlQuery query(&main(), QStringLiteral("Select * from filial_usuarios order by usuario_fu"));
    query.open();
    QStringList branches;
    for (; !query.eof(); query.next()) {
        if (query.value(QStringLiteral("USUARIO_FU")).toString() == userName_)
            branches << query.value(QStringLiteral("FILIAL_FU")).toString();
    }
    return branches;
}

bool TSistema::UserInGroup(const QString& groupDescription) {
    // userGroups_ holds codes separated by '-': "01-05-" gives 01 and 05, and the trailing empty
    // part is dropped.
    const QStringList groups = userGroups_.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (UserAccessSource* access = UserAccess()) {
        const QString code = access->GroupCode(groupDescription);
        return !code.isEmpty() && groups.contains(code);
    }
    SqlQuery query(&main(), QStringLiteral("Select CODIGO_GR\nfrom Grupos\nwhere DESC_GR = :DESC_GRUPO"));
    query.setParam(QStringLiteral("DESC_GRUPO"), groupDescription);
    query.open();
    const QString code = query.eof() ? QString() : query.value(QStringLiteral("CODIGO_GR")).toString();
    // A description with no code never matches, even when an empty code appears among the groups.
    return !code.isEmpty() && groups.contains(code);
}

// --- Account codes and the representative ------------------------------------------------

QString TSistema::AccountFormat() {
    // Only a non-empty format counts as cached, so a stored empty value is queried again on every
    // call.
    if (!accountFormat_.isEmpty())
        return accountFormat_;
    SqlQuery query(&main(), QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA='CONTA_CONTABIL' and "
                                           "PARAM_PA = 'FORMATO' "));
    query.open();
    if (!query.eof()) {
        accountFormat_ = query.value(QStringLiteral("VALOR_PA")).toString();
        return accountFormat_;
    }
    query.close();
    // With no row in PARAM, the value comes from the file ("ERRO" when absent) and is written to
    // PARAM, so later calls find it in the table.
    accountFormat_ = ReadIniValue(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("Formato"));
    SqlQuery insert(&main(),
                    QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (:GRUPO, :PARAM, "
                                   ":VALOR)"));
    insert.setParam(QStringLiteral("GRUPO"), QStringLiteral("CONTA_CONTABIL"));
    insert.setParam(QStringLiteral("PARAM"), QStringLiteral("FORMATO"));
    insert.setParam(QStringLiteral("VALOR"), accountFormat_);
    insert.execSql();
    return accountFormat_;
}

QString TSistema::FormatAccountCode(const QString& code) {
    return ::FormatAccountCode(AccountFormat(), code);
}

QString TSistema::SiglaRep() {
    // An empty code is cached as well; readConfiguration clears the cache.
    if (!siglaRep_) {
        SqlQuery query(&main(), QStringLiteral("Select SIGLAREP from CONFIG"));
        query.open();
        siglaRep_ = query.eof() ? QString() : query.value(QStringLiteral("SIGLAREP")).toString();
    }
    return *siglaRep_;
}

bool TSistema::SupplierSynchronised(qint64 supplierNumber) {
    // Without a representative code, the result is false and no query is made.
    if (SiglaRep().isEmpty())
        return false;
    SqlQuery query(&main(),
                   QStringLiteral("select count(*) QTDE_REG from SINC_FORNECEDORES where FORNECEDOR_SF = "
                                  ":FORNECEDOR"));
    query.setParam(QStringLiteral("FORNECEDOR"), supplierNumber);
    query.open();
    // count(*) always returns one row, so the value can be read without checking eof.
    return query.value(QStringLiteral("QTDE_REG")).toLongLong() > 0;
}

// --- Conversions -------------------------------------------------------------------------

QString TSistema::NumberToWords(const QString& mode, double amount) {
    return ::NumberToWords(mode, amount);
}
double TSistema::RoundAmount(int decimals, double value) {
    return ::RoundAmount(decimals, value);
}
double TSistema::RoundHalfAway(int decimals, double value) {
    return ::RoundHalfAway(decimals, value);
}

namespace {
// Never freed, as the suite's context: the database layer's own globals may already be gone
// when static destructors run. Program entry closes the connections before it returns.
TSistema* globalSistema = nullptr;
} // namespace

TSistema& Sistema() {
    // Created on the first call. If the constructor throws, the pointer stays null, and the next
    // call tries again.
    if (!globalSistema)
        globalSistema = new TSistema(ProgramFolder());
    return *globalSistema;
}

// Null until Sistema() has succeeded once; it never creates the context.
TSistema* SistemaIfCreated() { return globalSistema; }

void TSistema::CloseConnections() {
    // The access module's connections first (it goes with them), then the last opened, the
    // main connection last, as the screens use it until the end.
    userAccess_.reset();
    // The server client's keep-alive is stopped before any database connection closes.
    serverClient_->StopKeepAlive();
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
        if (*it)
            (*it)->close();
}

void TSistema::FillClientDataSet(ClientDataSet& dataSet, const QString& sqlText) {
    ::FillClientDataSet(main(), dataSet, sqlText);
}

void TSistema::BindToConnection(QObject* form) { ::BindToConnection(form, &main()); }

void TSistema::BindAllToConnection(QObject* form) { ::BindAllToConnection(form, &main()); }

void TSistema::BindDataModule(QObject* dataModule) { ::BindDataModule(dataModule, &main()); }

void TSistema::MarkKeyFields(ClientDataSet& dataSet, const QString& keyFragment) {
    ::MarkKeyFields(dataSet, keyFragment);
}

int TSistema::RecordCount(const ClientDataSet* dataSet) { return RecordCountOf(dataSet); }

// The false second argument is passed on to the helper as it stands.
void TSistema::DigitsOnlyKey(QChar& key) { ::DigitsOnlyKey(key, false); }

// The query's object name is passed as the label for the dump.
void TSistema::OptimizeAndDumpQuery(SqlQuery& query) { ::OptimizeAndDumpQuery(query, query.objectName()); }
