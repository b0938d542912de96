/*
 * Lets the operator gather e-mail recipients and compose a message, then send it by SMTP or
 * through the desktop mail client. The first tab fills a RecipientList from the Cliente,
 * Fornecedor and Representante registers, one at a time through RegisterChooser or all at once, or
 * by typed address. The second tab holds the subject, the editor body and the attachment path.
 * Sending opens the PfEnvioEmail panel, seeded with the stored SMTP password; its action calls
 * runSend, which runs ValidateSend and then SendViaSmtp or SendViaOutlook, each building its route
 * from the current form fields.
 */
#include "mail/FEnviarEmailPadrao.h"

#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "kit/Guard.h"
#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "mail/DesktopMailRoute.h"
#include "mail/MailEditor.h"
#include "mail/PfEnvioEmail.h"
#include "mail/RecipientList.h"
#include "mail/RecipientSources.h"
#include "mail/RegisterChooser.h"
#include "mail/SmtpRoute.h"
#include "utils/MessageBoxes.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every button of the screen shares the image list from imPadrao and gets its caption, object name
// and action name here.
TMDButton* button(const QString& caption, const QString& name, const QString& action, QWidget* parent) {
    auto* b = new TMDButton(caption, parent);
    b->setObjectName(name);
    b->setImageList(&imPadrao());
    b->setAction(action);
    return b;
}

} // namespace

TfrmEnviarEmailPadrao::TfrmEnviarEmailPadrao(QWidget* owner, TSistema& sistema)
    : TfMdiChild(owner, QStringLiteral("/EnviarEmailPadrao")), sistema_(sistema) {
    setObjectName(QStringLiteral("frmEnviarEmailPadrao"));
    setWindowTitle(QStringLiteral("Enviar Email"));
    // Created before buildLayout, since the recipients tab sets it as the table's model.
    recipients_ = new RecipientList(this);
    buildLayout();
    // Built after the layout, which must exist first because runSend and the send routes read its
    // fields; the panel's action calls runSend, which validates before choosing a route.
    pfEnvio_ = new PfEnvioEmail(this, [this] { runSend(); });
    // The stored password is offered, masked, when the screen opens.
    pfEnvio_->setPassword(sistema_.GetParam(QStringLiteral("SMTP"), QStringLiteral("SENHA")));
    pgcEmail_->setCurrentIndex(0);
    resize(640, 520);
}

TfrmEnviarEmailPadrao::~TfrmEnviarEmailPadrao() = default;

void TfrmEnviarEmailPadrao::buildLayout() {
    pgcEmail_ = new QTabWidget(this);
    pgcEmail_->setObjectName(QStringLiteral("pgcEmail"));
    pgcEmail_->addTab(buildRecipientsTab(), QStringLiteral("Enviar Para"));
    pgcEmail_->addTab(buildMessageTab(), QStringLiteral("Email"));

    // Fechar only closes this child window; nothing is sent or saved.
    btFechar_ = button(QStringLiteral("Fechar"), QStringLiteral("btFechar"), QStringLiteral("FECHAR"), this);
    connect(btFechar_, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btFechar_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(pgcEmail_, 1);
    column->addLayout(bottom);

    // Keyboard first: Ctrl+1 / Ctrl+2 choose the tabs, Ctrl+Enter sends.
    for (int tab = 0; tab < 2; ++tab)
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab)), this), &QShortcut::activated,
                this, [this, tab] { pgcEmail_->setCurrentIndex(tab); });
    // Only the main Return key is bound, and like the button it opens the send panel rather than
    // sending at once.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this), &QShortcut::activated, this,
            [this] { btEnviarEmailClick(); });
}

