// The layout pass through the engine: ClientDataSet and model sources, nested details,
// variables, two passes for total pages, pages handed over as they are made, cancelling,
// dialog pages.
#include "data/ClientDataSet.h"
#include "reports/engine/BarcodePainter.h"
#include "reports/engine/ModelCursor.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportEngine.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QtTest>

using namespace qv::report;

namespace {

// Walks every page in page order and every primitive in item order, so the list follows layout
// order: one entry per printed copy of the named object. Primitives with no object behind them are
// skipped.
QStringList texts(const ReportDocument& doc, const QString& objectName) {
    QStringList out;
    for (const Page& p : doc.pages)
        for (const Primitive& pr : p.items)
            if (pr.object && pr.object->name == objectName)
                out << pr.text;
    return out;
}

// Wraps the given bands in a single page. The settings go inside the report element, ahead of the
// page: bandReport("<band/>") gives "<report><page><band/></page></report>".
QByteArray bandReport(const QByteArray& bands, const QByteArray& settings = {}) {
    return "<report>" + settings + "<page>" + bands + "</page></report>";
}

// Stands in for the dialog pages: it records the name of each page the engine asks to show and
// returns the answer. Tests set the answer to false to check that showDialogs passes a refusal on.
class RecordingDialogs : public DialogHandler {
public:
    bool execDialogPage(const DialogPage& page, ReportEngine&) override {
        shown << page.name;
        return answer;
    }
    QStringList shown;
    bool answer = true;
};

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    // The records go in as b, a, c. The NOME descending index must print them as c, b, a, and the
    // null VALOR of "c" must print as an empty string in both value columns.
    void clientDataSetInIndexOrderWithDisplayFormats() {
        ClientDataSet cds;
        cds.addField(QStringLiteral("NOME"), FieldType::String, 20);
        cds.addField(QStringLiteral("VALOR"), FieldType::Numeric, 2)
            ->setDisplayFormat(QStringLiteral("#,##0.00"));
        cds.createDataSet();
        cds.appendRecord({QStringLiteral("b"), 1234.5});
        cds.appendRecord({QStringLiteral("a"), 2});
        cds.appendRecord({QStringLiteral("c"), QVariant()});
        // The report follows whichever index is active when prepare runs, not the order of
        // insertion.
        cds.addIndex(QStringLiteral("idxRelatorio_1"), QStringLiteral("NOME"), ClientDataSet::Descending);
        cds.setIndexName(QStringLiteral("idxRelatorio_1"));
        ReportEngine engine;
        // With the Brazilian locale, a comma is the decimal separator and a dot separates
        // thousands, which shapes every expected number below.
        engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        engine.loadTemplate(bandReport(
            "<band type=\"masterData\" dataset=\"frxDBDataset1\" height=\"5\">"
            "<text name=\"N\" width=\"20\" height=\"5\">[frxDBDataset1.\"NOME\"]</text>"
            "<text name=\"V\" width=\"20\" height=\"5\">[frxDBDataset1.\"VALOR\"]</text>"
            "<text name=\"F\" width=\"20\" height=\"5\" format=\"0.0\">[frxDBDataset1.\"VALOR\"]</text>"
            "</band>"));
        // The dataset is registered under the name that the band's dataset attribute and its
        // expressions use.
        engine.setDataSet(QStringLiteral("frxDBDataset1"), &cds);
        const ReportDocument doc = engine.prepare();
        QCOMPARE(texts(doc, QStringLiteral("N")), QStringList({"c", "b", "a"}));
        // The field's "#,##0.00" turns 1234.5 into "1.234,50" and 2 into "2,00".
        QCOMPARE(texts(doc, QStringLiteral("V")),
                 QStringList({"", "1.234,50", "2,00"})); // the field's format
        // The object's "0.0" replaces the field format, so 1234.5 prints as "1234,5" with no
        // thousands separator.
        QCOMPARE(texts(doc, QStringLiteral("F")),
                 QStringList({"", "1234,5", "2,0"})); // the object's format wins
        QVERIFY(doc.warnings.isEmpty());
    }

