// Exports: CSV and text compared whole; PDF by page count and text (pdftotext); XLSX and ODS
// opened back (unzip) and read for cell values and types; the others by content.
#include "data/ClientDataSet.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/ReportEngine.h"
#include "utils/Win1252.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv::report;

namespace {

const char kTemplate[] = R"(<report><page>
  <band type="reportTitle" height="8"><text name="T" width="80" height="8" bold="true">Relatório; teste</text></band>
  <band type="masterData" dataset="frxDBDataset1" height="5">
    <text name="NOME" x="0" width="38" height="5">[frxDBDataset1."NOME"]</text>
    <text name="VALOR" x="40" width="28" height="5" format="#,##0.00">[frxDBDataset1."VALOR"]</text>
    <text name="DATA" x="70" width="28" height="5">[frxDBDataset1."DATA"]</text>
    <text name="QTD" x="100" width="18" height="5">[frxDBDataset1."QTD"]</text>
    <barcode name="B" x="120" width="30" height="5">[frxDBDataset1."QTD"]</barcode>
  </band>
</page></report>)";

// Runs an external tool and returns its standard output. A failed start, a run longer than 30
// seconds or a non-zero exit code all give an empty array, so a broken tool shows up later as a
// failed content check rather than as an exception.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

} // namespace

