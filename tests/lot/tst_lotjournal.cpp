// The station journal: records written and read back, a damaged end, and a lot rebuilt from
// the journal on a real database (other stations' changes meanwhile included).
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "lot/LotJournal.h"
#include "lot/LotNumbers.h"
#include "lot/LotStation.h"
#include "lot/LotTexts.h"
#include "lot/LoteCxUnitData.h"
#include "utils/QvError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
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

QString journalPath(const LotSite& site) { return site.folder.filePath(QStringLiteral("estacao/lote.jnl")); }

// A station with its journal in the site's folder.
std::unique_ptr<TLoteCxUnitData> journaledData(LotSite& site) {
    auto data = site.makeData();
    data->SetJournal(std::make_unique<LotJournal>(journalPath(site)));
    return data;
}

// The generator as a kill leaves it on the embedded engine: its last increments lost.
void generatorGoesBack(LotSite& site, int steps) {
    site.value(QStringLiteral("select gen_id(ID_CODCXUNIT_LOTE, %1) from rdb$database").arg(-steps));
}

QString storedCodes(LotSite& site, int lot) {
    return site
        .value(QStringLiteral("select list(CODIGO_CXUNIT_LI) from (select CODIGO_CXUNIT_LI from CODCXUNIT_LOTE_ITENS "
                              "where ID_LOTE_CODCXUNIT_LI = :L order by 1)"),
               {{QStringLiteral("L"), lot}})
        .toString();
}

