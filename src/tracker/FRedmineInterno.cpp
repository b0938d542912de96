/*
 * Builds the window for sending an internal task to the tracker: combos for project, type,
 * situation, priority and assignee, a title, a description, an attachment grid and an option to
 * attach a captured screen image. Two hidden design panels are shown modally through panel forms,
 * one to log on and one to insert an attachment reference into the description. When the window is
 * shown it loads users in the background, then either loads lookups and resets the task (if an API
 * key is known) or opens the login panel. A login adopts a key only for an account found in
 * users_. Sending validates the fields, uploads through SendIssue away from the GUI thread and
 * disables sending again.
 */
#include "tracker/FRedmineInterno.h"

#include "core/UGlobal.h"
#include "kit/Guard.h"
#include "kit/PanelHostDialog.h"
#include "kit/SupportMenuRegistry.h"
#include "kit/uMDButton.h"
#include "kit/uMDDesignPanel.h"
#include "kit/uPanelForm.h"
#include "tracker/OffGui.h"
#include "tracker/ScreenImage.h"
#include "tracker/TrackerWidgets.h"
#include "utils/MessageBoxes.h"
#include "utils/ProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The object name lets code find the combo by name, and the bold font is copied from the combo's
// own font so only the weight changes.
QComboBox* boldCombo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    QFont bold = combo->font();
    bold.setBold(true);
    combo->setFont(bold);
    return combo;
}

// The selection is kept by data, not by index. For example, if id 7 was selected and the new items
// are 3 and 7, index 1 is selected. An id that no longer exists, or an empty previous selection,
// leaves the combo with no selection (-1).
void fillCombo(QComboBox* combo, const QList<LookupItem>& items) {
    const QVariant current = combo->currentData();
    combo->clear();
    for (const LookupItem& item : items)
        combo->addItem(item.DESC, item.ID);
    combo->setCurrentIndex(current.isValid() ? combo->findData(current) : -1);
}

// An id of 0 or less clears the selection, and a positive id that is not in the list also ends at
// -1 through findData.
void choose(QComboBox* combo, int id) {
    combo->setCurrentIndex(id > 0 ? combo->findData(id) : -1);
}

