// Reading box codes into a lot: the decision table, the scan log, removal and the counter.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "lot/LoteCxUnitData.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Fixed timestamp for the cancelled and written-off boxes; the expected messages show it to the
// minute, so its seconds never appear in them.
const QDateTime Mar5 = QDateTime(QDate(2021, 3, 5), QTime(14, 7, 31));

// The register every case scans against; lot 50 is stored with box 400.
void arrangeRegister(LotSite& site) {
    // A box left at its defaults; the table's accepted rows expect order PED1, item 001 and the
    // Sapato Social / Preto / M1 / 34 descriptions from boxes like this one.
    site.addBox(TestBox{123});
    TestBox cancelled{200};
    cancelled.cancelled = Mar5;
    cancelled.order = QStringLiteral("PED2");
    cancelled.orderItem = QStringLiteral("002");
    cancelled.cancelOrder = QStringLiteral("PEDC");
    site.addBox(cancelled);
    // Copied from the cancelled box, so 201 keeps its cancel date and PEDC order and then also
    // gets a write-off date; the table expects the cancellation to be reported for it, even with
    // write-off checking on.
    TestBox cancelledAndWrittenOff = cancelled;
    cancelledAndWrittenOff.code = 201;
    cancelledAndWrittenOff.writtenOff = Mar5.addDays(1);
    site.addBox(cancelledAndWrittenOff);
    TestBox writtenOff{300};
    writtenOff.writtenOff = Mar5;
    writtenOff.order = QStringLiteral("PED3");
    writtenOff.orderItem = QStringLiteral("003");
    site.addBox(writtenOff);
    // Box 400 exists only so that lot 50 can hold it; reading it with lot 50 open gives "D".
    site.addBox(400);
    site.addLot(50, QStringLiteral("Guardado"), Mar5, {400});
}

} // namespace

class TestLotScan : public QObject {
    Q_OBJECT

private slots:
    // Each row describes one scan: whether write-off checking is on, which lot is open, an
    // optional earlier scan, the text read, and the letter, message, order and order item expected
    // in the log row it writes.
    void decisionTable_data() {
        QTest::addColumn<bool>("writeOff");
        QTest::addColumn<int>("lot");        // 0: a new lot; otherwise the stored lot opened
        QTest::addColumn<QString>("before"); // a text scanned first (empty: none)
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("orderItem");

        const QString invalid = QStringLiteral("Código de Barras Inválido");
        const QString unknown = QStringLiteral("Código de Caixa Unitária não localizado.");
        const QString already = QStringLiteral("Código de Caixa Unitária Já foi Atualizado");
        const QString cancelled =
            QStringLiteral("Código de Caixa Unitária Cancelado no dia \"05/03/2021 14:07\"");
        const QString writtenOff =
            QStringLiteral("Código de Caixa Unitária Já foi Baixado no dia \"05/03/2021 14:07\"");

        QTest::newRow("empty text") << false << 0 << ""
                                    << ""
                                    << "E" << invalid << ""
                                    << "";
        QTest::newRow("letters only") << false << 0 << ""
                                      << "abc"
                                      << "E" << invalid << ""
                                      << "";
        QTest::newRow("zero") << false << 0 << ""
                              << "0"
                              << "E" << invalid << ""
                              << "";
        // Above the 32-bit signed range, so it is refused as invalid rather than looked up.
        QTest::newRow("beyond 32 bits") << false << 0 << ""
                                        << "3000000000"
                                        << "E" << invalid << ""
                                        << "";
        QTest::newRow("digits then a letter") << false << 0 << ""
                                              << "12A"
                                              << "E" << invalid << ""
                                              << "";
        QTest::newRow("unknown box") << false << 0 << ""
                                     << "999"
                                     << "E" << unknown << ""
                                     << "";
        // The minus sign still parses as a number, so this reaches the lookup and fails there,
        // unlike "12A".
        QTest::newRow("negative number is looked up") << false << 0 << ""
                                                      << "-123"
                                                      << "E" << unknown << ""
                                                      << "";
        QTest::newRow("accepted") << false << 0 << ""
                                  << "123"
                                  << "A"
                                  << ""
                                  << "PED1"
                                  << "001";
        // The blank does not stop parsing, but the log row keeps the text exactly as read, " 123",
        // as the COD_BARRAS check below requires.
        QTest::newRow("leading blank ignored") << false << 0 << ""
                                               << " 123"
                                               << "A"
                                               << ""
                                               << "PED1"
                                               << "001";
        QTest::newRow("read twice") << false << 0 << "123"
                                    << "123"
                                    << "D" << already << "PED1"
                                    << "001";
        // Matching is by number: "000123" and "123" are the same box, so the second read is "D".
        QTest::newRow("read twice, leading zeros") << false << 0 << "123"
                                                   << "000123"
                                                   << "D" << already << "PED1"
                                                   << "001";
        // The duplicate check also covers the boxes loaded with a stored lot, not only those read
        // in this session.
        QTest::newRow("box of the loaded lot") << false << 50 << ""
                                               << "400"
                                               << "D" << already << "PED1"
                                               << "001";
        QTest::newRow("cancelled") << false << 0 << ""
                                   << "200"
                                   << "C" << cancelled << "PEDC"
                                   << "002";
        // With write-off checking on, a box that is both cancelled and written off is reported as
        // cancelled, with the cancelling order PEDC.
        QTest::newRow("cancelled and written off") << true << 0 << ""
                                                   << "201"
                                                   << "C" << cancelled << "PEDC"
                                                   << "002";
        QTest::newRow("written off, write-off on") << true << 0 << ""
                                                   << "300"
                                                   << "B" << writtenOff << "PED3"
                                                   << "003";
        // With the parameter left unset, a written-off box is accepted like any other, still
        // carrying its own order PED3 and item 003.
        QTest::newRow("written off, write-off off") << false << 0 << ""
                                                    << "300"
                                                    << "A"
                                                    << ""
                                                    << "PED3"
                                                    << "003";
    }

