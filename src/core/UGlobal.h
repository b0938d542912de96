#pragma once

#include "core/ConnectionRecord.h"
#include "core/Credentials.h"
#include "core/EConnectionServerError.h"
#include "core/ESistemaError.h"
#include "core/SistemaConfig.h"
#include "core/uZVKConnection.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class ClientDataSet;
class SqlQuery;
class TSistema;

// The access data module lives in a module above the context. It installs a factory
// here (the program does so at start-up); the context creates it on first use and reads the
// user's branch grants and group codes through it. Without a factory the context reads them
// through the main connection.
class UserAccessSource {
public:
    virtual ~UserAccessSource() = default;
    // filial_usuarios, reopened: the filial_fu of every row whose usuario_fu equals userName.
    virtual QStringList BranchGrants(const QString& userName) = 0;
    // CODIGO_GR of the group with that description; empty when there is none.
    virtual QString GroupCode(const QString& groupDescription) = 0;
};
using UserAccessFactory = std::function<std::unique_ptr<UserAccessSource>(TSistema&)>;
class SqlConnection;

// The process-wide system context: the installation's configuration (Parametros.ini), the six
// database connections, the identity of the user and the services every screen uses.
// Sistema() gives the one the program runs with; tests build their own for a folder.
class TSistema {
    Q_DISABLE_COPY(TSistema)

public:
    // Reads <programFolder>/Parametros.ini and resolves the main database and its password, from
    // the file or, when [ZVKSERVER] HOST names one, from the connection server. Throws
    // ESistemaError (no database type, unusable secret), EConvertError (a key that must be an
    // integer is not), EConnectionServerError (the connection server gave no database; the text
    // says why) or ECompanyChoiceCancelled (the user cancelled the company choice).
    explicit TSistema(const QString& programFolder);
    ~TSistema();

    // --- Configuration -------------------------------------------------------------------
    const QString& programFolder() const { return programFolder_; }
    QString iniFilePath() const;
    const SistemaConfig& config() const { return config_; }
    // Every value read from Parametros.ini, in reading order.
    QList<ConfigEntry> ConfigurationValues() const { return config_.entries(); }

    QString DatabaseType() const;
    QString FirebirdVersion() const;
    // [Paths] DB after the mono: rule (or from the connection server).
    const QString& DatabasePath() const { return databasePath_; }
    QString FactoryDatabasePath() const;
    QString CepDatabasePath() const;
    const QString& CatalogueDatabasePath() const { return catalogueDatabasePath_; }
    QString XmlDatabasePath() const;
    QString ConsDatabasePath() const;
    QString ReportTitle() const;
    QString CompanyCode() const;
    QString ServerHost() const;
    // [Banco] CHAVE; empty when a connection server is named (it is then not read).
    QString PasswordKey() const;
    // The client of the connection server; idle unless [ZVKSERVER] HOST is set.
    TZVKConnection& ServerClient() const { return *serverClient_; }
    // Credenciais.ini keys of the connection server's account and its response key table (the
    // file holding the 4096-byte table; a relative name is in the program folder).
    static QString ServerUserKey() { return QStringLiteral("ZVKSERVER_USUARIO"); }
    static QString ServerPasswordKey() { return QStringLiteral("ZVKSERVER_SENHA"); }
    static QString ServerKeyTableKey() { return QStringLiteral("ZVKSERVER_TABELA"); }
    // Never log or show it.
    const QString& DatabasePassword() const { return databasePassword_; }
    // The Credenciais.ini key that PasswordKey selects (DB_PASSWORD_1 ... DB_PASSWORD_OTHER).
    static QString PasswordSecretKey(const QString& passwordKey);
    const Credentials& credentials() const { return credentials_; }

    // One value of Parametros.ini, read again from the file; "ERRO" when absent.
    QString ReadIniValue(const QString& section, const QString& key) const;
    // [Banco] EsperaBloqueio: how long a statement waits on another station's row (default 10 s).
    int LockTimeoutSeconds() const;

    // --- Connections ---------------------------------------------------------------------
    // Creates the six connections, unconfigured (again: replaces them).
    void CreateConnections();
    // Configures them for DatabaseType; opening waits for the first statement.
    void ConfigureConnections();
    void ConfigureDevartConnection(SqlConnection& connection, const QString& databasePath,
                                   const QString& password);
    bool IsFirebird3() const;

