/*
 * Runs the unit-box lot window: it builds the screen, binds two grids to the lot's items and scan
 * log, and turns scanner reads, button clicks and F2..F8 into calls on TLoteCxUnitData. The
 * LotStation it creates may add a banner, a size panel and a collector button, and it can also
 * feed codes and keys in. Each user action runs inside RunGuarded. The lot fields, box counter and
 * message box are not written by the actions. They are refreshed by slots tied to the data
 * object's and datasets' signals, so a change made anywhere shows up on screen. Focus is kept on
 * the barcode field after each action.
 */
#include "lot/FLoteCxUnit.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "data/DataSetRoutines.h"
#include "kit/Guard.h"
#include "kit/StandardImages.h"
#include "kit/uMDButton.h"
#include "kit/uMDEdit.h"
#include "kit/DlgDataGrid.h"
#include "lot/BurstRepaintGate.h"
#include "lot/LoteCxUnitData.h"
#include "lot/LotSignals.h"
#include "lot/LotPrinting.h"
#include "lot/LotStation.h"
#include "lot/LotTexts.h"
#include "lot/PfPesq.h"
#include "lot/PfResumoEtiq.h"
#include "utils/MessageBoxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Backgrounds for the read-only lot fields, for the scan message box, and for every other row of
// the items grid.
const QColor LotFieldColour(251, 252, 224);
const QColor MessageColour(254, 255, 221);
const QColor ItemsAlternateColour(217, 255, 217);
// During a long run of scans the field, banner, message and counter are painted this often.
constexpr int BurstRepaintMaxHoldMs = 250;

// Works on a copy of the base font, so the widget's own font is left as it is.
QFont pixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The selector names only the two edit classes, so a style set on a field does not pass to widgets
// of other types inside it.
QString backgroundStyle(const QColor& colour) {
    return QStringLiteral("QLineEdit, QPlainTextEdit { background-color: %1; }").arg(colour.name());
}

// The scan log's row colours by result letter: refusals red or yellow, acceptances green,
// always with black text so the colour never hides the code.
DataSetModel::RowColors codAtuColours(const DataRow& row, int statusField) {
    // The caller looks up statusField once. Any letter other than the five listed leaves both
    // colours invalid, so no colour is set for that row.
    const QString status = row.value(statusField).toString();
    DataSetModel::RowColors colours;
    if (status == QLatin1String("E") || status == QLatin1String("C"))
        colours.background = QColor(255, 128, 128);
    else if (status == QLatin1String("D") || status == QLatin1String("B"))
        colours.background = QColor(255, 255, 0);
    else if (status == QLatin1String("A"))
        colours.background = QColor(128, 255, 128);
    // Text is forced to black only when a background was chosen; uncoloured rows keep the grid's
    // normal text colour.
    if (colours.background.isValid())
        colours.foreground = Qt::black;
    return colours;
}

// Accepts both the main Return key and the keypad Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// Delegates to the full constructor with the program-wide system context.
TfrmLoteCxUnit::TfrmLoteCxUnit(QWidget* owner, const QString& caminhoTela)
    : TfrmLoteCxUnit(owner, caminhoTela, Sistema()) {}

TfrmLoteCxUnit::TfrmLoteCxUnit(QWidget* owner, const QString& caminhoTela, TSistema& sistema)
    : TfMdiChild(owner, caminhoTela) {
    setObjectName(QStringLiteral("frmLoteCxUnit"));
    setWindowTitle(QStringLiteral("Lote de Caixa Unitária"));
    // Binds the datasets to the main connection and reads the lot settings; no lot is open yet.
    data_ = new TLoteCxUnitData(sistema, this);
    // Must come after data_, since the station is built on it, and before buildScreen, which asks
    // the station for its banner, size panel and collector button.
    station_ = new LotStation(*data_, StationSettings::ReadFile(sistema.programFolder()), this);
    // The screen has to exist before connectHandlers and the repaint gate, because both use the
    // widget pointers it fills in.
    buildScreen();
    pfPesq_ = new PfPesq(*data_, this);
    pfResumoEtiq_ = new PfResumoEtiq(*data_, this);
    // Connects only after buildScreen has created every button and field.
    connectHandlers();
    // What a scanner's run repaints beyond the grids: the grids themselves show every code at
    // once, these catch up when the keys pause.
    QList<QWidget*> catchingUp{edCodBar_, edMensagem_, edTotCaixas_};
    // The outcome banner is added only when the station has outcome signals; otherwise only the
    // three widgets are held back.
    if (LotSignals* outcome = station_->outcomeSignals())
        catchingUp << outcome->banner();
    // The gate watches the barcode field. Keys closer together than the station's burst gap count
    // as one run, and the listed widgets are painted at most every 250 ms while the run lasts.
    new BurstRepaintGate(edCodBar_, catchingUp, station_->settings().burstKeyGapMs, BurstRepaintMaxHoldMs,
                         this);
    // Two callbacks are handed to the station: a key goes to FormKeyDown, as an F-key pressed here
    // would, and a code goes through the barcode field.
    station_->AttachWindow(
        this, edCodBar_, [this](int key) { FormKeyDown(key); },
        [this](const QString& code) {
            // Puts the code in the field first, so scanText sees the same state as when the
            // operator types a code and presses Enter, and a refused code stays visible.
            edCodBar_->setText(code);
            scanText(code);
        });
    // Starting size; the layouts take over from here.
    resize(1185, 525);
}

