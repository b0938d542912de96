#pragma once

#include <QDialog>

class ClientDataSet;
class DataSetModel;
class QTableView;
class TMDButton;

// "Relatórios disponíveis": the templates of the calling screen (cdsRepForm, in description
// order) with their code and standard mark. "Imprimir" or a double click returns the current
// row's CODIGO_RP; "Fechar" or closing the window returns 0. Template design is not offered in
// this program, so "Alterar" stays hidden and disabled. Created for one choice and freed after it.
class TfrmFastRepSelec : public QDialog {
    Q_OBJECT

public:
    TfrmFastRepSelec(ClientDataSet& templates, QWidget* parent = nullptr);
    ~TfrmFastRepSelec() override;

    // Shows the dialog modally; the chosen code, 0 for none.
    int Choose();
    int SelectedCode() const { return code_; }

    ClientDataSet& templates() const { return templates_; }
    QTableView* grid() const { return dbgRelatorios_; }
    TMDButton* btnImprimir() const { return btnImprimir_; }
    TMDButton* btnFechar() const { return btnFechar_; }

private:
    void btnImprimirClick();

    ClientDataSet& templates_;
    DataSetModel* model_ = nullptr;
    QTableView* dbgRelatorios_ = nullptr;
    TMDButton* btnImprimir_ = nullptr;
    TMDButton* btnAlterar_ = nullptr;
    TMDButton* btnFechar_ = nullptr;
    int code_ = 0;
};
