/*
 * Shows a customer's or supplier's stored data in a left column and editable registry values in a
 * right column, and tints each right-hand box that differs from the stored value. Registry work
 * runs on a RegistryWorker thread: startWorker disables the screen behind an overlay, and a
 * completion handler deletes the worker before running captchaDone or queryDone. The order is: a
 * UF is chosen, a captcha is loaded (on focus-out, F5 or a click), the query fills the edits, and
 * Gravar saves them through RegistryRecord. Clicking a stored value copies it into its edit, and
 * closing the window cancels any running work and waits for it.
 */
#include "registry/uAtualizarCadClienteSintegra.h"

#include "core/UGlobal.h"
#include "lookup/UFind.h"
#include "registry/RegistryWorker.h"
#include "utils/MessageBoxes.h"
#include "utils/QvError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The choices offered in cbUF; SelectUF and the combo's index both work with positions in this
// list.
const QStringList Ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                         "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
// Holds the stored regime codes, index for index with RegimeItems: combo index 1 ("LUCRO
// PRESUMIDO") stands for code "LP".
const QStringList RegimeCodes = {"LR", "LP", "SI", "ME"};
const QStringList RegimeItems = {"LUCRO REAL", "LUCRO PRESUMIDO", "SIMPLES", "MEI - MICRO EMPREENDEDOR INDIVIDUAL"};
// The background colour of a registry box whose text differs from the stored value.
const QColor Differs(255, 193, 193);

// Sets only the Base role, the colour an edit or editable combo paints behind its text.
void setBackground(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

// Upper case as the operator types, and for text set by the program.
QLineEdit* upperEdit(QWidget* parent) {
    // The edit belongs to its parent widget.
    auto* edit = new QLineEdit(parent);
    // Calling setText inside the handler emits textChanged again, but the text is then already
    // upper case, so the recursion stops after one round.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the caret is put back where the operator was
            // typing.
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
    return edit;
}

} // namespace

// Ties one registry edit to its RegistryValues field and to the caption and value labels of the
// same row in the stored column.
struct TfrmAtualizarCadClienteSintegra::Pair {
    QLineEdit* edit;
    // Pointer to member, so showCurrent, editValues and compareOne can read or write the same
    // field of any RegistryValues.
    QString RegistryValues::*field;
    QLabel* caption;
    QLabel* value;
};

// Builds the window settings from the running system.
RegistryWindowSetup RegistryWindowSetup::fromSistema(TSistema& sistema) {
    RegistryWindowSetup setup;
    setup.connection = sistema.MainConnection();
    setup.sites = RegistrySites::read(sistema);
    const QString group = QStringLiteral("WEBSERVICES_ZVK");
    setup.proxyServer = sistema.GetParam(group, QStringLiteral("PROXY_SERVER"));
    setup.proxyPort = sistema.GetParamInt(group, QStringLiteral("PROXY_PORT"));
    setup.proxyUser = sistema.GetParam(group, QStringLiteral("PROXY_USER"));
    setup.proxyPassword = sistema.GetParam(group, QStringLiteral("PROXY_PASS"));
    // An answer of "ERRO" is taken as no entry, which leaves regimeMaintained false.
    QString companies = sistema.ReadIniValue(QStringLiteral("Registros"), QStringLiteral("EmpresasRegime"));
    if (companies == QLatin1String("ERRO"))
        companies.clear();
    const QString company = sistema.CompanyCode().trimmed();
    // The regime is kept when any listed code, trimmed, equals the company code: "01, 02" with
    // company "02" gives true. An empty company code never matches.
    for (const QString& code : companies.split(u',', Qt::SkipEmptyParts))
        setup.regimeMaintained = setup.regimeMaintained || (!company.isEmpty() && code.trimmed() == company);
    return setup;
}

