// The refresh of the TIPI/NCM table against a local web folder and product API: the whole
// download-and-import run, failed and cut files, and the NCM list built page by page.
#include "TipiPeer.h"
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "tipi/DTabelaTIPI.h"
#include "utils/QvError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The peer is started with this key and secret, and the data module is given the same pair, so its
// API requests are accepted; a different secret is refused.
const QString ApiKey = QStringLiteral("12345678901");
const QString ApiSecret = QStringLiteral("0123456789abcdef0123456789abcdef");

// A file that cannot be opened reads as an empty array.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTipiRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeRunImportsEveryFile();
    void failedOrCutFileIsReportedAndNotImported_data();
    void failedOrCutFileIsReportedAndNotImported();
    void listFileBuiltPageByPage();
    void productApiRefusalIsReported();
    void missingCredentialsAreNamed();

private:
    bool runToEnd(bool* ok = nullptr);
    int count(const QString& where = {});

    std::unique_ptr<TipiPeer> peer_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
    std::unique_ptr<QTemporaryDir> app_;
    std::unique_ptr<ScriptedMessages> messages_;
    std::unique_ptr<TdmTabelaTIPI> dm_;
};

void TestTipiRun::initTestCase() {
    // One peer and one set of generated web files serve every test in this case; the API is told
    // to offer 120 records.
    peer_ = std::make_unique<TipiPeer>(QStringList{"--api-key", ApiKey, "--api-secret", ApiSecret, "--api-records", "120",
                                                   "--api-zero-code"});
    QVERIFY2(peer_->isRunning(), qPrintable(peer_->error()));
    QVERIFY2(peer_->generate(), qPrintable(peer_->error()));
}

void TestTipiRun::init() {
    db_ = std::make_unique<TestDatabase>();
    conn_ = db_->connect();
    app_ = std::make_unique<QTemporaryDir>();
    messages_ = std::make_unique<ScriptedMessages>();
    dm_ = std::make_unique<TdmTabelaTIPI>(conn_.get());
    // The data module works in a tabela_tipi folder under a new temporary directory, downloads
    // files from /dw/ on the peer and calls the API at the peer's root.
    dm_->setFolder(app_->filePath("tabela_tipi"));
    dm_->setDownloadUrl(peer_->baseUrl() + "/dw/");
    dm_->setApiBaseUrl(peer_->baseUrl());
    dm_->setApiCredentials({ApiKey, ApiSecret});
    // The peer outlives each test and keeps its behaviours, so both files are reset to "length"
    // after a test that made LISTA_NCM.csv fail.
    for (const char* name : {"LISTA_NCM.csv", "ncm_un_trib.csv"})
        peer_->setBehaviour(name, "length");
}

void TestTipiRun::cleanup() {
    dm_.reset();
    messages_.reset();
    conn_.reset();
    db_.reset();
}

// Returns false if the run could not start or did not finish within 60 seconds. A finished run
// must also no longer report itself as running.
bool TestTipiRun::runToEnd(bool* ok) {
    // The spy is attached before the run starts, so a finish signalled at once is not missed.
    QSignalSpy finished(dm_.get(), &TdmTabelaTIPI::downloadRunFinished);
    if (!dm_->StartDownloadRun())
        return false;
    if (!finished.wait(60000))
        return false;
    // The run's success is the first argument of the first downloadRunFinished emission.
    if (ok)
        *ok = finished.first().first().toBool();
    return !dm_->DownloadRunning();
}

int TestTipiRun::count(const QString& where) {
    return conn_->selectValue("select count(*) from TABELA_TIPI" + (where.isEmpty() ? QString() : " where " + where)).toInt();
}

void TestTipiRun::wholeRunImportsEveryFile() {
    conn_->execute("insert into TABELA_TIPI (CODIGO_TT, DESC_TT, TIPO_TT) values ('0101', 'Seção já cadastrada', 'S')");
    QSignalSpy started(dm_.get(), &TdmTabelaTIPI::progressStarted);
    QSignalSpy positions(dm_.get(), &TdmTabelaTIPI::progressPosition);
    QSignalSpy closed(dm_.get(), &TdmTabelaTIPI::progressClosed);
    bool ok = false;
    QVERIFY(runToEnd(&ok));
    QVERIFY(ok);
    QCOMPARE(messages_->boxes().size(), 0);

    // 500 sections and 14,500 items, the one already present kept as it was.
    QCOMPARE(count("TIPO_TT = 'S'"), 500);
    QCOMPARE(count("TIPO_TT = 'I'"), 14500);
    QCOMPARE(conn_->selectValue("select DESC_TT from TABELA_TIPI where CODIGO_TT = '0101'").toString(),
             QStringLiteral("Seção já cadastrada"));
    QCOMPARE(count("UN_TRIB_TT is not null"), 3000);
    // Each downloaded file must equal the peer's copy byte for byte.
    for (const char* name : {"LISTA_NCM.csv", "ncm_un_trib.csv", "GRUPO_TIPI.CSV", "TIPI.CSV"})
        QCOMPARE(readFile(QDir(app_->filePath("tabela_tipi")).filePath(name)),
                 readFile(QDir(peer_->webFolder()).filePath(name)));
    // The sections are open again, with the new ones.
    QCOMPARE(dm_->cdsSecoes().recordCount(), 500);

    // The three phases are download, list import and unit import, each announced with its maximum:
    // 4 files, then 15001, then 3000. Progress closes once for the whole run, not once per phase.
    QCOMPARE(started.size(), 3);
    QCOMPARE(started.at(0), (QVariantList{"Baixando Arquivos Tabela TIPI - NCM...", 4}));
    QCOMPARE(started.at(1), (QVariantList{"Inserindo Dados Tabela TIPI - NCM...", 15001}));
    QCOMPARE(started.at(2), (QVariantList{"Atualizando Unidade Tributária...", 3000}));
    // One step per file while downloading, then the imports' positions up to their maximum.
    QCOMPARE(positions.at(0).first().toInt(), 1);
    QCOMPARE(positions.at(3).first().toInt(), 4);
    QCOMPARE(positions.last().first().toInt(), 3000);
    QCOMPARE(closed.size(), 1);
}

