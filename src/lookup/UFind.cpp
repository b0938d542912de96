/*
 * Implements the generic search dialog. SetSearchConfiguration takes a list whose first entry is a
 * column descriptor and whose rest are SQL lines. A search turns that list, the chosen column, the
 * typed text and the sub-search box into a statement through BuildFindStatement. The listing and
 * its separate count go to FindResultModel. Typing in an already filled result locates a row after
 * a short pause. Accepting the dialog records the current row in the Result fields. One static
 * opener shared by every window enables the registry update button.
 */
#include "lookup/UFind.h"

#include "core/UGlobal.h"
#include "data/SqlQuery.h"
#include "kit/Guard.h"
#include "kit/uMDButton.h"
#include "lookup/FindResultModel.h"
#include "utils/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// findChild searches all descendants by object name. It finds the hidden preset edits the
// constructor makes, or returns nullptr.
QLineEdit* TSearchWindow::presetEdit(const QString& name) const {
    return findChild<QLineEdit*>(name);
}

QString FormatFindTotal(qlonglong count) {
    // Uses the default QLocale's grouping: 1234567 shows as "1,234,567" in an English locale.
    return QLocale().toString(count);
}

namespace {

// Typing pauses this long before the window looks for the row, so a fast typist causes one
// locate, not one per key.
constexpr int LocateDelayMs = 150;

// The destructor restores the cursor even when opening a query throws, so each override is undone
// exactly once.
struct CursorGuard {
    CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QApplication::restoreOverrideCursor(); }
};

QLineEdit* hiddenEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setVisible(false);
    return e;
}

} // namespace

// A window given no connection takes the system's main connection and the user's branches. A
// window given a connection keeps empty branches until setBranches.
TfrmFind::TfrmFind(QWidget* owner, SqlConnection* connection)
    : TSearchWindow(owner), connection_(connection) {
    setObjectName("frmFind");
    resize(759, 439);
    InitialColumn = -1;
    if (!connection_) {
        if (TSistema* sistema = SistemaIfCreated()) {
            connection_ = sistema->MainConnection();
            branches_ = sistema->UserBranches();
        }
    }

    auto* group = new QGroupBox("Opções de Busca", this);
    edtProcura = new QLineEdit(group);
    edtProcura->setObjectName("edtProcura");
    cboProcura = new QComboBox(group);
    cboProcura->setObjectName("cboProcura");
    cbProcura = new QCheckBox("&Sub-Procura?", group);
    cbProcura->setObjectName("cbProcura");
    auto* procura = new TMDButton("&Procurar", group);
    procura->setAction("PESQUISAR");
    btnProcura = procura;
    btnProcura->setObjectName("btnProcura");
    auto* lblConteudo = new QLabel("&Conteúdo:", group);
    lblConteudo->setBuddy(edtProcura);
    auto* lblPesquisa = new QLabel("P&esquisa por:", group);
    lblPesquisa->setBuddy(cboProcura);
    auto* g = new QHBoxLayout(group);
    g->addWidget(lblConteudo);
    g->addWidget(edtProcura, 2);
    g->addWidget(lblPesquisa);
    g->addWidget(cboProcura, 1);
    g->addWidget(cbProcura);
    g->addWidget(btnProcura);

    model_ = new FindResultModel(this);
    dbgProcura = new QTableView(this);
    dbgProcura->setObjectName("dbgProcura");
    dbgProcura->setModel(model_);
    dbgProcura->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProcura->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgProcura->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProcura->verticalHeader()->setVisible(false);

    auto* close = new TMDButton("&Fechar", this);
    close->setAction("FECHAR");
    btnClose = close;
    btnClose->setObjectName("btnClose");
    auto* ok = new TMDButton("&OK", this);
    ok->setAction("OK");
    btnOk = ok;
    btnOk->setObjectName("btnOk");
    btAtualizar = new QPushButton("&Atualizar", this);
    btAtualizar->setObjectName("btAtualizar");
    btAtualizar->setToolTip("Atualizar cadastro com os dados do sintegra");
    btAtualizar->setVisible(false);
    edtTotReg = new QLineEdit(this);
    edtTotReg->setObjectName("edtTotReg");
    edtTotReg->setReadOnly(true);
    edtCodPesquisa = hiddenEdit(this, "edtCodPesquisa");
    // The presets a lookup edit gives a dedicated window; the stand-ins read them.
    hiddenEdit(this, "edtCodTabela");
    hiddenEdit(this, "edtCodigoProdutos");
    hiddenEdit(this, "edtPesquisarTodas");
    hiddenEdit(this, "edTipoConsulta");
    // Without auto-default, Enter does not press a dialog button. The event filter decides what
    // Enter does instead.
    for (QPushButton* b : {btnProcura, btnClose, btnOk, btAtualizar})
        b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Total de Registros:", this));
    bottom->addWidget(edtTotReg);
    bottom->addStretch(1);
    bottom->addWidget(btAtualizar);
    bottom->addWidget(btnClose);
    bottom->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(dbgProcura, 1);
    layout->addLayout(bottom);

    locateTimer_ = new QTimer(this);
    locateTimer_->setSingleShot(true);
    locateTimer_->setInterval(LocateDelayMs);
    // Each keystroke restarts the single-shot timer, so only the last pause runs a locate.
    connect(locateTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { locateNow(); }); });
    connect(btnProcura, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnProcuraClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the overridden done, which records the chosen row.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btAtualizar, &QPushButton::clicked, this, &TfrmFind::btAtualizarClick);
    connect(edtProcura, &QLineEdit::textEdited, this, &TfrmFind::edtProcuraChange);
    connect(dbgProcura->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunGuarded([this, section] { dbgProcuraTitleClick(section); }); });
    // The default handler accepts only when there is a row to return. A lookup edit can replace it
    // through swapDoubleClick.
    doubleClick_ = [this] {
        if (hasRows())
            done(1);
    };
    connect(dbgProcura, &QAbstractItemView::doubleClicked, this, [this] {
        // The check is needed because swapDoubleClick may install an empty handler.
        if (doubleClick_)
            RunGuarded(doubleClick_);
    });
    // The filters run the Enter handling and the digit filter of integer columns.
    edtProcura->installEventFilter(this);
    dbgProcura->installEventFilter(this);
    cboProcura->installEventFilter(this);
    cbProcura->installEventFilter(this);
}

