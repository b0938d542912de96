// The station journal: records written and read back, a damaged end, and a lot rebuilt from
// the journal on a real database (other stations' changes meanwhile included).
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "lot/LotJournal.h"
#include "lot/LoteCxUnitData.h"
#include "utils/QvError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Kind = JournalRecord::Kind;

const QDateTime Start = QDateTime(QDate(2026, 3, 2), QTime(7, 15, 0, 250));

QList<JournalRecord> sampleRecords() {
    return {{Kind::NewLot, 12, 0, Start, {}},
            {Kind::Box, 12, 1001, Start.addSecs(5), QStringLiteral("1001")},
            {Kind::Description, 12, 0, {}, QStringLiteral("Lote\tcom\nquebras, 100% ação")},
            {Kind::Box, 12, 1002, Start.addSecs(6), QStringLiteral(" 001002")},
            {Kind::Removal, 12, 1001, {}, {}}};
}

QByteArray encoded(const QList<JournalRecord>& records) {
    QByteArray bytes;
    for (const JournalRecord& record : records)
        bytes += LotJournal::Encode(record) + '\n';
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QList<qint64> itemCodes(TLoteCxUnitData& data) {
    QList<qint64> codes;
    ClientDataSet& items = *data.cdsLoteCxUnitItens();
    for (int row = 0; row < items.recordCount(); ++row)
        codes << items.rowAt(row).value(items.fieldIndex("CODIGO_CXUNIT_LI")).toLongLong();
    return codes;
}

// A station with its journal in the site's folder.
std::unique_ptr<TLoteCxUnitData> journaledData(LotSite& site) {
    auto data = site.makeData();
    data->SetJournal(std::make_unique<LotJournal>(site.folder.filePath(QStringLiteral("estacao/lote.jnl"))));
    return data;
}

} // namespace

class TestLotJournal : public QObject {
    Q_OBJECT

private slots:
    void recordsReadBackAsWritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/lote.jnl"));
        {
            LotJournal journal(path);
            for (const JournalRecord& record : sampleRecords())
                journal.Append(record);
        }
        const JournalContents contents = LotJournal::Read(path);
        QCOMPARE(contents.records, sampleRecords());
        QCOMPARE(contents.droppedBytes, 0);
        QVERIFY(contents.hasUnsavedWork());
        QCOMPARE(contents.lot(), 12);
        QCOMPARE(contents.since(), Start);
        QCOMPARE(contents.netBoxes(), 1);

