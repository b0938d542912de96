// A data collector's file read into the open lot: every code through the decision table and
// the scan log, counted by reason, and a cancel that stops where it is.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "lot/CollectorImport.h"
#include "lot/LoteCxUnitData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One fixed date used for the cancelled box, the written-off box and lot 50.
const QDateTime Mar5 = QDateTime(QDate(2021, 3, 5), QTime(14, 7));

// Boxes 1001-1003 free, 1004 cancelled, 1005 written off, 1006 stored in lot 50.
void arrange(LotSite& site) {
    // Box 1006 is added as a plain box here and is then placed in lot 50 by addLot below.
    for (qint64 code : {1001, 1002, 1003, 1006})
        site.addBox(code);
    TestBox cancelled(1004);
    cancelled.cancelled = Mar5;
    site.addBox(cancelled);
    TestBox writtenOff(1005);
    writtenOff.writtenOff = Mar5;
    site.addBox(writtenOff);
    site.addLot(50, QStringLiteral("Guardado"), Mar5, {1006});
    // Set before any test calls makeData, which reads the parameters when it is created.
    site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT"), QStringLiteral("S"));
}

// The QFile closes when it goes out of scope, so the bytes are on disk before ReadCodes opens the
// path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("coletor.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

class TestLotCollector : public QObject {
    Q_OBJECT

private slots:
    // The file has 11 lines, and dropping the blank one leaves 10 codes. Accepted: 1001, 1002,
    // 1003. Already in lot: the second 1001 and 1006. Cancelled: 1004. Written off: 1005. Not
    // found: 9999. Invalid: abc and the 24-digit code. That adds up to 10.
    void mixedFile() {
        ScriptedMessages msgs;
        LotSite site;
        arrange(site);
        auto data = site.makeData();
        // Opening stored lot 50 puts 1006 in the lot before the import, so the box count is 1 + 3
        // accepted = 4.
        data->OpenLot(50);
        QTemporaryDir dir;
        // Windows line ends, blank lines, blanks around codes, every outcome once or more.
        const QString path = writeFile(dir, "1001\r\n 1002 \r\n\r\n1001\r\n1006\r\n1004\r\n1005\r\n9999\r\nabc\r\n"
                                            "123456789012345678901234\r\n1003");
        QStringList codes;
        QVERIFY(CollectorImport::ReadCodes(path, codes, nullptr));
        QCOMPARE(codes.size(), 10);
        const CollectorImport::Summary summary = CollectorImport::Run(*data, codes, {});
        QCOMPARE(summary.processed, 10);
        QVERIFY(!summary.cancelled);
        QCOMPARE(summary.count(ScanStatus::Accepted), 3);
        QCOMPARE(summary.count(ScanStatus::AlreadyInLot), 2);
        QCOMPARE(summary.count(ScanStatus::Cancelled), 1);
        QCOMPARE(summary.count(ScanStatus::WrittenOff), 1);
        QCOMPARE(summary.count(ScanStatus::NotFound), 1);
        QCOMPARE(summary.count(ScanStatus::Invalid), 2);
        QCOMPARE(data->BoxCount(), 4);
        QCOMPARE(data->cdsCodAtu()->recordCount(), 10); // one log row per code, as scanned
        QCOMPARE(CollectorImport::Describe(summary),
                 QStringLiteral("10 de 10 código(s) lido(s): 3 aceito(s).\nRecusados: 7 (2 já no lote, 1 já baixados, "
                                "1 cancelados, 1 não localizados, 2 inválidos)."));
        // The import must not show any message box.
        QVERIFY(msgs.boxes().isEmpty());
    }

    // The callback receives the number of codes processed so far and returns whether to go on: it
    // returns true for 0 and 1 and false for 2, so the import stops before 1003.
    void cancelStopsWhereItIs() {
        ScriptedMessages msgs;
        LotSite site;
        arrange(site);
        auto data = site.makeData();
        // A new empty lot, so the box count reflects only what the import added.
        data->NewLot();
        const QStringList codes{"1001", "1002", "1003"};
        const CollectorImport::Summary summary =
            CollectorImport::Run(*data, codes, [](int done) { return done < 2; });
        QVERIFY(summary.cancelled);
        QCOMPARE(summary.processed, 2);
        QCOMPARE(data->BoxCount(), 2);
        QVERIFY(!data->ContainsBox(1003));
    }

    // A path that does not exist makes ReadCodes return false and fill in the error text.
    void unreadableFile() {
        QStringList codes;
        QString error;
        QVERIFY(!CollectorImport::ReadCodes(QStringLiteral("/nao/existe.txt"), codes, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Same GUI-less main and moc include as in the registry test.
QTEST_GUILESS_MAIN(TestLotCollector)
#include "tst_lotcollector.moc"
