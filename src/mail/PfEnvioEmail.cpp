/*
 * Builds the send dialog's widgets on a hidden design panel and hands that panel to a
 * TMDPanelForm, which shows it as a modal window. The Send button runs the callback the window
 * supplied, through RunGuarded, with the button disabled for the run. During the run the callback
 * reads the route and password through viaSmtp and password, and reports progress through LogLine,
 * which repaints the log between steps. Fechar closes the host form when there is one.
 */
#include "mail/PfEnvioEmail.h"

#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const QString SendCaption = QStringLiteral("Enviar Emails");
}

// The panel is built first because setPanel hands the finished panel to the form; the button
// signals are connected only after both exist.
PfEnvioEmail::PfEnvioEmail(QWidget* screen, Run run) : QObject(screen), run_(std::move(run)) {
    buildPanel(screen);
    pfEnvio_ = new TMDPanelForm(this, QStringLiteral("pfEnvio"));
    TFormConfig& config = pfEnvio_->FormConfig();
    config.Caption = QStringLiteral("Envio de Email");
    config.BorderIcons = TFormConfig::biSystemMenu;
    config.Position = TFormConfig::poScreenCenter;
    config.BorderStyle = TFormConfig::bsSingle;
    pfEnvio_->setPanel(panel_);
    connect(btEnviar_, &QPushButton::clicked, this, &PfEnvioEmail::btEnviarEmailsClick);
    connect(btFechar_, &QPushButton::clicked, this, &PfEnvioEmail::close);
}

PfEnvioEmail::~PfEnvioEmail() = default;

void PfEnvioEmail::buildPanel(QWidget* screen) {
    panel_ = new TMDDesignPanel(screen);
    // Hidden until the panel form places it in its host window.
    panel_->hide();
    panel_->resize(520, 420);

    auto* route = new QGroupBox(QStringLiteral(" Forma de envio "), panel_);
    rbSmtp_ = new QRadioButton(QStringLiteral("Enviar direto via SMTP"), route);
    rbSmtp_->setObjectName(QStringLiteral("rbSmtp"));
    // SMTP is the default route. viaSmtp reads only the desktop button, so any state in which that
    // button is not checked counts as SMTP.
    rbSmtp_->setChecked(true);
    // On this desktop the second route is the desktop's own mail program.
    rbDesktop_ = new QRadioButton(QStringLiteral("Enviar para o programa de email do computador"), route);
    rbDesktop_->setObjectName(QStringLiteral("rbProgramaEmail"));
    auto* routeColumn = new QVBoxLayout(route);
    routeColumn->addWidget(rbSmtp_);
    routeColumn->addWidget(rbDesktop_);

    edSenha_ = new QLineEdit(panel_);
    edSenha_->setObjectName(QStringLiteral("edSenhaSmtp"));
    edSenha_->setEchoMode(QLineEdit::Password);
    auto* passwordLabel = new QLabel(QStringLiteral("Senha do SMTP"), panel_);
    passwordLabel->setBuddy(edSenha_);

    btEnviar_ = new TMDButton(SendCaption, panel_);
    btEnviar_->setObjectName(QStringLiteral("btEnviarEmails"));
    btEnviar_->setImageList(&imPadrao());
    btEnviar_->setAction(QStringLiteral("INTERNET_ENVIAR"));
    btEnviar_->setDefault(true);

    auto* logBox = new QGroupBox(QStringLiteral("Log"), panel_);
    memoLog_ = new QPlainTextEdit(logBox);
    memoLog_->setObjectName(QStringLiteral("memoLog"));
    memoLog_->setReadOnly(true);
    memoLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* logColumn = new QVBoxLayout(logBox);
    logColumn->addWidget(memoLog_);

    btFechar_ = new TMDButton(QStringLiteral("Fechar"), panel_);
    btFechar_->setObjectName(QStringLiteral("btFecharEnvio"));
    btFechar_->setImageList(&imPadrao());
    btFechar_->setAction(QStringLiteral("FECHAR"));

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(edSenha_, 1);
    passwordRow->addWidget(btEnviar_);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(btFechar_);
    auto* column = new QVBoxLayout(panel_);
    column->addWidget(route);
    column->addLayout(passwordRow);
    column->addWidget(logBox, 1);
    column->addLayout(closeRow);
}

int PfEnvioEmail::ShowModal() {
    // Focus goes to the password before the modal loop starts, so the operator can type it at
    // once.
    edSenha_->setFocus();
    return pfEnvio_->ShowModal();
}

void PfEnvioEmail::close() {
    // HostForm is tested first: close does nothing when the form has no host window.
    if (pfEnvio_->HostForm())
        pfEnvio_->HostForm()->close();
}

bool PfEnvioEmail::viaSmtp() const {
    return !rbDesktop_->isChecked();
}

QString PfEnvioEmail::password() const {
    return edSenha_->text();
}

void PfEnvioEmail::setPassword(const QString& password) {
    edSenha_->setText(password);
}

void PfEnvioEmail::LogLine(const QString& text) {
    memoLog_->appendPlainText(text);
    // Scrolled to the end after each line so the latest step stays in view.
    memoLog_->verticalScrollBar()->setValue(memoLog_->verticalScrollBar()->maximum());
    // Repaint only: the operator's clicks wait until the run is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PfEnvioEmail::btEnviarEmailsClick() {
    // Drops a click that arrives while a run is still going, because the button is disabled only
    // for the length of the run.
    if (!btEnviar_->isEnabled())
        return;
    btEnviar_->setEnabled(false);
    btEnviar_->setText(QStringLiteral("Aguarde..."));
    // The button is enabled again and its caption restored only after RunGuarded returns.
    RunGuarded(run_);
    btEnviar_->setEnabled(true);
    btEnviar_->setText(SendCaption);
}
