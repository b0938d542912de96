// The download list against a local web folder on 127.0.0.1 (tests/peers/files_peer.py).
#include "LocalPeer.h"
#include "download/DownloadPaths.h"
#include "download/UMDDownloadList.h"
#include "net/HttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns size lowercase letters in a fixed pattern, so served content is reproducible. The seed
// shifts the pattern between tests: size 3 with seed 1 gives "bip" (1, 8 and 15 past 'a').
QByteArray bodyOf(int size, char seed) {
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i)
        data.append(char('a' + (i * 7 + seed) % 26));
    return data;
}

void writeFile(const QString& path, const QByteArray& data) {
    // Parent folders are created first so a nested destination can be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What one run delivered to the handlers, in order.
struct RunRecord {
    QStringList events; // "progress <arquivo>", "done <arquivo>", "complete"
    // Every (max, position) pair reported, in arrival order.
    QList<QPair<int, int>> progress;
    // Count of OnDownloadComplete calls; runToEnd polls this.
    int completions = 0;
};

} // namespace

class TestDownloadList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void localPaths_data();
    void localPaths();
    void transfers_data();
    void transfers();
    void trickleIsReportedCoalesced();
    void onlyWhenMissingAndDisabledItems();
    void noEnabledItemCompletesAtOnce();
    void secondRunRefusedWhileRunning();
    void failureBeforeTransferStillCompletes();
    void destructionMidRunCancels();
    void noCacheHeaderSent();

private:
    void setBehaviour(const QString& name, const QString& mode);
    void attach(TMDDownloadList& list, RunRecord& record);
    bool runToEnd(TMDDownloadList& list, RunRecord& record, int timeoutMs = 20000);

    // Folder served by the peer. app_ is the folder that %APP% resolves to.
    QTemporaryDir web_;
    QTemporaryDir app_;
    // Started once in initTestCase and shared by all slots.
    std::unique_ptr<LocalPeer> peer_;
    // In-memory copy of behaviours.json, mapping a served file name to the mode the peer applies
    // to it.
    QJsonObject behaviours_;
};

void TestDownloadList::initTestCase() {
    QVERIFY(web_.isValid() && app_.isValid());
    peer_ = std::make_unique<LocalPeer>(QStringLiteral("files_peer.py"), QStringList{"--root", web_.path()});
    // If the peer script did not start, its error text is reported.
    QVERIFY2(peer_->isRunning(), qPrintable(peer_->error()));
}

// Runs before each slot. It drops all behaviours and empties the app folder, so files left by
// earlier slots cannot turn a "download if missing" item into a kept one.
void TestDownloadList::init() {
    behaviours_ = {};
    QFile::remove(web_.filePath("behaviours.json"));
    QDir(app_.path()).removeRecursively();
    // removeRecursively also removed the folder itself, so it is made again.
    QDir().mkpath(app_.path());
}

void TestDownloadList::setBehaviour(const QString& name, const QString& mode) {
    behaviours_.insert(name, mode);
    // The whole map is rewritten each time, so several behaviours set in one slot add up.
    writeFile(web_.filePath("behaviours.json"), QJsonDocument(behaviours_).toJson());
}

void TestDownloadList::attach(TMDDownloadList& list, RunRecord& record) {
    // Items are requested as <base>/dw/<arquivo>; noCacheHeaderSent looks for "/dw/a.csv".
    list.setUrlServidor(peer_->baseUrl() + "/dw/");
    list.setAppFolder(app_.path());
    list.OnProgress = [&record](const TMDDownloadItem& item, int max, int position) {
        // A "progress" event is added only when the file changes, while every report still goes
        // into progress. The event sequence therefore does not depend on how many reports a
        // transfer produces.
        if (record.events.isEmpty() || record.events.last() != "progress " + item.Arquivo)
            record.events << "progress " + item.Arquivo;
        record.progress << qMakePair(max, position);
    };
    list.OnItemDone = [&record](const TMDDownloadItem& item, const DownloadOutcome&) {
        record.events << "done " + item.Arquivo;
    };
    list.OnDownloadComplete = [&record, &list](TMDDownloadList* sender) {
        // The list must pass itself as sender.
        QCOMPARE(sender, &list);
        record.events << "complete";
        ++record.completions;
    };
}

