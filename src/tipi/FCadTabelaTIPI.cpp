/*
 * Shows a two-tab window over the TIPI data module: a sections grid with a code search and a
 * description filter, and an items grid for the section that was opened. Grids follow the module's
 * datasets through models that keep the grid's current row and the dataset's current row in step.
 * All user actions run inside RunGuarded, and the bottom bar's progress label and bar are driven
 * only by the module's progress signals. Whether the window is a search (it returns a chosen code
 * through finish) or a maintenance view (insert, delete, rate editing, list generation) is decided
 * when the window is shown, from whether it is an MDI child.
 */
#include "tipi/FCadTabelaTIPI.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "data/DataSetRoutines.h"
#include "data/Field.h"
#include "kit/Guard.h"
#include "kit/uMDButton.h"
#include "tipi/TipiButtons.h"
#include "tipi/DTabelaTIPI.h"
#include "tipi/PfNovoNcm.h"
#include "tipi/TipiItemsModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Alternate row colour of the sections grid, and of the items grid only in search mode;
// maintenance clears it on the items.
const QColor SectionsAlternateColour(0xD7, 0xFF, 0xFF);


// Grids start read-only with one whole row selectable. btnAbrirTabelaClick later gives the items
// grid edit triggers in maintenance mode.
QTableView* makeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Read-only box for the current row's DESC_COMPLETA_TT, capped at 70 pixels high.
QPlainTextEdit* makeDescription(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setMaximumHeight(70);
    return memo;
}

// The grid and the dataset keep the same current row.
void followCurrentRow(QTableView* grid, DataSetModel* model, const std::function<void()>& changed) {
    // Both directions compare rows before moving, so a change made on one side does not come back
    // from the other. A dataset row of -1 (no row) selects nothing, but the descriptions still
    // refresh, and after every model reset as well.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [model](const QModelIndex& current) {
                         if (current.isValid() && current.row() != model->currentRow())
                             model->setCurrentRow(current.row());
                     });
    QObject::connect(model, &DataSetModel::currentRowChanged, grid, [grid, changed](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->selectRow(row);
        changed();
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [changed] { changed(); });
}

// A field the dataset lacks is skipped without error.
void showColumn(ClientDataSet& dataSet, const char* name, const QString& label) {
    if (Field* field = dataSet.findField(QLatin1String(name))) {
        field->setDisplayLabel(label);
        field->setVisible(true);
    }
}

} // namespace

// Without a connection the window uses the main connection and reads its addresses and credentials
// from the system context. With a connection passed in, the caller must configure the module
// through it. The fields are laid out only after OpenSections, since the sections dataset has no
// fields until it is opened.
TfrmCadTabelaTIPI::TfrmCadTabelaTIPI(QWidget* owner, SqlConnection* connection)
    : TfMdiChild(owner, QStringLiteral("TfrmCadTabelaTIPI")),
      dm_(new TdmTabelaTIPI(connection ? connection : Sistema().MainConnection(), this)) {
    setObjectName(QStringLiteral("frmCadTabelaTIPI"));
    setWindowTitle(QStringLiteral("Tabela TIPI - NCM"));
    if (!connection)
        dm_->ConfigureFromSistema();
    build();
    dm_->OpenSections();
    layoutSectionFields();
    resultado_.clear();
    pgcTabTipi_->setCurrentIndex(0);
}

TfrmCadTabelaTIPI::~TfrmCadTabelaTIPI() {
    DetachDataControls(this);
}