QWidget* TfrmEnviarEmailPadrao::buildRecipientsTab() {
    auto* page = new QWidget;
    btCliente_ =
        button(QStringLiteral("Cliente"), QStringLiteral("btCliente"), QStringLiteral("PESQUISAR"), page);
    btFornecedor_ = button(QStringLiteral("Fornecedor"), QStringLiteral("btFornecedor"),
                           QStringLiteral("PESQUISAR"), page);
    btRepresentante_ = button(QStringLiteral("Representante"), QStringLiteral("btRepresentante"),
                              QStringLiteral("PESQUISAR"), page);
    btManual_ = button(QStringLiteral("Manual"), QStringLiteral("btManual"), QStringLiteral("ADD"), page);
    connect(btCliente_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btClienteClick(); }); });
    connect(btFornecedor_, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btFornecedorClick(); }); });
    connect(btRepresentante_, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btRepresentanteClick(); }); });
    connect(btManual_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btManualClick(); }); });

    // When ticked, the three register buttons add every address of their type instead of opening
    // the chooser, and the box unticks itself after one use.
    cbSelecionarTodos_ = new QCheckBox(QStringLiteral("Selecionar Todos com Endereço de Email"), page);
    cbSelecionarTodos_->setObjectName(QStringLiteral("cbSelecionarTodos"));
    cbSelecionarTodos_->setFocusPolicy(Qt::ClickFocus);
    // Without a tab stop the box still answers Alt+T.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), page), &QShortcut::activated, cbSelecionarTodos_,
            &QCheckBox::toggle);

    dbgEnviarPara_ = new QTableView(page);
    dbgEnviarPara_->setObjectName(QStringLiteral("dbgEnviarPara"));
    dbgEnviarPara_->setModel(recipients_);
    dbgEnviarPara_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEnviarPara_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgEnviarPara_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgEnviarPara_->verticalHeader()->hide();
    // Fixed row heights: the view never measures ten thousand rows.
    dbgEnviarPara_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgEnviarPara_->setColumnWidth(RecipientList::Endereco, 479);
    dbgEnviarPara_->setColumnWidth(RecipientList::Tipo, 114);
    // This filter turns Delete in the table into a removal; see eventFilter.
    dbgEnviarPara_->installEventFilter(this);

    btRemover_ = button(QStringLiteral("Remover Endereço"), QStringLiteral("btRemover"),
                        QStringLiteral("REMOVER"), page);
    connect(btRemover_, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btRemoverClick);

    auto* sources = new QHBoxLayout;
    for (QWidget* w : {btCliente_, btFornecedor_, btRepresentante_, btManual_})
        sources->addWidget(w);
    sources->addStretch(1);
    auto* removeRow = new QHBoxLayout;
    removeRow->addStretch(1);
    removeRow->addWidget(btRemover_);
    auto* column = new QVBoxLayout(page);
    column->addLayout(sources);
    column->addWidget(cbSelecionarTodos_);
    column->addWidget(dbgEnviarPara_, 1);
    column->addLayout(removeRow);
    return page;
}

QWidget* TfrmEnviarEmailPadrao::buildMessageTab() {
    auto* page = new QWidget;
    edAssunto_ = new QLineEdit(page);
    edAssunto_->setObjectName(QStringLiteral("edAssunto"));
    auto* subjectLabel = new QLabel(QStringLiteral("Assunto"), page);
    subjectLabel->setBuddy(edAssunto_);
    editor_ = new MailEditor(page);
    auto* bodyLabel = new QLabel(QStringLiteral("Mensagem:"), page);
    bodyLabel->setBuddy(editor_);

    auto* attachmentBox = new QGroupBox(QStringLiteral("Anexo"), page);
    edAnexo_ = new QLineEdit(attachmentBox);
    edAnexo_->setObjectName(QStringLiteral("edAnexo"));
    auto* browse = new QToolButton(attachmentBox);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Escolher o arquivo"));
    // Cancelling keeps the current attachment text; a chosen file replaces it, so browsing always
    // leaves a single path, though send also accepts several typed paths separated by ";".
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Anexo"));
        if (!path.isEmpty())
            edAnexo_->setText(path);
    });
    auto* attachmentRow = new QHBoxLayout(attachmentBox);
    attachmentRow->addWidget(edAnexo_, 1);
    attachmentRow->addWidget(browse);

    btEnviarEmail_ = button(QStringLiteral("Enviar Email"), QStringLiteral("btEnviarEmail"),
                            QStringLiteral("EMAIL"), page);
    connect(btEnviarEmail_, &QPushButton::clicked, this, &TfrmEnviarEmailPadrao::btEnviarEmailClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(attachmentBox, 1);
    bottom->addWidget(btEnviarEmail_, 0, Qt::AlignBottom);
    auto* column = new QVBoxLayout(page);
    column->addWidget(subjectLabel);
    column->addWidget(edAssunto_);
    column->addWidget(bodyLabel);
    column->addWidget(editor_, 1);
    column->addLayout(bottom);
    return page;
}

// Delete on the recipient table removes the current row and is consumed, so the table never sees
// it; every other event goes on to TfMdiChild.
bool TfrmEnviarEmailPadrao::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgEnviarPara_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        btRemoverClick();
        return true;
    }
    return TfMdiChild::eventFilter(watched, event);
}

void TfrmEnviarEmailPadrao::setSubject(const QString& subject) {
    edAssunto_->setText(subject);
}
QString TfrmEnviarEmailPadrao::subject() const {
    return edAssunto_->text();
}
void TfrmEnviarEmailPadrao::setAttachment(const QString& path) {
    edAnexo_->setText(path);
}
QString TfrmEnviarEmailPadrao::attachment() const {
    return edAnexo_->text();
}
QString TfrmEnviarEmailPadrao::BodyHtml() const {
    return editor_->BodyHtml();
}
void TfrmEnviarEmailPadrao::SetBodyHtml(const QString& text) {
    editor_->SetBodyHtml(text);
}

void TfrmEnviarEmailPadrao::AddAddress(const QString& address, const QString& type) {
    recipients_->AddAddress(address, type);
}

