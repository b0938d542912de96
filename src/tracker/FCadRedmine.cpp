/*
 * Lets a user file a support ticket in the tracker as a requester whose e-mail address has been
 * verified. The constructor captures an image of the calling window, builds the main form and
 * builds two hidden panels that are shown as modal dialogs: one for requester data and one for the
 * e-mail code. FormShow loads the stored requester. If the name or e-mail is missing, the
 * requester dialog opens; otherwise the task is cleared and sending is enabled. Saving requester
 * data first confirms the e-mail with a code, unless it is the stored, verified address; then it
 * saves, registers a tracker user when none exists and reloads. Sending builds the description,
 * uploads the attachments and creates the issue off the GUI thread, then disables sending.
 */
#include "tracker/FCadRedmine.h"

#include "core/UGlobal.h"
#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/SupportMenuRegistry.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"
#include "tracker/OffGui.h"
#include "tracker/RequesterRecord.h"
#include "tracker/ScreenImage.h"
#include "tracker/TrackerWidgets.h"
#include "utils/FileVersion.h"
#include "utils/MessageBoxes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A null owner gives an empty name. The name goes into the task description as formName.
QString ownerName(QWidget* owner) {
    return owner != nullptr ? owner->objectName() : QString();
}

// Version text of the running executable. It is read only when a ticket is sent with a screen
// path.
QString programVersion() {
    try {
        return FileVersionText(QCoreApplication::applicationFilePath(), false);
    } catch (...) {
        // A build without a version block still sends its ticket, without the version.
        return {};
    }
}

} // namespace

// mainFormClass is ignored. The global Sistema() supplies both the system and the tracker
// settings.
TfrmCadRedmine::TfrmCadRedmine(QWidget* owner, const QString& caminhoTela, const QString& /*mainFormClass*/,
                               const QString& userName, const QString& companyCode)
    : TfrmCadRedmine(owner, caminhoTela, userName, companyCode, Sistema(), TrackerSettings::FromSistema(Sistema())) {}

TfrmCadRedmine::TfrmCadRedmine(QWidget* owner, const QString& caminhoTela, const QString& userName,
                               const QString& companyCode, TSistema& sistema, TrackerSettings settings)
    : TfMdiChild(owner, caminhoTela), sistema_(sistema), settings_(std::move(settings)), support_(settings_),
      userName_(userName), companyCode_(companyCode), ownerName_(ownerName(owner)) {
    setObjectName(QStringLiteral("frmCadRedmine"));
    // The calling window as the user sees it now, before this one covers it.
    imagePath_ = CaptureScreenImage(owner, sistema_.programFolder());
    // build() enables the image checkbox from imagePath_, so the capture has to come first. An
    // empty path leaves the checkbox disabled.
    build();
    // record_ reads and writes the stored requester for this user. LoadRequester and the save
    // handler both go through it, and neither runs before FormShow.
    record_ = std::make_unique<RequesterRecord>(sistema_, userName_);
}

TfrmCadRedmine::~TfrmCadRedmine() = default;