    // Each master row carries its own nested rows. The detail band must print only the current
    // master's rows, and [Line#] must restart at 1 for each master.
    void nestedDetailFollowsItsMaster() {
        ClientDataSet master;
        master.addField(QStringLiteral("PROD"), FieldType::String, 8);
        master.addField(QStringLiteral("GRADE"), FieldType::DataSet);
        ClientDataSet grade;
        grade.addField(QStringLiteral("TAM"), FieldType::String, 5);
        grade.addField(QStringLiteral("QTDE"), FieldType::Integer);
        // Binds grade to the GRADE field of master before the master is created. Rows appended to
        // grade then belong to whichever master row is being edited.
        grade.setDataSetField(&master, QStringLiteral("GRADE"));
        master.createDataSet();
        for (const char* prod : {"P1", "P2"}) {
            // The master row is opened before its two grade rows are appended and posted after
            // them, which ties those rows to this product.
            master.append();
            master.setValue(0, QString::fromLatin1(prod));
            grade.appendRecord({QStringLiteral("%1-37").arg(prod), 1});
            grade.appendRecord({QStringLiteral("%1-38").arg(prod), 2});
            master.post();
        }
        ReportEngine engine;
        engine.loadTemplate(
            bandReport("<band type=\"masterData\" name=\"M\" dataset=\"frxResEtiq\" height=\"5\"><text "
                       "name=\"P\" width=\"20\" height=\"5\">[frxResEtiq.PROD]</text></band>"
                       "<band type=\"detailData\" name=\"D\" dataset=\"frxResEtiqGrade\" height=\"5\"><text "
                       "name=\"T\" width=\"20\" height=\"5\">[Line#]:[frxResEtiqGrade.TAM]</text></band>"
                       "<band type=\"dataFooter\" height=\"5\"><text name=\"S\" width=\"20\" "
                       "height=\"5\">[SUM(frxResEtiqGrade.QTDE, D)]</text></band>"));
        engine.setDataSet(QStringLiteral("frxResEtiq"), &master);
        engine.setDataSet(QStringLiteral("frxResEtiqGrade"), &grade);
        const ReportDocument doc = engine.prepare();
        QCOMPARE(texts(doc, QStringLiteral("P")), QStringList({"P1", "P2"}));
        QCOMPARE(texts(doc, QStringLiteral("T")), QStringList({"1:P1-37", "2:P1-38", "1:P2-37", "2:P2-38"}));
        // The footer is expected once, with the quantities summed across both masters: 1+2 for P1
        // and 1+2 for P2 give 6.
        QCOMPARE(texts(doc, QStringLiteral("S")), QStringList({"6"}));
    }

