#pragma once

#include "kit/UFMdiChild.h"

class MailEditor;
class PfEnvioEmail;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class RecipientList;
class TMDButton;
class TSistema;

// The suite's standard e-mail window ("Enviar Email"): recipients from the registers or typed
// in, one HTML message with one attached file, sent over SMTP one message per recipient, or
// handed to the desktop's mail program one message per recipient.
class TfrmEnviarEmailPadrao : public TfMdiChild {
    Q_OBJECT

public:
    TfrmEnviarEmailPadrao(QWidget* owner, TSistema& sistema);
    ~TfrmEnviarEmailPadrao() override;

    // --- What the report's e-mail export and other callers set ---------------------------
    void setSubject(const QString& subject);
    QString subject() const;
    void setAttachment(const QString& path);
    QString attachment() const;
    QString BodyHtml() const;
    void SetBodyHtml(const QString& text);

    // --- Recipients ----------------------------------------------------------------------
    void AddAddress(const QString& address, const QString& type);
    // Every address of the register of that type ("Cliente", "Fornecedor", "Representante");
    // the check box is cleared afterwards.
    void AddAllWithEmail(const QString& type);
    RecipientList& recipients() const { return *recipients_; }

    // --- Sending -------------------------------------------------------------------------
    bool ValidateSend();
    void SendViaSmtp();
    // The desktop route; shows how many messages were handed over and how many failed.
    void SendViaOutlook();
    PfEnvioEmail& sendDialog() const { return *pfEnvio_; }

    // Button handlers.
    void btClienteClick();
    void btFornecedorClick();
    void btRepresentanteClick();
    void btManualClick();
    void btRemoverClick();
    void btEnviarEmailClick();

    QTabWidget* tabs() const { return pgcEmail_; }
    QCheckBox* selectAllBox() const { return cbSelecionarTodos_; }
    QTableView* recipientGrid() const { return dbgEnviarPara_; }
    QLineEdit* subjectEdit() const { return edAssunto_; }
    QLineEdit* attachmentEdit() const { return edAnexo_; }
    MailEditor* editor() const { return editor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildRecipientsTab();
    QWidget* buildMessageTab();
    void chooseFromRegister(const QString& type);
    void runSend();

    TSistema& sistema_;
    RecipientList* recipients_ = nullptr;
    PfEnvioEmail* pfEnvio_ = nullptr;
    QTabWidget* pgcEmail_ = nullptr;
    TMDButton* btCliente_ = nullptr;
    TMDButton* btFornecedor_ = nullptr;
    TMDButton* btRepresentante_ = nullptr;
    TMDButton* btManual_ = nullptr;
    TMDButton* btRemover_ = nullptr;
    TMDButton* btEnviarEmail_ = nullptr;
    TMDButton* btFechar_ = nullptr;
    QCheckBox* cbSelecionarTodos_ = nullptr;
    QTableView* dbgEnviarPara_ = nullptr;
    QLineEdit* edAssunto_ = nullptr;
    QLineEdit* edAnexo_ = nullptr;
    MailEditor* editor_ = nullptr;
};