void TfrmCadRedmine::build() {
    setWindowTitle(QStringLiteral("Cadastro de Ticket"));
    resize(825, 483);
    auto* layout = new QVBoxLayout(this);

    auto* group = new QGroupBox(QStringLiteral(" Solicitante "), this);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("Nome "), group));
    edNome_ = trackerui::readOnlyField(QStringLiteral("edNomeSolicitante"), group);
    groupLayout->addWidget(edNome_, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("Email "), group));
    edEmail_ = trackerui::readOnlyField(QStringLiteral("edEmailSolicitante"), group);
    groupLayout->addWidget(edEmail_, 1);
    btAtuCadSolicitante_ = trackerui::button(QStringLiteral("Atualizar Cadastro"), QStringLiteral("EDITAR"),
                                             QStringLiteral("btAtuCadSolicitante"), group);
    groupLayout->addWidget(btAtuCadSolicitante_);
    layout->addWidget(group);

    layout->addWidget(new QLabel(QStringLiteral("Assunto"), this));
    edTitulo_ = new QLineEdit(this);
    edTitulo_->setObjectName(QStringLiteral("edTitulo"));
    edTitulo_->setMaxLength(255);
    layout->addWidget(edTitulo_);
    layout->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    mmDescricao_ = new QPlainTextEdit(this);
    mmDescricao_->setObjectName(QStringLiteral("mmDescricao"));
    layout->addWidget(mmDescricao_, 2);

    layout->addWidget(new QLabel(QStringLiteral("Anexo"), this));
    const trackerui::AttachmentArea files = trackerui::attachmentArea(this);
    dbgAnexo_ = files.grid;
    btAddAnexo_ = files.add;
    btExcluirAnexo_ = files.remove;
    layout->addLayout(files.layout, 1);

    cbEnviarImagem_ = new QCheckBox(QStringLiteral("Enviar Imagem da Tela"), this);
    cbEnviarImagem_->setObjectName(QStringLiteral("cbEnviarImagem"));
    cbEnviarImagem_->setEnabled(!imagePath_.isEmpty());
    layout->addWidget(cbEnviarImagem_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btAddTarefaRedmine_ = trackerui::button(QStringLiteral("Enviar Tarefa Redmine"), QStringLiteral("INTERNET_ENVIAR"),
                                            QStringLiteral("btAddTarefaRedmine"), this);
    bitFechar_ = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), QStringLiteral("bitFechar"), this);
    bottom->addWidget(btAddTarefaRedmine_);
    bottom->addWidget(bitFechar_);
    layout->addLayout(bottom);
    // Sending, adding files and removing files stay off until FormShow or the requester dialog
    // finds a complete requester.
    setSendingEnabled(false);

    // Every handler runs inside RunGuarded, so throws from settings checks and service calls go
    // there instead of into the Qt slot.
    connect(btAtuCadSolicitante_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAtuCadSolicitanteClick(); }); });
    connect(btAddAnexo_, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // An empty path from the file chooser adds nothing.
            const QString path = trackerui::chooseFile(this);
            if (!path.isEmpty())
                AddAttachment(path);
        });
    });
    connect(btExcluirAnexo_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirAnexoClick(); }); });
    connect(btAddTarefaRedmine_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAddTarefaRedmineClick(); }); });
    connect(bitFechar_, &QPushButton::clicked, this, &QWidget::close);

    // The two panels stay hidden children of this window until their panel forms show them
    // modally.
    buildRequesterPanel();
    buildCodePanel();
}

void TfrmCadRedmine::buildRequesterPanel() {
    pnSolicitante_ = new TMDDesignPanel(this);
    pnSolicitante_->hide();
    pnSolicitante_->resize(420, 170);
    auto* form = new QFormLayout;
    edNomeSol_ = new QLineEdit(pnSolicitante_);
    edNomeSol_->setObjectName(QStringLiteral("edNomeSol"));
    edSobrenomeSol_ = new QLineEdit(pnSolicitante_);
    edSobrenomeSol_->setObjectName(QStringLiteral("edSobrenomeSol"));
    edEmailSol_ = new QLineEdit(pnSolicitante_);
    edEmailSol_->setObjectName(QStringLiteral("edEmailSol"));
    form->addRow(QStringLiteral("Nome "), edNomeSol_);
    form->addRow(QStringLiteral("Sobrenome"), edSobrenomeSol_);
    form->addRow(QStringLiteral("Email"), edEmailSol_);
    auto* save = trackerui::button(QStringLiteral("Gravar Dados Solicitante"), QStringLiteral("GRAVAR"),
                                   QStringLiteral("btGravarDadosSolicitante"), pnSolicitante_);
    auto* close = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                    QStringLiteral("btFecharCadSolicitante"), pnSolicitante_);
    auto* buttons = trackerui::buttonRow({save, close});
    auto* column = new QVBoxLayout(pnSolicitante_);
    column->addLayout(form);
    column->addLayout(buttons);

    pfSolicitante_ = trackerui::panelForm(this, QStringLiteral("pfSolicitante"), QStringLiteral("Dados Solicitante"), pnSolicitante_);
    // Each show refills the fields from requester_. The first word of the full name goes to Nome
    // and the rest to Sobrenome, so 'Ana Maria Souza' gives 'Ana' and 'Maria Souza'. An empty name
    // leaves both fields blank.
    pfSolicitante_->Events().OnShow = [this](QObject*) {
        edEmailSol_->setText(requester_.email);
        edNomeSol_->clear();
        edSobrenomeSol_->clear();
        QStringList pieces = requester_.fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            edNomeSol_->setText(pieces.takeFirst());
            edSobrenomeSol_->setText(pieces.join(QLatin1Char(' ')));
        }
        edNomeSol_->setFocus();
    };
    connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGravarDadosSolicitanteClick(); }); });
    // Closing the host form ends the ShowModal call in openRequesterDialog.
    connect(close, &QPushButton::clicked, this, [this] { pfSolicitante_->HostForm()->close(); });
}

