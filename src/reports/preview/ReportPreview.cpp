/*
 * Runs the engine's dialog pages, lays the report out while copying each new page into its own
 * document so pages appear as they are made, then lets the user browse, zoom, search, print and
 * export that document. current_ is the shown page index, or -1 when there are no pages. refresh
 * keeps the page box, the page label and the status line in step with it. During layout, laying_
 * shortens refresh, while cancel_ and closed_ let the layout callback and the modal run stop on
 * Cancel or close.
 */
#include "reports/preview/ReportPreview.h"

#include "kit/StandardImages.h"
#include "kit/uMDImageList.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportEngine.h"
#include "reports/preview/DialogPageRunner.h"
#include "reports/preview/PreviewPageView.h"
#include "utils/QvError.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::report {

namespace {

// Looks up an action's picture in a kit image list; an unknown name gives an empty icon.
QIcon pictureOf(TMDImageList& list, const char* action) {
    const int index = list.indexOfAction(QString::fromLatin1(action));
    return index < 0 ? QIcon() : QIcon(QPixmap::fromImage(list.item(index).Image()));
}

} // namespace

ReportPreview::ReportPreview(ReportEngine& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(QStringLiteral("Visualizar"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 760);
    buildUi();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    layout->addWidget(bar);
    TMDImageList& std = imPadrao();
    TMDImageList& prev = imPreview();
    // add creates a toolbar action bound to a member slot or a lambda and names it, so callers and
    // tests can find it by objectName.
    auto add = [&](const QString& name, const QString& text, const QIcon& icon, auto slot) {
        QAction* a = bar->addAction(icon, text, this, slot);
        a->setObjectName(name);
        return a;
    };
    add(QStringLiteral("actPrint"), QStringLiteral("Imprimir"), pictureOf(std, "IMPRIMIR"),
        &ReportPreview::print)
        ->setShortcut(QKeySequence::Print);
    add(QStringLiteral("actPageSetup"), QStringLiteral("Configurar página"), pictureOf(std, "CONFIG"),
        &ReportPreview::pageSetup);
    auto* exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("Exportar"));
    exportButton->setIcon(pictureOf(std, "EXPORTAR"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportMenu_ = new QMenu(exportButton);
    exportMenu_->setObjectName(QStringLiteral("exportMenu"));
    const auto exporters = standardExporters();
    // Each action captures the exporter's index rather than the exporter, because chooseExport
    // builds a fresh list; the index only matches while standardExporters keeps the same order.
    for (int i = 0; i < int(exporters.size()); ++i) {
        QAction* a = exportMenu_->addAction(exporters[i]->formatName() + QStringLiteral("..."));
        a->setObjectName(QStringLiteral("actExport_") + exporters[i]->fileExtension());
        connect(a, &QAction::triggered, this, [this, i] { chooseExport(i); });
    }
    exportButton->setMenu(exportMenu_);
    bar->addWidget(exportButton);
    bar->addSeparator();
    add(QStringLiteral("actZoomIn"), QStringLiteral("Aumentar"), pictureOf(prev, "ZOOM IN"),
        &ReportPreview::zoomIn);
    add(QStringLiteral("actZoomOut"), QStringLiteral("Diminuir"), pictureOf(prev, "ZOOM OUT"),
        &ReportPreview::zoomOut);
    bar->addSeparator();
    add(QStringLiteral("actFirst"), QStringLiteral("Primeira"), pictureOf(prev, "FIRST"),
        &ReportPreview::firstPage);
    add(QStringLiteral("actPrior"), QStringLiteral("Anterior"), pictureOf(prev, "PRIOR"),
        &ReportPreview::priorPage);
    // The spin box is 1-based while current_ is 0-based; with keyboard tracking off, a typed
    // number changes the page only once editing finishes.
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("edPage"));
    pageBox_->setMinimum(1);
    pageBox_->setKeyboardTracking(false);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    bar->addWidget(pageBox_);
    pageLabel_ = new QLabel(bar);
    bar->addWidget(pageLabel_);
    add(QStringLiteral("actNext"), QStringLiteral("Próxima"), pictureOf(prev, "NEXT"),
        &ReportPreview::nextPage);
    add(QStringLiteral("actLast"), QStringLiteral("Última"), pictureOf(prev, "LAST"),
        &ReportPreview::lastPage);
    bar->addSeparator();
    findEdit_ = new QLineEdit(bar);
    findEdit_->setObjectName(QStringLiteral("edFind"));
    findEdit_->setPlaceholderText(QStringLiteral("Procurar"));
    findEdit_->setMaximumWidth(160);
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { find(findEdit_->text()); });
    bar->addWidget(findEdit_);
    add(QStringLiteral("actFind"), QStringLiteral("Procurar"), pictureOf(prev, "PROCURAR"), [this] {
        find(findEdit_->text());
    })->setShortcut(QKeySequence::Find);
    bar->addSeparator();
    // The empty lambda keeps the action inert even if a caller enables it through editAction().
    editAction_ = add(QStringLiteral("actEdit"), QStringLiteral("Editar"), pictureOf(std, "ALTERAR"), [] {});
    editAction_->setEnabled(false); // editing in the preview is not allowed
    add(QStringLiteral("actClose"), QStringLiteral("Fechar"), pictureOf(std, "FECHAR"),
        &ReportPreview::reject);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PreviewPageView;
    view_->setObjectName(QStringLiteral("pageView"));
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);

    auto* statusBar = new QStatusBar(this);
    status_ = new QLabel(statusBar);
    status_->setObjectName(QStringLiteral("lbStatus"));
    statusBar->addWidget(status_, 1);
    progress_ = new QProgressBar(statusBar);
    // A 0..0 range turns the bar into a busy indicator, since the page total is unknown while the
    // layout runs.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(160);
    progress_->hide();
    statusBar->addPermanentWidget(progress_);
    cancelButton_ = new QPushButton(QStringLiteral("Cancelar"), statusBar);
    cancelButton_->setObjectName(QStringLiteral("btnCancelLayout"));
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &ReportPreview::cancelLayout);
    statusBar->addPermanentWidget(cancelButton_);
    layout->addWidget(statusBar);
    // Fills the page label and status line once, before any report has been laid out.
    refresh();
}

