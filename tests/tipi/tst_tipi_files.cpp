// Reading the TIPI/NCM files and the product API's answers, without a database.
#include "core/Credentials.h"
#include "tipi/DTabelaTIPI.h"
#include "tipi/NcmFiles.h"
#include "tipi/NcmListBuilder.h"
#include "utils/QvError.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using tipi::LineVerdict;

class TestTipiFiles : public QObject {
    Q_OBJECT

private slots:
    void listLines_data();
    void listLines();
    void taxUnitLines_data();
    void taxUnitLines();
    void encodings_data();
    void encodings();
    void oversizedFileRefused();
    void likePatternIsLiteral_data();
    void likePatternIsLiteral();
    void apiAnswerToLines();
    void credentialsHaveNoBuiltInValue();
};

void TestTipiFiles::listLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("full");
    // The data columns hold verdicts as int, so the enum values are cast once here and compared as
    // ints below.
    const int taken = int(LineVerdict::Taken), skipped = int(LineVerdict::Skipped), unreadable = int(LineVerdict::Unreadable);
    QTest::newRow("section") << "0101;Cavalos" << taken << "0101" << "S" << "Cavalos";
    QTest::newRow("item") << "01012100;Reprodutores de raça pura" << taken << "01012100" << "I" << "Reprodutores de raça pura";
    QTest::newRow("dotted code") << "0101.21.00;Reprodutores" << taken << "01012100" << "I" << "Reprodutores";
    // Only the quotes are dropped. The semicolon after the closing quote stays in the description,
    // so a line is split at its first separator only.
    QTest::newRow("quotes dropped, later ; kept") << "6403;\"Calçados\"; couro" << taken << "6403" << "S" << "Calçados; couro";
    // Six-digit codes, empty descriptions and blank lines are skipped quietly. A line with no
    // separator, or with a non-numeric code such as the header, counts as unreadable.
    QTest::newRow("6-digit code skipped") << "010121;Seis" << skipped << "" << "" << "";
    QTest::newRow("no description skipped") << "0101;" << skipped << "" << "" << "";
    QTest::newRow("blank line skipped") << "   " << skipped << "" << "" << "";
    QTest::newRow("no separator unreadable") << "0101 Cavalos" << unreadable << "" << "" << "";
    QTest::newRow("no code unreadable") << "NCM;DESCRICAO" << unreadable << "" << "" << "";
}

void TestTipiFiles::listLines() {
    QFETCH(QString, line);
    QFETCH(int, verdict);
    tipi::TRegNCM record;
    QCOMPARE(int(tipi::ParseNcmListLine(line, &record)), verdict);
    // Other verdicts say nothing about the record, so its fields are checked only for taken lines.
    if (verdict != int(LineVerdict::Taken))
        return;
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(QString, full);
    QCOMPARE(record.code, code);
    QCOMPARE(record.type, type);
    QCOMPARE(record.fullDescription, full);
    // The short description is the first 100 characters of the full one, which here is the whole
    // of it.
    QCOMPARE(record.description, full.left(100));
}

void TestTipiFiles::taxUnitLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<QString>("unit");
    const int taken = int(LineVerdict::Taken), skipped = int(LineVerdict::Skipped), unreadable = int(LineVerdict::Unreadable);
    QTest::newRow("plain") << "64039990;PAR;Par" << taken << "64039990" << "PAR";
    // Dots are removed and each field is trimmed. Unlike in the list file, a four-digit code is
    // kept here.
    QTest::newRow("dots removed, items trimmed") << " 6403.99.90 ; PAR ; Par " << taken << "64039990" << "PAR";
    QTest::newRow("short code kept") << "6403;UN;Unidade" << taken << "6403" << "UN";
    QTest::newRow("empty unit skipped") << "64039990;;Par" << skipped << "" << "";
    // Two fields, a nine-digit code or a 31-character description each make a line unreadable, not
    // skipped.
    QTest::newRow("two items unreadable") << "64039990;PAR" << unreadable << "" << "";
    QTest::newRow("nine digits unreadable") << "640399901;PAR;Par" << unreadable << "" << "";
    QTest::newRow("description too long unreadable") << "64039990;PAR;" + QString(31, 'x') << unreadable << "" << "";
}

void TestTipiFiles::taxUnitLines() {
    QFETCH(QString, line);
    QFETCH(int, verdict);
    tipi::TaxUnitLine record;
    QCOMPARE(int(tipi::ParseTaxUnitLine(line, &record)), verdict);
    if (verdict != int(LineVerdict::Taken))
        return;
    QFETCH(QString, ncm);
    QFETCH(QString, unit);
    QCOMPARE(record.ncm, ncm);
    QCOMPARE(record.unit, unit);
}

// Without a byte order mark, the bytes are read as Windows-1252 even when they are valid UTF-8. A
// leading mark switches to UTF-8 only when the rest decodes as UTF-8; otherwise the mark is kept
// as three characters. CRLF and LF both end lines, and a final line ending adds no empty line.
void TestTipiFiles::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("windows-1252, CRLF") << QByteArray("NCM;DESCRICAO\r\n6403;Cal\xe7" "ados\r\n")
                                        << QStringList{"NCM;DESCRICAO", "6403;Calçados"};
    QTest::newRow("utf-8 with BOM, LF") << QByteArray("\xEF\xBB\xBF" "6403;Cal\xc3\xa7" "ados\n")
                                        << QStringList{"6403;Calçados"};
    QTest::newRow("BOM but not utf-8: windows-1252") << QByteArray("\xEF\xBB\xBF" "6403;Cal\xe7" "ados")
                                                     << QStringList{"\u00ef\u00bb\u00bf6403;Calçados"};
    QTest::newRow("utf-8 without BOM is read as windows-1252") << QByteArray("6403;\xc3\xa7")
                                                               << QStringList{"6403;\u00c3\u00a7"};
}

