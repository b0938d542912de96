/*
 * Declares the ticket search window, an MDI child that keeps its tracker settings, user name,
 * company code, the tickets it has loaded and a page size. It also holds pointers to the filter
 * widgets and the results grid, plus three panel forms for ticket data, new notes and attachments.
 * Public accessors expose the loaded tickets, the current selection and the widgets. A free
 * function registers the window with the support menu.
 */
#pragma once

#include "kit/UFMdiChild.h"
#include "tracker/TrackerSettings.h"
#include "tracker/TrackerText.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class TMDButton;
class TMDDesignPanel;
class TMDPanelForm;

// "Consultar Ticket": the tickets filed for this site, their messages and attachments; adds
// messages and files and downloads attachments.
class TfrmPesqRedmine : public TfMdiChild {
    Q_OBJECT

public:
    TfrmPesqRedmine(QWidget* owner, const QString& userName, const QString& companyCode);
    TfrmPesqRedmine(QWidget* owner, const QString& userName, const QString& companyCode, TrackerSettings settings);
    ~TfrmPesqRedmine() override;

    // The "Situação" items and the status ids they send (0: every status).
    static const QList<QPair<QString, int>>& StatusItems();
    TicketFilter Filter() const;

    void btPesqClick();
    void RefreshIssue(int id);
    void btAbrirDadosRedmineClick();
    void btGravarNotaClick();
    // "Adicionar Arquivo" of "Anexos" with the file already chosen.
    void AddFile(const QString& path);
    // "Download Arquivo" into the given file.
    void DownloadSelected(const QString& target);

    // Returns a reference to the stored list, not a copy, so it reflects whatever the window last
    // loaded.
    const std::vector<Ticket>& tickets() const { return tickets_; }
    const Ticket* selectedTicket() const;
    void selectTicket(int id);
    // The size is stored as given, with no range check at this point.
    void setPageSize(int size) { pageSize_ = size; }

    // These accessors return the raw widget pointers, and each one stays nullptr until the build
    // code assigns it.
    QLineEdit* ceIdRedmine() const { return ceIdRedmine_; }
    QLineEdit* dtInicial() const { return dtInicial_; }
    QLineEdit* dtFinal() const { return dtFinal_; }
    QComboBox* cbSituacao() const { return cbSituacao_; }
    QRadioButton* rbAssunto() const { return rbAssunto_; }
    QRadioButton* rbDescricao() const { return rbDescricao_; }
    QLineEdit* edTexto() const { return edTexto_; }
    QTableWidget* dbgRedmine() const { return dbgRedmine_; }
    QPlainTextEdit* mmNota() const { return mmNota_; }
    QListWidget* lbAnexos() const { return lbAnexos_; }
    TMDPanelForm* pfDadosTicket() const { return pfDadosTicket_; }

protected:
    void FormShow() override;

private:
    void build();
    void buildPanels();
    void fillGrid();
    void showDetails();
    QString issueUrl(int id) const;

    // The settings are held by value, so each window keeps its own copy.
    TrackerSettings settings_;
    QString userName_;
    QString companyCode_;
    std::vector<Ticket> tickets_;
    // Used as the page size unless setPageSize replaces it.
    int pageSize_ = 100;

    QLineEdit* ceIdRedmine_ = nullptr;
    QLineEdit* dtInicial_ = nullptr;
    QLineEdit* dtFinal_ = nullptr;
    QComboBox* cbSituacao_ = nullptr;
    QRadioButton* rbAssunto_ = nullptr;
    QRadioButton* rbDescricao_ = nullptr;
    QLineEdit* edTexto_ = nullptr;
    TMDButton* btPesq_ = nullptr;
    QTableWidget* dbgRedmine_ = nullptr;

    // Each TMDPanelForm is declared next to the TMDDesignPanel that holds that panel's fields.
    TMDPanelForm* pfDadosTicket_ = nullptr;
    TMDDesignPanel* pnDadosTicket_ = nullptr;
    QLineEdit* edTicket_ = nullptr;
    QLineEdit* edCriacao_ = nullptr;
    QLineEdit* edStatus_ = nullptr;
    QLineEdit* edSistema_ = nullptr;
    QLineEdit* edAtualizacao_ = nullptr;
    QLineEdit* edAssunto_ = nullptr;
    QPlainTextEdit* mmDescricao_ = nullptr;
    QTableWidget* dbgNotas_ = nullptr;
    QPlainTextEdit* mmNotaSelecionada_ = nullptr;

    TMDPanelForm* pfAddNotas_ = nullptr;
    TMDDesignPanel* pnAddNotas_ = nullptr;
    QPlainTextEdit* mmNota_ = nullptr;

    TMDPanelForm* pfAnexos_ = nullptr;
    TMDDesignPanel* pnAnexos_ = nullptr;
    QListWidget* lbAnexos_ = nullptr;
};

// The support menu's "Ticket" > "Consultar".
void RegisterSearchTicketsWindow();