// setup_ is declared before consulta_, so it is already moved in when consulta_ is built from
// setup_.sites; reordering those members would hand consulta_ an emptied setup.
TfrmAtualizarCadClienteSintegra::TfrmAtualizarCadClienteSintegra(RegistryWindowSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), consulta_(setup_.sites) {
    consulta_.ProxyServer = setup_.proxyServer;
    consulta_.ProxyPort = setup_.proxyPort;
    consulta_.ProxyUsername = setup_.proxyUser;
    consulta_.ProxyPassword = setup_.proxyPassword;
    setObjectName("frmAtualizarCadClienteSintegra");
    buildScreen();
    // Gives the window a RegistryRecord from the start; Prepare calls SetKind again and replaces
    // it.
    SetKind(QStringLiteral("Cliente"));
}

TfrmAtualizarCadClienteSintegra::~TfrmAtualizarCadClienteSintegra() {
    stopWorker();
}

void TfrmAtualizarCadClienteSintegra::buildScreen() {
    setFixedSize(581, 461);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* content = new QWidget(this);
    content->setObjectName("content");
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(8, 6, 8, 4);

    auto* top = new QGridLayout();
    // lbCnpj is shown larger and bold, five points above the default font.
    lbCnpj = new QLabel(content);
    QFont big = lbCnpj->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    lbCnpj->setFont(big);
    top->addWidget(lbCnpj, 0, 0, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("UF:"), content), 1, 0);
    cbUF = new QComboBox(content);
    cbUF->addItems(Ufs);
    // Starts with no UF, so no captcha is loaded until one is chosen.
    cbUF->setCurrentIndex(-1);
    // The filter catches the focus leaving the combo, which is what loads a captcha.
    cbUF->installEventFilter(this);
    top->addWidget(cbUF, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Captcha:"), content), 2, 0);
    edCaptcha = new QLineEdit(content);
    top->addWidget(edCaptcha, 2, 1);
    imgCaptcha = new QLabel(content);
    imgCaptcha->setFixedSize(300, 57);
    imgCaptcha->setScaledContents(true);
    imgCaptcha->setFrameShape(QFrame::Box);
    top->addWidget(imgCaptcha, 0, 2, 2, 1, Qt::AlignRight);
    lbAtualizarImagem = new QLabel(QStringLiteral("Atualizar imagem (F5)"), content);
    lbAtualizarImagem->setStyleSheet("QLabel { color: blue; } QLabel:hover { text-decoration: underline; }");
    lbAtualizarImagem->setCursor(Qt::PointingHandCursor);
    // The label behaves as a link: its mouse release is caught in eventFilter.
    lbAtualizarImagem->installEventFilter(this);
    top->addWidget(lbAtualizarImagem, 2, 2, Qt::AlignRight);
    top->setColumnStretch(1, 1);
    body->addLayout(top);

    auto* columns = new QHBoxLayout();
    columns->addWidget(buildCurrentColumn(), 1);
    columns->addWidget(buildRegistryColumn(), 1);
    body->addLayout(columns, 1);
    root->addWidget(content, 1);

    auto* bar = new QFrame(this);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor(98, 139, 185));
    bar->setPalette(barPalette);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 6, 8, 6);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), bar);
    btGravar = new QPushButton(QStringLiteral("&Gravar"), bar);
    btFechar = new QPushButton(QStringLiteral("&Fechar"), bar);
    // Without auto-default, Enter does not press a button, so keyPressEvent decides what Enter
    // does.
    for (QPushButton* b : {btPesquisar, btGravar, btFechar})
        b->setAutoDefault(false);
    // Enabled only once a captcha is loaded for the chosen UF (captchaDone, hideOverlay).
    btPesquisar->setEnabled(false);
    buttons->addWidget(btPesquisar);
    buttons->addStretch(1);
    buttons->addWidget(btGravar);
    buttons->addWidget(btFechar);
    root->addWidget(bar);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmAtualizarCadClienteSintegra::Pesquisar);
    connect(btGravar, &QPushButton::clicked, this, &TfrmAtualizarCadClienteSintegra::Gravar);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::close);
    // Any index change, including the one SelectUF makes, drops the captcha state, so a search
    // can't use an image from another source.
    connect(cbUF, &QComboBox::currentIndexChanged, this, [this] {
        // A captcha belongs to its source: a new UF needs its own first.
        captchaLoaded_ = false;
        btPesquisar->setEnabled(false);
    });

    // A translucent layer over the whole dialog, shown while a worker runs; it is hidden until
    // showOverlay.
    overlay = new QWidget(this);
    overlay->setObjectName("overlay");
    overlay->setStyleSheet("#overlay { background-color: rgba(0, 0, 0, 110); }");
    lbOverlay = new QLabel(overlay);
    lbOverlay->setStyleSheet("QLabel { background: white; border: 1px solid #628bb9; padding: 14px; font-weight: bold; }");
    auto* overlayLayout = new QVBoxLayout(overlay);
    overlayLayout->addWidget(lbOverlay, 0, Qt::AlignCenter);
    overlay->hide();
}