void TfrmCadRedmine::buildCodePanel() {
    pnValidarEmail_ = new TMDDesignPanel(this);
    pnValidarEmail_->hide();
    pnValidarEmail_->resize(590, 190);
    auto* column = new QVBoxLayout(pnValidarEmail_);
    column->addWidget(new QLabel(QStringLiteral("Informe o Código de Validação que foi enviado para o Email:"),
                                 pnValidarEmail_));
    lbEmailValidar_ = new QLabel(pnValidarEmail_);
    lbEmailValidar_->setObjectName(QStringLiteral("lbEmailValidar"));
    lbEmailValidar_->setAlignment(Qt::AlignCenter);
    lbEmailValidar_->setMinimumWidth(570);
    lbEmailValidar_->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    column->addWidget(lbEmailValidar_);
    edCodValidacao_ = new QLineEdit(pnValidarEmail_);
    edCodValidacao_->setObjectName(QStringLiteral("edCodValidacaoEmail"));
    edCodValidacao_->setAlignment(Qt::AlignCenter);
    QFont large = edCodValidacao_->font();
    // The code field uses twice the point size of its default font.
    large.setPointSize(large.pointSize() * 2);
    edCodValidacao_->setFont(large);
    // The field is marked with kOwnEnterProperty, and its Enter key runs the same check as the
    // button.
    edCodValidacao_->setProperty(kOwnEnterProperty, true);
    column->addWidget(edCodValidacao_);
    auto* check = trackerui::button(QStringLiteral("Validar Email"), QStringLiteral("OK"), QStringLiteral("btValidarEmail"),
                                    pnValidarEmail_);
    auto* close = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                    QStringLiteral("btFecharValidarEmail"), pnValidarEmail_);
    auto* buttons = trackerui::buttonRow({check, close});
    column->addLayout(buttons);

    pfValidarEmail_ = trackerui::panelForm(this, QStringLiteral("pfValidarEmail"), QStringLiteral("Validar Email"), pnValidarEmail_);
    // Each show clears the old code and shows the address being checked, which VerifyEmail sets
    // just before ShowModal.
    pfValidarEmail_->Events().OnShow = [this](QObject*) {
        edCodValidacao_->clear();
        lbEmailValidar_->setText(emailInCheck_);
        edCodValidacao_->setFocus();
    };
    connect(check, &QPushButton::clicked, this, [this] { RunGuarded([this] { btValidarEmailClick(); }); });
    connect(edCodValidacao_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btValidarEmailClick(); }); });
    connect(close, &QPushButton::clicked, this, [this] { pfValidarEmail_->HostForm()->close(); });
}

// Returns true when no requester-service setting is missing. With warn set, the missing names are
// shown one per line after 'Falta:'.
bool TfrmCadRedmine::requesterServiceReady(bool warn) const {
    const QStringList missing = settings_.missingForRequester();
    if (!missing.isEmpty() && warn)
        ShowWarning(QStringLiteral("Configuração incompleta para o cadastro de solicitantes. Falta:\n- ") +
                    missing.join(QStringLiteral("\n- ")));
    return missing.isEmpty();
}

void TfrmCadRedmine::FormShow() {
    TfMdiChild::FormShow();
    // '&' characters are dropped, so '&Cadastro' becomes 'Cadastro'. The result goes into the
    // description and decides whether version data is sent.
    screenPath_ = QString(CaminhoTela()).remove(QLatin1Char('&'));
    RunGuarded([this] {
        TrackerSettings::require(settings_.missingForTickets());
        LoadRequester();
        // A name or e-mail that is blank after trimming sends the user to the requester dialog.
        // Sending stays disabled until that dialog ends with both filled in.
        if (requester_.fullName.trimmed().isEmpty() || requester_.email.trimmed().isEmpty()) {
            // After the window is on screen: the dialog opens over it.
            QTimer::singleShot(0, this, [this] { RunGuarded([this] { openRequesterDialog(); }); });
            return;
        }
        resetTask();
        setSendingEnabled(true);
    });
}

