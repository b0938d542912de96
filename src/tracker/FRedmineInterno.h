/*
 * Declares a window that holds, beside its widgets, the state behind them: tracker settings, a
 * support-service client, the API key and tracker user id, the looked-up lists (an InternalLookups
 * as LoadInternalLookups returns it), the attachment rows and the last created issue. Public
 * methods cover login, lookup loading, sending and attachments. Private helpers build the panels,
 * reset the task, fill the combo boxes and toggle sending. The getters make that state and the
 * main widgets readable from outside the class.
 */
#pragma once

#include "kit/UFMdiChild.h"
#include "tracker/InternalLookups.h"
#include "tracker/SiteTicket.h"
#include "tracker/SupportService.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class TMDButton;
class TMDDesignPanel;
class TMDPanelForm;

// "Enviar Tarefa Redmine": the maker's staff log on with their own tracker account and file a
// task against the screen they are looking at, assigned to a colleague.
class TfrmRedmineInterno : public TfMdiChild {
    Q_OBJECT

public:
    // The first constructor takes a main-form class name; the second takes the tracker settings
    // and the program folder directly.
    TfrmRedmineInterno(QWidget* owner, const QString& caminhoTela, const QString& mainFormClass);
    TfrmRedmineInterno(QWidget* owner, const QString& caminhoTela, TrackerSettings settings,
                       const QString& programFolder);
    ~TfrmRedmineInterno() override;

    void LoginTracker();
    void LoadLookups();
    void btAddTarefaRedmineClick(); // SendTask
    void AddAttachment(const QString& path);
    void btAddImgTxtClick();
    void btSelecImgTxtClick();

    // These return const references to members, so each stays valid only while the window exists
    // and shows its state at the moment it is read.
    const QString& ApiKey() const { return apiKey_; }
    int TrackerUserId() const { return trackerUserId_; }
    const InternalTask& task() const { return task_; }
    const QList<LookupItem>& users() const { return users_; }
    const InternalLookups& lookups() const { return lookups_; }
    const QList<AttachmentRow>& attachments() const { return attachments_; }
    const CreatedIssue& created() const { return created_; }
    const QString& screenImagePath() const { return imagePath_; }

    // Each widget pointer starts as nullptr and reads null until the widgets are created.
    QLineEdit* edCaminhoTela() const { return edCaminhoTela_; }
    QLineEdit* edUsuario() const { return edUsuario_; }
    QComboBox* cbProjeto() const { return cbProjeto_; }
    QComboBox* cbTipo() const { return cbTipo_; }
    QComboBox* cbSituacao() const { return cbSituacao_; }
    QComboBox* cbPrioridade() const { return cbPrioridade_; }
    QComboBox* cbAtribuido() const { return cbAtribuido_; }
    QLineEdit* edTitulo() const { return edTitulo_; }
    QPlainTextEdit* mmDescricao() const { return mmDescricao_; }
    QCheckBox* cbImagemTela() const { return cbImagemTela_; }
    TMDButton* btAddTarefaRedmine() const { return btAddTarefaRedmine_; }
    QLineEdit* edLogin() const { return edLogin_; }
    QLineEdit* edSenha() const { return edSenha_; }
    TMDPanelForm* pfLogin() const { return pfLogin_; }
    QListWidget* lbImagens() const { return lbImagens_; }

protected:
    void FormShow() override;

private:
    void build();
    void buildPanels();
    void resetTask();
    void fillLookups();
    void setSendingEnabled(bool on);
    // Returns a TrackerHttp by value, so each caller gets its own client object.
    TrackerHttp http() const;

    TrackerSettings settings_;
    SupportService support_;
    QString ownerName_;
    QString imagePath_;
    QString apiKey_;
    // 0 by default, the same value JsonInt yields for a missing id.
    int trackerUserId_ = 0;
    InternalTask task_;
    QList<LookupItem> users_;
    InternalLookups lookups_;
    // AttachmentRow entries carry a TOKEN once uploaded, and SendIssue uploads only the rows whose
    // TOKEN is empty.
    QList<AttachmentRow> attachments_;
    CreatedIssue created_;

    QLineEdit* edCaminhoTela_ = nullptr;
    QLineEdit* edUsuario_ = nullptr;
    QComboBox* cbProjeto_ = nullptr;
    QComboBox* cbTipo_ = nullptr;
    QComboBox* cbSituacao_ = nullptr;
    QComboBox* cbPrioridade_ = nullptr;
    QComboBox* cbAtribuido_ = nullptr;
    QLineEdit* edTitulo_ = nullptr;
    QLineEdit* edTicket_ = nullptr;
    QPlainTextEdit* mmDescricao_ = nullptr;
    TMDButton* btAddImgTxt_ = nullptr;
    QTableWidget* dbgAnexo_ = nullptr;
    TMDButton* btAddAnexo_ = nullptr;
    TMDButton* btExcluirAnexo_ = nullptr;
    QCheckBox* cbImagemTela_ = nullptr;
    TMDButton* btAddTarefaRedmine_ = nullptr;

    TMDPanelForm* pfLogin_ = nullptr;
    TMDDesignPanel* pnLogin_ = nullptr;
    QLineEdit* edLogin_ = nullptr;
    QLineEdit* edSenha_ = nullptr;
    TMDPanelForm* pfAddImgTxt_ = nullptr;
    TMDDesignPanel* pnAddImgTxt_ = nullptr;
    QListWidget* lbImagens_ = nullptr;
};

// The support menu's "Criar Tarefa Redmine".
void RegisterInternalTaskWindow();