        LotJournal journal(path);
        journal.Reset();
        QVERIFY(LotJournal::Read(path).records.isEmpty());
    }

    // What a crash or a power cut can leave at the end; every complete record before the damage
    // is kept, and the rest is counted.
    void damagedEnd_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<qint64>("dropped");
        const QByteArray whole = encoded(sampleRecords());
        const QByteArray last = LotJournal::Encode(sampleRecords().last()) + '\n';
        const QByteArray head = whole.left(whole.size() - last.size());
        QTest::newRow("intact") << whole << 5 << qint64(0);
        QTest::newRow("empty file") << QByteArray() << 0 << qint64(0);
        QTest::newRow("last line cut short") << head + last.left(7) << 4 << qint64(7);
        QTest::newRow("last line without its newline") << whole.chopped(1) << 4 << qint64(last.size() - 1);
        QByteArray flipped = whole;
        flipped[flipped.size() - 3] = flipped.at(flipped.size() - 3) ^ 0x01;
        QTest::newRow("a bit flipped in the last line") << flipped << 4 << qint64(last.size());
        QTest::newRow("zeros after the last line (file grown, data not written)")
            << whole + QByteArray(4096, '\0') << 5 << qint64(4096);
        QByteArray middle = whole;
        const qsizetype second = whole.indexOf('\n') + 12;
        middle[second] = 'X';
        QTest::newRow("damage in the second line stops there")
            << middle << 1 << qint64(whole.size() - whole.indexOf('\n') - 1);
    }
    void damagedEnd() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(qint64, dropped);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lote.jnl"));
        writeFile(path, bytes);
        const JournalContents contents = LotJournal::Read(path);
        QCOMPARE(contents.records.size(), records);
        QCOMPARE(contents.records, sampleRecords().mid(0, records));
        QCOMPARE(contents.droppedBytes, dropped);
    }

    // A journal that cannot be written refuses the change: the box is neither logged nor taken.
    void unwritableJournalRefusesTheChange() {
        ScriptedMessages msgs;
        LotSite site;
        site.addBox(1001);
        auto data = site.makeData();
        data->NewLot();
        // A path below a plain file can never be created.
        writeFile(site.folder.filePath(QStringLiteral("arquivo")), "x");
        data->SetJournal(std::make_unique<LotJournal>(site.folder.filePath(QStringLiteral("arquivo/lote.jnl"))));
        QVERIFY_THROWS_EXCEPTION(QvError, data->ProcessScan(QStringLiteral("1001")));
        QCOMPARE(data->BoxCount(), 0);
        QCOMPARE(data->cdsCodAtu()->recordCount(), 0);
    }

    // A station that dies with unsaved work gets it back: the same lot number and date, the
    // description, the boxes in their order with their scan times, removals applied; what other
    // stations did meanwhile is decided by the table again and shows in the log.
    void restoreRebuildsTheLot_data() {
        QTest::addColumn<bool>("writtenOffMeanwhile");
        QTest::newRow("nothing changed elsewhere") << false;
        QTest::newRow("a box written off elsewhere") << true;
    }
    void restoreRebuildsTheLot() {
        QFETCH(bool, writtenOffMeanwhile);
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002, 1003, 1004})
            site.addBox(code);
        site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT"), QStringLiteral("S"));
        int lot = 0;
        QDateTime lotDate, scanOf1003;
        {
            auto crashed = journaledData(site);
            crashed->NewLot();
            lot = crashed->LotNumber();
            lotDate = crashed->cdsLoteCxUnit()->value("DATA_CL").toDateTime();
            crashed->SetDescription(QStringLiteral("Turno\tda manhã"));
            for (const char* code : {"1001", "1002", "0001003", "1004"})
                QVERIFY(crashed->ProcessScan(QLatin1String(code)).accepted());
            scanOf1003 = crashed->cdsLoteCxUnitItens()->rowAt(2).value(4).toDateTime();
            QVERIFY(crashed->cdsLoteCxUnitItens()->locate("CODIGO_CXUNIT_LI", 1002));
            QVERIFY(crashed->DeleteSelectedBox());
        } // the station is gone without a save
        if (writtenOffMeanwhile)
            site.run("update CODCXUNIT set DTBAIXA_CX = '2026-03-01 10:00:00' where CODIGO_CX = 1004");

        auto data = journaledData(site);
        const JournalContents contents = LotJournal::Read(data->journal()->path());
        QCOMPARE(contents.lot(), lot);
        QCOMPARE(contents.netBoxes(), 3);
        const auto outcome = data->RestoreJournal(contents);

        QCOMPARE(outcome.lot, lot);
        QCOMPARE(outcome.refused, writtenOffMeanwhile ? 1 : 0);
        QCOMPARE(data->LotNumber(), lot);
        QCOMPARE(data->cdsLoteCxUnit()->value("DATA_CL").toDateTime(), lotDate);
        QCOMPARE(data->cdsLoteCxUnit()->value("DESCRICAO_CL").toString(), QStringLiteral("Turno\tda manhã"));
        QCOMPARE(itemCodes(*data), writtenOffMeanwhile ? (QList<qint64>{1001, 1003}) : (QList<qint64>{1001, 1003, 1004}));
        QCOMPARE(data->cdsLoteCxUnitItens()->rowAt(1).value(4).toDateTime(), scanOf1003);
        ClientDataSet& log = *data->cdsCodAtu();
        log.last();
        QCOMPARE(log.value("STATUS").toString(), writtenOffMeanwhile ? QStringLiteral("B") : QStringLiteral("A"));
        QCOMPARE(log.value("COD_BARRAS").toString(), QStringLiteral("1004"));
        QVERIFY(msgs.boxes().isEmpty());

        // The journal now describes the restored lot; a second crash restores it again.
        const JournalContents again = LotJournal::Read(data->journal()->path());
        QCOMPARE(again.netBoxes(), data->BoxCount());
        QCOMPARE(data->Save().stored(), true);
        QVERIFY(!LotJournal::Read(data->journal()->path()).hasUnsavedWork());
        QCOMPARE(site.value("select count(*) from CODCXUNIT_LOTE_ITENS").toInt(), data->BoxCount());
    }

    // A restore rewrites the journal beside the old one: killed in the middle, the station
    // still finds every record; the new journal takes its place only once the lot is whole.
    void restoreKeepsTheOldJournalUntilDone() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002, 1003})
            site.addBox(code);
        {
            auto crashed = journaledData(site);
            crashed->NewLot();
            for (const char* code : {"1001", "1002", "1003"})
                QVERIFY(crashed->ProcessScan(QLatin1String(code)).accepted());
        }
        auto data = journaledData(site);
        const QString path = data->journal()->path();
        const JournalContents before = LotJournal::Read(path);
        QList<qsizetype> recordsOnDisk;
        connect(data.get(), &TLoteCxUnitData::boxCountChanged, this,
                [&] { recordsOnDisk << LotJournal::Read(path).records.size(); });
        data->RestoreJournal(before);
        QCOMPARE(recordsOnDisk.size(), 4); // three boxes, then the end of the restore
        for (int i = 0; i < 3; ++i)
            QCOMPARE(recordsOnDisk.at(i), before.records.size());
        QCOMPARE(LotJournal::Read(path).records, before.records);
        QVERIFY(!QFile::exists(path + QStringLiteral(".novo")));
        // Appending goes on in the journal's own file.
        site.addBox(1004);
        QVERIFY(data->ProcessScan(QStringLiteral("1004")).accepted());
        QCOMPARE(LotJournal::Read(path).netBoxes(), 4);
    }

    // Killed between the save's commit and the journal's emptying: the lot is stored already,
    // so it is reopened rather than stored twice, and its boxes come back as already in it.
    void restoreAfterCommitDoesNotStoreTwice() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002})
            site.addBox(code);
        auto data = journaledData(site);
        data->NewLot();
        data->SetDescription(QStringLiteral("Guardado"));
        data->ProcessScan(QStringLiteral("1001"));
        data->ProcessScan(QStringLiteral("1002"));
        const QString path = data->journal()->path();
        QFile::copy(path, path + ".antes");
        QVERIFY(data->Save().stored());
        data.reset();
        QFile::remove(path);
        QFile::rename(path + ".antes", path);

        auto restored = journaledData(site);
        const auto outcome = restored->RestoreJournal(LotJournal::Read(path));
        QCOMPARE(outcome.refused, 2);
        QCOMPARE(restored->BoxCount(), 2);
        QCOMPARE(restored->cdsLoteCxUnit()->changeCount(), 0);
        QCOMPARE(restored->cdsLoteCxUnitItens()->changeCount(), 0);
        QCOMPARE(site.value("select count(*) from CODCXUNIT_LOTE").toInt(), 1);
    }

    // A stored lot opened from the search: removing one of its stored boxes survives a crash.
    void restoreOfAnOpenedLotKeepsItsRemovals() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002, 1003})
            site.addBox(code);
        site.addLot(40, QStringLiteral("Antigo"), Start, {1001, 1002});
        {
            auto crashed = journaledData(site);
            crashed->OpenLot(40);
            QVERIFY(crashed->cdsLoteCxUnitItens()->locate("CODIGO_CXUNIT_LI", 1001));
            QVERIFY(crashed->DeleteSelectedBox());
            QVERIFY(crashed->ProcessScan(QStringLiteral("1003")).accepted());
        }
        auto data = journaledData(site);
        data->RestoreJournal(LotJournal::Read(data->journal()->path()));
        QCOMPARE(itemCodes(*data), (QList<qint64>{1002, 1003}));
        QVERIFY(data->Save().stored());
        QCOMPARE(site.value("select list(CODIGO_CXUNIT_LI) from (select CODIGO_CXUNIT_LI from CODCXUNIT_LOTE_ITENS "
                            "where ID_LOTE_CODCXUNIT_LI = 40 order by 1)")
                     .toString(),
                 QStringLiteral("1002,1003"));
    }
};

QTEST_GUILESS_MAIN(TestLotJournal)
#include "tst_lotjournal.moc"