// The bottom bar must exist before the connections below, which use its buttons and progress
// widgets. The new-NCM dialog's callback returns InsertItem's result, so a refused code is
// reported back to that dialog.
void TfrmCadTabelaTIPI::build() {
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    pgcTabTipi_ = new QTabWidget(this);
    pgcTabTipi_->setObjectName(QStringLiteral("pgcTabTipi"));
    pgcTabTipi_->addTab(buildSectionsTab(), QStringLiteral("Seções"));
    pgcTabTipi_->addTab(buildItemsTab(), QStringLiteral("Tabela TIPI / NCM"));
    layout->addWidget(pgcTabTipi_, 1);
    layout->addWidget(buildBottomBar());
    novoNcm_ = new PfNovoNcm(this, [this](const QString& code, const QString& description, const QString& unit) {
        return dm_->InsertItem(code, description, unit);
    });

    connect(pgcTabTipi_, &QTabWidget::currentChanged, this, [this](int index) {
        RunGuarded([&] { pgcTabTipiChange(index); });
    });
    connect(edFiltroSecao_, &QLineEdit::textChanged, this, [this](const QString& text) {
        RunGuarded([&] { dm_->SetSectionFilter(text); });
    });
    connect(edFiltroItem_, &QLineEdit::textChanged, this, [this](const QString& text) {
        RunGuarded([&] { dm_->SetItemFilter(text); });
    });
    // Uses textEdited, so only typing moves the sections; setting the text from code does not.
    connect(edCodigo_, &QLineEdit::textEdited, this, [this](const QString& text) {
        RunGuarded([&] { edCodigoChange(text); });
    });
    // Wraps a member handler so that its exceptions are caught by RunGuarded like those of every
    // other action.
    auto click = [this](TMDButton* button, void (TfrmCadTabelaTIPI::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    };
    click(btnAbrirTabela_, &TfrmCadTabelaTIPI::btnAbrirTabelaClick);
    click(btnFechar_, &TfrmCadTabelaTIPI::btnFecharClick);
    click(btnSelecionar_, &TfrmCadTabelaTIPI::btnSelecionarClick);
    click(btnInserir_, &TfrmCadTabelaTIPI::btnInserirClick);
    click(btnExcluir_, &TfrmCadTabelaTIPI::btnExcluirClick);
    click(btnAtualizar_, &TfrmCadTabelaTIPI::btnAtualizarClick);
    click(btnGeraLista_, &TfrmCadTabelaTIPI::btnGeraListaClick);
    // Double-clicking an item goes through itemDoubleClicked, which acts only in search mode.
    // Double-clicking a section opens it, like the Abrir tabela button.
    connect(dbgTabTipi_, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { itemDoubleClicked(); }); });
    connect(dbgSecoes_, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btnAbrirTabelaClick(); }); });

    connect(dm_, &TdmTabelaTIPI::progressStarted, this, [this](const QString& text, int maximum) {
        lbProgresso_->setText(text);
        // A maximum of 0, as for an empty file, becomes a range of 0 to 1, because a 0 to 0 range
        // would make QProgressBar show a busy bar.
        pbProgresso_->setRange(0, qMax(1, maximum));
        pbProgresso_->setValue(0);
        lbProgresso_->show();
        pbProgresso_->show();
    });
    connect(dm_, &TdmTabelaTIPI::progressPosition, pbProgresso_, &QProgressBar::setValue);
    connect(dm_, &TdmTabelaTIPI::progressClosed, this, [this] {
        lbProgresso_->hide();
        pbProgresso_->hide();
    });
    // The buttons come back whether or not the run succeeded; the ok flag is not used.
    connect(dm_, &TdmTabelaTIPI::downloadRunFinished, this, [this] { setRunning(false); });
}

QWidget* TfrmCadTabelaTIPI::buildSectionsTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSecoes"));
    auto* layout = new QVBoxLayout(page);
    auto* filters = new QGridLayout;
    edFiltroSecao_ = new QLineEdit(page);
    edFiltroSecao_->setObjectName(QStringLiteral("edFiltroSecao"));
    edCodigo_ = new QLineEdit(page);
    edCodigo_->setObjectName(QStringLiteral("edCodigo"));
    // A section code is matched by prefix in edCodigoChange, so at most four characters are typed.
    edCodigo_->setMaxLength(4);
    edCodigo_->setMaximumWidth(80);
    btnAbrirTabela_ = MakeTipiButton(QStringLiteral("Abrir tabela"), QStringLiteral("ABRIR"), page, "btnAbrirTabela");
    filters->addWidget(new QLabel(QStringLiteral("Código"), page), 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("Filtro na descrição"), page), 0, 1);
    filters->addWidget(edCodigo_, 1, 0);
    filters->addWidget(edFiltroSecao_, 1, 1);
    filters->addWidget(btnAbrirTabela_, 1, 2);
    filters->setColumnStretch(1, 1);
    layout->addLayout(filters);
    dbgSecoes_ = makeGrid(page, "dbgSecoes");
    secoesModel_ = new DataSetModel(&dm_->cdsSecoes(), dbgSecoes_);
    secoesModel_->setAlternateRowColor(SectionsAlternateColour);
    dbgSecoes_->setModel(secoesModel_);
    layout->addWidget(dbgSecoes_, 1);
    mmDescSecao_ = makeDescription(page, "mmDescSecao");
    layout->addWidget(mmDescSecao_);
    followCurrentRow(dbgSecoes_, secoesModel_, [this] { showDescriptions(); });
    return page;
}