bool ReportPreview::showReport() {
    // The manager's handler when it set one, otherwise plain widgets for the dialog pages.
    DialogPageRunner runner(this);
    // A handler already set by the manager is left in place. The local runner is installed only
    // for this call and removed before it goes out of scope, so the engine is not left pointing at
    // it.
    const bool own = !engine_.dialogHandler();
    if (own)
        engine_.setDialogHandler(&runner);
    const bool go = engine_.showDialogs();
    if (own)
        engine_.setDialogHandler(nullptr);
    if (!go)
        return false;
    // The window is shown before the layout so pages appear as they arrive; exec then makes it
    // modal for browsing.
    setModal(true);
    closed_ = false;
    show();
    prepareReport();
    if (!closed_) // closed while the layout ran: nothing more to show
        exec();
    return true;
}

bool ReportPreview::prepareReport() {
    // Clearing the document and setting current_ to -1 makes the first page from the callback go
    // through setCurrentPage(0) as a real change.
    document_ = ReportDocument();
    current_ = -1;
    cancel_ = false;
    laying_ = true;
    progress_->show();
    cancelButton_->show();
    status_->setText(QStringLiteral("Preparando o relatório..."));
    // Pages are copied in as they are made; the layout keeps the template alive meanwhile.
    ReportDocument made = engine_.prepare([this](const Page& page, int index) {
        document_.pages.push_back(page);
        if (index == 0)
            setCurrentPage(0);
        else
            refresh();
        QApplication::processEvents();
        return !cancel_;
    });
    const bool cancelled = made.cancelled;
    // The shown index is saved before the copies are replaced by the engine's final document.
    // current_ is then reset to -1 so that setCurrentPage does not skip the redraw for an
    // unchanged index, and the view is redrawn from the final pages.
    const int shown = current_;
    document_ = std::move(made); // the final pages (those of the second pass, when there is one)
    laying_ = false;
    progress_->hide();
    cancelButton_->hide();
    current_ = -1;
    // std::max turns -1 (no page arrived) into 0; setCurrentPage itself handles an empty document.
    setCurrentPage(std::max(0, shown));
    if (cancelled)
        status_->setText(QStringLiteral("Relatório cancelado; %1 página(s) prontas").arg(pageCount()));
    return !cancelled;
}