    // Builds a fresh register for every row, so no row's scans can leak into another.
    void decisionTable() {
        QFETCH(bool, writeOff);
        QFETCH(int, lot);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QString, order);
        QFETCH(QString, orderItem);

        // Collects any message boxes raised during the test; the check below requires that none
        // are.
        ScriptedMessages msgs;
        LotSite site;
        arrangeRegister(site);
        if (writeOff)
            site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT"), QStringLiteral("S"));
        auto data = site.makeData();
        if (lot)
            data->OpenLot(lot);
        else
            data->NewLot();
        // The earlier scan must itself be accepted, so that "D" rows test a real duplicate.
        if (!before.isEmpty())
            QVERIFY(data->ProcessScan(before).accepted());
        ClientDataSet& log = *data->cdsCodAtu();
        ClientDataSet& items = *data->cdsLoteCxUnitItens();
        // Counts are taken after the earlier scan, so the checks below measure only the scan under
        // test.
        const int logBefore = log.recordCount();
        const int itemsBefore = items.recordCount();

        const ScanResult result = data->ProcessScan(text);

        QCOMPARE(result.letter(), status);
        QCOMPARE(result.accepted(), status == QLatin1String("A"));
        // Every outcome, refusals included, adds exactly one log row.
        QCOMPARE(log.recordCount(), logBefore + 1);
        QCOMPARE(log.recNo(), log.recordCount()); // the latest row is current, for "Mensagem"
        QCOMPARE(log.value("COD_BARRAS").toString(), text);
        QCOMPARE(log.value("STATUS").toString(), status);
        QCOMPARE(log.value("MSG").toString(), message);
        QCOMPARE(log.value("PEDIDO").toString(), order);
        QCOMPARE(log.value("PEDIDO_ITEM").toString(), orderItem);
        // Only an accepted scan adds an item; e.g. "999" leaves the item count as it was.
        QCOMPARE(items.recordCount(), itemsBefore + (result.accepted() ? 1 : 0));
        // The reported count is the number of item rows, whether they were loaded or read.
        QCOMPARE(data->BoxCount(), items.recordCount());
        QVERIFY(msgs.boxes().isEmpty()); // refusals never interrupt scanning with a box
        if (result.accepted()) {
            items.last();
            // The item stores the parsed number, so " 123" is stored as 123.
            QCOMPARE(items.value("CODIGO_CXUNIT_LI").toLongLong(), result.code);
            QCOMPARE(items.value("ID_LI").toInt(), 0);
            // The new item is tied to the lot currently open.
            QCOMPARE(items.value("ID_LOTE_CODCXUNIT_LI").toInt(), data->LotNumber());
            QCOMPARE(items.value("DATA_LI").toDateTime(), log.value("DATA").toDateTime()); // one clock read
            QCOMPARE(items.value("DESC_PROD").toString(), QStringLiteral("Sapato Social"));
            QCOMPARE(items.value("DESC_PADRON").toString(), QStringLiteral("Preto"));
            QCOMPARE(items.value("DESC_MARCA").toString(), QStringLiteral("M1"));
            QCOMPARE(items.value("TAM").toString(), QStringLiteral("34"));
            // Even box 300, accepted with write-off checking off, gets no write-off date on its
            // item.
            QVERIFY(items.value("DATA_BAIXA").isNull());
        }
    }

    // Without a lot nothing is looked up or logged; the result says so (the window warns).
    void scanWithoutLot_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("existing box") << "123";
        QTest::newRow("invalid text") << "abc";
    }
    // No NewLot or OpenLot call comes first, so ProcessScan runs with no lot open.
    void scanWithoutLot() {
        QFETCH(QString, text);
        ScriptedMessages msgs;
        LotSite site;
        arrangeRegister(site);
        auto data = site.makeData();
        QVERIFY(!data->IsLotOpen());
        const ScanResult result = data->ProcessScan(text);
        QVERIFY(!result.accepted());
        // Unlike a refused scan with a lot open, nothing is written to the log here.
        QVERIFY(!result.logged());
        QCOMPARE(data->cdsCodAtu()->recordCount(), 0);
        QVERIFY(msgs.boxes().isEmpty());
    }

    // Removing a box takes its green log row with it, and the box can be read again.
    void removeThenReadAgain() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeRegister(site);
        site.addBox(124);
        auto data = site.makeData();
        data->NewLot();
        // Created after NewLot, so it sees only the counts emitted by the scans and the removal.
        QSignalSpy counts(data.get(), &TLoteCxUnitData::boxCountChanged);
        QVERIFY(data->ProcessScan("123").accepted());
        QVERIFY(data->ProcessScan("124").accepted());
        QCOMPARE(data->ProcessScan("123").letter(), QStringLiteral("D"));
        ClientDataSet& items = *data->cdsLoteCxUnitItens();
        // Makes box 123 the current item, since DeleteSelectedBox removes the current one.
        QVERIFY(items.locate("CODIGO_CXUNIT_LI", 123));

        QVERIFY(data->DeleteSelectedBox());

        QCOMPARE(data->BoxCount(), 1);
        QCOMPARE(counts.last().first().toInt(), 1);
        ClientDataSet& log = *data->cdsCodAtu();
        // Three rows minus the "A" row for 123 leaves two: the row for 124 and the "D" row.
        QCOMPARE(log.recordCount(), 2); // the "D" row stays; only the accepted one goes
        QVERIFY(!log.locate("COD_BARRAS;STATUS", {QStringLiteral("123"), QStringLiteral("A")}));
        QVERIFY(!data->ContainsBox(123));
        // Once removed, 123 is no longer a duplicate, and the count goes back to 2.
        QCOMPARE(data->ProcessScan("123").letter(), QStringLiteral("A"));
        QCOMPARE(data->BoxCount(), 2);
    }

    // A box read with leading zeros keeps its log row when removed (the texts differ), as before.
    void removeBoxReadWithLeadingZeros() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeRegister(site);
        auto data = site.makeData();
        data->NewLot();
        QVERIFY(data->ProcessScan("00123").accepted());
        QVERIFY(data->DeleteSelectedBox());
        QCOMPARE(data->BoxCount(), 0);
        // The "00123" row stays because its text is not "123"; the item itself is still gone, and
        // the next read of "123" is accepted.
        QCOMPARE(data->cdsCodAtu()->recordCount(), 1);
        QVERIFY(data->ProcessScan("123").accepted());
    }

    // Every read sees the register as it is now: boxes created or written off by other stations
    // after this station's first read are seen as such.
    void scansSeeChangesMadeSinceTheFirstRead() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeRegister(site);
        site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT"), QStringLiteral("S"));
        site.addBox(124);
        auto data = site.makeData();
        data->NewLot();
        QVERIFY(data->ProcessScan("123").accepted());
        site.addBox(500);
        // Written straight to the register, outside this station's datasets.
        site.run("update CODCXUNIT set DTBAIXA_CX = '2021-03-05 14:07:00' where CODIGO_CX = 124");
        // Box 500 did not exist when the first read was made and is still found.
        QCOMPARE(data->ProcessScan("500").letter(), QStringLiteral("A"));
        QCOMPARE(data->ProcessScan("124").letter(), QStringLiteral("B"));
    }

    // Removal fails quietly both with no lot and with an open lot holding no items.
    void removeWithNoItemsDoesNothing() {
        ScriptedMessages msgs;
        LotSite site;
        auto data = site.makeData();
        QVERIFY(!data->DeleteSelectedBox());
        data->NewLot();
        QVERIFY(!data->DeleteSelectedBox());
        QVERIFY(msgs.boxes().isEmpty());
    }

    // Opening or starting a lot empties the scan log and drops what was pending.
    void openingALotEmptiesTheLog() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeRegister(site);
        auto data = site.makeData();
        data->NewLot();
        // Leaves an accepted item for 123 and two log rows, an "A" and an "E", all unsaved.
        data->ProcessScan("123");
        data->ProcessScan("abc");
        data->OpenLot(50);
        QCOMPARE(data->cdsCodAtu()->recordCount(), 0);
        // Only lot 50's stored box 400 remains; the unsaved 123 from the new lot is dropped.
        QCOMPARE(data->BoxCount(), 1);
        QVERIFY(data->ContainsBox(400));
        QVERIFY(!data->ContainsBox(123));
        // 123 is not in lot 50, so reading it again is accepted, not "D".
        QCOMPARE(data->ProcessScan("123").letter(), QStringLiteral("A"));
    }
};

// Generates a main that runs every private slot, feeding each test its _data rows one at a time.
QTEST_GUILESS_MAIN(TestLotScan)
#include "tst_lotscan.moc"