QWidget* TfrmCadTabelaTIPI::buildItemsTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabItens"));
    auto* layout = new QVBoxLayout(page);
    auto* header = new QGridLayout;
    edSecaoCodigo_ = new QLineEdit(page);
    edSecaoCodigo_->setObjectName(QStringLiteral("edSecaoCodigo"));
    edSecaoCodigo_->setReadOnly(true);
    edSecaoCodigo_->setMaximumWidth(80);
    edSecaoDescricao_ = new QLineEdit(page);
    edSecaoDescricao_->setObjectName(QStringLiteral("edSecaoDescricao"));
    edSecaoDescricao_->setReadOnly(true);
    edFiltroItem_ = new QLineEdit(page);
    edFiltroItem_->setObjectName(QStringLiteral("edFiltroItem"));
    header->addWidget(new QLabel(QStringLiteral("Seção"), page), 0, 0);
    header->addWidget(edSecaoCodigo_, 1, 0);
    header->addWidget(edSecaoDescricao_, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Filtro na descrição"), page), 2, 0, 1, 2);
    header->addWidget(edFiltroItem_, 3, 0, 1, 2);
    header->setColumnStretch(1, 1);
    layout->addLayout(header);
    dbgTabTipi_ = makeGrid(page, "dbgTabTipi");
    // The items model is given ApplyItems as a callback, so rate edits made in the grid can be
    // written to the database.
    itemsModel_ = new TipiItemsModel(&dm_->cdsItens(), [this] { dm_->ApplyItems(); }, dbgTabTipi_);
    itemsModel_->setAlternateRowColor(SectionsAlternateColour);
    dbgTabTipi_->setModel(itemsModel_);
    layout->addWidget(dbgTabTipi_, 1);
    mmDescItem_ = makeDescription(page, "mmDescItem");
    layout->addWidget(mmDescItem_);
    followCurrentRow(dbgTabTipi_, itemsModel_, [this] { showDescriptions(); });
    return page;
}

QWidget* TfrmCadTabelaTIPI::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnBotoes"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    btnFechar_ = MakeTipiButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), bar, "btnFechar");
    btnSelecionar_ = MakeTipiButton(QStringLiteral("Selecionar"), QStringLiteral("OK"), bar, "btnSelecionar");
    btnInserir_ = MakeTipiButton(QStringLiteral("Inserir"), QStringLiteral("NOVO"), bar, "btnInserir");
    btnExcluir_ = MakeTipiButton(QStringLiteral("Excluir"), QStringLiteral("EXCLUIR"), bar, "btnExcluir");
    btnAtualizar_ = MakeTipiButton(QStringLiteral("Atualizar Tabela NCM"), QStringLiteral("ATUALIZAR"), bar, "btnAtualizar");
    btnGeraLista_ = MakeTipiButton(QStringLiteral("Gera Arquivo Lista NCM"), QStringLiteral("EXPORTAR"), bar, "btnGeraLista");
    lbProgresso_ = new QLabel(bar);
    lbProgresso_->setObjectName(QStringLiteral("lbProgresso"));
    // The text gives way, never the buttons' captions.
    lbProgresso_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbProgresso_->setMinimumWidth(120);
    // Each button keeps at least its size-hint width, so its caption is never cut when the label
    // shrinks.
    for (TMDButton* button : {btnFechar_, btnSelecionar_, btnInserir_, btnExcluir_, btnAtualizar_, btnGeraLista_})
        button->setMinimumWidth(qMax(button->minimumWidth(), button->sizeHint().width()));
    pbProgresso_ = new QProgressBar(bar);
    pbProgresso_->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso_->setMaximumWidth(220);
    lbProgresso_->hide();
    pbProgresso_->hide();
    // Selecionar stays hidden until FormShow finds search mode and disabled until a section is
    // opened. Inserir and Excluir appear with the items tab in maintenance mode, and Gera Lista
    // appears only after Ctrl+Shift+L.
    btnSelecionar_->hide();
    btnSelecionar_->setEnabled(false);
    btnInserir_->hide();
    btnExcluir_->hide();
    btnGeraLista_->hide();
    layout->addWidget(btnAtualizar_);
    layout->addWidget(btnGeraLista_);
    layout->addWidget(lbProgresso_);
    layout->addWidget(pbProgresso_);
    layout->addStretch();
    layout->addWidget(btnInserir_);
    layout->addWidget(btnExcluir_);
    layout->addWidget(btnSelecionar_);
    layout->addWidget(btnFechar_);
    return bar;
}