TfrmFind::~TfrmFind() = default;

void TfrmFind::setGridName(const QString& name) {
    dbgProcura->setObjectName(name);
}

void TfrmFind::SetSearchConfiguration(const QStringList& texts) {
    // An identical list keeps the key fields and the results already listed.
    if (texts == configuration_)
        return;
    configuration_ = texts;
    keyFields_.clear();
    // The first entry is the column descriptor, and the remaining entries are SQL lines used by
    // search.
    columns_ = ParseFindDescriptor(texts.value(0));
    model_->clear();
    QStringList captions;
    cboProcura->clear();
    for (const FindColumn& c : columns_) {
        cboProcura->addItem(c.label);
        captions.append(c.label);
    }
    model_->setCaptions(captions);
    if (!columns_.isEmpty())
        cboProcura->setCurrentIndex(0);
}

void TfrmFind::ConfigureByCode() {
    const QString code = edtCodPesquisa->text().trimmed();
    FindConfiguration cfg;
    if (!code.isEmpty()) {
        bool ok = false;
        const int n = code.toInt(&ok);
        if (ok)
            cfg = ConfigurationByCode(n, branches_);
    } else if (standIn_ >= 0) {
        const FindPresets presets{presetEdit("edtCodTabela")->text(), presetEdit("edtCodigoProdutos")->text(),
                                  presetEdit("edtPesquisarTodas")->text(),
                                  presetEdit("edTipoConsulta")->text()};
        cfg = StandInConfiguration(standIn_, presets, branches_);
    }
    if (!cfg.isValid())
        return;
    // The key fields are set after SetSearchConfiguration, which clears them whenever the list
    // changes.
    SetSearchConfiguration(QStringList{cfg.descriptor} + cfg.sqlLines);
    sqlParams_ = cfg.sqlParams;
    keyFields_ = cfg.keyFields;
    registerDataSets_ = cfg.registerDataSets;
    setWindowTitle(cfg.caption);
}

void TfrmFind::showEvent(QShowEvent* event) {
    TSearchWindow::showEvent(event);
    // Every show the program asks for, not the window system's own (a restore from minimised).
    if (!event->spontaneous())
        FormShow();
}

void TfrmFind::FormShow() {
    edtProcura->clear();
    edtTotReg->clear();
    // An out-of-range InitialColumn, such as 5 for three columns, is ignored.
    if (InitialColumn >= 0 && InitialColumn < cboProcura->count())
        cboProcura->setCurrentIndex(InitialColumn);
    ConfigureByCode();
    if (SearchOnShow)
        RunGuarded([this] { btnProcuraClick(); });
    // Shown after ConfigureByCode, because the button depends on the configuration just chosen.
    btAtualizar->setVisible(!registryUpdateKind().isEmpty());
    edtProcura->setFocus();
}

bool TfrmFind::btnProcuraClick() {
    return search(-1);
}