// Every slot writes into one temporary directory, which is removed with the object. The shared
// single-page document doc_ is built once in initTestCase; the slots that need three pages build
// their own document.
class TestReportExport : public QObject {
    Q_OBJECT

private:
    // Reused by every call to exportDocument, which closes it and clears its fields before
    // redefining them.
    ClientDataSet cds_;
    ReportDocument doc_;
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }
    // Rebuilds the four-field dataset and lays out kTemplate over it. The two fixed records come
    // first, and "rows" counts all records: rows = 2 adds nothing more, while rows = 130 adds
    // "linha 2" to "linha 129". The Brazilian Portuguese locale produces the "1.234,50" and
    // "05/03/2024" forms that the exporters are expected to write.
    ReportDocument exportDocument(int rows) {
        cds_.close();
        cds_.clearFields();
        cds_.addField(QStringLiteral("NOME"), FieldType::String, 30);
        cds_.addField(QStringLiteral("VALOR"), FieldType::Numeric, 2);
        cds_.addField(QStringLiteral("DATA"), FieldType::Date);
        cds_.addField(QStringLiteral("QTD"), FieldType::Integer);
        cds_.createDataSet();
        // The first record holds a double quote, a cedilla and a tilde; the second holds the ';'
        // separator. Between them they exercise quoting, escaping and Windows-1252 encoding.
        cds_.appendRecord({QStringLiteral("Ação \"x\""), 1234.5, QDate(2024, 3, 5), 3});
        cds_.appendRecord({QStringLiteral("b;c"), 2, QDate(2024, 1, 31), 0});
        for (int i = 2; i < rows; ++i)
            cds_.appendRecord({QStringLiteral("linha %1").arg(i), i, QDate(2024, 2, 1), i});
        ReportEngine engine;
        engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        engine.loadTemplate(kTemplate);
        engine.setDataSet(QStringLiteral("frxDBDataset1"), &cds_);
        return engine.prepare();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Two records fit on one page, and the slots that compare whole files depend on that.
        doc_ = exportDocument(2);
        QCOMPARE(doc_.pages.size(), std::size_t(1));
    }

    void csvWhole() {
        CsvExporter csv;
        csv.exportDocument(doc_, path("r.csv"));
        QFile f(path("r.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected bytes fix the format: ';' separators and CRLF line ends. Text cells, each
        // of which holds a ';' or a quote here, are quoted with inner quotes doubled. Numbers
        // follow the template's format, so 2 becomes "2,00". The barcode column produces no cell.
        const QString expected = QStringLiteral("\"Relatório; teste\"\r\n"
                                                "\"Ação \"\"x\"\"\";1.234,50;05/03/2024;3\r\n"
                                                "\"b;c\";2,00;31/01/2024;0\r\n");
        // The file is compared as Windows-1252 bytes, so a UTF-8 "ç" would fail.
        QCOMPARE(f.readAll(), ToWin1252(expected));
    }

    void textWhole() {
        TextExporter txt;
        txt.exportDocument(doc_, path("r.txt"));
        QFile f(path("r.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The columns are padded with spaces out to their template positions, and a blank line
        // follows the title band.
        const QString expected = QStringLiteral("Relatório; teste\r\n"
                                                "\r\n"
                                                "Ação \"x\"         1.234,50 05/03/2024 3\r\n"
                                                "b;c              2,00     31/01/2024 0\r\n");
        QCOMPARE(FromWin1252(f.readAll()), expected);
    }

    void pdfPagesAndText() {
        // pdfinfo is not checked separately. If it is missing, run returns an empty string and the
        // "Pages" check fails with that empty output.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const ReportDocument big = exportDocument(130); // 5 mm rows: 3 pages
        QCOMPARE(big.pages.size(), std::size_t(3));
        PdfExporter pdf;
        QList<int> progress;
        // The callback records each page number reported; its return value depends on the reported
        // total being 3.
        pdf.exportDocument(big, path("r.pdf"), [&](int done, int total) {
            progress << done;
            return total == 3;
        });
        QCOMPARE(progress, QList<int>({1, 2, 3}));
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path("r.pdf")}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))), qPrintable(info));
        const QString text = QString::fromUtf8(run(
            QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("r.pdf"), QStringLiteral("-")}));
        QVERIFY2(text.contains(QStringLiteral("Relatório; teste")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Ação \"x\"")));
        QVERIFY(text.contains(QStringLiteral("1.234,50")));
        QVERIFY(text.contains(QStringLiteral("linha 129")));
        // pdftotext writes a form feed after each page, so three pages give three form feeds.
        QCOMPARE(text.count(QChar(u'\f')), 3);
    }

    void xlsxCellsKeepTheirTypes() {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        XlsxExporter xlsx;
        xlsx.exportDocument(doc_, path("r.xlsx"));
        // "unzip -p" writes a single archive member to standard output, which lets each XML part
        // be read without unpacking to disk.
        const QString sheet =
            QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("r.xlsx"),
                                                            QStringLiteral("xl/worksheets/sheet1.xml")}));
        const QString strings =
            QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("r.xlsx"),
                                                            QStringLiteral("xl/sharedStrings.xml")}));
        QVERIFY2(!sheet.isEmpty(), "sheet1.xml missing");
        // B2 = 1234.5 as a number (no t="s"), C2 = 2024-03-05 as a date serial, D2 = 3.
        QVERIFY2(
            sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"\\d+\"><v>1234.5</v></c>"))),
            qPrintable(sheet));
        // 45356 is the spreadsheet day serial counted from 1899-12-30. 2024-01-01 is 45292, and
        // adding 31 days for January, 29 for leap-year February and 4 more gives 2024-03-05.
        QVERIFY(
            sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>45356</v></c>"))));
        // The integer cell may or may not carry a style, so the style attribute is optional in the
        // pattern.
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"D2\"( s=\"\\d+\")?><v>3</v></c>"))));
        // The name cell must be a shared-string reference (t="s"), unlike the numeric and date
        // cells above it.
        QVERIFY(sheet.contains(
            QRegularExpression(QStringLiteral("<c r=\"A2\" t=\"s\"( s=\"\\d+\")?><v>\\d+</v></c>"))));
        // Either spelling is accepted, because a quote inside XML text may be escaped or left as
        // it is.
        QVERIFY(strings.contains(QStringLiteral("Ação &quot;x&quot;")) ||
                strings.contains(QStringLiteral("Ação \"x\"")));
        QVERIFY(strings.contains(QStringLiteral("Relatório; teste")));
        const QString styles =
            QString::fromUtf8(run(QStringLiteral("unzip"),
                                  {QStringLiteral("-p"), path("r.xlsx"), QStringLiteral("xl/styles.xml")}));
        // The number format comes from the template's format attribute; the date format matches
        // the dd/MM/yyyy display used in the other exports.
        QVERIFY(styles.contains(QStringLiteral("#,##0.00")));
        QVERIFY(styles.contains(QStringLiteral("dd/mm/yyyy")));
    }

    void odsOneSheetPerPageWithTypes() {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        // 130 records lay out on three pages, so the file should hold three sheets.
        const ReportDocument big = exportDocument(130);
        OdsExporter ods;
        ods.exportDocument(big, path("r.ods"));
        const QByteArray mimetype =
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("r.ods"), QStringLiteral("mimetype")});
        QCOMPARE(mimetype, QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
        const QString listing =
            QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-l"), path("r.ods")}));
        // "unzip -l" lists members in archive order, and ODF requires the mimetype member to come
        // first.
        QVERIFY(listing.indexOf(QStringLiteral("mimetype")) < listing.indexOf(QStringLiteral("content.xml")));
        const QString content = QString::fromUtf8(run(
            QStringLiteral("unzip"), {QStringLiteral("-p"), path("r.ods"), QStringLiteral("content.xml")}));
        // The trailing space counts only opening table elements, one per page.
        QCOMPARE(content.count(QStringLiteral("<table:table ")), 3);
        QVERIFY(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1234.5\"")));
        QVERIFY(
            content.contains(QStringLiteral("office:value-type=\"date\" office:date-value=\"2024-03-05\"")));
        QVERIFY(content.contains(QStringLiteral("office:value-type=\"string\"><text:p>b;c</text:p>")));
        // The barcodes travel as PNG pictures anchored in their cells, listed in the manifest.
        const QString manifest =
            QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("r.ods"),
                                                            QStringLiteral("META-INF/manifest.xml")}));
        QVERIFY(manifest.contains(
            QStringLiteral("manifest:full-path=\"Pictures/p1_1.png\" manifest:media-type=\"image/png\"")));
        // A picture for the third page proves that the pages after the first also carry their
        // barcodes.
        QVERIFY(listing.contains(QStringLiteral("Pictures/p3_1.png")));
        QVERIFY(content.contains(QStringLiteral("<draw:image xlink:href=\"Pictures/p1_1.png\"")));
        const QByteArray png = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path("r.ods"),
                                                             QStringLiteral("Pictures/p1_1.png")});
        // Every PNG file starts with the byte 0x89 followed by "PNG".
        QVERIFY(png.startsWith("\x89PNG"));
    }

    void spreadsheetMl() {
        SpreadsheetMlExporter xml;
        xml.exportDocument(doc_, path("r.xml"));
        QFile f(path("r.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString s = QString::fromUtf8(f.readAll());
        // Both the prefixed and the unprefixed element are counted, so either namespace style
        // passes. The single-page document must give exactly one worksheet.
        QCOMPARE(s.count(QStringLiteral("<ss:Worksheet")) + s.count(QStringLiteral("<Worksheet")), 1);
        QVERIFY(s.contains(QStringLiteral("Type=\"Number\">1234.5<")));
        // Dates are written as full ISO date-times at midnight.
        QVERIFY(s.contains(QStringLiteral("Type=\"DateTime\">2024-03-05T00:00:00.000<")));
        QVERIFY(s.contains(QStringLiteral("Type=\"String\">b;c<")));
    }

    void htmlAndRtf() {
        HtmlExporter html;
        html.exportDocument(doc_, path("r.html"));
        QFile h(path("r.html"));
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QString s = QString::fromUtf8(h.readAll());
        QVERIFY(s.contains(QStringLiteral("Ação &quot;x&quot;")));
        QVERIFY(s.contains(QStringLiteral("data:image/png;base64,"))); // the barcodes
        // 210 mm at 96 pixels per inch is 210 / 25.4 × 96 ≈ 793.7.
        QVERIFY(s.contains(QStringLiteral("width:793.7px")));          // fixed A4 width
        RtfExporter rtf;
        // Three pages give two page breaks, because "\page" is written only between pages.
        rtf.exportDocument(exportDocument(130), path("r.rtf"));
        QFile r(path("r.rtf"));
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QByteArray b = r.readAll();
        QVERIFY(b.startsWith("{\\rtf1\\ansi"));
        QCOMPARE(b.count("\\page\n"), 2);
        QVERIFY(b.contains("A\\u231?\\u227?o"));
        QVERIFY(b.contains("\\pngblip"));
    }

    void everyFormatByExtensionOverwrites() {
        // The order matters: standardExporters must return the exporters in exactly this order.
        const QStringList exts = {"pdf", "xlsx", "xml", "ods", "html", "rtf", "csv", "txt"};
        QStringList found;
        for (const auto& e : standardExporters())
            found << e->fileExtension();
        QCOMPARE(found, exts);
        for (const QString& ext : exts) {
            const QString file = path("again." + ext);
            // Each format writes the same path twice, so an exporter that fails when the file
            // already exists shows up on the second pass.
            for (int i = 0; i < 2; ++i) {
                exporterForExtension(ext)->exportDocument(doc_, file);
                QVERIFY2(QFileInfo(file).size() > 0, qPrintable(ext));
            }
        }
        // An unknown extension must return an empty pointer instead of a default exporter.
        QVERIFY(!exporterForExtension(QStringLiteral("doc")));
    }
};

int main(int argc, char** argv) {
    // Set before the application object is built, since the platform plugin is chosen then; this
    // lets the test run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestReportExport t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_reportexport.moc"