    void plainModelFeedsAReport() {
        // The header labels become the field names, so [Modelo.COD] and [Modelo.QTD] resolve by
        // column title.
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("COD"), QStringLiteral("QTD")});
        for (int i = 1; i <= 3; ++i) {
            auto* qtd = new QStandardItem;
            // QTD is stored as an integer in EditRole, so [Modelo.QTD + 1] adds numbers: 10 + 1
            // prints "11", not "101".
            qtd->setData(i * 10, Qt::EditRole);
            model.appendRow({new QStandardItem(QStringLiteral("C%1").arg(i)), qtd});
        }
        ReportEngine engine;
        engine.loadTemplate(
            bandReport("<band type=\"masterData\" dataset=\"Modelo\" height=\"5\"><text name=\"X\" "
                       "width=\"40\" height=\"5\">[Modelo.COD]=[Modelo.QTD + 1]</text></band>"));
        // The cursor is moved into the engine by unique_ptr, while the model itself stays owned by
        // this test and must outlive prepare.
        engine.setDataSet(QStringLiteral("Modelo"), std::make_unique<ModelCursor>(&model));
        QCOMPARE(texts(engine.prepare(), QStringLiteral("X")), QStringList({"C1=11", "C2=21", "C3=31"}));
    }

    void variablesWinOverTemplateDefaults() {
        ReportEngine engine;
        // The template defaults are expressions: 'padrão' is a quoted string, and OUTRA evaluates
        // 1 + 1 to 2.
        engine.loadTemplate("<report><variables><variable name=\"TITULO_RELATORIO\" value=\"'padrão'\"/>"
                            "<variable name=\"OUTRA\" value=\"1 + 1\"/></variables><page>"
                            "<band type=\"reportTitle\" height=\"5\"><text name=\"T\" width=\"90\" "
                            "height=\"5\">[TITULO_RELATORIO] [OUTRA] [CODIGO_RELATORIO + 1]</text></band>"
                            "</page></report>");
        // The set value replaces the template default and prints as is: its quotes are not parsed
        // again as an expression.
        engine.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("Lote 's' 7"));
        // A numeric variable takes part in arithmetic: 41 + 1 prints 42.
        engine.setVariable(QStringLiteral("CODIGO_RELATORIO"), 41);
        QCOMPARE(texts(engine.prepare(), QStringLiteral("T")), QStringList({"Lote 's' 7 2 42"}));
    }

    void totalPagesTakesTwoPassesAndPagesArriveInOrder() {
        ClientDataSet cds;
        cds.addField(QStringLiteral("N"), FieldType::Integer);
        cds.createDataSet();
        for (int i = 0; i < 120; ++i)
            cds.appendRecord({i});
        ReportEngine engine;
        engine.loadTemplate(bandReport("<band type=\"masterData\" dataset=\"d\" height=\"10\"><text "
                                       "name=\"N\" width=\"20\" height=\"5\">[d.N]</text></band>"
                                       "<band type=\"pageFooter\" height=\"5\"><text name=\"P\" width=\"40\" "
                                       "height=\"5\">[Page#]/[TotalPages#]</text></band>"));
        engine.setDataSet(QStringLiteral("d"), &cds);
        QList<int> seen;
        // The callback sees each finished page with its index and continues while it returns true.
        // Here every page has items, so nothing cancels. Even though [TotalPages#] needs two
        // passes, each index must arrive exactly once.
        const ReportDocument doc = engine.prepare([&](const Page& page, int index) {
            seen << index;
            return !page.items.empty();
        });
        // 277 mm of body, 5 mm footer: 27 rows a page -> 5 pages.
        QCOMPARE(doc.pages.size(), std::size_t(5));
        QCOMPARE(seen, QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(texts(doc, QStringLiteral("P")), QStringList({"1/5", "2/5", "3/5", "4/5", "5/5"}));
        // All 120 rows must appear across the five pages: none are lost or repeated at the page
        // breaks.
        QCOMPARE(texts(doc, QStringLiteral("N")).size(), 120);
    }

    void firstPageArrivesBeforeTheRestAndCancelStops() {
        ClientDataSet cds;
        cds.addField(QStringLiteral("N"), FieldType::Integer);
        cds.createDataSet();
        // With 10 mm rows and no footer, 27 rows fit on a page, so 1000 rows would need 38 pages
        // if nothing stopped the layout.
        for (int i = 0; i < 1000; ++i)
            cds.appendRecord({i});
        ReportEngine engine;
        engine.loadTemplate(bandReport("<band type=\"masterData\" dataset=\"d\" height=\"10\"><text "
                                       "name=\"N\" width=\"20\" height=\"5\">[d.N]</text></band>"));
        engine.setDataSet(QStringLiteral("d"), &cds);
        int calls = 0;
        // The first call returns true (1 < 2). The second returns false (2 < 2 fails), which must
        // stop the layout after two pages are handed over.
        const ReportDocument doc = engine.prepare([&](const Page&, int) { return ++calls < 2; });
        QVERIFY(doc.cancelled);
        QCOMPARE(calls, 2);
        QVERIFY(doc.pages.size() < 5);
    }

    void missingDatasetIsAWarningNotACrash() {
        ReportEngine engine;
        engine.loadTemplate(bandReport("<band type=\"masterData\" name=\"M\" dataset=\"frxNada\" "
                                       "height=\"5\"><text width=\"20\" height=\"5\">x</text></band>"));
        const ReportDocument doc = engine.prepare();
        // A dataset name that was never registered must not stop the layout: one page still comes
        // out, and the problem shows up among the warnings.
        QCOMPARE(doc.pages.size(), std::size_t(1));
        QVERIFY(
            doc.warnings.join(u'\n').contains(QStringLiteral("conjunto de dados 'frxNada' não encontrado")));
    }

    void dialogPagesShowBeforeTheReport() {
        ReportEngine engine;
        engine.loadTemplate("<report><dialogPage name=\"dpOrdenacao\"><listBox "
                            "name=\"listDisp\"/></dialogPage><page/></report>");
        // With no handler set, the dialog pages are skipped and showDialogs reports success.
        QVERIFY(engine.showDialogs()); // no handler: skipped
        RecordingDialogs dialogs;
        engine.setDialogHandler(&dialogs);
        QVERIFY(engine.showDialogs());
        QCOMPARE(dialogs.shown, QStringList({"dpOrdenacao"}));
        dialogs.answer = false;
        // The handler's false must come back from showDialogs, so the caller can decline to run
        // the report.
        QVERIFY(!engine.showDialogs());
    }

    void pictureFromABlobField() {
        // An 8 × 4 red image saved as PNG into memory becomes the blob of the first record.
        QImage red(8, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        ClientDataSet cds;
        cds.addField(QStringLiteral("FOTO"), FieldType::Blob);
        cds.createDataSet();
        cds.appendRecord({png});
        // The three records cover a valid picture, a null blob and bytes that no image format
        // decodes.
        cds.appendRecord({QVariant()});
        cds.appendRecord({QByteArray("not a picture")});
        ReportEngine engine;
        engine.loadTemplate(bandReport(
            "<band type=\"masterData\" name=\"M\" dataset=\"d\" height=\"10\">"
            "<picture name=\"P\" width=\"20\" height=\"10\" expression=\"d.&quot;FOTO&quot;\"/></band>"));
        engine.setDataSet(QStringLiteral("d"), &cds);
        const ReportDocument doc = engine.prepare();
        const auto& items = doc.pages[0].items;
        // Each record still yields a primitive, even when the blob gives no image.
        QCOMPARE(items.size(), std::size_t(3));
        QCOMPARE(items[0].image.size(), QSize(8, 4));
        QCOMPARE(items[0].image.pixelColor(1, 1), QColor(Qt::red));
        QVERIFY(items[1].image.isNull());
        QVERIFY(items[2].image.isNull());
        // The warning names the object as band.object, here M.P.
        QVERIFY(doc.warnings.join(u'\n').contains(QStringLiteral("M.P: imagem do campo não pôde ser lida")));
        // Drawn keeping its aspect: red in the middle of the 20 x 10 mm box at 96 dpi.
        const QImage page = PageRenderer::renderImage(doc.pages[0], 96);
        const double k = 96 / 25.4;
        // An 8 × 4 image has the same 2:1 shape as the 20 × 10 mm box, so it fills the box. The
        // box spans 10–30 mm across and 10–20 mm down inside the 10 mm margins, so its centre is
        // at 20, 15 mm. At 96 / 25.4 ≈ 3.78 px per mm, that is about pixel 75, 56.
        QCOMPARE(page.pixelColor(int(20 * k), int(15 * k)), QColor(Qt::red));
    }

    void barcodes_data() {
        // kind holds a BarcodeKind cast to int, so the rows stay plain data.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::newRow("code 128") << int(BarcodeKind::Code128) << "7891234510000" << true;
        QTest::newRow("ean-13 from 12 digits") << int(BarcodeKind::Ean13) << "789123451000" << true;
        QTest::newRow("ean-13 letters") << int(BarcodeKind::Ean13) << "ABC" << false;
        QTest::newRow("code 39") << int(BarcodeKind::Code39) << "LOTE-12" << true;
        QTest::newRow("code 39 lower case is refused") << int(BarcodeKind::Code39) << "a~b" << false;
        QTest::newRow("qr with accents") << int(BarcodeKind::QrCode) << "Lote ação 12" << true;
        QTest::newRow("empty") << int(BarcodeKind::Code128) << "" << false;
    }
    // A result counts as valid only when both hold: the image is not null and the error string is
    // empty. A failure must bring both a null image and a message.
    void barcodes() {
        QFETCH(int, kind);
        QFETCH(QString, data);
        QFETCH(bool, valid);
        QString error;
        const QImage image = BarcodePainter::render(BarcodeKind(kind), data, true, &error);
        QCOMPARE(!image.isNull(), valid);
        QCOMPARE(error.isEmpty(), valid);
        if (valid) {
            QVERIFY(image.width() > 10);
            // A rendered code must be wider than 10 px and contain only grey tones.
            QVERIFY(image.allGray());
        }
    }

    void keepTogetherMovesMasterWithDetails() {
        ClientDataSet m, d;
        m.addField(QStringLiteral("K"), FieldType::Integer);
        m.createDataSet();
        d.addField(QStringLiteral("K"), FieldType::Integer);
        d.createDataSet();
        // Master K=1 and K=2 each get 20 detail rows carrying the same K, which masterLink="K=K"
        // uses to pick the details of each master.
        for (int k = 1; k <= 2; ++k) {
            m.appendRecord({k});
            for (int i = 0; i < 20; ++i)
                d.appendRecord({k});
        }
        ReportEngine engine;
        engine.loadTemplate(
            bandReport("<band type=\"masterData\" dataset=\"m\" height=\"10\" keepTogether=\"true\"><text "
                       "name=\"M\" width=\"20\" height=\"5\">[m.K]</text></band>"
                       "<band type=\"detailData\" dataset=\"d\" height=\"10\" masterLink=\"K=K\"><text "
                       "name=\"D\" width=\"20\" height=\"5\">[d.K]</text></band>"));
        engine.setDataSet(QStringLiteral("m"), &m);
        engine.setDataSet(QStringLiteral("d"), &d);
        const ReportDocument doc = engine.prepare();
        // 21 bands of 10 mm fit once on 277 mm; the second master starts a new page.
        QCOMPARE(doc.pages.size(), std::size_t(2));
        QCOMPARE(doc.pages[1].items.front().text, QStringLiteral("2"));
        // The moved master sits at the top margin, 10 mm, as the first item on page 2.
        QCOMPARE(doc.pages[1].items.front().rect.top(), 10.0);
    }
};

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so image and font rendering run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestReportLayout t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reportlayout.moc"