TfrmLoteCxUnit::~TfrmLoteCxUnit() {
    // The grids stop looking at the datasets before either goes.
    DetachDataControls(this);
}

// ---------------------------------------------------------------------------------------------
// Layout

TMDButton* TfrmLoteCxUnit::makeButton(const QString& caption, const QString& action, const char* name,
                                      QWidget* parent) {
    auto* button = new TMDButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setImageList(&imPadrao());
    button->setAction(action);
    // Buttons never take focus, so clicking one leaves the cursor in the barcode field and the
    // next scan still lands there.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(140, 26);
    return button;
}

void TfrmLoteCxUnit::buildScreen() {
    // The bands are stacked top to bottom. Only the middle gets stretch 1, so it takes all spare
    // height.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(buildTopBand());
    column->addWidget(buildBarcodeBand());
    // The station may return no banner, in which case nothing is added.
    if (QWidget* banner = station_->CreateBanner(this))
        column->addWidget(banner);
    column->addWidget(buildMiddle(), 1);
    column->addWidget(buildBottomBand());
}

QWidget* TfrmLoteCxUnit::buildTopBand() {
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnTop"));
    band->setFrameShape(QFrame::StyledPanel);
    const QFont labelFont = pixelFont(font(), 13, true);
    // Both helpers capture band and labelFont by reference; they are only called inside this
    // method.
    auto label = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, band);
        l->setObjectName(QLatin1String(name));
        l->setFont(labelFont);
        return l;
    };
    auto lotField = [&](const char* name, int width) {
        auto* field = new QLineEdit(band);
        field->setObjectName(QLatin1String(name));
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        field->setStyleSheet(backgroundStyle(LotFieldColour));
        field->setFixedWidth(width);
        return field;
    };
    edNumLote_ = lotField("edNumLote", 90);
    edNumLote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edNumLote_->setFont(pixelFont(font(), 13, true));
    edDataLote_ = lotField("edDataLote", 150);
    edDescricao_ = new QLineEdit(band);
    edDescricao_->setObjectName(QStringLiteral("edDescricao"));
    // Matches the 100-character size of DESCRICAO_CL in the lot header.
    edDescricao_->setMaxLength(100);
    // Editable by mouse; Tab never lands here.
    edDescricao_->setFocusPolicy(Qt::ClickFocus);
    // Stays read-only until showLot finds a lot open; showLot then toggles it with every refresh.
    edDescricao_->setReadOnly(true);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(2);
    fields->addWidget(label(QStringLiteral("Lote nº"), "lbLote"), 0, 0);
    fields->addWidget(label(QStringLiteral("Data"), "lbData"), 0, 1);
    fields->addWidget(edNumLote_, 1, 0);
    fields->addWidget(edDataLote_, 1, 1);
    fields->addWidget(label(QStringLiteral("Descrição"), "lbDescricao"), 2, 0, 1, 3);
    fields->addWidget(edDescricao_, 3, 0, 1, 3);
    // The description spans columns 0 to 2. Column 2 takes the spare width, so the description
    // widens while the number and date keep their fixed widths.
    fields->setColumnStretch(2, 1);

    btnPesquisar_ = makeButton(QStringLiteral(" &Pesquisar [F2]"), QStringLiteral("PESQUISAR"), "btnPesquisar", band);
    btnNovo_ = makeButton(QStringLiteral(" &Novo [F3]"), QStringLiteral("NOVO"), "btnNovo", band);
    btnGravar_ = makeButton(QStringLiteral(" &Gravar [F4]"), QStringLiteral("GRAVAR"), "btnGravar", band);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(btnPesquisar_);
    buttons->addWidget(btnNovo_);
    buttons->addWidget(btnGravar_);

    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 4, 6, 4);
    row->setSpacing(16);
    row->addLayout(fields, 1);
    row->addLayout(buttons);
    return band;
}