QString storedDescription(LotSite& site, int lot) {
    return site.value(QStringLiteral("select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = :L"), {{QStringLiteral("L"), lot}})
        .toString();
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

    // What a crash, a power cut or a damaged disk can leave: every intact record is kept, a
    // damaged line with intact records after it is skipped and counted, and what follows the
    // last intact record is the damaged end.
    void damagedEnd_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("kept"); // indexes into sampleRecords()
        QTest::addColumn<int>("damagedLines");
        QTest::addColumn<qint64>("dropped");
        QTest::addColumn<int>("droppedLines");
        const QByteArray whole = encoded(sampleRecords());
        const QByteArray last = LotJournal::Encode(sampleRecords().last()) + '\n';
        const QByteArray head = whole.left(whole.size() - last.size());
        const QList<int> all{0, 1, 2, 3, 4};
        const QList<int> allButLast{0, 1, 2, 3};
        QTest::newRow("intact") << whole << all << 0 << qint64(0) << 0;
        QTest::newRow("empty file") << QByteArray() << QList<int>{} << 0 << qint64(0) << 0;
        QTest::newRow("last line cut short") << head + last.left(7) << allButLast << 0 << qint64(7) << 0;
        QTest::newRow("last line without its newline") << whole.chopped(1) << allButLast << 0 << qint64(last.size() - 1) << 0;
        QByteArray flipped = whole;
        flipped[flipped.size() - 3] = flipped.at(flipped.size() - 3) ^ 0x01;
        QTest::newRow("a bit flipped in the last line") << flipped << allButLast << 0 << qint64(last.size()) << 1;
        QTest::newRow("zeros after the last line (file grown, data not written)")
            << whole + QByteArray(4096, '\0') << all << 0 << qint64(4096) << 0;
        QByteArray middle = whole;
        const qsizetype second = whole.indexOf('\n') + 12;
        middle[second] = 'X';
        QTest::newRow("damage in the second line is skipped") << middle << QList<int>{0, 2, 3, 4} << 1 << qint64(0) << 0;
        QByteArray first = whole;
        first[12] = first.at(12) ^ 0x01;
        QTest::newRow("damage in the first line") << first << QList<int>{1, 2, 3, 4} << 1 << qint64(0) << 0;
        QByteArray joined = whole;
        joined[whole.indexOf('\n')] = ' '; // two lines become one damaged line
        QTest::newRow("a newline lost") << joined << QList<int>{2, 3, 4} << 1 << qint64(0) << 0;
        QTest::newRow("damaged lines before a damaged end")
            << middle.chopped(1) << QList<int>{0, 2, 3} << 1 << qint64(last.size() - 1) << 0;
    }
    void damagedEnd() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, kept);
        QFETCH(int, damagedLines);
        QFETCH(qint64, dropped);
        QFETCH(int, droppedLines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lote.jnl"));
        writeFile(path, bytes);
        const JournalContents contents = LotJournal::Read(path);
        QList<JournalRecord> expected;
        for (int i : kept)
            expected << sampleRecords().at(i);
        QCOMPARE(contents.records, expected);
        QCOMPARE(contents.damagedLines, damagedLines);
        QCOMPARE(contents.droppedBytes, dropped);
        QCOMPARE(contents.droppedLines, droppedLines);
        QVERIFY(contents.readError.isEmpty());
    }

    // The kill trials' finding: the generator went back after a kill, F3 handed out the number
    // of a stored lot, and the restore put the new lot's boxes and description into it.
    void lotNumberNeverGivenTwiceAfterAKill() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002, 1003})
            site.addBox(code);
        int first = 0;
        {
            auto station = journaledData(site);
            station->NewLot();
            first = station->LotNumber();
            station->SetDescription(QStringLiteral("Primeiro"));
            QVERIFY(station->ProcessScan(QStringLiteral("1001")).accepted());
            QVERIFY(station->Save().stored());
        }
        generatorGoesBack(site, 1);
        int second = 0;
        {
            auto station = journaledData(site); // the next start
            station->NewLot();
            second = station->LotNumber();
            QVERIFY(second > first);
            station->SetDescription(QStringLiteral("Segundo"));
            QVERIFY(station->ProcessScan(QStringLiteral("1002")).accepted());
            QVERIFY(station->ProcessScan(QStringLiteral("1003")).accepted());
        } // killed again
        generatorGoesBack(site, 1);
        auto station = journaledData(site);
        const auto outcome = station->RestoreJournal(LotJournal::Read(journalPath(site)));
        QCOMPARE(outcome.lot, second);
        QCOMPARE(outcome.renumberedFrom, 0);
        const SaveOutcome saved = station->Save();
        QVERIFY(saved.stored());
        QCOMPARE(saved.renumberedFrom, 0);
        QCOMPARE(storedDescription(site, first), QStringLiteral("Primeiro"));
        QCOMPARE(storedCodes(site, first), QStringLiteral("1001"));
        QCOMPARE(storedDescription(site, second), QStringLiteral("Segundo"));
        QCOMPARE(storedCodes(site, second), QStringLiteral("1002,1003"));
        station->NewLot();
        QVERIFY(station->LotNumber() > second);
    }

    // A journal restore reopens a stored lot only when it is the journal's own lot (its number,
    // after any renumbering at a save, and its DATA_CL); a number another lot holds gives the
    // work a new number of its own. The journal: lot 50 started at T1, boxes 1001 and 1002.
    void restoreFindsTheSameLot_data() {
        QTest::addColumn<bool>("storedUnder50");  // a lot 50 exists...
        QTest::addColumn<bool>("sameDate50");     // ...with the journal's DATA_CL
        QTest::addColumn<int>("renumberedTo");    // the journal says its save moved it there (0: no)
        QTest::addColumn<bool>("storedUnderNew"); // that lot is stored with the journal's date
        QTest::addColumn<int>("lot");             // what the restore opens (-1: a new number)
        QTest::addColumn<int>("renumberedFrom");
        QTest::addColumn<int>("refused");
        QTest::newRow("number never stored") << false << false << 0 << false << 50 << 0 << 0;
        QTest::newRow("stored by its own save") << true << true << 0 << false << 50 << 0 << 2;
        QTest::newRow("number held by another lot") << true << false << 0 << false << -1 << 50 << 0;
        QTest::newRow("renumbered at its save, stored") << true << false << 51 << true << 51 << 0 << 2;
        QTest::newRow("renumbered at its save, killed before the commit") << true << false << 51 << false << 51 << 0 << 0;
    }
    void restoreFindsTheSameLot() {
        QFETCH(bool, storedUnder50);
        QFETCH(bool, sameDate50);
        QFETCH(int, renumberedTo);
        QFETCH(bool, storedUnderNew);
        QFETCH(int, lot);
        QFETCH(int, renumberedFrom);
        QFETCH(int, refused);
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002, 1003})
            site.addBox(code);
        const QDateTime t1 = Start.addDays(1);
        if (storedUnder50)
            site.addLot(50, QStringLiteral("Outro"), sameDate50 ? t1 : Start, sameDate50 ? QList<qint64>{1001, 1002}
                                                                                       : QList<qint64>{1003});
        if (storedUnderNew)
            site.addLot(renumberedTo, QStringLiteral("Nosso"), t1, {1001, 1002});
        {
            LotJournal journal(journalPath(site));
            journal.Append({Kind::NewLot, 50, 0, t1, {}, t1});
            journal.Append({Kind::Description, 50, 0, {}, QStringLiteral("Nosso")});
            journal.Append({Kind::Box, 50, 1001, t1.addSecs(5), QStringLiteral("1001")});
            if (renumberedTo != 0)
                journal.Append({Kind::Renumbered, renumberedTo, 0, {}, {}});
            journal.Append({Kind::Box, 50, 1002, t1.addSecs(6), QStringLiteral("1002")});
        }
        const QString before50 = storedCodes(site, 50);
        auto data = journaledData(site);
        const auto outcome = data->RestoreJournal(LotJournal::Read(journalPath(site)));

        QCOMPARE(outcome.renumberedFrom, renumberedFrom);
        QCOMPARE(outcome.refused, refused);
        if (lot > 0)
            QCOMPARE(outcome.lot, lot);
        else
            QVERIFY(outcome.lot > 50);
        QCOMPARE(data->LotNumber(), outcome.lot);
        QCOMPARE(itemCodes(*data), (QList<qint64>{1001, 1002}));
        QVERIFY(LotNumbers::SameLotDate(data->cdsLoteCxUnit()->value("DATA_CL").toDateTime(), t1));
        QCOMPARE(storedCodes(site, 50), before50);
        // The number the restored lot holds is never handed out again.
        auto other = site.makeData();
        other->NewLot();
        QVERIFY(other->LotNumber() > outcome.lot);
        // A lot never stored is stored now; a stored one has nothing new.
        QCOMPARE(data->Save().stored(), true);
        QCOMPARE(storedCodes(site, outcome.lot), QStringLiteral("1001,1002"));
        if (outcome.lot != 50)
            QCOMPARE(storedCodes(site, 50), before50);
    }

    // The journal at start: a damaged line is skipped and the rest restored; a journal that
    // cannot be restored is put aside with a word saying where; a folder in its place stays.
    void damagedJournalAtStart_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("asked");         // the restore question came up
        QTest::addColumn<int>("boxes");          // boxes back in the lot after Yes
        QTest::addColumn<QString>("saying");     // part of the question or the warning
        QTest::addColumn<bool>("putAside");      // kept as .descartado
        QTest::newRow("intact") << "" << true << 45 << "45 caixa(s)" << false;
        QTest::newRow("truncated mid-line") << "truncated" << true << 44 << "fim do diário estava danificado" << false;
        QTest::newRow("byte flipped in line 1") << "line 1" << false << 0 << "foi guardado em" << true;
        QTest::newRow("byte flipped in the middle") << "middle" << true << 44 << "1 linha(s) danificada(s)" << false;
        QTest::newRow("byte flipped in the last line") << "last" << true << 44 << "fim do diário estava danificado" << false;
        QTest::newRow("random bytes") << "random" << false << 0 << "foi guardado em" << true;
        QTest::newRow("a folder in its place") << "folder" << false << 0 << "é uma pasta" << false;
    }
    void damagedJournalAtStart() {
        QFETCH(QString, damage);
        QFETCH(bool, asked);
        QFETCH(int, boxes);
        QFETCH(QString, saying);
        QFETCH(bool, putAside);
        ScriptedMessages msgs;
        LotSite site;
        // A 46-line journal: the lot and 45 boxes.
        QList<JournalRecord> records{{Kind::NewLot, 60, 0, Start, {}, Start}};
        for (qint64 code = 2001; code <= 2045; ++code) {
            site.addBox(code);
            records.append({Kind::Box, 60, code, Start.addSecs(code - 2000), QString::number(code)});
        }
        QByteArray bytes = encoded(records);
        const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
        const qsizetype middleLine = bytes.indexOf('\n', bytes.size() / 2) + 1;
        if (damage == QLatin1String("truncated"))
            bytes.chop(9);
        else if (damage == QLatin1String("line 1"))
            bytes[12] = bytes.at(12) ^ 0x01;
        else if (damage == QLatin1String("middle"))
            bytes[middleLine + 15] = bytes.at(middleLine + 15) ^ 0x04;
        else if (damage == QLatin1String("last"))
            bytes[lastLine + 15] = bytes.at(lastLine + 15) ^ 0x04;
        else if (damage == QLatin1String("random"))
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(QRandomGenerator::global()->bounded(256));
        const QString path = journalPath(site);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (damage == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path + QStringLiteral("/sub")));
        else
            writeFile(path, bytes);

        StationSettings settings;
        settings.journal = true;
        settings.journalPath = path;
        auto data = site.makeData();
        LotStation station(*data, settings);
        msgs.answer(true);
        station.OfferJournalRestore();

        QVERIFY(!msgs.boxes().isEmpty());
        const ScriptedMessages::Box first = msgs.boxes().first();
        QCOMPARE(first.kind, asked ? MessageKind::Question : MessageKind::Warning);
        QVERIFY2(first.text.contains(saying), qPrintable(first.text));
        QCOMPARE(data->BoxCount(), boxes);
        if (asked)
            QCOMPARE(data->LotNumber(), 60);
        QCOMPARE(QFile::exists(path + QStringLiteral(".descartado")), putAside);
        if (putAside) {
            QVERIFY2(first.text.contains(QDir::toNativeSeparators(path + QStringLiteral(".descartado"))),
                     qPrintable(first.text));
            QCOMPARE(QFile(path + QStringLiteral(".descartado")).size(), qint64(bytes.size()));
        }
        if (damage == QLatin1String("folder"))
            QVERIFY(QFileInfo(path).isDir());
    }

    // Only Yes and No decide: a question closed without an answer leaves the journal to be
    // offered at the next start.
    void restoreQuestionWithoutAnAnswer_data() {
        QTest::addColumn<int>("answer"); // 1 yes, 0 no, -1 none
        QTest::addColumn<bool>("offeredAgain");
        QTest::newRow("Sim (the restored lot is still unsaved)") << 1 << true;
        QTest::newRow("Não") << 0 << false;
        QTest::newRow("closed") << -1 << true;
    }
    void restoreQuestionWithoutAnAnswer() {
        QFETCH(int, answer);
        QFETCH(bool, offeredAgain);
        ScriptedMessages msgs;
        LotSite site;
        site.addBox(1001);
        {
            auto crashed = journaledData(site);
            crashed->NewLot();
            QVERIFY(crashed->ProcessScan(QStringLiteral("1001")).accepted());
        }
        StationSettings settings;
        settings.journal = true;
        settings.journalPath = journalPath(site);
        for (int start = 0; start < 2; ++start) {
            msgs.clear();
            if (answer < 0 || start > 0)
                msgs.answerNothing();
            else
                msgs.answer(answer == 1);
            auto data = site.makeData();
            LotStation station(*data, settings);
            station.OfferJournalRestore();
            if (start == 1) {
                QCOMPARE(!msgs.boxes().isEmpty() && msgs.boxes().first().kind == MessageKind::Question, offeredAgain);
                break;
            }
            QCOMPARE(data->BoxCount(), answer == 1 ? 1 : 0);
            QCOMPARE(QFile::exists(settings.journalPath + QStringLiteral(".descartado")), answer == 0);
        }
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