QWidget* TfrmAtualizarCadClienteSintegra::buildCurrentColumn() {
    auto* box = new QGroupBox(QStringLiteral("Cadastro Atual"));
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(4);
    // Twelve rows, each adding a caption and a value label to currentValues_, so the list holds 24
    // labels: row i's caption is at 2i and its value at 2i+1.
    const QStringList captions = {"Nome:", "IE:",  "Rua:", "Número:", "Compl:", "Bairro:",
                                  "CEP:",  "Cidade:", "UF:", "Fone:",   "Email:", "R. Trib.:"};
    for (int i = 0; i < captions.size(); ++i) {
        auto* caption = new QLabel(captions.at(i), box);
        auto* value = new QLabel(box);
        value->setMinimumWidth(150);
        for (QLabel* l : {caption, value}) {
            l->setCursor(Qt::PointingHandCursor);
            // Both labels of the row are clickable; eventFilter copies the stored value into the
            // matching edit.
            l->installEventFilter(this);
        }
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        currentValues_.push_back(caption);
        currentValues_.push_back(value);
    }
    // The stretch row below the last field keeps the rows packed at the top.
    grid->setRowStretch(captions.size(), 1);
    return box;
}

QWidget* TfrmAtualizarCadClienteSintegra::buildRegistryColumn() {
    auto* box = new QGroupBox(QStringLiteral("Cadastro Sintegra"));
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    // The edits and the fields below are matched by position, and both follow the first eleven
    // captions of the stored column.
    QLineEdit** edits[] = {&edNome, &edIE, &edRua, &edNumero, &edCompl, &edBairro,
                           &edCEP,  &edCidade, &edUF, &edFone, &edEmail};
    QString RegistryValues::*fields[] = {&RegistryValues::nome,   &RegistryValues::ie,     &RegistryValues::rua,
                                         &RegistryValues::numero, &RegistryValues::complemento,  &RegistryValues::bairro,
                                         &RegistryValues::cep,    &RegistryValues::cidade, &RegistryValues::uf,
                                         &RegistryValues::fone,   &RegistryValues::email};
    // Eleven edits; the twelfth row, the regime, is built separately below.
    for (int i = 0; i < 11; ++i) {
        *edits[i] = upperEdit(box);
        grid->addWidget(*edits[i], i, 0);
        // Row i pairs with labels 2i and 2i+1: edCEP, i = 6, takes the "CEP:" caption at 12 and
        // its value at 13.
        pairs_.push_back({*edits[i], fields[i], currentValues_.at(2 * i), currentValues_.at(2 * i + 1)});
        // Editing one box recolours only that box; compareAll recomputes all of them.
        connect(*edits[i], &QLineEdit::textChanged, this, [this, i] { compareOne(pairs_.at(i)); });
    }
    // Index 23 is the value label of the twelfth row, "R. Trib.:", whose caption is at 22.
    currentRegime_ = currentValues_.at(23);
    // Where the company keeps the regime it is chosen from a list and compared and saved.
    // Elsewhere a plain edit only shows what the registry says.
    if (setup_.regimeMaintained) {
        cbRegime = new QComboBox(box);
        cbRegime->setEditable(true);
        cbRegime->addItems(RegimeItems);
        cbRegime->setCurrentIndex(-1);
        grid->addWidget(cbRegime, 11, 0);
        connect(cbRegime, &QComboBox::currentTextChanged, this, [this] { compareAll(); });
    } else {
        edRegime = upperEdit(box);
        grid->addWidget(edRegime, 11, 0);
    }
    auto* statusRow = new QHBoxLayout();
    statusRow->addWidget(new QLabel(QStringLiteral("Status:"), box));
    edStatus = new QLineEdit(box);
    edStatus->setReadOnly(true);
    setBackground(edStatus, QColor(255, 255, 223));
    statusRow->addWidget(edStatus, 1);
    grid->addLayout(statusRow, 12, 0);
    grid->setRowStretch(13, 1);
    return box;
}