QWidget* TfrmLoteCxUnit::buildBarcodeBand() {
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnCodBar"));
    band->setFrameShape(QFrame::StyledPanel);
    auto* label = new QLabel(QStringLiteral("Código de Barras"), band);
    label->setObjectName(QStringLiteral("lbCodBar"));
    label->setFont(pixelFont(font(), 13, true));

    edCodBar_ = new TMDEdit(band);
    edCodBar_->setObjectName(QStringLiteral("edCodBar"));
    // Matches the 20-character COD_BARRAS column of the scan log, where every read is stored.
    edCodBar_->setMaxLength(20);
    edCodBar_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edCodBar_->setFont(pixelFont(font(), 16, true));
    edCodBar_->setFixedWidth(260);
    edCodBar_->setFocusPolicy(Qt::StrongFocus);
    edCodBar_->setHandlesEnter(true);
    label->setBuddy(edCodBar_);

    btnExcluir_ = makeButton(QStringLiteral(" &Excluir Caixa [F5]"), QStringLiteral("EXCLUIR"), "btnExcluir", band);

    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(label);
    row->addWidget(edCodBar_);
    row->addStretch(1);
    row->addWidget(btnExcluir_);
    return band;
}

QWidget* TfrmLoteCxUnit::buildMiddle() {
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("pnMeio"));

    dbgLoteCxUnitItens_ = new DlgDataGrid(middle);
    dbgLoteCxUnitItens_->setObjectName(QStringLiteral("dbgLoteCxUnitItens"));
    dbgLoteCxUnitItens_->setDataSet(data_->cdsLoteCxUnitItens());
    dbgLoteCxUnitItens_->setAlternateRowColor(ItemsAlternateColour);
    dbgLoteCxUnitItens_->setColumns({{QStringLiteral("CODIGO_CXUNIT_LI"), 90},
                                     {QStringLiteral("PROD"), 70},
                                     {QStringLiteral("DESC_PROD"), 200},
                                     {QStringLiteral("PADRON"), 70},
                                     {QStringLiteral("DESC_PADRON"), 160},
                                     {QStringLiteral("DESC_MARCA"), 130},
                                     {QStringLiteral("TAM"), 0}},
                                    QStringLiteral("TAM"));

    auto* right = new QWidget(middle);
    right->setObjectName(QStringLiteral("pnDireita"));
    right->setFixedWidth(320);
    auto* group = new QGroupBox(QStringLiteral(" Códigos Atualizados "), right);
    group->setObjectName(QStringLiteral("gbCodAtu"));
    dbgCodAtu_ = new DlgDataGrid(group);
    dbgCodAtu_->setObjectName(QStringLiteral("dbgCodAtu"));
    dbgCodAtu_->setDataSet(data_->cdsCodAtu());
    // Resolved once: the colours are asked for every cell on every repaint.
    const int statusField = data_->cdsCodAtu()->fieldIndex(QStringLiteral("STATUS"));
    dbgCodAtu_->dataModel()->setRowColors(
        [statusField](const DataRow& row) { return codAtuColours(row, statusField); });
    // The column is as wide as the widest day and time text in the grid's font, plus 12 pixels of
    // padding.
    const int timeWidth = dbgCodAtu_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12;
    dbgCodAtu_->setColumns({{QStringLiteral("DATA"), timeWidth},
                            {QStringLiteral("COD_BARRAS"), 64},
                            {QStringLiteral("PEDIDO"), 50},
                            {QStringLiteral("PEDIDO_ITEM"), 0}},
                           QStringLiteral("PEDIDO_ITEM"));
    // A selection would paint over the status colour of the current row; the colours are what
    // the operator reads, so the log shows none.
    dbgCodAtu_->setSelectionMode(QAbstractItemView::NoSelection);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    groupLayout->addWidget(dbgCodAtu_);

    auto* messageLabel = new QLabel(QStringLiteral("Mensagem"), right);
    messageLabel->setObjectName(QStringLiteral("lbMensagem"));
    messageLabel->setFont(pixelFont(font(), 13, true));
    edMensagem_ = new QPlainTextEdit(right);
    edMensagem_->setObjectName(QStringLiteral("edMensagem"));
    edMensagem_->setReadOnly(true);
    edMensagem_->setFocusPolicy(Qt::NoFocus);
    edMensagem_->setTabChangesFocus(true);
    edMensagem_->setStyleSheet(backgroundStyle(MessageColour));
    edMensagem_->setFont(pixelFont(font(), 13, true));
    // Room for three lines of message text, plus 12 pixels for the frame and margins.
    edMensagem_->setFixedHeight(3 * edMensagem_->fontMetrics().lineSpacing() + 12);

    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(2);
    rightColumn->addWidget(group, 1);
    rightColumn->addWidget(messageLabel);
    rightColumn->addWidget(edMensagem_);

    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(dbgLoteCxUnitItens_, 1);
    // The station may provide no size panel; the items grid then sits right next to the log
    // column.
    if (QWidget* sizes = station_->CreateSizePanel(middle))
        row->addWidget(sizes);
    row->addWidget(right);
    return middle;
}