// Returns 0 when nothing is selected, and the send checks treat that as missing because they
// require ids greater than 0.
int chosen(const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// Enter in the password field logs on.
class EnterFilter : public QObject {
public:
    EnterFilter(std::function<void()> action, QObject* parent) : QObject(parent), action_(std::move(action)) {}

protected:
    // Both the main Return key and the keypad Enter run the action and are consumed by returning
    // true, so the line edit never receives them. All other events go to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

// Delegates with settings and the program folder taken from Sistema(). The third argument is
// accepted but not used.
TfrmRedmineInterno::TfrmRedmineInterno(QWidget* owner, const QString& caminhoTela, const QString& /*mainFormClass*/)
    : TfrmRedmineInterno(owner, caminhoTela, TrackerSettings::FromSistema(Sistema()), Sistema().programFolder()) {}

// support_ is built from settings_ after settings_ has been moved in, which requires settings_ to
// be declared before support_ in the class.
TfrmRedmineInterno::TfrmRedmineInterno(QWidget* owner, const QString& caminhoTela, TrackerSettings settings,
                                       const QString& programFolder)
    : TfMdiChild(owner, caminhoTela), settings_(std::move(settings)), support_(settings_),
      ownerName_(owner != nullptr ? owner->objectName() : QString()) {
    setObjectName(QStringLiteral("frmRedmineInterno"));
    // The image is captured at construction. An empty path later keeps the screen image out of the
    // task, as the withImage condition in the send handler shows.
    imagePath_ = CaptureMainWindowImage(owner, programFolder);
    // An empty key here makes FormShow open the login panel instead of loading lookups.
    apiKey_ = settings_.personalKey;
    build();
    buildPanels();
}

TfrmRedmineInterno::~TfrmRedmineInterno() = default;

// A new client is made on each call from the current apiKey_, so a key adopted at login is used by
// every later request.
TrackerHttp TfrmRedmineInterno::http() const {
    return TrackerHttp(settings_.trackerUrl, apiKey_, settings_.extraCaFile);
}

void TfrmRedmineInterno::build() {
    setWindowTitle(QStringLiteral("Enviar Tarefa Redmine"));
    resize(616, 524);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edCaminhoTela_ = new QLineEdit(this);
    edCaminhoTela_->setObjectName(QStringLiteral("edCaminhoTela"));
    form->addRow(QStringLiteral("Caminho Tela"), edCaminhoTela_);
    auto* userRow = new QHBoxLayout;
    edUsuario_ = trackerui::readOnlyField(QStringLiteral("edUsuario"), this);
    auto* change = trackerui::button(QStringLiteral("Alterar Usuário"), QStringLiteral("SUBSTITUIR"),
                                     QStringLiteral("btAlterarUsuario"), this);
    userRow->addWidget(edUsuario_, 1);
    userRow->addWidget(change);
    form->addRow(QStringLiteral("Usuário"), userRow);
    cbProjeto_ = boldCombo(QStringLiteral("cbProjeto"), this);
    cbTipo_ = boldCombo(QStringLiteral("cbTipo"), this);
    cbSituacao_ = boldCombo(QStringLiteral("cbSituacao"), this);
    cbPrioridade_ = boldCombo(QStringLiteral("cbPrioridade"), this);
    cbAtribuido_ = boldCombo(QStringLiteral("cbAtribuido"), this);
    form->addRow(QStringLiteral("Projeto"), cbProjeto_);
    form->addRow(QStringLiteral("Tipo"), cbTipo_);
    form->addRow(QStringLiteral("Situação"), cbSituacao_);
    form->addRow(QStringLiteral("Prioridade"), cbPrioridade_);
    form->addRow(QStringLiteral("Atribuído para"), cbAtribuido_);
    auto* titleRow = new QHBoxLayout;
    edTitulo_ = new QLineEdit(this);
    edTitulo_->setObjectName(QStringLiteral("edTitulo"));
    edTitulo_->setMaxLength(255);
    edTicket_ = new QLineEdit(this);
    edTicket_->setObjectName(QStringLiteral("edTicket"));
    edTicket_->setMaximumWidth(70);
    titleRow->addWidget(edTitulo_, 1);
    titleRow->addWidget(new QLabel(QStringLiteral("Ticket"), this));
    titleRow->addWidget(edTicket_);
    form->addRow(QStringLiteral("Título"), titleRow);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    mmDescricao_ = new QPlainTextEdit(this);
    mmDescricao_->setObjectName(QStringLiteral("mmDescricao"));
    layout->addWidget(mmDescricao_, 2);
    btAddImgTxt_ = trackerui::button(QStringLiteral("Adicionar Imagem na Descrição"), QStringLiteral("IMAGEM"),
                                     QStringLiteral("btAddImgTxt"), this);
    layout->addWidget(btAddImgTxt_, 0, Qt::AlignRight);
    layout->addWidget(new QLabel(QStringLiteral("Anexo"), this));
    const trackerui::AttachmentArea files = trackerui::attachmentArea(this);
    dbgAnexo_ = files.grid;
    btAddAnexo_ = files.add;
    btExcluirAnexo_ = files.remove;
    layout->addLayout(files.layout, 1);
    cbImagemTela_ = new QCheckBox(QStringLiteral("Adicionar Imagem da Tela na Tarefa"), this);
    cbImagemTela_->setObjectName(QStringLiteral("cbImagemTela"));
    cbImagemTela_->setChecked(true);
    layout->addWidget(cbImagemTela_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btAddTarefaRedmine_ = trackerui::button(QStringLiteral("Enviar Tarefa Redmine"), QStringLiteral("INTERNET_ENVIAR"),
                                            QStringLiteral("btAddTarefaRedmine"), this);
    auto* close = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), QStringLiteral("bitFechar"), this);
    bottom->addWidget(btAddTarefaRedmine_);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // Situations and types come from fixed lists at build time. Projects, members and priorities
    // wait for the lookups, which need a key.
    fillCombo(cbSituacao_, InternalSituations());
    fillCombo(cbTipo_, InternalTrackers());
    // Sending stays off until resetTask turns it on, which happens only once a key is known.
    setSendingEnabled(false);

    connect(change, &QPushButton::clicked, this, [this] { pfLogin_->ShowModal(); });
    connect(btAddImgTxt_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAddImgTxtClick(); }); });
    connect(btAddAnexo_, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const QString path = trackerui::chooseFile(this);
            if (!path.isEmpty())
                AddAttachment(path);
        });
    });
    // A negative row means nothing is selected. The grid is refilled from attachments_ after
    // removal so that grid rows keep matching list indices.
    connect(btExcluirAnexo_, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const int row = trackerui::selectedRow(dbgAnexo_);
            if (row < 0 || !Confirm(QStringLiteral("Confirma a Exclusão do Arquivo selecionado?")))
                return;
            attachments_.removeAt(row);
            trackerui::fillAttachmentGrid(dbgAnexo_, attachments_);
        });
    });
    connect(btAddTarefaRedmine_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAddTarefaRedmineClick(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmRedmineInterno::buildPanels() {
    // Both panels stay hidden and appear only inside their panel forms.
    pnLogin_ = new TMDDesignPanel(this);
    pnLogin_->hide();
    pnLogin_->resize(330, 130);
    auto* form = new QFormLayout;
    edLogin_ = new QLineEdit(pnLogin_);
    edLogin_->setObjectName(QStringLiteral("edLogin"));
    edSenha_ = new QLineEdit(pnLogin_);
    edSenha_->setObjectName(QStringLiteral("edSenha"));
    edSenha_->setEchoMode(QLineEdit::Password);
    edSenha_->setProperty(kOwnEnterProperty, true);
    // The filter is parented to the password field, so Qt deletes it along with that field.
    edSenha_->installEventFilter(new EnterFilter([this] { RunGuarded([this] { LoginTracker(); }); }, edSenha_));
    form->addRow(QStringLiteral("Usuário"), edLogin_);
    form->addRow(QStringLiteral("Senha"), edSenha_);
    auto* logOn = trackerui::button(QStringLiteral("Logar"), QStringLiteral("OK"), QStringLiteral("btLogar"), pnLogin_);
    auto* closeLogin = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), QStringLiteral("btFecharLogin"), pnLogin_);
    auto* buttons = trackerui::buttonRow({logOn, closeLogin});
    auto* column = new QVBoxLayout(pnLogin_);
    column->addLayout(form);
    column->addLayout(buttons);
    pfLogin_ = trackerui::panelForm(this, QStringLiteral("pfLogin"), QStringLiteral("Login Redmine"), pnLogin_);
    // Runs on every opening of the login form, so a password typed earlier is never left in the
    // field.
    pfLogin_->Events().OnShow = [this](QObject*) {
        edSenha_->clear();
        edLogin_->setFocus();
    };
    connect(logOn, &QPushButton::clicked, this, [this] { RunGuarded([this] { LoginTracker(); }); });
    connect(closeLogin, &QPushButton::clicked, this, [this] { pfLogin_->HostForm()->close(); });

    pnAddImgTxt_ = new TMDDesignPanel(this);
    pnAddImgTxt_->hide();
    pnAddImgTxt_->resize(360, 260);
    auto* imgColumn = new QVBoxLayout(pnAddImgTxt_);
    lbImagens_ = new QListWidget(pnAddImgTxt_);
    lbImagens_->setObjectName(QStringLiteral("lbImagens"));
    imgColumn->addWidget(lbImagens_, 1);
    auto* select = trackerui::button(QStringLiteral("Selecionar Imagem"), QStringLiteral("OK"),
                                     QStringLiteral("btSelecImgTxt"), pnAddImgTxt_);
    auto* closeImg = trackerui::button(QStringLiteral("Fechar"), QStringLiteral("FECHAR"),
                                       QStringLiteral("btFecharAddImgTxt"), pnAddImgTxt_);
    auto* imgButtons = trackerui::buttonRow({select, closeImg});
    imgColumn->addLayout(imgButtons);
    pfAddImgTxt_ = trackerui::panelForm(this, QStringLiteral("pfAddImgTxt"), QStringLiteral("Adicionar Imagem na Descrição"), pnAddImgTxt_);
    connect(select, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSelecImgTxtClick(); }); });
    connect(closeImg, &QPushButton::clicked, this, [this] { pfAddImgTxt_->HostForm()->close(); });
}