void TfrmAtualizarCadClienteSintegra::SetKind(const QString& kind) {
    kind_ = kind;
    setWindowTitle(caption());
    // Each kind gets a new RegistryRecord on the same connection, which drops any record loaded
    // before.
    record_ = std::make_unique<RegistryRecord>(setup_.connection, kind_);
}

void TfrmAtualizarCadClienteSintegra::SelectUF(const QString& uf) {
    // A UF that isn't in the list gives index -1, which leaves the combo empty.
    cbUF->setCurrentIndex(Ufs.indexOf(uf.trimmed().toUpper()));
}

void TfrmAtualizarCadClienteSintegra::SetCnpj(const QString& cnpj) {
    cnpj_ = cnpj;
    lbCnpj->setText(QStringLiteral("CNPJ: ") + cnpj);
}

// The screen is refreshed even when nothing is found, so the stored column shows whatever the
// record now holds.
bool TfrmAtualizarCadClienteSintegra::LoadRecord(int code) {
    const bool found = record_->load(code);
    showCurrent();
    compareAll();
    return found;
}

// Sets the kind before loading, because LoadRecord reads through the RegistryRecord that SetKind
// creates.
std::unique_ptr<TfrmAtualizarCadClienteSintegra>
TfrmAtualizarCadClienteSintegra::Prepare(const RegistryWindowSetup& setup, const QString& kind, int code,
                                         const QString& uf, const QString& cnpj, QWidget* parent) {
    auto window = std::make_unique<TfrmAtualizarCadClienteSintegra>(setup, parent);
    window->SetKind(kind);
    window->SelectUF(uf);
    window->SetCnpj(cnpj);
    window->LoadRecord(code);
    return window;
}

void TfrmAtualizarCadClienteSintegra::Open(const RegistryWindowSetup& setup, const QString& kind, int code,
                                           const QString& uf, const QString& cnpj, QWidget* parent) {
    Prepare(setup, kind, code, uf, cnpj, parent)->exec();
}

void TfrmAtualizarCadClienteSintegra::showCurrent() {
    const RegistryValues& v = record_->current();
    for (const Pair& p : pairs_)
        p.value->setText(v.*p.field);
    currentRegime_->setText(v.rtrib);
}

QString TfrmAtualizarCadClienteSintegra::FormatCep(const QString& cep) {
    // Only an eight-character text gets the hyphen: "30140071" becomes "30140-071", while a
    // nine-character "30140-071" is returned as it is.
    return cep.size() == 8 ? cep.left(5) + u'-' + cep.right(3) : cep;
}