void TfrmCadRedmine::LoadRequester() {
    // requester_ always mirrors the stored record. The dialog fields reach it only through a save
    // followed by this reload.
    const RequesterRecord::Values values = record_->Load();
    requester_.fullName = values.fullName;
    requester_.email = values.email;
    edNome_->setText(requester_.fullName);
    edEmail_->setText(requester_.email);
    // Any stored e-mail counts as verified, so saving with the same address skips the code check
    // in btGravarDadosSolicitanteClick.
    emailVerified_ = !requester_.email.isEmpty();
    // trackerId stays 0 unless the lookup below runs and finds a user. No lookup is made without
    // an e-mail, or when requester settings are incomplete; in that case a warning is shown.
    requester_.trackerId = 0;
    if (requester_.email.isEmpty() || !requesterServiceReady(true))
        return;
    const QString email = requester_.email;
    // Runs the lookup through RunOffGuiValue and keeps the user id it returns.
    requester_.trackerId = RunOffGuiValue<int>([&] { return support_.FindTrackerUserId(email); });
}

void TfrmCadRedmine::openRequesterDialog() {
    // Modal: it returns when the panel's host form closes, whether after a save or a plain close.
    pfSolicitante_->ShowModal();
    // created_.id is 0 until a ticket is sent, so once a send has succeeded this does not
    // re-enable sending. Otherwise the task is cleared, including any typed text and files.
    if (!requester_.fullName.trimmed().isEmpty() && !requester_.email.trimmed().isEmpty() && created_.id == 0) {
        resetTask();
        setSendingEnabled(true);
    }
}

void TfrmCadRedmine::btAtuCadSolicitanteClick() {
    openRequesterDialog();
}

bool TfrmCadRedmine::VerifyEmail(const QString& email, const QString& fullName) {
    // Cleared first, so every early return leaves the address unverified.
    emailVerified_ = false;
    if (!requesterServiceReady(true))
        return false;
    // Asks the service to send a code to the address. A failed answer shows its message and
    // returns false.
    const auto answer = RunOffGuiValue<SupportService::Answer>([&] { return support_.RequestEmailCode(email, fullName); });
    if (!answer.success) {
        ShowError(answer.message);
        return false;
    }
    emailInCheck_ = email;
    // Blocks until the code panel closes. btValidarEmailClick sets emailVerified_ on a valid code,
    // so closing the panel without one returns false.
    pfValidarEmail_->ShowModal();
    return emailVerified_;
}

void TfrmCadRedmine::btValidarEmailClick() {
    const QString email = emailInCheck_;
    const QString code = edCodValidacao_->text();
    const auto answer = RunOffGuiValue<SupportService::Answer>([&] { return support_.CheckEmailCode(email, code); });
    // A valid code closes the panel, which lets VerifyEmail's ShowModal return with true. A wrong
    // code keeps the panel open for another try.
    if (answer.success) {
        emailVerified_ = true;
        pfValidarEmail_->HostForm()->close();
        return;
    }
    ShowError(answer.message);
    emailVerified_ = false;
    edCodValidacao_->setFocus();
}

void TfrmCadRedmine::btGravarDadosSolicitanteClick() {
    // Name, surname and e-mail are checked in that order, and only the first blank one is
    // reported.
    if (edNomeSol_->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe o Nome do Solicitante."));
        return;
    }
    if (edSobrenomeSol_->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe o Sobrenome do Solicitante."));
        return;
    }
    if (edEmailSol_->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe o Email do Solicitante."));
        return;
    }
    const QString email = edEmailSol_->text().trimmed();
    const QString name = edNomeSol_->text().trimmed();
    const QString surname = edSobrenomeSol_->text().trimmed();
    // A code is asked for only when the address differs from the stored one or is not counted as
    // verified.
    const bool confirmed = emailVerified_ && email == requester_.email;
    if (!confirmed && !VerifyEmail(email, edNomeSol_->text() + QLatin1Char(' ') + edSobrenomeSol_->text()))
        return;
    // Registration needs a successful save and complete requester settings, and happens only when
    // the tracker knows no user with this e-mail. No warning is shown here; LoadRequester, called
    // next, warns about missing settings.
    if (record_->Save(name + QLatin1Char(' ') + surname, email) && requesterServiceReady(false)) {
        RunOffGui([&] {
            if (support_.FindTrackerUserId(email) == 0)
                support_.RegisterTrackerUser(name, surname, email);
        });
    }
    // Reloads from the record, so requester_, the read-only fields and trackerId all reflect what
    // was saved.
    LoadRequester();
    pfSolicitante_->HostForm()->close();
}

