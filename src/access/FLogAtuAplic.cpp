/*
 * Builds and runs the version log window. The constructor defines the dataset's fields, lays out
 * the grid, the description pane and the filter, and then fetches and fills the list at once, so a
 * failed request or parse throws out of construction. The grid shows cdsLog through a
 * DataSetModel. The model's current row and the view's selection are kept in step in both
 * directions, and every change of the current row reloads the HTML pane. The filter and the header
 * sort act on cdsLog itself, then resync the selection and the pane.
 */
#include "access/FLogAtuAplic.h"

#include "core/UGlobal.h"
#include "data/DataSetModel.h"
#include "kit/Guard.h"
#include "kit/SupportMenuRegistry.h"
#include "kit/uMDButton.h"
#include "utils/FileVersion.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTextBrowser>
#include <QStyledItemDelegate>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// Shows HTML without ever fetching anything: no images, style sheets or links from outside,
// and no scripts (the text engine has none).
class OfflineTextBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Every resource type and URL gets an empty value, so an img tag renders as a missing image
    // and a linked style sheet is simply ignored.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// A selected row above the release: background #0080FF, white text; other rows keep the
// view's own selection colours.
class VersionRowDelegate : public QStyledItemDelegate {
public:
    VersionRowDelegate(std::function<bool(int row)> aboveRelease, QObject* parent)
        : QStyledItemDelegate(parent), aboveRelease_(std::move(aboveRelease)) {}

protected:
    // The base fills the option from the model first, and only the two highlight colours are
    // replaced. Unselected rows therefore keep the background the model's row colours give them,
    // and this change shows only while the row is selected.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (aboveRelease_(index.row())) {
            option->palette.setColor(QPalette::Highlight, QColor(0x00, 0x80, 0xFF)); // 16744448
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        }
    }

private:
    std::function<bool(int row)> aboveRelease_;
};

// Forces the text to upper case after the base has handled each key, so pasted and typed text
// alike end up upper case.
class UpperCaseEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        // The position is taken after the key, because setText would otherwise move the cursor to
        // the end and typing in the middle of the text would jump.
        const int cursor = cursorPosition();
        // The comparison skips setText when nothing changed, for example after arrow keys, because
        // setText also clears the line edit's undo history.
        if (text() != text().toUpper()) {
            setText(text().toUpper());
            setCursorPosition(cursor);
        }
    }
};

} // namespace

// The address and release number are evaluated before the target constructor runs. A missing
// LogVersoes setting therefore throws before any widget of the window exists.
TfrmLogAtuAplic::TfrmLogAtuAplic(QWidget* owner, const QString& programKey, const QString& formName)
    : TfrmLogAtuAplic(owner, programKey, formName, versionlog::ServiceBaseUrl(Sistema()),
                      FileReleaseNumber(QCoreApplication::applicationFilePath())) {}

// Order matters: the fields must exist before build(), which asks the model for the VERSAO and
// DATA columns. LoadVersionLog runs last, so the grid and pane it refreshes already exist.
TfrmLogAtuAplic::TfrmLogAtuAplic(QWidget* owner, const QString& programKey, const QString& formName,
                                 const QString& serviceBaseUrl, int releaseNumber, const QString& extraCaFile)
    : TfMdiChild(owner, QStringLiteral("/LogAtuAplic")), serviceBaseUrl_(serviceBaseUrl), extraCaFile_(extraCaFile),
      releaseNumber_(releaseNumber) {
    setObjectName(QStringLiteral("frmLogAtuAplic"));
    // Opened from the support menu itself: its own support button stays hidden.
    setSupportButtonHidden(true);
    cdsLog_.setObjectName(QStringLiteral("cdsLog"));
    versionlog::CreateLogDataSet(cdsLog_);
    build();
    LoadVersionLog(programKey, formName);
}

// model_ is a child of this window and points at cdsLog_. That member is destroyed before the
// QObject base deletes the children, so the model is detached while the dataset still exists.
TfrmLogAtuAplic::~TfrmLogAtuAplic() {
    if (model_)
        model_->detach();
}