// Collects the eleven edit texts and the regime code into the values that Gravar validates and
// saves.
RegistryValues TfrmAtualizarCadClienteSintegra::editValues() const {
    RegistryValues v;
    for (const Pair& p : pairs_)
        v.*p.field = p.edit->text();
    // The regime is set only when the typed text still equals the chosen item; text typed over the
    // list leaves rtrib empty.
    if (cbRegime && cbRegime->currentIndex() >= 0 && cbRegime->currentText() == cbRegime->itemText(cbRegime->currentIndex()))
        v.rtrib = RegimeCodes.value(cbRegime->currentIndex());
    return v;
}

// --- Workers -----------------------------------------------------------------------------------

void TfrmAtualizarCadClienteSintegra::showOverlay(const QString& text) {
    // Covers the whole dialog, including the button bar, and moves the focus to the dialog so keys
    // reach keyPressEvent.
    lbOverlay->setText(text);
    overlay->setGeometry(rect());
    // The name was set in buildScreen; disabling it locks the fields while the buttons are
    // disabled one by one.
    findChild<QWidget*>("content")->setEnabled(false);
    btPesquisar->setEnabled(false);
    btGravar->setEnabled(false);
    overlay->show();
    overlay->raise();
    setFocus();
}

void TfrmAtualizarCadClienteSintegra::hideOverlay() {
    overlay->hide();
    findChild<QWidget*>("content")->setEnabled(true);
    btGravar->setEnabled(true);
    // Search stays off until a captcha is loaded for a chosen UF.
    btPesquisar->setEnabled(captchaLoaded_ && cbUF->currentIndex() >= 0);
}

void TfrmAtualizarCadClienteSintegra::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the overlay the size of the dialog.
    overlay->setGeometry(rect());
}

void TfrmAtualizarCadClienteSintegra::startWorker(const QString& text, std::function<void()> job,
                                                  std::function<void(bool, const QString&)> done) {
    // The worker exists before the overlay disables the controls: the focus they lose must find
    // the window busy and start nothing of its own.
    consulta_.resetCancel();
    worker_ = new RegistryWorker(std::move(job));
    showOverlay(text);
    // The handler runs in the window's thread: it waits for the thread to end and deletes it
    // first, so busy() is false when done runs, and queryDone can start a new captcha load.
    connect(worker_, &RegistryWorker::completed, this, [this, done](bool ok, const QString& error) {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        // Overlay first, then done, so captchaDone's own choice of the search button's state is
        // the last one made.
        hideOverlay();
        done(ok, error);
    });
    worker_->start();
}

void TfrmAtualizarCadClienteSintegra::stopWorker() {
    if (!worker_)
        return;
    // Disconnected first, so no completion is delivered after the worker is deleted.
    disconnect(worker_, nullptr, this, nullptr);
    // The cancel makes the HTTP progress callback abort the transfer, so the wait does not last
    // the full timeout.
    consulta_.cancel();
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    hideOverlay();
}

void TfrmAtualizarCadClienteSintegra::CarregarCaptcha() {
    // Does nothing while busy or with no UF chosen.
    if (busy() || cbUF->currentIndex() < 0)
        return;
    const QString uf = cbUF->currentText();
    // Recorded here rather than on completion, so eventFilter compares against the UF of the
    // latest load, even a failed one.
    captchaUf_ = uf;
    startWorker(
        QStringLiteral("Carregando o captcha."),
        [this, uf] {
            consulta_.UF = uf;
            consulta_.ObterCaptcha();
        },
        [this](bool ok, const QString& error) { captchaDone(ok, error); });
}

void TfrmAtualizarCadClienteSintegra::captchaDone(bool ok, const QString& error) {
    // A failed load clears the old image, so no captcha is shown that belongs to nothing.
    imgCaptcha->setPixmap(ok ? QPixmap::fromImage(consulta_.Imagem()) : QPixmap());
    captchaLoaded_ = ok;
    btPesquisar->setEnabled(ok && cbUF->currentIndex() >= 0);
    if (!ok) {
        ShowMessage(MessageKind::Warning, caption(), error);
        return;
    }
    // Selects the old captcha text so the operator types over it.
    edCaptcha->selectAll();
    edCaptcha->setFocus();
}