QWidget* TfrmLoteCxUnit::buildBottomBand() {
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnBottom"));
    band->setFrameShape(QFrame::StyledPanel);
    btResumo_ = makeButton(QStringLiteral(" Exibir Resumo [F6]"), QStringLiteral("ABRIR_JANELA"), "btResumo", band);
    btnImp_ = makeButton(QStringLiteral(" &Imprimir [F7]"), QStringLiteral("IMPRIMIR"), "btnImp", band);
    auto* label = new QLabel(QStringLiteral("Total de Caixa(s)"), band);
    label->setObjectName(QStringLiteral("lbTotCaixas"));
    // The counter and its label use the largest font on the screen.
    label->setFont(pixelFont(font(), 19, true));
    edTotCaixas_ = new QLineEdit(band);
    edTotCaixas_->setObjectName(QStringLiteral("edTotCaixas"));
    edTotCaixas_->setReadOnly(true);
    edTotCaixas_->setFocusPolicy(Qt::NoFocus);
    edTotCaixas_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edTotCaixas_->setFont(pixelFont(font(), 19, true));
    edTotCaixas_->setStyleSheet(QStringLiteral("QLineEdit { color: blue; background-color: yellow; }"));
    edTotCaixas_->setFixedWidth(110);
    btnFechar_ = makeButton(QStringLiteral(" &Fechar [F8]"), QStringLiteral("FECHAR"), "btnFechar", band);

    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(btResumo_);
    row->addWidget(btnImp_);
    // The collector button exists only when the station creates one.
    if (QWidget* collector = station_->CreateCollectorButton(band))
        row->addWidget(collector);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(edTotCaixas_);
    row->addSpacing(24);
    row->addWidget(btnFechar_);
    return band;
}

// ---------------------------------------------------------------------------------------------
// Wiring

void TfrmLoteCxUnit::connectHandlers() {
    // Wraps a member handler so that every button click runs it through RunGuarded, the same path
    // that key presses and scans take.
    auto guarded = [this](void (TfrmLoteCxUnit::*handler)()) {
        return [this, handler] { RunGuarded([&] { (this->*handler)(); }); };
    };
    connect(btnPesquisar_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btnPesquisarClick));
    connect(btnNovo_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btnNovoClick));
    connect(btnGravar_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btnGravarClick));
    connect(btnExcluir_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btnExcluirClick));
    connect(btResumo_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btResumoClick));
    connect(btnImp_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btnImpClick));
    connect(btnFechar_, &QPushButton::clicked, this, guarded(&TfrmLoteCxUnit::btnFecharClick));

    // The key is passed by reference so that edCodBarKeyPress can zero it and swallow Enter.
    edCodBar_->setOnKeyDown([this](int& key, Qt::KeyboardModifiers modifiers) { edCodBarKeyPress(key, modifiers); });
    connect(edDescricao_, &QLineEdit::textEdited, this,
            [this](const QString& text) { RunGuarded([&] { edDescricaoEdited(text); }); });

    // Deleting or adding a box changes the count through this signal; the click handlers never set
    // the counter themselves.
    connect(data_, &TLoteCxUnitData::boxCountChanged, this, &TfrmLoteCxUnit::UpdateBoxCount);
    connect(data_, &TLoteCxUnitData::lotOpened, this, &TfrmLoteCxUnit::showLot);
    ClientDataSet* lot = data_->cdsLoteCxUnit();
    // A reset, a changed row or an inserted row of the header all repaint the lot fields. This
    // covers Open, Start, Renumber and description edits.
    connect(lot, &ClientDataSet::dataReset, this, &TfrmLoteCxUnit::showLot);
    connect(lot, &ClientDataSet::rowChanged, this, &TfrmLoteCxUnit::showLot);
    connect(lot, &ClientDataSet::rowsInserted, this, &TfrmLoteCxUnit::showLot);
    ClientDataSet* log = data_->cdsCodAtu();
    // The message box follows the log's current row. It also follows changes, removals (deleting a
    // box removes its accepted log line) and resets (opening a lot empties the log).
    connect(log, &ClientDataSet::currentRowChanged, this, &TfrmLoteCxUnit::showScanMessage);
    connect(log, &ClientDataSet::rowChanged, this, &TfrmLoteCxUnit::showScanMessage);
    connect(log, &ClientDataSet::rowsRemoved, this, &TfrmLoteCxUnit::showScanMessage);
    connect(log, &ClientDataSet::dataReset, this, &TfrmLoteCxUnit::showScanMessage);
}