// Returns false at once if DownloadAll refuses to start. Otherwise it spins the event loop in 10
// ms steps until a completion arrives or timeoutMs passes, and succeeds only when exactly one
// completion was seen.
bool TestDownloadList::runToEnd(TMDDownloadList& list, RunRecord& record, int timeoutMs) {
    if (!list.DownloadAll())
        return false;
    QElapsedTimer timer;
    timer.start();
    while (record.completions == 0 && timer.elapsed() < timeoutMs)
        QTest::qWait(10);
    return record.completions == 1;
}

void TestDownloadList::localPaths_data() {
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("expected");
    // The %APP% form with backslashes is resolved against "/opt/qv", and the folder comes back
    // with a trailing separator.
    QTest::newRow("configured %APP%\\ form") << "%APP%\\tabela_tipi\\" << "LISTA_NCM.csv" << "/opt/qv/tabela_tipi/LISTA_NCM.csv";
    QTest::newRow("%APP%/ and any case") << "%app%/tabela_tipi" << "x.csv" << "/opt/qv/tabela_tipi/x.csv";
    QTest::newRow("no trailing separator") << "/var/dados" << "a.txt" << "/var/dados/a.txt";
    // Only the text after the last '\', '/' or ':' is kept as the file name, so
    // "sub\\pasta/c:nome.csv" becomes "nome.csv".
    QTest::newRow("name after last separator") << "%APP%" << "sub\\pasta/c:nome.csv" << "/opt/qv/nome.csv";
    // "../.." yields an empty name, leaving only the folder with its separator.
    QTest::newRow("dot-dot is no name") << "%APP%" << "../.." << "/opt/qv/";
}

void TestDownloadList::localPaths() {
    QFETCH(QString, destino);
    QFETCH(QString, arquivo);
    QFETCH(QString, expected);
    // The folder must end in a separator, because the two parts are joined directly.
    QCOMPARE(download::LocalFolder(destino, "/opt/qv") + download::LocalFileName(arquivo), expected);
}

void TestDownloadList::transfers_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("reason");
    // The mode strings are read by the peer script from behaviours.json for this file.
    QTest::newRow("content-length") << "length" << true << "";
    QTest::newRow("chunked") << "chunked" << true << "";
    QTest::newRow("404 keeps old file") << "status:404" << false << "404";
    QTest::newRow("500 keeps old file") << "status:500" << false << "500";
    QTest::newRow("cut mid-body keeps old file") << "cut" << false << "";
    // With the stall time-out set to 1 second below, a stalled transfer must fail with "tempo
    // esgotado" in its reason.
    QTest::newRow("stall times out, old file stays") << "stall" << false << "tempo esgotado";
}

void TestDownloadList::transfers() {
    QFETCH(QString, mode);
    QFETCH(bool, fetched);
    QFETCH(QString, reason);
    const QByteArray served = bodyOf(300000, 1);
    // The local content differs from the served body, so readFile shows which one survived.
    const QByteArray old = "conteúdo anterior que deve sobreviver";
    writeFile(web_.filePath("dados.csv"), served);
    setBehaviour("dados.csv", mode);
    const QString local = app_.filePath("destino/dados.csv");
    writeFile(local, old);

    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.setStallTimeoutSeconds(1);
    // tdSempreBaixar downloads even though the local file already exists.
    list.Add("dados.csv", "%APP%/destino/", tdSempreBaixar);
    QVERIFY(runToEnd(list, record));
    QCOMPARE(list.LastRun().size(), 1);
    const DownloadOutcome& outcome = list.LastRun().first();
    QCOMPARE(outcome.localPath, local);
    QCOMPARE(outcome.result, fetched ? DownloadOutcome::Result::Fetched : DownloadOutcome::Result::Failed);
    QCOMPARE(readFile(local), fetched ? served : old);
    // An empty expected reason matches any text; the next check requires some reason whenever the
    // transfer failed.
    QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    QVERIFY(fetched || !outcome.reason.isEmpty());
    // No temporary file is left beside the real one.
    QCOMPARE(QDir(app_.filePath("destino")).entryList(QDir::Files), QStringList{"dados.csv"});
    QCOMPARE(record.events.last(), QStringLiteral("complete"));
    if (fetched)
        QCOMPARE(record.progress.last(), qMakePair(int(served.size()), int(served.size())));
}

