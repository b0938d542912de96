// The preview window offscreen: pages while laying out, navigation, zoom, find, the export
// menu, Edit disabled, warnings on the status line, cancelling; dialog pages as named widgets.
#include "data/ClientDataSet.h"
#include "reports/engine/CsvDataSetLoader.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/ReportEngine.h"
#include "reports/preview/DialogPageRunner.h"
#include "reports/preview/ReportPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qv::report;

// Each slot builds its own ReportEngine and ReportPreview on the stack. The only state carried
// between slots is items_, which initTestCase loads once.
class TestReportPreview : public QObject {
    Q_OBJECT

private:
    // The tests bind these rows to the engine by pointer under the name frxDBDataset1. Keeping
    // them in a member lets them outlive every engine that reads them.
    ClientDataSet items_;

private slots:
    // Runs once before any slot. The navigation and printing slots both rely on this fixture
    // laying out to exactly two pages with the items template.
    void initTestCase() {
        CsvDataSetLoader::load(QStringLiteral(QV_REPORT_TEST_DIR "/fixtures/items.csv"), items_);
    }

    // The window is shown before prepareReport, so the pages are laid out while it is already
    // visible.
    void showsNavigatesFindsAndExports() {
        ReportEngine engine;
        engine.loadTemplateFile(QStringLiteral(QV_REPORT_TEST_DIR "/templates/items.xml"));
        engine.setDataSet(QStringLiteral("frxDBDataset1"), &items_);
        ReportPreview preview(engine);
        preview.show();
        QVERIFY(preview.prepareReport());
        // Two pages means the valid page indices are 0 and 1, which bounds every navigation check
        // below.
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(preview.zoom(), 1.0);
        QVERIFY(!preview.editAction()->isEnabled());
        // Eight is the number of export formats the menu offers, so adding or removing an exporter
        // changes this count.
        QCOMPARE(preview.exportMenu()->actions().size(), 8);
        // NOME_EMPRESA is not set: the warning reaches the status line.
        QVERIFY2(preview.statusText().contains(QStringLiteral("aviso(s)")), qPrintable(preview.statusText()));
        // Navigation clamps at both ends: nextPage from page 1 stays at 1, and priorPage from page
        // 0 stays at 0.
        preview.lastPage();
        QCOMPARE(preview.currentPage(), 1);
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 1);
        preview.firstPage();
        preview.priorPage();
        QCOMPARE(preview.currentPage(), 0);
        // The action is looked up by object name, so renaming actZoomIn makes findChild return
        // null here. One step raises the zoom from 1.0 to 1.25.
        preview.findChild<QAction*>(QStringLiteral("actZoomIn"))->trigger();
        QCOMPARE(preview.zoom(), 1.25);
        // A successful find moves the current page to the page holding the text, here page 1. Text
        // found nowhere makes find return false.
        QVERIFY(preview.find(QStringLiteral("Marca: CORSA")));
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(!preview.find(QStringLiteral("não existe em lugar nenhum")));
        // The temporary directory is removed when dir goes out of scope. Only a non-empty file is
        // checked, not its content.
        QTemporaryDir dir;
        CsvExporter csv;
        preview.exportTo(csv, dir.filePath(QStringLiteral("r.csv")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("r.csv"))).size() > 0);
    }

    void printsThroughAPrinter() {
        // Skipped rather than failed, because the printed text can only be checked by extracting
        // it from the PDF with pdftotext.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        ReportEngine engine;
        engine.loadTemplateFile(QStringLiteral(QV_REPORT_TEST_DIR "/templates/items.xml"));
        engine.setDataSet(QStringLiteral("frxDBDataset1"), &items_);
        ReportPreview preview(engine);
        QVERIFY(preview.prepareReport());
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat); // stands in for the system's printer
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        // The page range is zero-based, so 0 to 1 asks for both laid-out pages.
        QVERIFY(preview.printPages(printer, 0, 1));
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {dir.filePath(QStringLiteral("printed.pdf")), QStringLiteral("-")});
        // The wait is capped at 30 seconds so a stuck pdftotext fails the test instead of blocking
        // it.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so two form feeds mean both pages reached the
        // printer.
        QCOMPARE(text.count(QChar(u'\f')), 2);
        QVERIFY2(text.contains(QStringLiteral("Marca: CORSA")), qPrintable(text.left(300)));
        // Indices 5 to 9 lie past the last page index, 1, so printPages refuses the range.
        QVERIFY(!preview.printPages(printer, 5, 9));
    }

    void firstPageShowsBeforeTheRestAndCancelKeepsIt() {
        // With a 5-unit band, 3000 integer rows make a layout long enough that it is still running
        // when the event loop first turns.
        ClientDataSet many;
        many.addField(QStringLiteral("N"), FieldType::Integer);
        many.createDataSet();
        for (int i = 0; i < 3000; ++i)
            many.appendRecord({i});
        ReportEngine engine;
        engine.loadTemplate("<report><page><band type=\"masterData\" dataset=\"d\" height=\"5\"><text "
                            "width=\"20\" height=\"5\">[d.N]</text></band></page></report>");
        engine.setDataSet(QStringLiteral("d"), &many);
        ReportPreview preview(engine);
        preview.show();
        int seenAtFirstEvent = -1;
        // A zero-delay timer fires on the first pass of the event loop. That pass happens inside
        // prepareReport, which shows that the layout processes events between pages.
        QTimer::singleShot(0, &preview, [&] {
            seenAtFirstEvent = preview.pageCount();
            preview.cancelLayout();
        });
        // A cancelled layout makes prepareReport return false but keeps the pages built so far and
        // stays on page 0.
        QVERIFY(!preview.prepareReport());
        QCOMPARE(seenAtFirstEvent, 1);     // the first page was there before the rest
        QVERIFY(preview.pageCount() < 55); // 3000 rows make 55 pages
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(preview.statusText().contains(QStringLiteral("cancelado")));
    }

    void closingWhileLayingOutEndsThePreview() {
        ClientDataSet many;
        many.addField(QStringLiteral("N"), FieldType::Integer);
        many.createDataSet();
        for (int i = 0; i < 3000; ++i)
            many.appendRecord({i});
        ReportEngine engine;
        engine.loadTemplate(
            "<report><page><band type=\"masterData\" dataset=\"d\" height=\"5\"><text width=\"20\" "
            "height=\"5\">[d.N]</text></band></page></report>");
        engine.setDataSet(QStringLiteral("d"), &many);
        ReportPreview preview(engine);
        // The close is queued for the first event-loop pass, while showReport is still laying out.
        QTimer::singleShot(0, &preview, [&preview] { preview.close(); }); // the operator closes the window at once
        QTimer
            safety; // were the preview to run modally anyway, close it so the test fails instead of hanging
        safety.setSingleShot(true);
        bool hung = false;
        // The safety timer shares the same event loop. If showReport were running modally, done(0)
        // ends that modal loop so the call returns and hung reports the failure.
        connect(&safety, &QTimer::timeout, &preview, [&] {
            hung = true;
            preview.done(0);
        });
        safety.start(5000);
        // showReport returns true even though the window was closed mid-layout. The layout stops
        // early, so fewer than all 55 pages exist.
        QVERIFY(preview.showReport());
        QVERIFY(!hung);
        QVERIFY(!preview.isVisible());
        QVERIFY(preview.pageCount() < 55);
    }

    void dialogPageAsNamedWidgets() {
        ReportEngine engine;
        engine.loadTemplateFile(QStringLiteral(QV_REPORT_TEST_DIR "/templates/lots.xml"));
        const DialogPage* page = engine.reportTemplate()->dialogPage(QStringLiteral("dpOrdenacao"));
        QVERIFY(page);
        // build is given no parent, so the unique_ptr owns the dialog. The dialog and its widgets
        // are named after the page's objects, and the checks below find them only by those names.
        std::unique_ptr<QDialog> d(DialogPageRunner::build(*page, nullptr));
        QCOMPARE(d->objectName(), QStringLiteral("dpOrdenacao"));
        auto* disp = d->findChild<QListWidget*>(QStringLiteral("listDisp"));
        QVERIFY(disp);
        // The page's definition fills listDisp with three items and cbListaDB with two.
        QCOMPARE(disp->count(), 3);
        QVERIFY(d->findChild<QListWidget*>(QStringLiteral("listSelec")));
        QVERIFY(d->findChild<QPushButton*>(QStringLiteral("sbUp")));
        QVERIFY(d->findChild<QPushButton*>(QStringLiteral("sbDown")));
        QVERIFY(d->findChild<QCheckBox*>(QStringLiteral("cbOrdenarDecrescente")));
        QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("cbListaDB"))->count(), 2);

        // The runner shows it modally; the manager's hooks see the widgets before and after.
        DialogPageRunner runner;
        QString selected;
        // The prepare hook runs before the modal run starts. A zero-delay timer parented to the
        // dialog fires inside that modal loop, adds a row and clicks btnOk, so the dialog ends
        // accepted without any input.
        runner.setPrepare([](QDialog& dialog, const DialogPage&) {
            QTimer::singleShot(0, &dialog, [&dialog] {
                auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listSelec"));
                list->addItem(QStringLiteral("DATA"));
                dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            });
        });
        // The finished hook gets the accepted flag while the widgets are still alive, so the
        // selection can be read after the dialog closes.
        runner.setFinished([&](QDialog& dialog, const DialogPage&, bool accepted) {
            if (accepted)
                selected = dialog.findChild<QListWidget*>(QStringLiteral("listSelec"))->item(0)->text();
        });
        // The engine keeps the runner by pointer, so the runner must outlive showDialogs.
        engine.setDialogHandler(&runner);
        QVERIFY(engine.showDialogs());
        QCOMPARE(selected, QStringLiteral("DATA"));
    }

    void cancelledDialogShowsNothing() {
        // A handler that refuses every dialog page, as an operator cancelling would.
        struct No : DialogHandler {
            bool execDialogPage(const DialogPage&, ReportEngine&) override { return false; }
        } no;
        ReportEngine engine;
        engine.loadTemplateFile(QStringLiteral(QV_REPORT_TEST_DIR "/templates/lots.xml"));
        engine.setDialogHandler(&no);
        ReportPreview preview(engine);
        // Refusing the dialog stops showReport before any layout: it returns false, the window
        // never appears and no pages exist.
        QVERIFY(!preview.showReport());
        QVERIFY(!preview.isVisible());
        QCOMPARE(preview.pageCount(), 0);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