void TfrmAtualizarCadClienteSintegra::Pesquisar() {
    // The enabled check makes Enter in the captcha field obey the same rule as the button.
    if (busy() || !btPesquisar->isEnabled())
        return;
    const QString uf = cbUF->currentText();
    // Each input is copied on this thread before the worker starts, since the job must not read
    // widgets.
    const QString cnpj = cnpj_;
    const QString captcha = edCaptcha->text();
    // Shared between the job and the completion handler: the job writes the result on the worker
    // thread, and the handler reads it after the wait.
    auto found = std::make_shared<bool>(false);
    startWorker(
        QStringLiteral("Consultado o Sintegra."),
        [this, uf, cnpj, captcha, found] {
            consulta_.UF = uf;
            *found = consulta_.Consultar(cnpj, captcha);
        },
        [this, found](bool ok, const QString& error) { queryDone(ok, error, *found); });
}

void TfrmAtualizarCadClienteSintegra::queryDone(bool ok, const QString& error, bool found) {
    if (ok && found) {
        const TConsulta& r = consulta_.Resultado;
        edNome->setText(r.RazaoSocial);
        edRua->setText(r.Logradouro);
        edNumero->setText(r.Numero);
        edBairro->setText(r.Bairro);
        // A CEP that reaches here as eight bare digits gets its hyphen.
        edCEP->setText(FormatCep(r.CEP));
        edCidade->setText(r.Municipio);
        edFone->setText(r.Telefone);
        edUF->setText(r.UF);
        QString ie = r.InscricaoEstadual;
        // Keeps only the digits: "062.307.904/0081" becomes "0623079040081".
        ie.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        edIE->setText(ie);
        if (cbRegime)
            cbRegime->setCurrentText(r.RegimeApuracao);
        else
            edRegime->setText(r.RegimeApuracao);
        edCompl->setText(r.Complemento);
        edStatus->setText(r.Situacao);
        edEmail->setText(r.Email);
    } else {
        // A query that ran but found nothing shows the first message the component left, and a
        // failed run shows the worker's error.
        const QString text = ok ? consulta_.Mensagens.value(0) : error;
        ShowMessage(MessageKind::Warning, caption(), text);
        // A new captcha is loaded so the operator can try again.
        CarregarCaptcha();
    }
    // Setting texts recolours boxes one by one; this recomputes the differences flag over every
    // field.
    compareAll();
}

// --- Comparing and saving ------------------------------------------------------------------------

void TfrmAtualizarCadClienteSintegra::compareOne(const Pair& pair) {
    // Compares exactly, case included, with the stored value, so a stored lower-case letter counts
    // as a difference from the upper-cased edit.
    const bool differs = pair.edit->text() != record_->current().*pair.field;
    setBackground(pair.edit, differs ? Differs : palette().color(QPalette::Base));
    // The flag only accumulates here, so compareAll clears it before running every pair.
    differences_ = differences_ || differs;
}

void TfrmAtualizarCadClienteSintegra::compareAll() {
    differences_ = false;
    for (const Pair& p : pairs_)
        compareOne(p);
    if (cbRegime) {
        // The list holds the descriptions in capitals; the stored code's description is mixed case.
        const bool differs =
            cbRegime->currentText().compare(RegistryRecord::regimeDescription(record_->current().rtrib),
                                            Qt::CaseInsensitive) != 0;
        // Uses the same colours as the edits; a regime shown as a plain edit is never compared.
        setBackground(cbRegime, differs ? Differs : palette().color(QPalette::Base));
        differences_ = differences_ || differs;
    }
}

