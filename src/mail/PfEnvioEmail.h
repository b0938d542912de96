#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TMDButton;
class TMDDesignPanel;
class TMDPanelForm;

// The send dialog of the e-mail window ("Envio de Email"): the route, the SMTP password, the
// "Enviar Emails" button and the send log. The window decides what a run does.
class PfEnvioEmail : public QObject {
    Q_OBJECT

public:
    using Run = std::function<void()>;
    PfEnvioEmail(QWidget* screen, Run run);
    ~PfEnvioEmail() override;

    int ShowModal();
    void close();

    bool viaSmtp() const;
    QString password() const;
    void setPassword(const QString& password);
    // Appends a line and lets the screen repaint, so the log grows while a run goes on.
    void LogLine(const QString& text);

    // "Enviar Emails": disabled and reading "Aguarde..." during a run, whatever its end.
    void btEnviarEmailsClick();

    TMDPanelForm* panelForm() const { return pfEnvio_; }
    TMDButton* sendButton() const { return btEnviar_; }
    QRadioButton* smtpChoice() const { return rbSmtp_; }
    QRadioButton* desktopChoice() const { return rbDesktop_; }
    QLineEdit* passwordEdit() const { return edSenha_; }
    QPlainTextEdit* log() const { return memoLog_; }

private:
    void buildPanel(QWidget* screen);

    Run run_;
    QPointer<TMDDesignPanel> panel_;
    TMDPanelForm* pfEnvio_ = nullptr;
    QRadioButton* rbSmtp_ = nullptr;
    QRadioButton* rbDesktop_ = nullptr;
    QLineEdit* edSenha_ = nullptr;
    TMDButton* btEnviar_ = nullptr;
    TMDButton* btFechar_ = nullptr;
    QPlainTextEdit* memoLog_ = nullptr;
};
