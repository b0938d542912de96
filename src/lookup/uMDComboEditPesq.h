#pragma once

#include "lookup/ListaTabelas.h"
#include "lookup/LookupQueries.h"
#include "lookup/uMDConfigPesq.h"

#include <QLineEdit>
#include <QPointer>
#include <memory>

class QAction;
class SqlConnection;
class SqlQuery;
class TSearchWindow;

// Lookup edit: an edit with a search button at its right end. The button opens the search window
// registered for the edit's kind and takes the chosen code (or codes); optionally the edit shows
// the description of the typed code in another edit and refuses, on leaving, a code that does
// not exist. Its connection is the one of its own query, so binding a screen to the main
// connection binds its lookup edits too.
class TMDComboEditPesq : public QLineEdit {
    Q_OBJECT

public:
    explicit TMDComboEditPesq(QWidget* parent = nullptr);
    ~TMDComboEditPesq() override;

    TMDTabelaPesquisa Tabelas() const { return tabelas_; }
    void setTabelas(TMDTabelaPesquisa kind) { tabelas_ = kind; }
    TMDListaTabelas TabelasGerais() const { return tabelasGerais_; }
    void setTabelasGerais(TMDListaTabelas lista);
    const QString& CodigoTabela() const { return codigoTabela_; }
    void setCodigoTabela(const QString& codigo);
    const QString& CodigoProdutos() const { return codigoProdutos_; }
    void setCodigoProdutos(const QString& codigo) { codigoProdutos_ = codigo; }
    bool PermitirApenasUmCodigo() const { return apenasUmCodigo_; }
    void setPermitirApenasUmCodigo(bool on) { apenasUmCodigo_ = on; }
    ::SqlConnection* SqlConnection() const;
    void setSqlConnection(::SqlConnection* connection);
    TMDConfigPesq* ConfigPesquisa() const { return config_; }
    void setConfigPesquisa(TMDConfigPesq* config) { config_ = config; }
    bool PermitirApenasNumeros() const { return apenasNumeros_; }
    void setPermitirApenasNumeros(bool on) { apenasNumeros_ = on; }
    bool Descricao_Ativar() const { return descricaoAtivar_; }
    void setDescricao_Ativar(bool on) { descricaoAtivar_ = on; }
    const QString& Descricao_Tabela() const { return descricaoTabela_; }
    void setDescricao_Tabela(const QString& table) { descricaoTabela_ = table; }
    const QString& Descricao_CampoPesquisa() const { return descricaoCampoPesquisa_; }
    void setDescricao_CampoPesquisa(const QString& field) { descricaoCampoPesquisa_ = field; }
    const QString& Descricao_CampoRetorno() const { return descricaoCampoRetorno_; }
    void setDescricao_CampoRetorno(const QString& field) { descricaoCampoRetorno_ = field; }
    // The same connection as SqlConnection.
    ::SqlConnection* Descricao_SqlConnection() const { return SqlConnection(); }
    void setDescricao_SqlConnection(::SqlConnection* connection) { setSqlConnection(connection); }
    QLineEdit* Descricao_Edit() const { return descricaoEdit_; }
    void setDescricao_Edit(QLineEdit* edit) { descricaoEdit_ = edit; }
    bool Descricao_ValidarCodigo() const { return validarCodigo_; }
    void setDescricao_ValidarCodigo(bool on) { validarCodigo_ = on; }

    // The button's click: opens the registered window with its presets and takes the choice.
    void OpenSearch();
    // Takes the current row of the search window's results (also the grid's double-click while
    // the window is open).
    void TakeSelection();
    // The codes as a SQL list: '12', '7'.
    QString CodesAsSqlList() const { return LookupCodesAsSqlList(text()); }
    // Runs on every change of the text.
    virtual void LookupDescription();
    // The check made when the focus leaves the edit; false when the code was refused.
    bool CheckCode();

    TSearchWindow* searchWindow() const { return searchWindow_.get(); }
    QAction* searchButton() const { return button_; }

protected:
    virtual bool dataAware() const { return false; }
    // The checks of the settings the description lookup needs; false after showing what is missing.
    bool checkSettings(bool needsReturnField);
    DescriptionSource descriptionSource() const;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void presetWindow(TSearchWindow& window);

    TMDTabelaPesquisa tabelas_ = tpCliente;
    TMDListaTabelas tabelasGerais_ = ltNenhumaTabela;
    QString codigoTabela_;
    QString codigoProdutos_;
    bool apenasUmCodigo_ = false;
    SqlQuery* sqlDescricao_;
    QPointer<TMDConfigPesq> config_;
    bool apenasNumeros_ = false;
    bool descricaoAtivar_ = false;
    QString descricaoTabela_;
    QString descricaoCampoPesquisa_;
    QString descricaoCampoRetorno_;
    QPointer<QLineEdit> descricaoEdit_;
    bool validarCodigo_ = false;
    QAction* button_;
    std::unique_ptr<TSearchWindow> searchWindow_;
    QString keyField_;
};