// Saves the registry column into the record.
void TfrmAtualizarCadClienteSintegra::Gravar() {
    if (busy())
        return;
    // Recomputed first, so the question reflects every field as it stands now.
    compareAll();
    if (differences_ &&
        !CurrentMessageService().confirm(caption(), QStringLiteral("Existem informações no Cadastro do Sintegra "
                                                                   "diferentes do Cadastro Atual do ") +
                                                        kind_ + QStringLiteral(".\n\rDeseja gravar assim mesmo?")))
        return;
    const RegistryValues values = editValues();
    // An empty text means the values are accepted; any other text is shown and nothing is saved.
    const QString problem = RegistryRecord::validate(values);
    if (!problem.isEmpty()) {
        ShowMessage(MessageKind::Warning, caption(), problem);
        return;
    }
    // Without a loaded record the save stops here, silently.
    if (!record_->loaded())
        return;
    try {
        // The flag tells save whether the regime takes part, which it does only when the combo
        // exists.
        record_->save(values, cbRegime != nullptr);
    } catch (const QvError& e) {
        ShowMessage(MessageKind::Error, captionOf(MessageKind::Error), e.text());
        return;
    }
    // The stored column now shows the saved values, so the tints are worked out again.
    showCurrent();
    compareAll();
    ShowMessage(MessageKind::Info, caption(), QStringLiteral("O ") + kind_ + QStringLiteral(" foi atualizado."));
}

// --- Keys, clicks and closing --------------------------------------------------------------------

void TfrmAtualizarCadClienteSintegra::keyPressEvent(QKeyEvent* event) {
    // F5 works from any control and is ignored while busy, since CarregarCaptcha checks busy().
    if (event->key() == Qt::Key_F5) {
        CarregarCaptcha();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (busy())
            return;
        // Enter in the captcha field searches, and anywhere else it moves to the next control, as
        // Tab does.
        if (focusWidget() == edCaptcha)
            Pesquisar();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmAtualizarCadClienteSintegra::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the UF combo loads a captcha when the UF is not the one last loaded, or the last
    // load failed.
    if (watched == cbUF && event->type() == QEvent::FocusOut && !busy()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a real change of UF needs a new captcha; opening the list is no change either.
        if (reason != Qt::PopupFocusReason && cbUF->currentIndex() >= 0 &&
            (cbUF->currentText() != captchaUf_ || !captchaLoaded_))
            CarregarCaptcha();
    } else if (event->type() == QEvent::MouseButtonRelease && !busy()) {
        // Each click is consumed and does nothing while busy.
        if (watched == lbAtualizarImagem) {
            CarregarCaptcha();
            return true;
        }
        for (const Pair& p : pairs_) {
            if (watched == p.caption || watched == p.value) {
                // Copies the stored text into the edit; its textChanged handler then recolours
                // that box.
                p.edit->setText(p.value->text());
                return true;
            }
        }
        // Labels 22 and 23 are the regime row. A stored code not in RegimeCodes gives index -1 and
        // clears the combo; without the combo the click passes on.
        if ((watched == currentValues_.at(22) || watched == currentRegime_) && cbRegime) {
            cbRegime->setCurrentIndex(RegimeCodes.indexOf(record_->current().rtrib));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAtualizarCadClienteSintegra::closeEvent(QCloseEvent* event) {
    // A running operation is cancelled and waited for: its completion never reaches a closed window.
    stopWorker();
    QDialog::closeEvent(event);
}

// Esc and the close button come here too, so they also wait for a running worker.
void TfrmAtualizarCadClienteSintegra::reject() {
    stopWorker();
    QDialog::reject();
}

// The opener registered here builds its settings from Sistema() each time it opens a window, so
// changed parameters are picked up on the next opening.
void RegisterRegistryUpdateWindow() {
    TfrmFind::SetRegistryUpdateOpener(
        [](QWidget* parent, const QString& kind, int code, const QString& uf, const QString& cnpj) {
            TfrmAtualizarCadClienteSintegra::Open(RegistryWindowSetup::fromSistema(Sistema()), kind, code, uf, cnpj,
                                                  parent);
        });
}