void ReportPreview::setCurrentPage(int index) {
    if (document_.pages.empty()) {
        current_ = -1;
        view_->setPage(nullptr, zoom_);
        refresh();
        return;
    }
    // Requests out of range clamp to the first or last page, so prior on page 0 or next on the
    // last page stays put; an equal index returns without redrawing.
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == current_)
        return;
    current_ = index;
    view_->setPage(&document_.pages[index], zoom_);
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    // Zoom stays within 25 % to 800 %; three zoomIn steps from 1.0 give 1.953125.
    zoom_ = std::clamp(zoom, 0.25, 8.0);
    if (current_ >= 0)
        view_->setPage(&document_.pages[current_], zoom_);
    refresh();
}

bool ReportPreview::find(const QString& text) {
    if (text.isEmpty())
        return false;
    // A new search text restarts from the current page; repeating the same text continues after
    // the item of the last match.
    if (text != findText_) {
        findText_ = text;
        findPage_ = std::max(0, current_);
        findItem_ = -1;
    }
    // Matching is case-insensitive on each primitive's text, in page order and then item order.
    for (int p = std::max(0, findPage_); p < pageCount(); ++p) {
        const auto& items = document_.pages[p].items;
        for (int i = (p == findPage_ ? findItem_ + 1 : 0); i < int(items.size()); ++i) {
            if (items[i].text.contains(text, Qt::CaseInsensitive)) {
                findPage_ = p;
                findItem_ = i;
                setCurrentPage(p);
                view_->setHighlight(items[i].rect);
                // The centre of the match is converted from mm to view pixels at 96 dpi × zoom, so
                // the scroll area brings it into view.
                scroll_->ensureVisible(int(items[i].rect.center().x() * 96 * zoom_ / 25.4),
                                       int(items[i].rect.center().y() * 96 * zoom_ / 25.4));
                status_->setText(QStringLiteral("Encontrado na página %1").arg(p + 1));
                return true;
            }
        }
    }
    status_->setText(QStringLiteral("Texto \"%1\" não encontrado").arg(text));
    // After a miss, the next search with the same text starts over at the first page.
    findPage_ = 0;
    findItem_ = -1;
    return false;
}

QString ReportPreview::statusText() const {
    return status_->text();
}

void ReportPreview::refresh() {
    const int total = pageCount();
    pageBox_->blockSignals(true);
    // Signals are blocked so that setting the spin box does not loop back into setCurrentPage; its
    // maximum never drops below 1.
    pageBox_->setMaximum(std::max(1, total));
    pageBox_->setValue(current_ + 1);
    pageBox_->blockSignals(false);
    pageLabel_->setText(
        QStringLiteral(" de %1%2 ").arg(total).arg(laying_ ? QStringLiteral("...") : QString()));
    if (laying_)
        return;
    QString text =
        QStringLiteral("Página %1 de %2 - zoom %3 %").arg(current_ + 1).arg(total).arg(qRound(zoom_ * 100));
    // Only the first warning fits on the status line; the tooltip lists them all, one per line.
    if (!document_.warnings.isEmpty()) {
        text += QStringLiteral(" - %1 aviso(s): %2")
                    .arg(document_.warnings.size())
                    .arg(document_.warnings.first());
        status_->setToolTip(document_.warnings.join(u'\n'));
    }
    status_->setText(text);
}