void TestTipiFiles::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QFile file(dir.filePath("f.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(tipi::ReadCsvLines(file.fileName()), lines);
}

// The file is one byte over tipi::MaxCsvBytes. Reading must throw a QvError whose text states the
// 50 MB limit instead of returning lines.
void TestTipiFiles::oversizedFileRefused() {
    QTemporaryDir dir;
    QFile file(dir.filePath("LISTA_NCM.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(tipi::MaxCsvBytes + 1)); // sparse: no disk used
    file.close();
    try {
        tipi::ReadCsvLines(file.fileName());
        QFAIL("an oversized file was read");
    } catch (const QvError& error) {
        QVERIFY2(error.text().contains("50 MB"), qPrintable(error.text()));
    }
}

// Typed text is upper-cased and wrapped in %. The characters %, _ and backslash each get a
// backslash before them so they match themselves, while the single quote is left as it is.
void TestTipiFiles::likePatternIsLiteral_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("upper case, wrapped") << "couro" << "%COURO%";
    QTest::newRow("percent literal") << "10%" << "%10\\%%";
    QTest::newRow("underscore literal") << "a_b" << "%A\\_B%";
    QTest::newRow("quote stays a character") << "d'agua" << "%D'AGUA%";
    QTest::newRow("backslash escaped") << "a\\b" << "%A\\\\B%";
}

void TestTipiFiles::likePatternIsLiteral() {
    QFETCH(QString, typed);
    QFETCH(QString, pattern);
    QCOMPARE(TipiLikePattern(typed), pattern);
}

// LinesOf reads nTotPaginas into pages and turns each entry into "code;description". Dots leave
// the code, and the zero and six-digit codes are dropped. The description is upper-cased, ç
// becomes C, and -, = and ; are removed, so "Calçados -- com sola = borracha; couro" becomes
// "CALCADOS  COM SOLA  BORRACHA COURO" and "- Outros" keeps its leading space.
void TestTipiFiles::apiAnswerToLines() {
    const QByteArray answer = R"({"nTotPaginas": 3, "listaNCM": [
        {"cCodigo": "6403", "cDescricao": "Calçados -- com sola = borracha; couro"},
        {"cCodigo": "6403.99.90", "cDescricao": "- Outros"},
        {"cCodigo": "0000.00.00", "cDescricao": "sem NCM"},
        {"cCodigo": "640399", "cDescricao": "seis"}]})";
    int pages = 0;
    const QStringList lines = tipi::NcmListBuilder::LinesOf(QJsonDocument::fromJson(answer).object(), &pages);
    QCOMPARE(pages, 3);
    QCOMPARE(lines, (QStringList{"6403;CALCADOS  COM SOLA  BORRACHA COURO", "64039990; OUTROS"}));
    // RequestBody builds the JSON for one page: the ListarNCM call with the page number, here 2,
    // and 50 records per page.
    const QJsonObject body = QJsonDocument::fromJson(tipi::NcmListBuilder("http://127.0.0.1:1", {"k", "s"}).RequestBody(2)).object();
    QCOMPARE(body["call"].toString(), QStringLiteral("ListarNCM"));
    QCOMPARE(body["param"][0]["nPagina"].toInt(), 2);
    QCOMPARE(body["param"][0]["nRegPorPagina"].toInt(), 50);
}

void TestTipiFiles::credentialsHaveNoBuiltInValue() {
    QTemporaryDir dir;
    const Credentials credentials(dir.path());
    // With both variables unset and the folder holding no file yet, neither value has a source, so
    // both names appear in the missing text.
    qunsetenv("QUORVEL_API_NCM_APP_KEY");
    qunsetenv("QUORVEL_API_NCM_APP_SECRET");
    tipi::ApiNcmCredentials none = tipi::ResolveApiNcmCredentials({}, {}, &credentials);
    QVERIFY(!none.complete());
    QVERIFY(none.missingText().contains("APP_KEY") && none.missingText().contains("APP_SECRET"));

    QFile file(dir.filePath("Credenciais.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Credenciais]\nAPI_NCM_APP_KEY=12345678901\nAPI_NCM_APP_SECRET=abcdef\n");
    file.close();
    // The file is limited to owner read and write before it is resolved; both values then come
    // from it.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const tipi::ApiNcmCredentials fromFile = tipi::ResolveApiNcmCredentials({}, {}, &credentials);
    QCOMPARE(fromFile.appKey, QStringLiteral("12345678901"));
    QCOMPARE(fromFile.appSecret, QStringLiteral("abcdef"));
    // The site's parameters win.
    QCOMPARE(tipi::ResolveApiNcmCredentials("999", {}, &credentials).appKey, QStringLiteral("999"));
}

QTEST_GUILESS_MAIN(TestTipiFiles)
#include "tst_tipi_files.moc"