// The base FormShow runs first. The screen path is filled after the guarded block, whichever
// branch that block took.
void TfrmRedmineInterno::FormShow() {
    TfMdiChild::FormShow();
    RunGuarded([this] {
        TrackerSettings::require(settings_.missingForInternal());
        // The worker lambda captures this local copy and the result by reference, so it never
        // touches support_ directly.
        const SupportService support = support_;
        const auto users = RunOffGuiValue<QList<QPair<int, QString>>>([&] { return support.ListUsers(); });
        // users_ is rebuilt on each show, and LoginTracker checks accounts against this list.
        users_.clear();
        for (const auto& [id, name] : users)
            AppendUnique(users_, id, name);
        if (!apiKey_.isEmpty()) {
            LoadLookups();
            resetTask();
        } else {
            // The zero-delay timer opens the modal login after control returns to the event loop,
            // so the window finishes showing first.
            QTimer::singleShot(0, this, [this] { pfLogin_->ShowModal(); });
        }
    });
    // Ampersand accelerator markers are stripped, so "&Cadastro" becomes "Cadastro".
    edCaminhoTela_->setText(QString(CaminhoTela()).remove(QLatin1Char('&')));
}

// The client and the user list are copied into locals for the background call. The result then
// sets the tracker user id and name and refills the combos, keeping any matching selection.
void TfrmRedmineInterno::LoadLookups() {
    const TrackerHttp client = http();
    const QList<LookupItem> users = users_;
    lookups_ = RunOffGuiValue<InternalLookups>([&] { return LoadInternalLookups(client, users); });
    trackerUserId_ = lookups_.trackerUserId;
    edUsuario_->setText(lookups_.trackerUserName);
    fillLookups();
}