    // nullptr before CreateConnections().
    SqlConnection* Connection(ConnectionId id) const;
    SqlConnection* MainConnection() const { return Connection(ConnectionId::Main); }
    SqlConnection* ConsConnection() const { return Connection(ConnectionId::Cons); }
    SqlConnection* CepConnection() const { return Connection(ConnectionId::Cep); }
    SqlConnection* FactoryConnection() const { return Connection(ConnectionId::Factory); }
    SqlConnection* CatalogueConnection() const { return Connection(ConnectionId::Catalogue); }
    SqlConnection* XmlConnection() const { return Connection(ConnectionId::Xml); }
    // The record a connection was configured with; empty when it was left unconfigured.
    const std::optional<ConnectionRecord>& ConnectionConfiguration(ConnectionId id) const;
    // The suite's shared data modules of other registers are not part of this program.
    void CreateDataModules();
    // Ends every open connection (and its statements) in order, so the database engine does not
    // meet live attachments while the process exits; the connection server's keep-alive ends too.
    void CloseConnections();

    // --- Identity and windows ------------------------------------------------------------
    // This program has no login: both stay empty.
    const QString& UserName() const { return userName_; }
    const QString& UserGroups() const { return userGroups_; }
    QObject* MainForm() const { return mainForm_; }
    void setMainForm(QObject* form) { mainForm_ = form; }

    // --- Services (main connection) ------------------------------------------------------
    // Empty when there is no row or the value is null. A failure to read PARAM is an
    // EDatabaseError ("Erro ao abrir a tabela PARAM" and the database's text), never a value.
    QString GetParam(const QString& group, const QString& name);
    int GetParamInt(const QString& group, const QString& name);
    QStringList GetParamGroup(const QString& group);
    void SetParam(const QString& group, const QString& name, const QString& value);
    QDateTime ServerNow();
    // The name must be a plain identifier ([A-Z0-9_$]); anything else is an ESistemaError.
    int NextGeneratorValue(const QString& generatorName);
    QStringList UserBranches();
    bool UserInGroup(const QString& groupDescription);
    // Process-wide; contexts built afterwards (and this one, if it has not created it yet) use it.
    static void SetUserAccessFactory(UserAccessFactory factory);
    // The access module, created on first use; nullptr when no factory is installed.
    UserAccessSource* UserAccess();
    QString AccountFormat();
    QString FormatAccountCode(const QString& code);
    // CONFIG.SIGLAREP, read once per context.
    QString SiglaRep();
    bool SupplierSynchronised(qint64 supplierNumber);
    int GridNumberCount();

    // Screens and data modules reach the main connection through these, as the suite's do.
    void FillClientDataSet(ClientDataSet& dataSet, const QString& sqlText);
    void BindToConnection(QObject* form);
    void BindAllToConnection(QObject* form);
    void BindDataModule(QObject* dataModule);
    static void MarkKeyFields(ClientDataSet& dataSet, const QString& keyFragment);
    static int RecordCount(const ClientDataSet* dataSet);
    static void DigitsOnlyKey(QChar& key);
    static void OptimizeAndDumpQuery(SqlQuery& query);

    static QString NumberToWords(const QString& mode, double amount);
    static double RoundAmount(int decimals, double value);
    static double RoundHalfAway(int decimals, double value);

private:
    void readConfiguration();
    std::optional<QString> useConnectionServer();
    void resolvePassword();
    SqlConnection& main() const;
    void applyRecord(ConnectionId id, std::optional<ConnectionRecord> record);

    QString programFolder_;
    std::unique_ptr<TZVKConnection> serverClient_;
    SistemaConfig config_;
    Credentials credentials_;
    QString databasePath_;
    QString catalogueDatabasePath_;
    QString databasePassword_;
    QString userName_;
    QString userGroups_;
    QPointer<QObject> mainForm_;
    int instance_ = 0;

    std::array<std::unique_ptr<SqlConnection>, AllConnections.size()> connections_;
    std::array<std::optional<ConnectionRecord>, AllConnections.size()> records_;
    std::unique_ptr<SqlQuery> serverNowQuery_;
    std::unique_ptr<UserAccessSource> userAccess_;
    std::optional<QString> siglaRep_;
    QString accountFormat_;
};

// The context of the running program, built from ProgramFolder() on first use. When building it
// fails the error propagates and the next call tries again.
TSistema& Sistema();
// The context when it has been built, without trying to build it.
TSistema* SistemaIfCreated();
