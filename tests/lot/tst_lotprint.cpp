// F7 of the lot window: the report manager over the open lot's datasets, with a scripted
// selection and a preview that closes itself; the exported PDF holds the lot's boxes, saved or
// not. The summary a template reads is the open lot's, not the one the last F6 built.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LotPrinting.h"
#include "lot/LoteCxUnitData.h"
#include "reports/DFastReport.h"
#include "reports/ModalDriver.h"
#include "reports/ReportTestFiles.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/ReportEngine.h"
#include "reports/frxDBDataset.h"
#include "reports/preview/ReportPreview.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads a template file from the demo reports folder in the test source tree, as raw bytes for the
// ARQUIVO_RP column.
QByteArray demoTemplate(const char* file) {
    return readTestFile(testSourceDir() + QStringLiteral("/resources/reports/demo/") + QLatin1String(file));
}

} // namespace

class TestLotPrint : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LotSite> site_;
    std::unique_ptr<QMdiArea> area_;
    QPointer<TfrmLoteCxUnit> window_;

    // Each call adds one template row. form is the window the template belongs to, and every row
    // uses the same PADRAO_RP 0 and SISTEMA_RP 5.
    void addTemplate(int code, const QString& description, const char* file, const QString& fileName,
                     const QString& form) {
        site_->run(QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, "
                                  "FORMULARIO_RP, PADRAO_RP, SISTEMA_RP) values (:C, :D, :N, :A, :F, 0, 5)"),
                   {{QStringLiteral("C"), code},
                    {QStringLiteral("D"), description},
                    {QStringLiteral("N"), fileName},
                    {QStringLiteral("A"), demoTemplate(file)},
                    {QStringLiteral("F"), form}});
    }