void TfrmRedmineInterno::fillLookups() {
    fillCombo(cbProjeto_, lookups_.userProjects);
    fillCombo(cbAtribuido_, lookups_.members);
    fillCombo(cbPrioridade_, lookups_.priorities);
}

// The project, type and situation are set from the defaults of a fresh InternalTask and then
// locked. If a default id is 0 or is not in its list, that combo is left empty and sending warns
// about it. The assignee is cleared and receives focus.
void TfrmRedmineInterno::resetTask() {
    task_ = InternalTask{};
    task_.ID_USUARIO = trackerUserId_;
    choose(cbProjeto_, task_.ID_PROJETO);
    choose(cbTipo_, task_.ID_TIPO);
    choose(cbSituacao_, task_.ID_SITUACAO);
    choose(cbPrioridade_, task_.ID_PRIORIDADE);
    choose(cbAtribuido_, 0);
    edTitulo_->clear();
    mmDescricao_->clear();
    edTicket_->clear();
    attachments_.clear();
    trackerui::fillAttachmentGrid(dbgAnexo_, attachments_);
    cbProjeto_->setEnabled(false);
    cbTipo_->setEnabled(false);
    cbSituacao_->setEnabled(false);
    edTicket_->setEnabled(false);
    cbAtribuido_->setFocus();
    setSendingEnabled(true);
}

// All sending controls are switched together, so a finished send cannot add attachments or images
// to a task that was already sent.
void TfrmRedmineInterno::setSendingEnabled(bool on) {
    btAddTarefaRedmine_->setEnabled(on);
    btAddAnexo_->setEnabled(on);
    btExcluirAnexo_->setEnabled(on);
    btAddImgTxt_->setEnabled(on);
    cbImagemTela_->setEnabled(on);
}

// The fields are checked trimmed, but the untrimmed text is what gets sent to LogOn.
void TfrmRedmineInterno::LoginTracker() {
    if (edLogin_->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe o Usuário."));
        edLogin_->setFocus();
        return;
    }
    if (edSenha_->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Informe a Senha."));
        edSenha_->setFocus();
        return;
    }
    TrackerSettings::require(settings_.missingForInternal());
    const TrackerHttp client = http();
    const QString login = edLogin_->text();
    const QString password = edSenha_->text();
    const auto user = RunOffGuiValue<nlohmann::json>([&] { return client.LogOn(login, password); });
    const int id = JsonInt(user, "id");
    const QString key = JsonText(user, "api_key");
    // The key is taken only once the account passed every check: a refused login leaves the
    // window with the key it had.
    if (id <= 0 || key.isEmpty() ||
        std::none_of(users_.begin(), users_.end(), [id](const LookupItem& u) { return u.ID == id; })) {
        ShowError(QStringLiteral("Usuário e/ou Senha Inválidos."));
        return;
    }
    // Lookups are reloaded only when the key differs, so logging on again as the same account
    // keeps the loaded combos. The task is reset in both cases.
    const bool changed = key != apiKey_;
    apiKey_ = key;
    trackerUserId_ = id;
    if (changed)
        LoadLookups();
    resetTask();
    pfLogin_->HostForm()->close();
}

void TfrmRedmineInterno::AddAttachment(const QString& path) {
    ::AddAttachment(attachments_, path);
    trackerui::fillAttachmentGrid(dbgAnexo_, attachments_);
}

// The images offered are the names of the current attachments, and the first one is preselected.
void TfrmRedmineInterno::btAddImgTxtClick() {
    if (attachments_.isEmpty()) {
        ShowWarning(QStringLiteral("Não existe arquivos em Anexo."));
        return;
    }
    lbImagens_->clear();
    for (const AttachmentRow& row : attachments_)
        lbImagens_->addItem(row.NOME_ARQ);
    lbImagens_->setCurrentRow(0);
    pfAddImgTxt_->ShowModal();
}