// Every field is hidden first, so only the code and description columns show. This runs again
// after each run, because the run reopens the sections.
void TfrmCadTabelaTIPI::layoutSectionFields() {
    ClientDataSet& ds = dm_->cdsSecoes();
    for (int i = 0; i < ds.fieldCount(); ++i)
        ds.field(i)->setVisible(false);
    showColumn(ds, "CODIGO_TT", QStringLiteral("Código"));
    showColumn(ds, "DESC_TT", QStringLiteral("Descrição"));
    dbgSecoes_->setColumnWidth(0, 80);
    showDescriptions();
}

void TfrmCadTabelaTIPI::layoutItemFields() {
    ClientDataSet& ds = dm_->cdsItens();
    for (int i = 0; i < ds.fieldCount(); ++i)
        ds.field(i)->setVisible(false);
    showColumn(ds, "CODIGO_TT", QStringLiteral("Código"));
    showColumn(ds, "DESC_TT", QStringLiteral("Descrição"));
    showColumn(ds, "UN_TRIB_TT", QStringLiteral("UN Trib."));
    showColumn(ds, "ALIQ_RET_TT", QStringLiteral("Aliq. RET"));
    // Aliq. RET is visible only in maintenance, where it can be edited.
    if (Field* rate = ds.findField(QStringLiteral("ALIQ_RET_TT")))
        rate->setVisible(itemsModel_->maintenance());
    dbgTabTipi_->setColumnWidth(0, 80);
    dbgTabTipi_->setColumnWidth(1, 400);
    dbgTabTipi_->setColumnWidth(2, 90);
    showDescriptions();
}

// A closed or empty dataset shows an empty box rather than a stale description.
void TfrmCadTabelaTIPI::showDescriptions() {
    ClientDataSet& sections = dm_->cdsSecoes();
    mmDescSecao_->setPlainText(sections.isActive() && !sections.isEmpty()
                                   ? sections.value(QStringLiteral("DESC_COMPLETA_TT")).toString()
                                   : QString());
    ClientDataSet& items = dm_->cdsItens();
    mmDescItem_->setPlainText(items.isActive() && !items.isEmpty() ? items.value(QStringLiteral("DESC_COMPLETA_TT")).toString()
                                                                   : QString());
}

void TfrmCadTabelaTIPI::FormShow() {
    TfMdiChild::FormShow();
    // The base empties the edits at the first showing; the descriptions come back.
    showDescriptions();
    // A window not shown as an MDI child is a search. Such a window loses the refresh buttons and
    // gains Selecionar.
    searchMode_ = !isMdiChild();
    if (searchMode_) {
        btnSelecionar_->show();
        btnAtualizar_->hide();
        btnGeraLista_->hide();
    }
}

void TfrmCadTabelaTIPI::FormClose(QCloseEvent* event) {
    // A rate being typed is stored before the window goes.
    if (dm_->cdsItens().isActive() && dm_->cdsItens().state() != ClientDataSet::State::Browse) {
        if (!RunGuarded([this] {
                dm_->cdsItens().post();
                dm_->ApplyItems();
            })) {
            event->ignore();
            return;
        }
    }
    TfMdiChild::FormClose(event);
}

void TfrmCadTabelaTIPI::keyPressEvent(QKeyEvent* event) {
    // Only Ctrl+Shift+L with exactly those two modifiers opens the maintenance function; any other
    // key goes to the base class.
    if (event->key() == Qt::Key_L && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        ShowMaintenanceFunction();
        return;
    }
    TfMdiChild::keyPressEvent(event);
}

void TfrmCadTabelaTIPI::ShowMaintenanceFunction() {
    // Has no effect in search mode. Otherwise it marks the maintenance function as shown and
    // reveals Gera Lista.
    if (searchMode_)
        return;
    maintenanceShown_ = true;
    btnGeraLista_->show();
}

void TfrmCadTabelaTIPI::edCodigoChange(const QString& text) {
    if (!edFiltroSecao_->text().isEmpty())
        edFiltroSecao_->clear(); // reopens every section
    if (!text.isEmpty())
        dm_->cdsSecoes().locate(QStringLiteral("CODIGO_TT"), text, ClientDataSet::LocatePartialKey);
}

