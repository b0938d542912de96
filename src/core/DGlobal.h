#pragma once

#include <QObject>

class SqlQuery;
class TSistema;

// The global data module, created by program entry after the main window and bound to the
// main connection. It holds the statements the change-log writers run; the shared image list
// belongs to the kit and the search-window registry to the lookup module.
class TDmGlobal : public QObject {
    Q_OBJECT

public:
    explicit TDmGlobal(TSistema& sistema, QObject* parent = nullptr);
    ~TDmGlobal() override;

    TSistema& sistema() const { return sistema_; }
    // Stored procedure GRAVALOG with its seven input parameters.
    SqlQuery* stpGravarLog() const { return stpGravarLog_; }
    // Primary-key columns of table :NOME_TABELA, in key order (column NOME_CAMPO).
    SqlQuery* sqlCampoChavePrimaria() const { return sqlCampoChavePrimaria_; }

    // Points every query of the module at the context's main connection.
    void bindToMainConnection();

private:
    TSistema& sistema_;
    SqlQuery* stpGravarLog_ = nullptr;
    SqlQuery* sqlCampoChavePrimaria_ = nullptr;
};

// The module program entry created, or nullptr before that (and after it is gone).
TDmGlobal* DmGlobal();