void TestTipiRun::failedOrCutFileIsReportedAndNotImported_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("404") << "status:404" << "404";
    QTest::newRow("cut mid-body") << "cut" << "";
}

void TestTipiRun::failedOrCutFileIsReportedAndNotImported() {
    QFETCH(QString, mode);
    QFETCH(QString, reason);
    // A list left by an earlier run: it must not be imported again as if it were new.
    const QString oldList = QDir(app_->filePath("tabela_tipi")).filePath("LISTA_NCM.csv");
    QDir().mkpath(app_->filePath("tabela_tipi"));
    {
        QFile file(oldList);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("NCM;DESCRICAO\r\n9901;Velha\r\n");
    }
    // This is the only row in the table, so the final count of 1 with a unit shows the unit file
    // was still imported.
    conn_->execute("insert into TABELA_TIPI (CODIGO_TT, DESC_TT, TIPO_TT) values ('01011000', 'Item', 'I')");
    peer_->setBehaviour("LISTA_NCM.csv", mode);
    bool ok = true;
    QVERIFY(runToEnd(&ok));
    QVERIFY(!ok);
    QCOMPARE(messages_->boxes().size(), 1);
    const QString text = messages_->boxes().first().text;
    QVERIFY2(text.startsWith("Não foi possível baixar LISTA_NCM.csv"), qPrintable(text));
    // For the cut row the reason is empty, and every text contains the empty string, so only the
    // message prefix is checked there.
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(readFile(oldList), QByteArray("NCM;DESCRICAO\r\n9901;Velha\r\n"));
    QCOMPARE(count("CODIGO_TT = '9901'"), 0);
    // The file that did arrive was imported.
    QCOMPARE(count("UN_TRIB_TT is not null"), 1);
}

void TestTipiRun::listFileBuiltPageByPage() {
    QSignalSpy positions(dm_.get(), &TdmTabelaTIPI::progressPosition);
    dm_->BuildNcmListFile();
    const QString path = QDir(app_->filePath("tabela_tipi")).filePath("LISTA_NCM.csv");
    QCOMPARE(messages_->lastText(), "Arquivo salvo em \"" + path + "\".");
    // The file is decoded as Latin-1 and split on CRLF, with empty parts dropped.
    const QStringList lines = QString::fromLatin1(readFile(path)).split("\r\n", Qt::SkipEmptyParts);
    // 120 codes on three pages; the zero code is left out.
    QCOMPARE(lines.size(), 121);
    QCOMPARE(lines.first(), QStringLiteral("NCM;DESCRICAO"));
    QCOMPARE(lines.at(1), QStringLiteral("0100;SECAO 0  CALCADOS  COURO N  0"));
    QCOMPARE(lines.at(2), QStringLiteral("01000101; ITEM 1: BOTAS DE SEGURANCA"));
    QCOMPARE(positions.last().first().toInt(), 3);
    const auto requests = peer_->requestHeaders("/api/v1/produtos/ncm/");
    QCOMPARE(requests.size(), 3);
    QStringList contentTypes;
    // Header names are matched case-insensitively, and the first request must carry exactly one
    // Content-Type.
    for (const auto& [name, value] : requests.first())
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentTypes << value;
    QCOMPARE(contentTypes, QStringList{"application/json;charset=utf-8"});
}

void TestTipiRun::productApiRefusalIsReported() {
    // A secret the peer does not accept makes BuildNcmListFile throw a QvError. Its text starts
    // with the request-error heading and includes the 500 status, and no list file is left behind.
    dm_->setApiCredentials({ApiKey, "errado"});
    try {
        dm_->BuildNcmListFile();
        QFAIL("a refused key was taken");
    } catch (const QvError& error) {
        QVERIFY2(error.text().startsWith("Erro na Requisição.\n"), qPrintable(error.text()));
        QVERIFY2(error.text().contains("500"), qPrintable(error.text()));
    }
    QVERIFY(!QFile::exists(QDir(app_->filePath("tabela_tipi")).filePath("LISTA_NCM.csv")));
}

void TestTipiRun::missingCredentialsAreNamed() {
    // An empty secret is reported through a message instead of an exception, and the message names
    // the missing value.
    dm_->setApiCredentials({ApiKey, QString()});
    dm_->BuildNcmListFile();
    QVERIFY2(messages_->lastText().contains("APP_SECRET"), qPrintable(messages_->lastText()));
    QVERIFY(!messages_->lastText().contains("APP_KEY)"));
}

QTEST_GUILESS_MAIN(TestTipiRun)
#include "tst_tipi_run.moc"