QPrinter& ReportPreview::printer() {
    if (!printer_) {
        // Created once, with the paper taken from the first page. The size is given with width
        // below height and the orientation set separately, so a 297×210 mm page gives 210×297
        // paper in landscape.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution); // the system's default printer
        printer_->setFullPage(true);
        if (!document_.pages.empty()) {
            const QSizeF s = document_.pages[0].size;
            printer_->setPageSize(
                QPageSize(s.width() < s.height() ? s : s.transposed(), QPageSize::Millimeter));
            printer_->setPageOrientation(s.width() > s.height() ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
        }
    }
    return *printer_;
}

void ReportPreview::print() {
    if (document_.pages.empty())
        return;
    QPrinter& pr = printer();
    QPrintDialog dialog(&pr, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // PageRange converts the dialog's 1-based pages to 0-based and clips them to the last page.
    // CurrentPage prints only current_, and any other choice prints every page.
    int from = 0, to = pageCount() - 1;
    if (pr.printRange() == QPrinter::PageRange) {
        from = std::max(0, pr.fromPage() - 1);
        to = std::min(to, pr.toPage() - 1);
    } else if (pr.printRange() == QPrinter::CurrentPage) {
        from = to = current_;
    }
    if (!printPages(pr, from, to))
        QMessageBox::critical(this, QStringLiteral("Erro"), QStringLiteral("Não foi possível imprimir."));
}

bool ReportPreview::printPages(QPrinter& pr, int from, int to) {
    from = std::max(0, from);
    to = std::min(to, pageCount() - 1);
    // from and to are clamped to existing pages, so an empty document or an inverted range returns
    // false before the painter starts.
    if (from > to)
        return false;
    pr.setFullPage(true); // page coordinates from the paper's corner, as laid out
    QPainter painter;
    if (!painter.begin(&pr))
        return false;
    for (int i = from; i <= to; ++i) {
        // Each later page sets its own paper size before newPage, so mixed page sizes print on
        // matching paper; the first page uses the printer's current setting.
        if (i > from) {
            const QSizeF s = document_.pages[i].size;
            pr.setPageSize(QPageSize(s.width() < s.height() ? s : s.transposed(), QPageSize::Millimeter));
            pr.newPage();
        }
        // Rendering at the printer's resolution maps the page's mm positions onto device pixels.
        PageRenderer::render(painter, document_.pages[i], pr.resolution());
    }
    painter.end();
    return true;
}

void ReportPreview::pageSetup() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void ReportPreview::exportTo(ReportExporter& exporter, const QString& fileName) {
    // Only the PDF exporter receives the embed-fonts setting.
    if (auto* pdf = dynamic_cast<PdfExporter*>(&exporter))
        pdf->setEmbedFonts(embedFonts_);
    QProgressDialog progress(QStringLiteral("Exportando..."), QStringLiteral("Cancelar"), 0, pageCount(),
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // The exporter reports pages done and the total; the callback updates the dialog and returns
    // false once Cancel is pressed, so the exporter can stop.
    exporter.exportDocument(document_, fileName, [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
}

void ReportPreview::chooseExport(int index) {
    // A fresh exporter list is built for each export, so e is only valid while exporters lives in
    // this call.
    auto exporters = standardExporters();
    ReportExporter& e = *exporters[index];
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exportar"), exportFileName_ + QLatin1Char('.') + e.fileExtension(),
        QStringLiteral("%1 (*.%2)").arg(e.formatName(), e.fileExtension()), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    // Only QvError is caught and shown to the user; other exceptions propagate to the caller.
    try {
        exportTo(e, file);
    } catch (const QvError& err) {
        QMessageBox::critical(this, QStringLiteral("Erro"), err.text());
    }
}

void ReportPreview::reject() {
    // Closing sets cancel_ so a running layout stops at its next page, and closed_ so showReport
    // skips exec once prepareReport returns.
    cancel_ = true;
    closed_ = true;
    QDialog::reject();
}

} // namespace qv::report