void TestDownloadList::trickleIsReportedCoalesced() {
    const QByteArray served = bodyOf(40000, 2);
    writeFile(web_.filePath("lento.csv"), served);
    // 40 pieces 25 ms apart: about a second of steady progress.
    setBehaviour("lento.csv", "trickle:25:40");
    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.Add("lento.csv", "%APP%", tdSempreBaixar);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(runToEnd(list, record));
    const qint64 elapsed = timer.elapsed();
    // Three or more reports show that progress was reported during the transfer, not only at its
    // end.
    QVERIFY2(record.progress.size() >= 3, "progress arrived while the file trickled in");
    // At most one report per 100 ms, plus the first and the final one.
    QVERIFY2(record.progress.size() <= elapsed / 100 + 3,
             qPrintable(QStringLiteral("%1 reports in %2 ms").arg(record.progress.size()).arg(elapsed)));
    for (int i = 1; i < record.progress.size(); ++i)
        QVERIFY(record.progress.at(i).second >= record.progress.at(i - 1).second);
    QCOMPARE(record.progress.last().second, int(served.size()));
}

void TestDownloadList::onlyWhenMissingAndDisabledItems() {
    for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv"})
        writeFile(web_.filePath(name), "novo " + QByteArray(name));
    writeFile(app_.filePath("b.csv"), "local b");

    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.Add("a.csv", "%APP%", tdBaixarInexistente);  // missing: fetched
    list.Add("b.csv", "%APP%", tdBaixarInexistente);  // present: kept, no progress
    list.Add("c.csv", "%APP%", tdSempreBaixar, false); // disabled: passed over
    list.Add("d.csv", "%APP%", tdSempreBaixar);
    QVERIFY(runToEnd(list, record));

    // b is done without any progress event because it was kept. The disabled c produces no events
    // at all.
    QCOMPARE(record.events, (QStringList{"progress a.csv", "done a.csv", "done b.csv", "progress d.csv", "done d.csv",
                                         "complete"}));
    QCOMPARE(readFile(app_.filePath("a.csv")), QByteArray("novo a.csv"));
    QCOMPARE(readFile(app_.filePath("b.csv")), QByteArray("local b"));
    QVERIFY(!QFile::exists(app_.filePath("c.csv")));
    // Only the three enabled items have outcomes, so index 1 is b.
    QCOMPARE(list.LastRun().size(), 3);
    QCOMPARE(list.LastRun().at(1).result, DownloadOutcome::Result::Kept);
    QVERIFY(!list.LastRunFailed());

    // A second run fetches the "always" item again.
    writeFile(web_.filePath("d.csv"), "mais novo d");
    // The record is reset, and the same list runs a second time.
    record = {};
    QVERIFY(runToEnd(list, record));
    QCOMPARE(readFile(app_.filePath("d.csv")), QByteArray("mais novo d"));
}

void TestDownloadList::noEnabledItemCompletesAtOnce() {
    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.Add("a.csv", "%APP%", tdSempreBaixar, false);
    // With nothing enabled, DownloadAll still returns true, and the completion has already fired
    // before it returns.
    QVERIFY(list.DownloadAll());
    QCOMPARE(record.completions, 1);
    QVERIFY(!list.Running());
}

void TestDownloadList::secondRunRefusedWhileRunning() {
    writeFile(web_.filePath("lento.csv"), bodyOf(2000, 3));
    // Ten pieces 50 ms apart keep the first run going long enough for the second call.
    setBehaviour("lento.csv", "trickle:50:10");
    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.Add("lento.csv", "%APP%", tdSempreBaixar);
    QVERIFY(list.DownloadAll());
    // A second DownloadAll while the first run is still going must be refused.
    QVERIFY(!list.DownloadAll());
    QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 20000);
    // The extra wait gives a second, unwanted completion the chance to show up.
    QTest::qWait(100);
    QCOMPARE(record.completions, 1);
    QCOMPARE(list.LastRun().size(), 1);
}