void TfrmLogAtuAplic::build() {
    setWindowTitle(QStringLiteral("Atualização do Aplicativo - Log de Versões"));
    resize(886, 499);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top, 1);

    auto* left = new QGroupBox(QStringLiteral("Atualizações * "), this);
    auto* leftLayout = new QVBoxLayout(left);
    dbgLog_ = new QTableView(left);
    dbgLog_->setObjectName(QStringLiteral("dbgLog"));
    model_ = new DataSetModel(&cdsLog_, this);
    model_->setAlternateRowColor(QColor(0xD7, 0xFF, 0xFF)); // 16777175
    // Rows above the running release get the red background that the note below explains, whether
    // or not they are selected. Other rows keep the model's alternating colour.
    model_->setRowColors([this](const DataRow& row) {
        DataSetModel::RowColors colours;
        if (versionlog::IsAboveRelease(row.value(QStringLiteral("VERSAO")).toInt(), releaseNumber_)) {
            colours.background = QColor(0xFF, 0x80, 0x80); // 8421631
            colours.foreground = Qt::black;
        }
        return colours;
    });
    dbgLog_->setModel(model_);
    dbgLog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgLog_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgLog_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Looked up once when the grid is built. If the column were missing (-1), the delegate would
    // treat every row as not above the release.
    const int versao = model_->columnOf(QStringLiteral("VERSAO"));
    dbgLog_->setItemDelegate(new VersionRowDelegate(
        [this, versao](int row) {
            return versao >= 0 &&
                   versionlog::IsAboveRelease(model_->data(model_->index(row, versao), DataSetModel::ValueRole).toInt(),
                                              releaseNumber_);
        },
        dbgLog_));
    dbgLog_->horizontalHeader()->setSectionsClickable(true);
    if (const int dateColumn = model_->columnOf(QStringLiteral("DATA")); dateColumn >= 0)
        dbgLog_->setColumnWidth(dateColumn, 88);
    // Sorting goes through cdsLog's index fields rather than the view's own sort, so the model
    // follows the dataset's order.
    connect(dbgLog_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        RunGuarded([&] { sortByColumn(column); });
    });
    // From the view to the dataset: a click moves cdsLog's current row. The check stops the echo
    // when the selection change came from selectCurrentRow itself.
    connect(dbgLog_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != model_->currentRow())
                    model_->setCurrentRow(current.row());
            });
    // From the dataset to the view: any move of the current row, whether from filtering, sorting
    // or navigation, reselects the grid row and reloads the pane.
    connect(model_, &DataSetModel::currentRowChanged, this, [this] {
        selectCurrentRow();
        ShowDescription();
    });
    leftLayout->addWidget(dbgLog_);
    top->addWidget(left, 1);

    auto* right = new QGroupBox(QStringLiteral("Descrição da Atualização"), this);
    auto* rightLayout = new QVBoxLayout(right);
    htmlPane_ = new OfflineTextBrowser(right);
    htmlPane_->setObjectName(QStringLiteral("htmlDescricao"));
    // Anchors are neither followed inside the pane nor handed to an external browser, so a click
    // on a link in a description does not navigate.
    htmlPane_->setOpenLinks(false);
    htmlPane_->setOpenExternalLinks(false);
    rightLayout->addWidget(htmlPane_);
    top->addWidget(right, 1);

    auto* note = new QLabel(QStringLiteral("* As versões marcadas em vermelho, não estão valendo para esse sistema. "
                                           "Atualize o Sistema clicando em SISTEMA>ATUALIZAR APLICATIVO."),
                            this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* filter = new QGroupBox(QStringLiteral(" Filtrar Resultado "), this);
    auto* filterLayout = new QHBoxLayout(filter);
    filterLayout->addWidget(new QLabel(QStringLiteral("Descrição da Atualização"), filter));
    edDescAtu_ = new UpperCaseEdit(filter);
    edDescAtu_->setObjectName(QStringLiteral("edDescAtu"));
    filterLayout->addWidget(edDescAtu_, 1);
    btFiltrar_ = new TMDButton(QStringLiteral("Filtrar"), filter);
    btFiltrar_->setObjectName(QStringLiteral("btFiltrar"));
    btFiltrar_->setAction(QStringLiteral("FILTRO"));
    filterLayout->addWidget(btFiltrar_);
    // The button and Return in the edit run the same filter.
    connect(btFiltrar_, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { btFiltrarClick(); }); });
    connect(edDescAtu_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btFiltrarClick(); }); });
    layout->addWidget(filter);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btFechar_ = new TMDButton(QStringLiteral("&Fechar"), this);
    btFechar_->setObjectName(QStringLiteral("btFechar"));
    btFechar_->setAction(QStringLiteral("FECHAR"));
    connect(btFechar_, &QAbstractButton::clicked, this, &QWidget::close);
    bottom->addWidget(btFechar_);
    layout->addLayout(bottom);
}

