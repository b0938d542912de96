// Finding and reopening lots, and the summary of a lot's boxes by product, variant, brand and size.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "lot/LoteCxUnitData.h"

#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

namespace {

// Day used for the lot dates below.
const QDate Mar5(2021, 3, 5);

// Lots 1 and 2 fall on the same day at its first and last second, lot 3 at the first second of the
// next day and lot 4 at the last second of the previous one; this puts the date filters on their
// day boundaries. Lots 2 and 3 share a description, and lot 1's description contains a single
// quote.
void arrangeLots(LotSite& site) {
    site.addBox(123);
    site.addBox(124);
    site.addLot(1, QStringLiteral("Lote d'água"), QDateTime(Mar5, QTime(0, 0, 0)), {123, 124});
    site.addLot(2, QStringLiteral("Lote azul"), QDateTime(Mar5, QTime(23, 59, 59)));
    site.addLot(3, QStringLiteral("Lote azul"), QDateTime(Mar5.addDays(1), QTime(0, 0, 0)));
    site.addLot(4, QStringLiteral("Outro"), QDateTime(Mar5.addDays(-1), QTime(23, 59, 59)));
}

// Reads ID_CL row by row through rowAt and sorts the ids, so the comparison does not depend on the
// order in which the search returns its rows.
QList<int> foundLots(TLoteCxUnitData& data) {
    QList<int> ids;
    ClientDataSet& found = *data.cdsPesq();
    for (int row = 0; row < found.recordCount(); ++row)
        ids << found.rowAt(row).value("ID_CL").toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// "P1/V1/M1: 34=1 35=2 | ..." in the summary's own order.
QString summaryText(TLoteCxUnitData& data) {
    ClientDataSet& groups = *data.cdsResEtiq();
    ClientDataSet& sizes = *data.cdsResEtiqGrade();
    QStringList parts;
    // The sizes loop walks the whole size dataset for each group; the expected texts only come out
    // if that dataset holds just the current group's rows.
    for (groups.first(); !groups.eof(); groups.next()) {
        QString part = groups.value("PROD").toString() + '/' + groups.value("PADRON").toString() + '/' +
                       groups.value("DESC_MARCA").toString() + ':';
        for (sizes.first(); !sizes.eof(); sizes.next())
            part += ' ' + sizes.value("TAM").toString() + '=' + QString::number(sizes.value("QTDE").toInt());
        parts << part;
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

class TestLotSearch : public QObject {
    Q_OBJECT

private slots:
    // Each row fills the four search fields; an empty string or a null date leaves that filter
    // off.
    void filters_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("no filter lists every lot") << ""
                                                   << "" << QDate() << QDate() << QList<int>{1, 2, 3, 4};
        QTest::newRow("lot number") << "2"
                                    << "" << QDate() << QDate() << QList<int>{2};
        // The number is matched as a value, so "0003" finds lot 3.
        QTest::newRow("lot number with leading zeros") << "0003"
                                                       << "" << QDate() << QDate() << QList<int>{3};
        // Too large for any lot id, yet the search still succeeds and just finds nothing.
        QTest::newRow("number no lot can carry") << "99999999999"
                                                 << "" << QDate() << QDate() << QList<int>{};
        QTest::newRow("description with a single quote")
            << ""
            << "Lote d'água" << QDate() << QDate() << QList<int>{1};
        // Description matching is on the whole text: "Lote" matches neither "Lote azul" nor the
        // lot 1 description.
        QTest::newRow("description is the whole text") << ""
                                                       << "Lote" << QDate() << QDate() << QList<int>{};
        QTest::newRow("same description, two lots") << ""
                                                    << "Lote azul" << QDate() << QDate() << QList<int>{2, 3};
        // Both bounds are whole days: lot 1 at 00:00:00 and lot 2 at 23:59:59 are included, while
        // lots 3 and 4, one second outside the day, are not.
        QTest::newRow("same start and end day") << ""
                                                << "" << Mar5 << Mar5 << QList<int>{1, 2};
        QTest::newRow("start day only") << ""
                                        << "" << Mar5.addDays(1) << QDate() << QList<int>{3};
        QTest::newRow("end day only") << ""
                                      << "" << QDate() << Mar5.addDays(-1) << QList<int>{4};
        // Lot 1 exists but its description is not "Lote azul", so both filters together find
        // nothing.
        QTest::newRow("filters combine with and") << "1"
                                                  << "Lote azul" << QDate() << QDate() << QList<int>{};
    }
    void filters() {
        QFETCH(QString, number);
        QFETCH(QString, description);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QList<int>, expected);
        ScriptedMessages msgs;
        LotSite site;
        arrangeLots(site);
        auto data = site.makeData();
        // The struct's fields are, in order, number, description, start day and end day.
        QVERIFY(data->Search({number, description, start, end}));
        QCOMPARE(foundLots(*data), expected);
        QVERIFY(msgs.boxes().isEmpty());
    }

    // Pasted text in the lot number cannot reach the statement: it is refused (the dialog warns).
    void lotNumberMustBeDigits_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("always true condition") << "1 or 1=1";
        QTest::newRow("quote and comment") << "1' --";
        // A leading blank is refused here, unlike a scanned box code, where it is ignored.
        QTest::newRow("blank before digits") << " 2";
        QTest::newRow("sign") << "-2";
    }
    void lotNumberMustBeDigits() {
        QFETCH(QString, number);
        ScriptedMessages msgs;
        LotSite site;
        arrangeLots(site);
        auto data = site.makeData();
        // A successful search is run first, so the refused one must clear its rows: the dataset
        // stays active but holds no rows.
        QVERIFY(data->Search({}));
        QVERIFY(!data->Search({number, {}, {}, {}}));
        QVERIFY(msgs.boxes().isEmpty());
        QVERIFY(data->cdsPesq()->isActive());
        QCOMPARE(data->cdsPesq()->recordCount(), 0);
    }

    void selectingALotOpensIt() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeLots(site);
        site.addBox(125);
        auto data = site.makeData();
        data->NewLot();
        // Box 125 is read into a new, unsaved lot, which the selection below must drop.
        QVERIFY(data->ProcessScan("125").accepted());
        QSignalSpy counts(data.get(), &TLoteCxUnitData::boxCountChanged);

        QVERIFY(data->Search({"1", {}, {}, {}}));
        // Opens the lot on row 0 of the results, lot 1 here, the only match for "1".
        QVERIFY(data->SelectLot(0));

        QCOMPARE(data->LotNumber(), 1);
        QCOMPARE(data->cdsLoteCxUnit()->value("DESCRICAO_CL").toString(), QStringLiteral("Lote d'água"));
        QCOMPARE(data->BoxCount(), 2);
        // The last signal carries the selected lot's count of 2.
        QCOMPARE(counts.last().first().toInt(), 2);
        QCOMPARE(data->cdsCodAtu()->recordCount(), 0);
        QCOMPARE(data->cdsLoteCxUnitItens()->changeCount(), 0); // the unsaved box of the old lot is gone

        // With the results emptied, SelectLot(0) has no row to open, fails, and lot 1 stays open.
        data->ResetSearch();
        QCOMPARE(data->cdsPesq()->recordCount(), 0);
        QVERIFY(!data->SelectLot(0));
        QCOMPARE(data->LotNumber(), 1);
    }