private slots:
    void init() {
        site_ = std::make_unique<LotSite>();
        // The base template belongs to the form "RelatorioBase", so it is left out of the list
        // checked in f7PrintsTheBoxesInMemory, but its title still appears in the exported PDF.
        addTemplate(1, QStringLiteral("Base"), "RelatorioBase2.xml", QStringLiteral("RelatorioBase2.fr3"),
                    QStringLiteral("RelatorioBase"));
        addTemplate(2, QStringLiteral("Lote de caixas"), "LoteCxUnit-lista.xml", QStringLiteral("lista.fr3"),
                    QStringLiteral("frmLoteCxUnit"));
        addTemplate(3, QStringLiteral("Resumo por tamanho"), "LoteCxUnit-resumo.xml",
                    QStringLiteral("resumo.fr3"), QStringLiteral("frmLoteCxUnit"));
        // The MDI area parents the lot window, so destroying the area in cleanup also destroys the
        // window and clears the QPointer.
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 620);
        // The window works over the site's sistema, which is why cleanup must destroy the area
        // before the site.
        window_ = new TfrmLoteCxUnit(area_.get(), QStringLiteral("Quorvel"), *site_->sistema);
        window_->addToMdiArea(area_.get())->showMaximized();
        area_->show();
        area_->activateWindow();
        // The F7 key click in the test needs an active window to land on.
        QVERIFY(QTest::qWaitForWindowActive(area_.get()));
    }
    void cleanup() {
        area_.reset();
        site_.reset();
    }

    // Boxes scanned and not saved are printed; the manager lives only for the print.
    void f7PrintsTheBoxesInMemory() {
        // The boxes exist in the register but are never saved into a lot, so the PDF can only get
        // them from memory.
        for (qint64 code : {900001, 900002, 900003})
            site_->addBox(code);
        TLoteCxUnitData& data = window_->lotData();
        data.NewLot();
        for (const char* code : {"900001", "900002", "900003"})
            data.ProcessScan(QString::fromLatin1(code));
        QCOMPARE(data.BoxCount(), 3);
        // The PDF prints this number padded to six digits: lot 7 would appear as "Lote 000007".
        const int lot = data.LotNumber();

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lote.pdf"));
        QStringList listed;
        ModalDriver driver;
        // Picks the template with code 2 and records the descriptions the chooser listed.
        driver.add(ModalDriver::chooseTemplate(2, &listed));
        driver.add([&](QWidget* modal) {
            auto* preview = qobject_cast<qv::report::ReportPreview*>(modal);
            // Declines any modal that is not a preview, or a preview still preparing, so export
            // starts only on a finished document.
            if (!preview || preview->statusText().startsWith(QStringLiteral("Preparando")))
                return false;
            qv::report::PdfExporter().exportDocument(preview->document(), pdf);
            preview->close();
            return true;
        });
        // After the preview closes, the chooser is expected once more, and choosing 0 ends the
        // print. done() checks that all three steps ran.
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        auto* edCodBar = window_->findChild<QWidget*>(QStringLiteral("edCodBar"));
        // The click gives the barcode field focus so that the F7 key event reaches the window
        // through it.
        QTest::mouseClick(edCodBar, Qt::LeftButton);
        QTest::keyClick(edCodBar, Qt::Key_F7);

        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(u',')));
        QVERIFY(driver.done());
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("Lote de caixas"), QStringLiteral("Resumo por tamanho")}));
        const QString text = pdfText(pdf, {QStringLiteral("-layout")});
        for (const char* code : {"900001", "900002", "900003"})
            QVERIFY2(text.contains(QLatin1String(code)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Lote %1").arg(lot, 6, 10, QLatin1Char('0'))));
        QVERIFY(text.contains(QStringLiteral("Total do lote: 3 caixa(s)")));
        QVERIFY(text.contains(QStringLiteral("LOTE DE CAIXA UNITÁRIA"))); // from the base template
        // Printing leaves the boxes in memory untouched.
        QCOMPARE(data.BoxCount(), 3);
        // No report manager is left under the window after the print.
        QVERIFY(!window_->findChild<TdmFastReport*>());
        QStringList names;
        for (TfrxDBDataset* frx : window_->findChildren<TfrxDBDataset*>())
            names << frx->UserName();
        // Only these three dataset bindings remain under the window, in this order.
        QCOMPARE(names, (QStringList{"frxLoteCxUnitItens", "frxResEtiq", "frxResEtiqGrade"}));
    }

    // F6 on one lot, then another lot opened: the summary template prints the open lot's sizes.
    void summaryIsTheOpenLots() {
        TestBox a{910001};
        a.prod = QStringLiteral("P1");
        a.tam = QStringLiteral("34");
        site_->addBox(a);
        TestBox b{920001};
        b.prod = QStringLiteral("P2");
        b.tam = QStringLiteral("41");
        site_->addBox(b);
        const QDateTime when(QDate(2024, 5, 6), QTime(8, 0));
        // Both lots share one date and hold one box each, so only the product and size tell their
        // summaries apart.
        site_->addLot(71, QStringLiteral("primeiro"), when, {910001});
        site_->addLot(72, QStringLiteral("segundo"), when, {920001});
        TLoteCxUnitData& data = window_->lotData();
        data.OpenLot(71);
        // This builds the summary for lot 71, whose product is P1. The print below must not reuse
        // it.
        QVERIFY(data.BuildSummary()); // F6 on the first lot
        data.OpenLot(72);

        QStringList lines;
        ModalDriver driver;
        driver.add(ModalDriver::chooseTemplate(3));
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        // The callback replaces the on-screen preview by collecting every text item of the
        // prepared pages, so no window opens.
        PrintLot(window_, data, [&](TdmFastReport& report) {
            report.setShowReport([&](qv::report::ReportEngine& engine, QWidget*) {
                for (const auto& page : engine.prepare().pages)
                    for (const auto& item : page.items)
                        lines << item.text;
            });
        });
        QVERIFY(driver.done());
        QVERIFY(lines.contains(QStringLiteral("P2 Bota")));
        // Nothing from lot 71's summary may reach the printout.
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("P1 ")));
        // After the print, the summary dataset itself sits on lot 72's product.
        QCOMPARE(data.cdsResEtiq()->value(QStringLiteral("PROD")).toString(), QStringLiteral("P2"));
    }
};

QTEST_MAIN(TestLotPrint)
#include "tst_lotprint.moc"