void TfrmLoteCxUnit::FormShow() {
    // The base is called first, because it blanks the edits; only afterwards are the lot fields
    // and counter filled back in.
    TfMdiChild::FormShow();
    // The base empties every edit at the first showing; what a lot already open shows comes back.
    if (data_->IsLotOpen()) {
        showLot();
        UpdateBoxCount();
    }
    showScanMessage();
    edCodBar_->setFocus(Qt::OtherFocusReason);
    // After the window is up, so the question stands in front of the lot it is about.
    QTimer::singleShot(0, this, [this] {
        RunGuarded([&] { station_->OfferJournalRestore(); });
        edCodBar_->setFocus(Qt::OtherFocusReason);
    });
}

bool TfrmLoteCxUnit::focusNextPrevChild(bool next) {
    // The direction is ignored: both Tab and Shift+Tab land on the barcode field, and true stops
    // Qt from moving focus further.
    Q_UNUSED(next);
    edCodBar_->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfrmLoteCxUnit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses and shortcut overrides aimed at widgets are examined; everything else goes
    // straight to the base filter.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A key travels up from the focused control; it is acted on once, where it starts.
        const bool ours = widget == QApplication::focusWidget() && (widget == this || isAncestorOf(widget));
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys without a button (anything but F2..F8) go on to the base filter.
        if (ours && buttonForKey(key->key()) != nullptr) {
            // Taking the override keeps window shortcuts (Ctrl+F4 closing the sub-window, say)
            // from eating a function key that this screen owns.
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // Holding an F-key down clicks once; the auto-repeats are still consumed.
            if (!key->isAutoRepeat())
                FormKeyDown(key->key());
            return true;
        }
    }
    return TfMdiChild::eventFilter(watched, event);
}

QPushButton* TfrmLoteCxUnit::buttonForKey(int key) const {
    switch (key) {
    case Qt::Key_F2:
        return btnPesquisar_;
    case Qt::Key_F3:
        return btnNovo_;
    case Qt::Key_F4:
        return btnGravar_;
    case Qt::Key_F5:
        return btnExcluir_;
    case Qt::Key_F6:
        return btResumo_;
    case Qt::Key_F7:
        return btnImp_;
    case Qt::Key_F8:
        return btnFechar_;
    default:
        return nullptr;
    }
}

