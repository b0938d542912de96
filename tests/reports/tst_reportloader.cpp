// The template loader: the model it builds, warnings for what it skips, errors with positions.
#include "reports/engine/TemplateLoader.h"

#include <QtTest>

using namespace qv::report;

class TestReportLoader : public QObject {
    Q_OBJECT

private slots:
    // A bare template shows the defaults the loader fills in: A4 portrait, 10 mm margins, the page
    // name, the font, and no warnings.
    void defaults() {
        const auto t = TemplateLoader::load(
            "<report><page><band type=\"masterData\" height=\"5\"><text>x</text></band></page></report>");
        QCOMPARE(t->pages.size(), std::size_t(1));
        const ReportPage& p = t->pages[0];
        QCOMPARE(p.pageSize(), QSizeF(210, 297)); // A4 portrait
        QCOMPARE(p.margins, QMarginsF(10, 10, 10, 10));
        QCOMPARE(p.name, QStringLiteral("Page1"));
        QVERIFY(t->warnings.isEmpty());
        const ReportObject& o = p.bands[0].objects[0];
        QCOMPARE(o.style.fontFamily, QStringLiteral("DejaVu Sans"));
        // Text with no brackets parses as a constant with nothing to evaluate.
        QVERIFY(o.text.isConstant());
    }

    void fullModel() {
        // QV_REPORT_TEST_DIR comes from the build and points at the test sources.
        const auto t = TemplateLoader::loadFile(QStringLiteral(QV_REPORT_TEST_DIR "/templates/lots.xml"));
        QCOMPARE(t->name, QStringLiteral("Lotes"));
        QCOMPARE(t->pages.size(), std::size_t(2));
        QCOMPARE(t->pages[0].pageSize(), QSizeF(210, 148)); // A5 landscape
        QCOMPARE(t->pages[0].margins.left(), 8.0);
        const DialogPage* d = t->dialogPage(QStringLiteral("dpOrdenacao"));
        QVERIFY(d);
        for (const char* name :
             {"listDisp", "listSelec", "sbUp", "sbDown", "cbOrdenarDecrescente", "cbListaDB"})
            QVERIFY2(t->findDialogControl(QString::fromLatin1(name)), name);
        QCOMPARE(d->control(QStringLiteral("cbListaDB"))->items,
                 QStringList({QStringLiteral("frxDBDataset1"), QStringLiteral("frxLoteCxUnitItens")}));
        QCOMPARE(d->control(QStringLiteral("cbListaDB"))->kind, ControlKind::ComboBox);
        const Band* detail = t->band(QStringLiteral("DetailData1"));
        QVERIFY(detail);
        QCOMPARE(detail->type, BandType::DetailData);
        QCOMPARE(detail->masterLinkDetail, QStringLiteral("LOTE"));
        QVERIFY(t->isSubReportPage(QStringLiteral("Page2")));
        QVERIFY(!t->band(QStringLiteral("ReportTitle1"))->objects[0].picture.isNull());
        QCOMPARE(t->band(QStringLiteral("ReportTitle1"))->objects[2].barcode, BarcodeKind::QrCode);
        // The malformed expression is kept as an error part, not thrown.
        const ReportObject& bad = t->band(QStringLiteral("Footer1"))->objects[1];
        // A parse failure is kept in the part's error text instead of being thrown, so the rest of
        // the template still loads.
        bool sawError = false;
        for (const auto& part : bad.text.parts)
            sawError |= !part.error.isEmpty();
        QVERIFY(sawError);
    }

    void documentedExampleLoadsWithoutWarnings() {
        const auto t = TemplateLoader::loadFile(
            QStringLiteral(QV_REPORT_TEST_DIR "/../../resources/reports/LoteCxUnit-exemplo.xml"));
        // On failure, the joined warnings are printed so the offending lines can be seen.
        QVERIFY2(t->warnings.isEmpty(), qPrintable(t->warnings.join(u'\n')));
        QVERIFY(t->dialogPage(QStringLiteral("dpOrdenacao")));
    }