// Fetch, parse and fill run in that order, and a failed request or parse throws before cdsLog is
// touched. Without a context, the user name and company code are empty, so only entries with no
// company survive the parse.
void TfrmLogAtuAplic::LoadVersionLog(const QString& programKey, const QString& formName) {
    const QByteArray reply = versionlog::RequestVersionLog(serviceBaseUrl_, programKey, formName, extraCaFile_);
    const TSistema* sistema = SistemaIfCreated();
    const auto entries = versionlog::ParseReply(reply, sistema ? sistema->UserName() : QString(),
                                                sistema ? sistema->CompanyCode() : QString());
    versionlog::FillLogDataSet(cdsLog_, entries);
    selectCurrentRow();
    ShowDescription();
}

void TfrmLogAtuAplic::btFiltrarClick() {
    // The old filter is cleared first, so an empty or blank text shows every row again.
    cdsLog_.setFiltered(false);
    cdsLog_.setFilter({});
    const QString text = edDescAtu_->text();
    if (!text.trimmed().isEmpty()) {
        // The operator's text is a plain substring: nothing of it reaches a query or filter language.
        cdsLog_.setFilter([text](const DataRow& row) {
            // DESCRICAO holds HTML, so matching its plain text means markup is never matched. For
            // example, filtering by AMP does not hit an &amp; entity, which becomes a plain
            // ampersand.
            const QString plain = QTextDocumentFragment::fromHtml(row.value(QStringLiteral("DESCRICAO")).toString()).toPlainText();
            // The edit upper-cases the typed text, but the match ignores case, so lower-case
            // descriptions are still found.
            return versionlog::MatchesDescription(plain, text);
        });
        cdsLog_.setFiltered(true);
    }
    // first() puts the current row on the first row that passes the filter. The selection and the
    // pane are refreshed here as well, because the current row may not have moved.
    cdsLog_.first();
    selectCurrentRow();
    ShowDescription();
}

// Clears first, so an inactive or empty dataset leaves a blank pane instead of the previous
// description; a filter that matches nothing is one such case.
void TfrmLogAtuAplic::ShowDescription() {
    htmlPane_->clear();
    if (cdsLog_.isActive() && !cdsLog_.isEmpty())
        htmlPane_->setHtml(cdsLog_.value(QStringLiteral("DESCRICAO")).toString());
}

// A column without a field (fieldAt returns null) leaves the order unchanged. The grid selection
// is still resynced, because sorting moves the current record to a different grid row.
void TfrmLogAtuAplic::sortByColumn(int column) {
    if (Field* field = model_->fieldAt(column))
        cdsLog_.setIndexFieldNames(field->name());
    selectCurrentRow();
}

// Maps the dataset's current row onto the grid. A row outside the model's range, such as -1 on an
// empty dataset, clears the selection instead.
void TfrmLogAtuAplic::selectCurrentRow() {
    const int row = cdsLog_.currentRow();
    if (row >= 0 && row < model_->rowCount())
        dbgLog_->selectRow(row);
    else
        dbgLog_->clearSelection();
}

// Missing menu arguments become empty strings through value(), so the request is sent with an
// empty program key or form name instead of failing on an index. A constructor failure propagates
// out of the factory.
void RegisterVersionLogWindow() {
    SupportMenuRegistry::registerFactory(SupportWindow::ChangeLog,
                                         [](QWidget* owner, const QStringList& arguments) -> std::unique_ptr<QWidget> {
                                             return std::make_unique<TfrmLogAtuAplic>(owner, arguments.value(0),
                                                                                      arguments.value(1));
                                         });
}