void TfrmCadTabelaTIPI::btnAbrirTabelaClick() {
    ClientDataSet& sections = dm_->cdsSecoes();
    if (!sections.isActive() || sections.isEmpty())
        return;
    const QString code = sections.value(QStringLiteral("CODIGO_TT")).toString();
    edSecaoCodigo_->setText(code);
    edSecaoDescricao_->setText(sections.value(QStringLiteral("DESC_TT")).toString());
    // Blocks the clearing of the filter from calling SetItemFilter before the new section is open;
    // OpenItems clears the filter itself anyway.
    const QSignalBlocker blockFilter(edFiltroItem_);
    edFiltroItem_->clear();
    itemsModel_->setMaintenance(!searchMode_);
    itemsModel_->setAlternateRowColor(searchMode_ ? SectionsAlternateColour : QColor());
    dbgTabTipi_->setEditTriggers(searchMode_ ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                   | QAbstractItemView::AnyKeyPressed);
    dm_->OpenItems(code);
    layoutItemFields();
    {
        // Blocked, so switching tabs here does not call pgcTabTipiChange, which would open the
        // items a second time.
        const QSignalBlocker blockTabs(pgcTabTipi_);
        pgcTabTipi_->setCurrentIndex(1);
    }
    btnSelecionar_->setEnabled(true);
    if (!searchMode_) {
        btnInserir_->show();
        btnExcluir_->show();
    }
}

// Switching to the items tab by hand reopens the current section's items. Leaving that tab
// disables Selecionar and hides Inserir and Excluir.
void TfrmCadTabelaTIPI::pgcTabTipiChange(int index) {
    if (index == 1) {
        btnAbrirTabelaClick();
        return;
    }
    btnSelecionar_->setEnabled(false);
    btnInserir_->hide();
    btnExcluir_->hide();
}

void TfrmCadTabelaTIPI::btnSelecionarClick() {
    ClientDataSet& items = dm_->cdsItens();
    if (!items.isActive() || items.isEmpty())
        return;
    // The chosen code stays in resultado_, which the constructor empties, so a cancelled search
    // leaves it empty.
    resultado_ = items.value(QStringLiteral("CODIGO_TT")).toString();
    finish(mrOk);
}

// Returns the handler it replaces, so a caller can put the old one back later.
TfrmCadTabelaTIPI::DoubleClick TfrmCadTabelaTIPI::swapDoubleClick(DoubleClick handler) {
    DoubleClick previous = std::move(doubleClick_);
    doubleClick_ = std::move(handler);
    return previous;
}

void TfrmCadTabelaTIPI::itemDoubleClicked() {
    // Acts only in search mode and after a section is open, when Selecionar is enabled. A handler
    // set through swapDoubleClick takes the place of the selection.
    if (!searchMode_ || !btnSelecionar_->isEnabled())
        return;
    if (doubleClick_) {
        doubleClick_();
        return;
    }
    btnSelecionarClick();
}

void TfrmCadTabelaTIPI::btnFecharClick() {
    finish(mrCancel);
}

// A finish_ callback comes first; otherwise a modal window gets its result; otherwise the window
// closes.
void TfrmCadTabelaTIPI::finish(int result) {
    if (finish_) {
        finish_(result);
        return;
    }
    if (ShownModal()) {
        setModalResult(result);
        return;
    }
    close();
}

void TfrmCadTabelaTIPI::btnInserirClick() {
    // Needs an opened section, whose code is passed to the dialog.
    if (edSecaoCodigo_->text().isEmpty())
        return;
    novoNcm_->Execute(edSecaoCodigo_->text());
}

void TfrmCadTabelaTIPI::btnExcluirClick() {
    dm_->DeleteItem();
}

// During a run the actions that would reopen or edit data are disabled and the row buttons are
// hidden. Afterwards only the buttons that fit the current tab and mode come back.
void TfrmCadTabelaTIPI::setRunning(bool running) {
    btnAtualizar_->setEnabled(!running);
    btnGeraLista_->setEnabled(!running);
    btnAbrirTabela_->setEnabled(!running);
    if (running) {
        btnInserir_->hide();
        btnExcluir_->hide();
        btnSelecionar_->hide();
        return;
    }
    // The buttons of the page the window is on come back.
    if (pgcTabTipi_->currentIndex() == 1 && !searchMode_) {
        btnInserir_->show();
        btnExcluir_->show();
    }
    if (searchMode_)
        btnSelecionar_->show();
    layoutSectionFields();
}

void TfrmCadTabelaTIPI::btnAtualizarClick() {
    setRunning(true);
    // A refused start (a run already going, or no download address) sends no downloadRunFinished,
    // so the buttons are restored here.
    if (!dm_->StartDownloadRun())
        setRunning(false);
}

void TfrmCadTabelaTIPI::btnGeraListaClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor even when BuildNcmListFile throws, before the click
    // wrapper's RunGuarded reports the error.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    dm_->BuildNcmListFile();
}