void TfrmRedmineInterno::btSelecImgTxtClick() {
    if (lbImagens_->currentItem() == nullptr)
        return;
    // A markdown image reference is appended with no separator. For example, "texto" plus foto.png
    // becomes "texto![](foto.png)".
    mmDescricao_->setPlainText(mmDescricao_->toPlainText() + QStringLiteral("![](%1)").arg(lbImagens_->currentItem()->text()));
    pfAddImgTxt_->HostForm()->close();
}

void TfrmRedmineInterno::btAddTarefaRedmineClick() {
    // The combos are read into task_ before validation, and the checks below run in order, so only
    // the first failing one shows a warning.
    task_.ID_PROJETO = chosen(cbProjeto_);
    task_.ID_TIPO = chosen(cbTipo_);
    task_.ID_SITUACAO = chosen(cbSituacao_);
    task_.ID_PRIORIDADE = chosen(cbPrioridade_);
    task_.ID_ATRIBUIDO = chosen(cbAtribuido_);
    task_.TITULO = edTitulo_->text();
    task_.DESCRICAO = mmDescricao_->toPlainText();
    const QList<QPair<bool, QString>> checks{
        {!apiKey_.isEmpty(), QStringLiteral("Chave de acesso à API não informada.")},
        {task_.ID_PROJETO > 0, QStringLiteral("Informe o Projeto da Tarefa")},
        {task_.ID_TIPO > 0, QStringLiteral("Informe o Tipo da Tarefa")},
        {task_.ID_SITUACAO > 0, QStringLiteral("Informe a Situação da Tarefa")},
        {task_.ID_PRIORIDADE > 0, QStringLiteral("Informe a Prioridade da Tarefa")},
        {task_.ID_ATRIBUIDO > 0, QStringLiteral("Informe o Atribuído para da Tarefa")},
        {!task_.TITULO.trimmed().isEmpty(), QStringLiteral("Informe o Título da Tarefa")},
        {!task_.DESCRICAO.trimmed().isEmpty(), QStringLiteral("Informe a Descrição da Tarefa")},
    };
    for (const auto& [ok, warning] : checks)
        if (!ok) {
            ShowWarning(warning);
            return;
        }
    const QString screenPath = edCaminhoTela_->text();
    // The screen image is added only when the box is checked, the screen path is not blank and an
    // image was captured.
    const bool withImage = cbImagemTela_->isChecked() && !screenPath.trimmed().isEmpty() && !imagePath_.isEmpty();
    // The image goes into attachments_ itself, so it shows in the grid and stays in the list after
    // the send.
    if (withImage)
        ::AddAttachment(attachments_, imagePath_);
    trackerui::fillAttachmentGrid(dbgAnexo_, attachments_);
    const QString description = BuildInternalDescription(screenPath, ownerName_, task_.DESCRICAO, withImage);
    const TrackerHttp client = http();
    // The task is copied so the background lambda works on a snapshot rather than on the members.
    const InternalTask task = task_;
    QList<AttachmentRow> rows = attachments_;
    // rows is written back to attachments_ both on success and before rethrowing, so the list
    // keeps the state SendIssue left it in either way.
    try {
        created_ = RunOffGuiValue<CreatedIssue>([&] {
            // The issue JSON is built only after the upload, from the rows the callback receives,
            // so it can refer to the uploaded files.
            return SendIssue(client, rows, task.ID_TIPO, [&](const QList<AttachmentRow>& uploaded) {
                return BuildInternalIssueJson(task, description, uploaded);
            });
        });
    } catch (...) {
        attachments_ = rows;
        throw;
    }
    attachments_ = rows;
    QApplication::clipboard()->setText(created_.text());
    ShowInfo(created_.text() + QStringLiteral(" criado com Sucesso."));
    // A new task is enabled again only by resetTask, which runs after a successful login.
    setSendingEnabled(false);
}

// QStringList::value returns an empty string for a missing index, so a factory call with fewer
// arguments still builds the window.
void RegisterInternalTaskWindow() {
    SupportMenuRegistry::registerFactory(SupportWindow::InternalTask,
                                         [](QWidget* owner, const QStringList& a) -> std::unique_ptr<QWidget> {
                                             return std::make_unique<TfrmRedmineInterno>(owner, a.value(0), a.value(1));
                                         });
}
