#pragma once

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QObject>
#include <memory>

// The access data module (unit UDmIbAcesso): the connections to the access and user
// databases and the datasets the context's user services read. One instance, created by the
// context on first use (TSistema::UserAccess) once RegisterAccessModule has run.
class TdmIbAcesso : public QObject, public UserAccessSource {
    Q_OBJECT

public:
    // The creation handler: reads [Paths] ACESSO, [Paths] USER and [Banco] Banco and configures
    // connLogin and connUser for the database type. InterBase opens connLogin at once (a failure
    // throws the database's error); Devart types configure both; any other type leaves both
    // unconfigured, so their first use fails with the database layer's error.
    explicit TdmIbAcesso(TSistema& sistema, QObject* parent = nullptr);
    ~TdmIbAcesso() override;

    SqlConnection& connLogin() { return connLogin_; }
    SqlConnection& connUser() { return connUser_; }
    const QString& accessPath() const { return accessPath_; }
    const QString& userPath() const { return userPath_; }

    // SELECT * FROM USUARIOS WHERE NOME_US = :NOME_US on the access database (the name bound,
    // never spliced into the text as a quoted literal), into cdsUsu.
    void LoadUser(const QString& name);
    ClientDataSet& cdsUsu() { return cdsUsu_; }
    ClientDataSet& cdsFilialUsu() { return cdsFilialUsu_; }

    // UserAccessSource: cdsFilialUsu reopened; sqlCodGrupoUsuario run and closed.
    QStringList BranchGrants(const QString& userName) override;
    QString GroupCode(const QString& groupDescription) override;

private:
    SqlConnection connLogin_;
    SqlConnection connUser_;
    QString accessPath_;
    QString userPath_;
    SqlQuery sqlFilialUsu_;
    Provider dspFilialUsu_;
    ClientDataSet cdsFilialUsu_;
    SqlQuery sqlCodGrupoUsuario_;
    SqlQuery sqlUsu_;
    Provider dspUsu_;
    ClientDataSet cdsUsu_;
};

// Installs TdmIbAcesso as the context's access module (TSistema::SetUserAccessFactory).
void RegisterAccessModule();