    void summary_data() {
        QTest::addColumn<QList<TestBox>>("boxes");
        QTest::addColumn<QString>("expected");
        // Only the product, brand and size vary; every other field keeps the TestBox default,
        // which gives "V1" and the Sapato Social description checked below.
        auto box = [](qint64 code, const char* prod, const char* marca, const char* tam) {
            TestBox b{code};
            b.prod = QString::fromLatin1(prod);
            b.marca = QString::fromLatin1(marca);
            b.tam = QString::fromLatin1(tam);
            return b;
        };
        QTest::newRow("one group, counts per size")
            << QList<TestBox>{box(1, "P1", "M1", "34"), box(2, "P1", "M1", "35"), box(3, "P1", "M1", "35")}
            << "P1/V1/M1: 34=1 35=2";
        QTest::newRow("brand difference makes two groups")
            << QList<TestBox>{box(1, "P1", "M1", "34"), box(2, "P1", "M2", "34")}
            << "P1/V1/M1: 34=1 | P1/V1/M2: 34=1";
        // Ordering is by text, not by reading order or number: P1 comes before P2 though P2 was
        // read first, and size "10" sorts before "9".
        QTest::newRow("groups and sizes in text order")
            << QList<TestBox>{box(1, "P2", "M1", "9"), box(2, "P1", "M1", "9"), box(3, "P1", "M1", "10"),
                              box(4, "P2", "M1", "9")}
            << "P1/V1/M1: 10=1 9=1 | P2/V1/M1: 9=2";
    }
    void summary() {
        QFETCH(QList<TestBox>, boxes);
        QFETCH(QString, expected);
        ScriptedMessages msgs;
        LotSite site;
        auto data = site.makeData();
        data->NewLot();
        for (const TestBox& b : boxes) {
            // Each box is added to the register just before it is read, so every scan must be
            // accepted.
            site.addBox(b);
            const ScanResult scan = data->ProcessScan(QString::number(b.code));
            // On failure the message shows the scan's letter and message.
            QVERIFY2(scan.accepted(), qPrintable(scan.letter() + ' ' + scan.message));
        }

        // Builds the groups and their sizes from the items of the open lot.
        QVERIFY(data->BuildSummary());
        QCOMPARE(data->cdsResEtiq()->recNo(), 1); // the first group is current
        QCOMPARE(data->cdsResEtiq()->value("DESC_PROD").toString(), QStringLiteral("Sapato Social"));
        QCOMPARE(summaryText(*data), expected);
        // Rebuilt, not added to.
        QVERIFY(data->BuildSummary());
        QCOMPARE(summaryText(*data), expected);
        QVERIFY(msgs.boxes().isEmpty());
    }

