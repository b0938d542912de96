#pragma once

#include "kit/UFMdiChild.h"

#include <functional>

class DataSetModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class SqlConnection;
class TMDButton;
class TdmTabelaTIPI;
class TipiItemsModel;
class PfNovoNcm;

// "Tabela TIPI - NCM": sections and items of the tax table. Hosted in the frame it maintains the
// table (insert, delete, rates, the refresh from the publisher); shown as a plain window it is
// the NCM search window: "Selecionar" (or a double click on an item) returns the item's code.
//
// The maintenance function "Gera Arquivo Lista NCM" (the list file built from the product API)
// stays hidden; Ctrl+Shift+L shows it while the window maintains the table.
class TfrmCadTabelaTIPI : public TfMdiChild {
    Q_OBJECT

public:
    // connection: the data module's (the main connection when nullptr).
    explicit TfrmCadTabelaTIPI(QWidget* owner, SqlConnection* connection = nullptr);
    ~TfrmCadTabelaTIPI() override;

    TdmTabelaTIPI& dm() const { return *dm_; }
    // The chosen item's code; empty until "Selecionar".
    const QString& Resultado() const { return resultado_; }
    bool SearchMode() const { return searchMode_; }

    // How the window ends when it is the content of a search dialog (the dialog closes with the
    // result); otherwise it closes itself.
    void setFinishHandler(std::function<void(int result)> handler) { finish_ = std::move(handler); }
    // The item grid's double click while it is a search window; the lookup edit takes it over.
    using DoubleClick = std::function<void()>;
    DoubleClick swapDoubleClick(DoubleClick handler);

    void btnAbrirTabelaClick();
    void btnSelecionarClick();
    void btnFecharClick();
    void btnInserirClick();
    void btnExcluirClick();
    void btnAtualizarClick();
    void btnGeraListaClick();
    void edCodigoChange(const QString& text);
    void pgcTabTipiChange(int index);
    void ShowMaintenanceFunction();

    QTabWidget* pgcTabTipi() const { return pgcTabTipi_; }
    QTableView* dbgSecoes() const { return dbgSecoes_; }
    QTableView* dbgTabTipi() const { return dbgTabTipi_; }
    QLineEdit* edFiltroSecao() const { return edFiltroSecao_; }
    QLineEdit* edFiltroItem() const { return edFiltroItem_; }
    QLineEdit* edCodigo() const { return edCodigo_; }
    TMDButton* btnSelecionar() const { return btnSelecionar_; }
    TMDButton* btnInserir() const { return btnInserir_; }
    TMDButton* btnExcluir() const { return btnExcluir_; }
    TMDButton* btnAtualizar() const { return btnAtualizar_; }
    TMDButton* btnGeraLista() const { return btnGeraLista_; }
    QProgressBar* pbProgresso() const { return pbProgresso_; }
    PfNovoNcm* novoNcm() const { return novoNcm_; }
    TipiItemsModel* itemsModel() const { return itemsModel_; }

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* buildSectionsTab();
    QWidget* buildItemsTab();
    QWidget* buildBottomBar();
    void layoutSectionFields();
    void layoutItemFields();
    void showDescriptions();
    void itemDoubleClicked();
    void finish(int result);
    void setRunning(bool running);

    TdmTabelaTIPI* dm_;
    QString resultado_;
    bool searchMode_ = false;
    bool maintenanceShown_ = false;
    std::function<void(int)> finish_;
    DoubleClick doubleClick_;

    QTabWidget* pgcTabTipi_ = nullptr;
    QLineEdit* edFiltroSecao_ = nullptr;
    QLineEdit* edCodigo_ = nullptr;
    TMDButton* btnAbrirTabela_ = nullptr;
    QTableView* dbgSecoes_ = nullptr;
    DataSetModel* secoesModel_ = nullptr;
    QPlainTextEdit* mmDescSecao_ = nullptr;
    QLineEdit* edSecaoCodigo_ = nullptr;
    QLineEdit* edSecaoDescricao_ = nullptr;
    QLineEdit* edFiltroItem_ = nullptr;
    QTableView* dbgTabTipi_ = nullptr;
    TipiItemsModel* itemsModel_ = nullptr;
    QPlainTextEdit* mmDescItem_ = nullptr;
    TMDButton* btnFechar_ = nullptr;
    TMDButton* btnSelecionar_ = nullptr;
    TMDButton* btnInserir_ = nullptr;
    TMDButton* btnExcluir_ = nullptr;
    TMDButton* btnAtualizar_ = nullptr;
    TMDButton* btnGeraLista_ = nullptr;
    QLabel* lbProgresso_ = nullptr;
    QProgressBar* pbProgresso_ = nullptr;
    PfNovoNcm* novoNcm_ = nullptr;
};