    void warnings_data() {
        // Each row pairs a template with a text that must appear among the warnings. Load still
        // succeeds for every one of them.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("warning");
        QTest::newRow("unknown element")
            << QByteArray("<report>\n<page>\n  <chart/>\n</page></report>")
            << QStringLiteral("linha 3, coluna 10: elemento desconhecido <chart> ignorado");
        QTest::newRow("unknown attribute")
            << QByteArray("<report><page colour=\"red\"/></report>")
            << QStringLiteral("atributo desconhecido 'colour' de <page> ignorado");
        QTest::newRow("unknown band type")
            << QByteArray("<report><page><band type=\"crossTab\"/></page></report>")
            << QStringLiteral("banda de tipo desconhecido 'crossTab' ignorada");
        QTest::newRow("bad number")
            << QByteArray("<report><page><band type=\"masterData\" height=\"abc\"/></page></report>")
            << QStringLiteral("valor inválido 'abc' em height");
        QTest::newRow("bad colour") << QByteArray("<report><page><band type=\"masterData\"><text "
                                                  "color=\"nocolor\">a</text></band></page></report>")
                                    << QStringLiteral("cor inválida 'nocolor' em color");
        QTest::newRow("malformed expression")
            << QByteArray("<report><page><band type=\"masterData\" name=\"B\"><text name=\"T\">[1 "
                          "+]</text></band></page></report>")
            << QStringLiteral("B.T: expressão inválida '1 +': fim inesperado da expressão (coluna 4)");
        QTest::newRow("unclosed bracket")
            << QByteArray("<report><page><band type=\"masterData\" name=\"B\"><text name=\"T\">a "
                          "[b</text></band></page></report>")
            << QStringLiteral("B.T: '[' sem ']' correspondente; texto mantido");
        QTest::newRow("script not run") << QByteArray("<report><script>x</script></report>")
                                        << QStringLiteral("scripts de modelo não são executados");
        QTest::newRow("unknown paper") << QByteArray("<report><settings paper=\"B9\"/></report>")
                                       << QStringLiteral("papel desconhecido 'B9'; A4 usado");
    }
    void warnings() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, warning);
        const auto t = TemplateLoader::load(xml);
        // Matching a substring lets the loader add its own prefixes, such as the line and column,
        // around the expected text.
        QVERIFY2(t->warnings.join(u'\n').contains(warning), qPrintable(t->warnings.join(u'\n')));
    }

    void errors_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<qint64>("column");
        // Each row names the line and column that TemplateLoadError must report for input that
        // cannot load at all.
        QTest::newRow("not xml") << QByteArray("hello") << qint64(1) << qint64(1);
        QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?>\n<relatorio/>") << qint64(2)
                                    << qint64(12);
        QTest::newRow("unclosed element")
            << QByteArray("<report>\n<page>\n</report>") << qint64(3) << qint64(9);
        QTest::newRow("bad attribute syntax")
            << QByteArray("<report>\n <page name=x/>\n</report>") << qint64(2) << qint64(13);
        QTest::newRow("empty") << QByteArray() << qint64(1) << qint64(0);
    }
    void errors() {
        QFETCH(QByteArray, xml);
        QFETCH(qint64, line);
        QFETCH(qint64, column);
        try {
            // QFAIL runs only if load returns without throwing.
            TemplateLoader::load(xml);
            QFAIL("no error");
        } catch (const TemplateLoadError& e) {
            QCOMPARE(e.line(), line);
            QCOMPARE(e.column(), column);
            // The position must also appear in the message text itself, not only in the line and
            // column accessors.
            QVERIFY(e.text().contains(QStringLiteral("(linha %1, coluna %2)").arg(line).arg(column)));
        }
    }
};

// Loading needs no widgets or windows, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestReportLoader)
#include "tst_reportloader.moc"