void TestDownloadList::failureBeforeTransferStillCompletes() {
    // The destination's parent is a plain file: the folder cannot be made.
    writeFile(app_.filePath("arquivo"), "x");
    writeFile(web_.filePath("a.csv"), "a");
    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.Add("a.csv", "%APP%/arquivo/sub", tdSempreBaixar);
    // The same file goes to two folders. The first item fails while making its folder, yet the
    // second is still fetched and the run completes.
    list.Add("a.csv", "%APP%/ok", tdSempreBaixar);
    QVERIFY(runToEnd(list, record));
    QCOMPARE(list.LastRun().size(), 2);
    QVERIFY(list.LastRun().at(0).failed());
    // The failure reason must mention the folder ("pasta").
    QVERIFY2(list.LastRun().at(0).reason.contains("pasta"), qPrintable(list.LastRun().at(0).reason));
    QCOMPARE(list.LastRun().at(1).result, DownloadOutcome::Result::Fetched);
}

void TestDownloadList::destructionMidRunCancels() {
    writeFile(web_.filePath("parado.csv"), bodyOf(100000, 4));
    setBehaviour("parado.csv", "stall");
    const QString local = app_.filePath("parado.csv");
    writeFile(local, "bom");
    int callsAfter = 0;
    bool destroyed = false;
    {
        auto list = std::make_unique<TMDDownloadList>();
        RunRecord record;
        attach(*list, record);
        // The handlers are replaced so any call made after destruction is counted: destroyed adds
        // 0 before reset and 1 after it.
        list->OnProgress = [&](const TMDDownloadItem&, int, int) { callsAfter += destroyed; record.progress << qMakePair(0, 0); };
        list->OnDownloadComplete = [&](TMDDownloadList*) { callsAfter += destroyed; ++record.completions; };
        list->Add("parado.csv", "%APP%", tdSempreBaixar);
        QVERIFY(list->DownloadAll());
        // Waits until the stalled transfer has begun reporting, so destruction happens mid-run.
        QTRY_VERIFY_WITH_TIMEOUT(!record.progress.isEmpty(), 10000);
        QElapsedTimer timer;
        timer.start();
        // Destroying the list must stop the stalled worker well within 5 seconds and must not fire
        // completion.
        list.reset();
        destroyed = true;
        QVERIFY2(timer.elapsed() < 5000, "the worker was cancelled, not left to its stall time-out");
        QCOMPARE(record.completions, 0);
    }
    // The pause lets any late queued callback arrive before it is checked for.
    QTest::qWait(200);
    QCOMPARE(callsAfter, 0);
    // The old local file survives, and no temporary file is left beside it.
    QCOMPARE(readFile(local), QByteArray("bom"));
    QCOMPARE(QDir(app_.path()).entryList(QDir::Files), QStringList{"parado.csv"});
}

void TestDownloadList::noCacheHeaderSent() {
    writeFile(web_.filePath("a.csv"), "a");
    TMDDownloadList list;
    RunRecord record;
    attach(list, record);
    list.Add("a.csv", "%APP%", tdSempreBaixar);
    QVERIFY(runToEnd(list, record));
    HttpClient http;
    // The peer's /requests endpoint returns the requests it received, each with a path and headers
    // given as [name, value] pairs.
    const QJsonArray requests = QJsonDocument::fromJson(http.get(peer_->baseUrl() + "/requests").body).array();
    bool found = false;
    for (const QJsonValue& request : requests) {
        if (request["path"].toString() != "/dw/a.csv")
            continue;
        for (const QJsonValue& header : request["headers"].toArray())
            found |= header[0].toString().compare("Cache-Control", Qt::CaseInsensitive) == 0
                     && header[1].toString() == "no-cache";
    }
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(TestDownloadList)
#include "tst_downloadlist.moc"