void TfrmEnviarEmailPadrao::AddAllWithEmail(const QString& type) {
    // Addresses come from the main connection for the given type. Afterwards the first row becomes
    // current and the box is unticked, so the next button press opens the chooser again.
    recipients_->AddAddresses(RecipientSources::AllEmails(*sistema_.MainConnection(), type), type);
    if (recipients_->count() > 0)
        dbgEnviarPara_->setCurrentIndex(recipients_->index(0, 0));
    cbSelecionarTodos_->setChecked(false);
}

void TfrmEnviarEmailPadrao::chooseFromRegister(const QString& type) {
    if (cbSelecionarTodos_->isChecked()) {
        AddAllWithEmail(type);
        return;
    }
    RegisterChooser chooser(RecipientSources::Listing(*sistema_.MainConnection(), type), this);
    // Only an accepted dialog that has a chosen address adds anything; cancelling adds nothing.
    if (chooser.exec() == QDialog::Accepted && chooser.chosenEmail())
        AddAddress(*chooser.chosenEmail(), type);
}

void TfrmEnviarEmailPadrao::btClienteClick() {
    chooseFromRegister(RecipientSources::Cliente);
}
void TfrmEnviarEmailPadrao::btFornecedorClick() {
    chooseFromRegister(RecipientSources::Fornecedor);
}
void TfrmEnviarEmailPadrao::btRepresentanteClick() {
    chooseFromRegister(RecipientSources::Representante);
}

void TfrmEnviarEmailPadrao::btManualClick() {
    bool ok = false;
    const QString address = QInputDialog::getText(this, QStringLiteral("Digite o Email"),
                                                  QStringLiteral("Email"), QLineEdit::Normal, QString(), &ok);
    // Cancel or an empty text adds nothing; otherwise AddAddress gets the text as typed, with the
    // Manual type.
    if (ok && !address.isEmpty())
        AddAddress(address, RecipientSources::Manual);
}

void TfrmEnviarEmailPadrao::btRemoverClick() {
    const int row = dbgEnviarPara_->currentIndex().row();
    recipients_->removeEntry(row);
    // After the removal the same position stays current, or the new last row: with 5 rows,
    // removing row 4 leaves 4 rows and selects min(4, 3) = 3.
    if (recipients_->count() > 0)
        dbgEnviarPara_->setCurrentIndex(recipients_->index(qMin(row, recipients_->count() - 1), 0));
}

void TfrmEnviarEmailPadrao::btEnviarEmailClick() {
    // Only shows the panel; the send itself happens when the panel calls runSend.
    pfEnvio_->ShowModal();
}

bool TfrmEnviarEmailPadrao::ValidateSend() {
    // A server that takes mail without a login (a site's own relay) needs no password.
    if (pfEnvio_->password().trimmed().isEmpty() && SmtpSettings::loginRequired(sistema_)) {
        ShowWarning(QStringLiteral("Informe a Senha do SMTP."));
        return false;
    }
    if (recipients_->count() == 0) {
        ShowWarning(QStringLiteral("O campo Enviar Para deve ser preenchido!"));
        return false;
    }
    if (edAssunto_->text().isEmpty()) {
        ShowWarning(QStringLiteral("O campo Assunto deve ser preenchido!"));
        return false;
    }
    return true;
}

void TfrmEnviarEmailPadrao::runSend() {
    if (!ValidateSend())
        return;
    // The panel's choice decides the route; otherwise the message goes through DesktopMailRoute.
    if (pfEnvio_->viaSmtp())
        SendViaSmtp();
    else
        SendViaOutlook();
}

void TfrmEnviarEmailPadrao::SendViaSmtp() {
    // Read again for every run: a change of the parameters applies to the next click.
    const SmtpSettings settings = SmtpSettings::read(sistema_);
    // The password typed in the panel goes through settings.loginPassword together with the
    // system's credentials.
    SmtpRoute route(settings, settings.loginPassword(pfEnvio_->password(), sistema_.credentials()),
                    sistema_.programFolder());
    // Each log line the route produces goes into the send panel's log.
    route.setLogLine([this](const QString& line) { pfEnvio_->LogLine(line); });
    EmailDraft draft;
    draft.recipients = recipients_->addresses();
    draft.subject = edAssunto_->text();
    draft.html = editor_->BodyHtml();
    draft.attachment = edAnexo_->text();
    // The editor's inserted images go with the HTML body in the draft.
    draft.insertedImages = editor_->insertedImages();
    route.send(draft);
}

void TfrmEnviarEmailPadrao::SendViaOutlook() {
    DesktopMailRoute route(sistema_.programFolder());
    const DesktopMailRoute::Result result =
        route.send(recipients_->addresses(), edAssunto_->text(), editor_->plainText(), edAnexo_->text());
    // send appends to failed and errors together, so index i of one matches index i of the other.
    for (qsizetype i = 0; i < result.failed.size(); ++i)
        pfEnvio_->LogLine(QStringLiteral("   Falha ao entregar para %1: %2")
                              .arg(result.failed.at(i), result.errors.value(i)));
    // The summary box is shown even when every recipient failed.
    ShowInfo(DesktopMailRoute::summary(result));
}
