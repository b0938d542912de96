#pragma once

#include "kit/UFMdiChild.h"

#include <QFrame>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class TMDButton;
class TParametro;
class TSistema;

// One row of the dialog: name, description and the editor of one definition.
class TParamItem : public QFrame {
    Q_OBJECT

public:
    TParamItem(TParametro* definition, QWidget* parent);

    TParametro* definition() const { return definition_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* descriptionLabel() const { return descriptionLabel_; }
    QComboBox* comboEditor() const { return combo_; }   // nullptr for free text
    QLineEdit* textEditor() const { return edit_; }     // nullptr for list kinds
    QCheckBox* revealBox() const { return reveal_; }    // secrets only
    // The reference put on the clipboard by a double-click on the name.
    QString referenceText() const;
    void CopyParamReference();
    bool copied() const { return copied_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TParametro* definition_;
    QLabel* nameLabel_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QCheckBox* reveal_ = nullptr;
    bool copied_ = false;
};

// The screen-parameters dialog ("Parametros do Fomulário"), opened from the support
// menu with the calling screen's name. Unlike the suite's dialog: a search only hides and shows
// rows (unsaved edits stay), matching folds case also for accented letters, "&Gravar" writes only
// the changed rows with their log records in one transaction, a pair registered twice for the
// screen shows once, and secrets are masked until revealed.
class TfrmParametrosFormulario : public TfMdiChild {
    Q_OBJECT

public:
    enum SearchKind { NameAndDescription = 0, NameOnly = 1, DescriptionOnly = 2 };

    // Reads the values of the screen's parameters from PARAM (through the context).
    TfrmParametrosFormulario(QWidget* owner, const QString& formName);
    TfrmParametrosFormulario(QWidget* owner, const QString& formName, TSistema& sistema);

    const QString& NomeFormulario() const { return nomeFormulario_; }
    bool FiltroAtivo() const { return filtroAtivo_; }
    // Rows in display order (names ascending).
    const QList<TParamItem*>& ListaItens() const { return listaItens_; }
    const QList<TParametro*>& ListaParametros() const { return listaParametros_; }
    QComboBox* cbTipoPesq() const { return cbTipoPesq_; }
    QLineEdit* edPesq() const { return edPesq_; }
    TMDButton* btnGravar() const { return btnGravar_; }

    void btPesquisarClick();
    // Saves the changed rows and closes; on failure throws and stays open with the edits.
    void btnGravarClick();
    static bool MatchesSearch(const TParametro& definition, const QString& searchText, int searchKind);

private:
    void BuildRows();

    TSistema& sistema_;
    QString nomeFormulario_;
    bool filtroAtivo_ = false;
    QList<TParametro*> listaParametros_;
    QList<TParamItem*> listaItens_;
    QScrollArea* scParametros_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QComboBox* cbTipoPesq_ = nullptr;
    QLineEdit* edPesq_ = nullptr;
    TMDButton* btnGravar_ = nullptr;
    TMDButton* btPesquisar_ = nullptr;
    TMDButton* mdButton1_ = nullptr;
};

// Registers the dialog in the support menu (SupportWindow::ScreenParameters).
void RegisterScreenParametersWindow();