    // The summary follows the items in memory: loaded, read since, and removed ones.
    void summaryFollowsTheItems() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeLots(site); // lot 1 holds 123 and 124, both P1/V1/M1 size 34
        // Differs from the default boxes 123 and 124 only in size.
        TestBox other{125};
        other.tam = QStringLiteral("35");
        site.addBox(other);
        auto data = site.makeData();
        data->OpenLot(1);
        QVERIFY(data->ProcessScan("125").accepted());
        QVERIFY(data->BuildSummary());
        // Two stored boxes of size 34 plus the new read of size 35.
        QCOMPARE(summaryText(*data), QStringLiteral("P1/V1/M1: 34=2 35=1"));
        // Makes 125 the current item so that it is the one removed.
        QVERIFY(data->cdsLoteCxUnitItens()->locate("CODIGO_CXUNIT_LI", 125));
        QVERIFY(data->DeleteSelectedBox());
        QVERIFY(data->BuildSummary());
        // The rebuilt summary no longer counts the removed box.
        QCOMPARE(summaryText(*data), QStringLiteral("P1/V1/M1: 34=2"));
    }

    // Reopening a lot shows what is stored now, also what another station stored since.
    void reopeningReadsTheCurrentRows() {
        ScriptedMessages msgs;
        LotSite site;
        arrangeLots(site);
        site.addBox(125);
        auto data = site.makeData();
        data->OpenLot(1);
        QCOMPARE(data->BoxCount(), 2);
        // Another station's changes: an item added to lot 1 and the lot renamed, both written
        // straight to the tables.
        site.run(
            "insert into CODCXUNIT_LOTE_ITENS (ID_LI, ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI, USUARIO_LI) "
            "values (0, 1, 125, '')");
        site.run("update CODCXUNIT_LOTE set DESCRICAO_CL = 'Renomeado' where ID_CL = 1");
        // Opening the same lot again rereads both the item rows and the lot row.
        data->OpenLot(1);
        QCOMPARE(data->BoxCount(), 3);
        QVERIFY(data->ContainsBox(125));
        QCOMPARE(data->cdsLoteCxUnit()->value("DESCRICAO_CL").toString(), QStringLiteral("Renomeado"));
    }

    // With no lot open the summary is refused, without showing a message box.
    void summaryWithoutLot() {
        ScriptedMessages msgs;
        LotSite site;
        auto data = site.makeData();
        QVERIFY(!data->BuildSummary());
        QVERIFY(msgs.boxes().isEmpty());
    }
};

// Generates a main that runs every private slot, each test fed by its matching _data rows.
QTEST_GUILESS_MAIN(TestLotSearch)
#include "tst_lotsearch.moc"