bool TfrmFind::search(int orderColumn) {
    // At least the descriptor and one SQL line are needed, and a connection.
    if (configuration_.size() < 2 || !connection_)
        return false;
    FindRequest request;
    request.sqlLines = configuration_.mid(1);
    request.sqlParams = sqlParams_;
    request.column = cboProcura->currentIndex();
    request.text = edtProcura->text();
    request.subSearch = cbProcura->isChecked();
    request.orderColumn = orderColumn;
    request.keyFields = keyFields_;
    // An orderColumn of -1, from the button, leaves the ordering to BuildFindStatement. A title
    // click passes the clicked column.
    const FindStatement st = BuildFindStatement(columns_, request);
    if (!st.ok()) {
        // The search stops here: listing every row of a large register is not an answer.
        if (st.status == FindStatement::InvalidDate)
            ShowError(st.message());
        else
            ShowWarning(st.message());
        return false;
    }
    // The wait cursor lasts from here to the end of the function, covering both queries.
    CursorGuard cursor;
    model_->clear();
    auto query = std::make_unique<SqlQuery>(connection_, st.sql);
    query->setParams(st.params);
    query->open();
    SqlQuery count(connection_, st.countSql);
    count.setParams(st.params);
    count.open();
    // The total comes from the count query, not from the rows fetched, and is handed to the model
    // with the open query.
    total_ = count.value(0).toLongLong();
    count.close();
    FindListing listing{connection_, st.sql, st.listingSql, st.params, st.orderedColumn, false, st.orderKeys};
    if (st.orderedColumn >= 0) {
        const FindColumnKind kind = columns_.at(st.orderedColumn).kind;
        // Str and Cot columns are marked as text-ordered for the listing. Every other kind is not.
        listing.textOrder = kind == FindColumnKind::Str || kind == FindColumnKind::Cot;
    }
    // The model takes ownership of the open query.
    model_->reset(std::move(query), listing, total_);
    // Fields the SELECT carries beyond the descriptor (a key the registry reads) stay unseen.
    for (int c = 0; c < model_->columnCount(); ++c)
        dbgProcura->setColumnHidden(c, c >= columns_.size());
    applyDisplayWidths();
    if (model_->rowCount() > 0)
        dbgProcura->selectRow(0);
    dbgProcura->setFocus();
    edtTotReg->setText(FormatFindTotal(total_));
    return true;
}

void TfrmFind::applyDisplayWidths() {
    static const QList<QPair<QString, int>> widths{{"nome_cl", 30}, {"nome_us", 30}, {"cidade_cl", 17},
                                                   {"nome", 30},    {"cidade", 17},  {"cidade_RE", 17},
                                                   {"nome_RE", 30}, {"COD_CC", 20},  {"DESC_CC", 95}};
    // Named fields get a width in characters: DESC_CC at an average of 7 pixels per character gets
    // 95 × 7 = 665 pixels.
    const int charWidth = dbgProcura->fontMetrics().averageCharWidth();
    for (int c = 0; c < columns_.size() && c < model_->columnCount(); ++c) {
        if (columns_[c].width > 0)
            dbgProcura->setColumnWidth(c, columns_[c].width);
        for (const auto& [field, chars] : widths) {
            // Runs after the descriptor width, so a listed field name overrides it. The field name
            // is matched case-insensitively.
            if (model_->fieldName(c).compare(field, Qt::CaseInsensitive) == 0)
                dbgProcura->setColumnWidth(c, chars * charWidth);
        }
    }
}

void TfrmFind::dbgProcuraTitleClick(int section) {
    // Clicks on hidden columns past the descriptor are ignored. A valid click reruns the whole
    // search ordered by that column.
    if (section >= 0 && section < columns_.size())
        search(section);
}

// Connected to textEdited, so setText from code never triggers a locate. There is nothing to
// locate before a search has listed rows.
void TfrmFind::edtProcuraChange(const QString& text) {
    if (model_->rowCount() == 0)
        return;
    const int column = cboProcura->currentIndex();
    // For a Tim column, incomplete input waits: empty text, four characters, or text ending in '/'
    // such as "12/".
    if (column >= 0 && column < columns_.size() && columns_[column].kind == FindColumnKind::Tim &&
        (text.isEmpty() || text.size() == 4 || text.endsWith('/')))
        return;
    locateTimer_->start();
}

void TfrmFind::locateNow() {
    // Stopped here because the method is public and may run before the timer fires.
    locateTimer_->stop();
    const QString text = edtProcura->text();
    if (text.isEmpty())
        return;
    // A row of -1 (nothing found) leaves the selection where it was.
    const int row = model_->locate(cboProcura->currentIndex(), text);
    if (row >= 0) {
        dbgProcura->selectRow(row);
        dbgProcura->scrollTo(model_->index(row, 0));
    }
}