void TfrmCadRedmine::resetTask() {
    // Starts a fresh task with an empty file list, and the grid is redrawn from the cleared list.
    task_ = SiteTask{};
    attachments_.clear();
    edTitulo_->clear();
    mmDescricao_->clear();
    refreshAttachments();
}

void TfrmCadRedmine::setSendingEnabled(bool on) {
    btAddTarefaRedmine_->setEnabled(on);
    btAddAnexo_->setEnabled(on);
    btExcluirAnexo_->setEnabled(on);
}

void TfrmCadRedmine::refreshAttachments() {
    trackerui::fillAttachmentGrid(dbgAnexo_, attachments_);
}

void TfrmCadRedmine::AddAttachment(const QString& path) {
    ::AddAttachment(attachments_, path);
    refreshAttachments();
}

void TfrmCadRedmine::btExcluirAnexoClick() {
    const int row = trackerui::selectedRow(dbgAnexo_);
    // No selection, or a row outside the list, does nothing.
    if (row < 0 || row >= attachments_.size())
        return;
    if (!Confirm(QStringLiteral("Confirma a Exclusão do Arquivo selecionado?")))
        return;
    attachments_.removeAt(row);
    refreshAttachments();
}

void TfrmCadRedmine::btAddTarefaRedmineClick() {
    // The typed subject and description are copied into task_ before SiteTaskWarning checks it. A
    // non-empty warning stops the send.
    task_.TITULO = edTitulo_->text();
    task_.DESCRICAO = mmDescricao_->toPlainText();
    if (const QString warning = SiteTaskWarning(requester_, task_); !warning.isEmpty()) {
        ShowWarning(warning);
        return;
    }
    TrackerSettings::require(settings_.missingForTickets());
    // The image is sent only when the box is checked and a capture exists. It is appended to the
    // attachment list itself, so the grid shows it too.
    const bool withImage = cbEnviarImagem_->isChecked() && !imagePath_.isEmpty();
    if (withImage)
        ::AddAttachment(attachments_, imagePath_);
    refreshAttachments();
    TaskDescriptionParts parts;
    parts.requesterName = requester_.fullName;
    parts.screenPath = screenPath_;
    parts.formName = ownerName_;
    // Program time and version are added only when the window was opened with a screen path.
    if (!screenPath_.trimmed().isEmpty()) {
        parts.programTime = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
        parts.programVersion = programVersion();
    }
    parts.text = task_.DESCRICAO;
    parts.withScreenImage = withImage;
    const QString description = BuildTaskDescription(parts);
    const TrackerHttp http(settings_.trackerUrl, settings_.sharedApiKey, settings_.extraCaFile);
    // The off-GUI work reads copies of the task and requester. rows is handed to SendIssue and
    // copied back into attachments_ afterwards.
    QList<AttachmentRow> rows = attachments_;
    const SiteTask task = task_;
    const SiteRequester requester = requester_;
    try {
        created_ = RunOffGuiValue<CreatedIssue>([&] {
            // SendIssue calls this builder with the uploaded rows to get the issue JSON for the
            // task's type.
            return SendIssue(http, rows, task.ID_TIPO, [&](const QList<AttachmentRow>& uploaded) {
                return BuildIssueJson(task, description, requester, uploaded, companyCode_, userName_);
            });
        });
    } catch (...) {
        attachments_ = rows; // the tokens gained so far stay
        throw;
    }
    attachments_ = rows;
    // created_ changes only when the send succeeds. Sending is then disabled, and
    // openRequesterDialog will not turn it back on.
    ShowInfo(created_.text() + QStringLiteral(" criado com Sucesso."));
    setSendingEnabled(false);
}

void RegisterCreateTicketWindow() {
    // Arguments by position are screen path, main form class, user name and company code. A
    // missing argument becomes an empty string.
    SupportMenuRegistry::registerFactory(SupportWindow::CreateTicket,
                                         [](QWidget* owner, const QStringList& a) -> std::unique_ptr<QWidget> {
                                             return std::make_unique<TfrmCadRedmine>(owner, a.value(0), a.value(1),
                                                                                     a.value(2), a.value(3));
                                         });
}