bool TfrmLoteCxUnit::FormKeyDown(int key) {
    QPushButton* button = buttonForKey(key);
    if (button == nullptr)
        return false;
    // As a click would: a disabled button (printing, for now) does nothing.
    button->click();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TfrmLoteCxUnit::edCodBarKeyPress(int& key, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(modifiers);
    // Only Enter triggers a scan; other keys reach the edit untouched. Modifiers are ignored, so
    // Shift+Enter scans too.
    if (!isEnter(key))
        return;
    // Zeroing the key keeps the edit from acting on the Enter after the scan.
    key = 0;
    scanText(edCodBar_->text());
}

void TfrmLoteCxUnit::scanText(const QString& text) {
    bool command = false;
    // Commands are checked first. If the station's check throws past RunGuarded, or the text was a
    // command, the field is cleared and no box scan is tried.
    if (!RunGuarded([&] { command = station_->HandleCommand(text); }) || command) {
        edCodBar_->clear();
        edCodBar_->setFocus(Qt::OtherFocusReason);
        return;
    }
    ScanResult result;
    const bool finished = RunGuarded([&] {
        // ProcessScan gives the result. A result that was not logged means no lot was open, so the
        // warning appears. ShowOutcome is called in both cases.
        result = data_->ProcessScan(text);
        if (!result.logged())
            ShowWarning(LotTexts::NoLotOpen());
        station_->ShowOutcome(text, result);
    });
    // Whatever the box came to, the field is ready for the next one; only a scan that could
    // not be taken at all (database error, no lot open) leaves the code there to be seen.
    if (finished && result.logged())
        edCodBar_->clear();
    edCodBar_->setFocus(Qt::OtherFocusReason);
}

void TfrmLoteCxUnit::btnPesquisarClick() {
    // Focus goes back to the barcode field once the modal search closes.
    pfPesq_->ShowModal();
    edCodBar_->setFocus(Qt::OtherFocusReason);
}

void TfrmLoteCxUnit::btnNovoClick() {
    data_->NewLot(); // the counter follows boxCountChanged
    // Focus moves to the description only when it can take it, so the operator can name the new
    // lot; otherwise focus stays where it was.
    if (edDescricao_->isVisible() && edDescricao_->isEnabled())
        edDescricao_->setFocus(Qt::OtherFocusReason);
}

void TfrmLoteCxUnit::btnGravarClick() {
    // Save returns notices that are turned into texts and shown. Failures are left to RunGuarded.
    LotTexts::Show(LotTexts::SaveNotices(data_->Save()));
    edCodBar_->setFocus(Qt::OtherFocusReason);
}

void TfrmLoteCxUnit::btnExcluirClick() {
    // With no boxes there is nothing to delete, so no question is asked.
    if (data_->BoxCount() == 0)
        return;
    if (!Confirm(QStringLiteral("Confirma a Exclusão da Caixa Unitária Selecionada?")))
        return;
    data_->DeleteSelectedBox(); // the counter follows boxCountChanged
}

void TfrmLoteCxUnit::btResumoClick() {
    // The summary dialog opens only when BuildSummary succeeds; a false result is reported as no
    // lot open.
    if (data_->BuildSummary())
        pfResumoEtiq_->ShowModal();
    else
        ShowWarning(LotTexts::NoLotOpen());
}

void TfrmLoteCxUnit::btnImpClick() { PrintLot(this, *data_); }

void TfrmLoteCxUnit::btnFecharClick() { close(); }

// ---------------------------------------------------------------------------------------------
// What the screen shows

void TfrmLoteCxUnit::UpdateBoxCount() { edTotCaixas_->setText(QString::number(data_->BoxCount())); }

void TfrmLoteCxUnit::showLot() {
    const ClientDataSet* lot = data_->cdsLoteCxUnit();
    const bool open = data_->IsLotOpen();
    // With no lot open, each field is set to the null text. The number and date use the fields'
    // display text, so any format set on them applies.
    auto text = [&](const char* name) {
        return open ? lot->fieldByName(QLatin1String(name))->displayText() : QString();
    };
    edNumLote_->setText(text("ID_CL"));
    edDataLote_->setText(text("DATA_CL"));
    const QString description = open ? lot->value(QStringLiteral("DESCRICAO_CL")).toString() : QString();
    // Setting the same text again would move the caret while the operator types.
    if (edDescricao_->text() != description)
        edDescricao_->setText(description);
    // A closed lot locks the description, and an open one unlocks it, on every refresh.
    edDescricao_->setReadOnly(!open);
}

void TfrmLoteCxUnit::showScanMessage() {
    const ClientDataSet* log = data_->cdsCodAtu();
    // Shows nothing when the log is empty or has no current row, for example right after Open
    // resets it.
    const bool any = RecordCountOf(log) > 0 && log->currentRow() >= 0;
    const QString message = any ? log->value(QStringLiteral("MSG")).toString() : QString();
    // The box is rewritten only when the text differs, so repeated signals do not reset its scroll
    // position.
    if (edMensagem_->toPlainText() != message)
        edMensagem_->setPlainText(message);
}

void TfrmLoteCxUnit::edDescricaoEdited(const QString& text) {
    QString refused;
    // When the data object refuses the text, a warning appears only if it named the refused
    // character. Either way showLot puts back the description the lot still holds.
    if (!data_->SetDescription(text, &refused)) {
        if (!refused.isEmpty())
            ShowWarning(LotTexts::DescriptionRefused(refused));
        showLot(); // the edit goes back to the description kept
    }
}