bool TfrmFind::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the grid accepts the current row. Enter in any other watched widget searches,
        // and the key is consumed either way.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == dbgProcura)
                done(1);
            else
                RunGuarded([this] { btnProcuraClick(); });
            return true;
        }
        if (watched == edtProcura) {
            const int column = cboProcura->currentIndex();
            const bool intColumn =
                column >= 0 && column < columns_.size() && columns_[column].kind == FindColumnKind::Int;
            const QString t = key->text();
            // In an Int column, printable non-digits such as '-' or ',' are dropped. Non-printing
            // keys still reach the edit.
            if (intColumn && !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit())
                return true;
        }
    }
    return TSearchWindow::eventFilter(watched, event);
}

QAbstractItemView* TfrmFind::gridNamed(const QString& name) const {
    // Matches whatever name setGridName last set.
    return dbgProcura->objectName() == name ? dbgProcura : nullptr;
}

namespace {

TfrmFind::RegistryUpdateOpener& registryUpdateOpener() {
    // A single opener for the whole program, shared by every TfrmFind.
    static TfrmFind::RegistryUpdateOpener opener;
    return opener;
}

bool selectsAll(const QString& sql, const QStringList& words) {
    for (const QString& w : words) {
        // The match needs word boundaries on both sides, so CODIGO is not found inside COD_CODIGO
        // (the '_' is a word character). The query is joined with single spaces and upper-cased by
        // the caller, so "FROM CLIENTE" must appear with exactly one space.
        if (!QRegularExpression("\\b" + w + "\\b").match(sql).hasMatch())
            return false;
    }
    return true;
}

} // namespace

void TfrmFind::SetRegistryUpdateOpener(RegistryUpdateOpener opener) {
    registryUpdateOpener() = std::move(opener);
}

QString TfrmFind::registryUpdateKind() const {
    if (!registryUpdateOpener() || configuration_.isEmpty())
        return {};
    // The descriptor test is case-sensitive and is checked before the SQL.
    if (configuration_.first().contains(QLatin1String("Fornecedor")))
        return QStringLiteral("Fornecedor");
    const QString sql = configuration_.mid(1).join(u' ').toUpper();
    if (selectsAll(sql, {"FROM FORNECEDOR", "CODIGO", "UF", "CNPJ_FO"}))
        return QStringLiteral("Fornecedor");
    if (selectsAll(sql, {"FROM CLIENTE", "COD_CL", "UF_CL", "CGC_CL"}))
        return QStringLiteral("Cliente");
    return {};
}

void TfrmFind::btAtualizarClick() {
    const QString kind = registryUpdateKind();
    if (kind.isEmpty() || !hasRows())
        return;
    const bool supplier = kind == QLatin1String("Fornecedor");
    bool ok = false;
    // A code that is not an integer opens nothing.
    const int code = currentValue(supplier ? QStringLiteral("CODIGO") : QStringLiteral("COD_CL")).toInt(&ok);
    if (!ok)
        return;
    registryUpdateOpener()(this, kind, code, currentValue(supplier ? QStringLiteral("UF") : QStringLiteral("UF_CL")),
                           currentValue(supplier ? QStringLiteral("CNPJ_FO") : QStringLiteral("CGC_CL")));
}

bool TfrmFind::hasRows() const {
    return model_->rowCount() > 0;
}

QString TfrmFind::currentValue(const QString& field) const {
    const QModelIndex current = dbgProcura->currentIndex();
    // With no current index, the first row is used. With no rows, -1 is passed on.
    const int row = current.isValid() ? current.row() : (hasRows() ? 0 : -1);
    return model_->text(row, model_->fieldIndex(field));
}

TSearchWindow::Handler TfrmFind::swapDoubleClick(Handler handler) {
    // Returns the previous handler so that the caller can put it back afterwards.
    std::swap(doubleClick_, handler);
    return handler;
}

void TfrmFind::done(int result) {
    // A reject, or an accept with no rows, leaves the previous Result values as they were.
    if (result == 1 && hasRows()) {
        const QModelIndex current = dbgProcura->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        ResultText = model_->text(row, 0);
        bool ok = false;
        const int code = ResultText.trimmed().toInt(&ok);
        // The first column is trimmed and then converted: " 42 " gives 42, "A1" gives -1.
        ResultCode = ok ? code : -1;
        // With a single column, the description repeats the code text.
        ResultDescription = columns_.size() > 1 ? model_->text(row, 1) : ResultText;
    }
    TSearchWindow::done(result);
}
