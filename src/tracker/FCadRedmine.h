/*
 * Declares the ticket-filing window, a TfMdiChild that holds the requester, the verification
 * state, the task being written, its attachment rows and the issue created. The first constructor
 * takes the global system and its tracker settings; the second takes both explicitly. The click
 * handlers and the widget and state accessors are public, so the window can be driven and
 * inspected without a user clicking.
 */
#pragma once

#include "kit/UFMdiChild.h"
#include "tracker/SiteTicket.h"
#include "tracker/SupportService.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class RequesterRecord;
class TMDButton;
class TMDDesignPanel;
class TMDPanelForm;
class TSistema;

// "Cadastro de Ticket": a client site's user files a support ticket (subject, description,
// files and, on request, an image of the calling window) in the maker's tracker, as a requester
// whose e-mail address is confirmed by a code.
class TfrmCadRedmine : public TfMdiChild {
    Q_OBJECT

public:
    // The owner is the calling window (its image is taken now, before this window shows).
    TfrmCadRedmine(QWidget* owner, const QString& caminhoTela, const QString& mainFormClass, const QString& userName,
                   const QString& companyCode);
    // sistema_ keeps a reference to sistema, so that object must outlive the window. The settings
    // are taken by value and moved in.
    TfrmCadRedmine(QWidget* owner, const QString& caminhoTela, const QString& userName, const QString& companyCode,
                   TSistema& sistema, TrackerSettings settings);
    ~TfrmCadRedmine() override;

    // Re-reads the stored requester, refreshes the read-only fields and looks up the tracker user
    // id.
    void LoadRequester();
    // Returns true only when a code was requested and then accepted in the code panel.
    bool VerifyEmail(const QString& email, const QString& fullName);
    void btAddTarefaRedmineClick(); // SendTask
    void AddAttachment(const QString& path);
    void btExcluirAnexoClick();
    void btAtuCadSolicitanteClick();
    void btGravarDadosSolicitanteClick();
    void btValidarEmailClick();

    const SiteRequester& requester() const { return requester_; }
    bool EmailVerified() const { return emailVerified_; }
    const QList<AttachmentRow>& attachments() const { return attachments_; }
    const QString& screenImagePath() const { return imagePath_; }
    // Its id is 0 until a ticket has been sent.
    const CreatedIssue& created() const { return created_; }
    QLineEdit* edTitulo() const { return edTitulo_; }
    QPlainTextEdit* mmDescricao() const { return mmDescricao_; }
    QCheckBox* cbEnviarImagem() const { return cbEnviarImagem_; }
    QTableWidget* dbgAnexo() const { return dbgAnexo_; }
    TMDButton* btAddTarefaRedmine() const { return btAddTarefaRedmine_; }
    TMDButton* btAddAnexo() const { return btAddAnexo_; }
    TMDButton* btExcluirAnexo() const { return btExcluirAnexo_; }
    // The requester dialog's fields and the code dialog's field.
    QLineEdit* edNomeSolicitante() const { return edNomeSol_; }
    QLineEdit* edSobrenomeSolicitante() const { return edSobrenomeSol_; }
    QLineEdit* edEmailSolicitante() const { return edEmailSol_; }
    QLineEdit* edCodValidacaoEmail() const { return edCodValidacao_; }
    TMDPanelForm* pfSolicitante() const { return pfSolicitante_; }
    TMDPanelForm* pfValidarEmail() const { return pfValidarEmail_; }

protected:
    void FormShow() override;

private:
    void build();
    void buildRequesterPanel();
    void buildCodePanel();
    void openRequesterDialog();
    void resetTask();
    void refreshAttachments();
    void setSendingEnabled(bool on);
    bool requesterServiceReady(bool warn) const;

    TSistema& sistema_;
    TrackerSettings settings_;
    // Built from settings_ in the initialiser list. This works because settings_ is declared, and
    // so initialised, before it.
    SupportService support_;
    // Created in the constructor body after build().
    std::unique_ptr<RequesterRecord> record_;
    QString userName_;
    QString companyCode_;
    QString screenPath_;
    QString ownerName_;
    // Path of the captured image of the owner. It is empty when there is none, which keeps the
    // image checkbox disabled.
    QString imagePath_;
    SiteRequester requester_;
    // Set by LoadRequester from the stored e-mail and by a valid code, and cleared whenever a new
    // check starts.
    bool emailVerified_ = false;
    SiteTask task_;
    // Files to send. After a send attempt it holds the rows as SendIssue left them.
    QList<AttachmentRow> attachments_;
    CreatedIssue created_;

    QLineEdit* edNome_ = nullptr;
    QLineEdit* edEmail_ = nullptr;
    QLineEdit* edTitulo_ = nullptr;
    QPlainTextEdit* mmDescricao_ = nullptr;
    QTableWidget* dbgAnexo_ = nullptr;
    QCheckBox* cbEnviarImagem_ = nullptr;
    TMDButton* btAtuCadSolicitante_ = nullptr;
    TMDButton* btAddAnexo_ = nullptr;
    TMDButton* btExcluirAnexo_ = nullptr;
    TMDButton* btAddTarefaRedmine_ = nullptr;
    TMDButton* bitFechar_ = nullptr;

    TMDPanelForm* pfSolicitante_ = nullptr;
    TMDDesignPanel* pnSolicitante_ = nullptr;
    QLineEdit* edNomeSol_ = nullptr;
    QLineEdit* edSobrenomeSol_ = nullptr;
    QLineEdit* edEmailSol_ = nullptr;

    TMDPanelForm* pfValidarEmail_ = nullptr;
    TMDDesignPanel* pnValidarEmail_ = nullptr;
    QLabel* lbEmailValidar_ = nullptr;
    QLineEdit* edCodValidacao_ = nullptr;
    // Address waiting for a code. VerifyEmail sets it before the code panel shows.
    QString emailInCheck_;
};

// The support menu's "Ticket" > "Criar".
void RegisterCreateTicketWindow();
