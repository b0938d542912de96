// Starting, saving and writing off lots: what reaches the database, what stays in memory, and
// what happens when a save fails or races another station.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "data/EDatabaseError.h"
#include "data/Field.h"
#include "lot/LotSettings.h"
#include "lot/LoteCxUnitData.h"
#include "lot/LotTexts.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {

const QDateTime Earlier = QDateTime(QDate(2020, 1, 2), QTime(8, 30));

// Runs a query and reads its single value as an int.
int count(LotSite& site, const QString& sql) {
    return site.value(sql).toInt();
}

// Counts the item rows stored under one lot number.
int storedItems(LotSite& site, int lot) {
    return site
        .value(QStringLiteral("select count(*) from CODCXUNIT_LOTE_ITENS where ID_LOTE_CODCXUNIT_LI = :L"),
               {{QStringLiteral("L"), lot}})
        .toInt();
}

// Returns a null QVariant when the box has no write-off date.
QVariant writeOffOf(LotSite& site, qint64 code) {
    return site.value(QStringLiteral("select DTBAIXA_CX from CODCXUNIT where CODIGO_CX = :C"),
                      {{QStringLiteral("C"), code}});
}

// Turns write-off on and sets the conveyor, sector and employee values. saveStoresLotAndItems
// later finds all three on each written-off box.
void enableWriteOff(LotSite& site) {
    site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT"), QStringLiteral("S"));
    site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT_ESTEIRA"), QStringLiteral("E1"));
    site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT_SETOR"), QStringLiteral("Expedição"));
    site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT_FUNC"), QStringLiteral("Maria"));
}

// What the last save() came to.
SaveOutcome lastOutcome;

// Saves and shows the outcome as the window does; true when the lot was stored.
bool save(TLoteCxUnitData& data) {
    // The outcome is reset first, so a Save that throws leaves no earlier outcome behind. The
    // throw also skips Show, so no notice is shown.
    lastOutcome = SaveOutcome{};
    lastOutcome = data.Save();
    LotTexts::Show(LotTexts::SaveNotices(lastOutcome));
    return lastOutcome.stored();
}

// A new lot with a description and the given boxes read into it.
void startLot(TLoteCxUnitData& data, const QList<qint64>& codes,
              const QString& description = QStringLiteral("Lote A")) {
    // Starts a new lot and sets its description before scanning.
    data.NewLot();
    data.SetDescription(description);
    for (qint64 code : codes)
        QVERIFY2(data.ProcessScan(QString::number(code)).accepted(), qPrintable(QString::number(code)));
}

} // namespace

class TestLotSave : public QObject {
    Q_OBJECT

private slots:
    // The generator is set to 6, so the first NewLot takes 7, and ID_CL displays it padded to four
    // digits as "0007".
    void newLotTakesNumberAndTimeFromTheServer() {
        ScriptedMessages msgs;
        LotSite site;
        site.run(QStringLiteral("set generator ID_CODCXUNIT_LOTE to 6"));
        auto data = site.makeData();
        QSignalSpy counts(data.get(), &TLoteCxUnitData::boxCountChanged);
        const QDateTime before = site.serverNow();
        data->NewLot();
        const QDateTime after = site.serverNow();

        ClientDataSet& lot = *data->cdsLoteCxUnit();
        QCOMPARE(data->LotNumber(), 7);
        QCOMPARE(lot.fieldByName("ID_CL")->displayText(), QStringLiteral("0007"));
        const QDateTime date = lot.value("DATA_CL").toDateTime();
        QVERIFY(date >= before && date <= after);
        QVERIFY(lot.value("DESCRICAO_CL").toString().isEmpty());
        // The new lot exists only in memory as a pending insert. No row is written until Save.
        QCOMPARE(lot.changeCount(), 1); // a pending insert until saved
        QCOMPARE(data->BoxCount(), 0);
        // boxCountChanged fires once, with 0, when the lot starts.
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), 0);
        // The number is taken at once: an abandoned lot leaves a gap.
        data->NewLot();
        QCOMPARE(data->LotNumber(), 8);
    }

    // A generator behind the highest stored lot (its increments lost to a kill) is set forward
    // before a number is taken, whether it went back before the station started or after.
    void generatorBehindTheHighestLot_data() {
        QTest::addColumn<int>("generator");
        QTest::addColumn<bool>("afterStart");
        QTest::addColumn<int>("number");
        // Stored lots are 3 and 9. Any generator at 9 or below yields 10, and a generator at 15
        // yields 16, leaving 10 to 15 unused.
        QTest::newRow("in step") << 9 << false << 10;
        QTest::newRow("one behind") << 8 << false << 10;
        QTest::newRow("far behind") << 0 << false << 10;
        QTest::newRow("behind once the station runs") << 2 << true << 10;
        QTest::newRow("ahead: the gap stays") << 15 << false << 16;
    }
    void generatorBehindTheHighestLot() {
        QFETCH(int, generator);
        QFETCH(bool, afterStart);
        QFETCH(int, number);
        ScriptedMessages msgs;
        LotSite site;
        // Lots 3 and 9 are stored here, so 9 is the highest number any row holds.
        site.addLot(3, QStringLiteral("Três"), Earlier);
        site.addLot(9, QStringLiteral("Nove"), Earlier);
        const QString set = QStringLiteral("set generator ID_CODCXUNIT_LOTE to %1").arg(generator);
        if (!afterStart)
            site.run(set);
        auto data = site.makeData();
        // When the generator is moved back after the data object exists, the check must also run
        // at NewLot, not only at start.
        if (afterStart)
            site.run(set);
        else
            QVERIFY(site.value("select gen_id(ID_CODCXUNIT_LOTE, 0) from rdb$database").toInt() >= 9);
        data->NewLot();
        QCOMPARE(data->LotNumber(), number);
        data->NewLot();
        QCOMPARE(data->LotNumber(), number + 1);
        // Lot 9 keeps its own description, so no new lot was written over it.
        QCOMPARE(site.value("select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = 9").toString(), QStringLiteral("Nove"));
    }

    // A save never writes into a number another lot holds (the generator gave it out twice): the
    // lot takes the next free number, its boxes follow, and the operator is told the new number.
    void saveTakesTheNextFreeNumber() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {1001, 1002, 1003})
            site.addBox(code);
        enableWriteOff(site);
        auto data = site.makeData();
        startLot(*data, {1001, 1002});
        const int taken = data->LotNumber();
        const QDateTime date = data->cdsLoteCxUnit()->value("DATA_CL").toDateTime();
        // Another lot is stored under the number this lot took, holding box 1003, so the save
        // meets an occupied number.
        site.addLot(taken, QStringLiteral("Outro"), Earlier, {1003});

        QVERIFY(save(*data));

        const int lot = data->LotNumber();
        QVERIFY(lot > taken);
        QCOMPARE(lastOutcome.renumberedFrom, taken);
        QCOMPARE(lastOutcome.lot, lot);
        // Two messages are shown: the renumbering warning, then the success notice.
        QCOMPARE(msgs.boxes().size(), 2);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Warning);
        // Both numbers are padded to four digits, the same as the ID_CL display.
        QCOMPARE(msgs.boxes().first().text,
                 QStringLiteral("O número %1 já pertence a outro lote gravado. Este lote foi gravado com o número %2.")
                     .arg(taken, 4, 10, QLatin1Char('0'))
                     .arg(lot, 4, 10, QLatin1Char('0')));
        QCOMPARE(msgs.lastText(), QStringLiteral("Lote gravado com Sucesso"));
        QCOMPARE(site.value("select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = :L", {{"L", taken}}).toString(),
                 QStringLiteral("Outro"));
        QCOMPARE(storedItems(site, taken), 1);
        QCOMPARE(site.value("select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = :L", {{"L", lot}}).toString(),
                 QStringLiteral("Lote A"));
        // The moved lot keeps the date it started with.
        QCOMPARE(site.value("select DATA_CL from CODCXUNIT_LOTE where ID_CL = :L", {{"L", lot}}).toDateTime(), date);
        QCOMPARE(storedItems(site, lot), 2);
        // Box 1001 is written off with the lot's start date. Box 1003 belongs to the other lot,
        // which was stored directly and got no write-off.
        QCOMPARE(writeOffOf(site, 1001).toDateTime(), date);
        QVERIFY(writeOffOf(site, 1003).isNull());
        data->NewLot();
        // The next new lot continues above the number the save moved to.
        QVERIFY(data->LotNumber() > lot);
    }

    void settingsCompareExactly_data() {
        QTest::addColumn<QString>("writeOffValue"); // "-" = no row
        QTest::addColumn<QString>("checkValue");
        QTest::addColumn<bool>("writeOff");
        QTest::addColumn<bool>("descriptionRequired");
        // Only the exact value "S" turns write-off on, and only the exact "N" turns the
        // description check off. Lower case, a trailing blank or an empty value count as absent.
        QTest::newRow("both absent") << "-"
                                     << "-" << false << true;
        QTest::newRow("S and N") << "S"
                                 << "N" << true << false;
        QTest::newRow("lower case") << "s"
                                    << "n" << false << true;
        QTest::newRow("trailing blank") << "S "
                                        << "N " << false << true;
        QTest::newRow("empty values") << ""
                                      << "" << false << true;
    }
    void settingsCompareExactly() {
        QFETCH(QString, writeOffValue);
        QFETCH(QString, checkValue);
        QFETCH(bool, writeOff);
        QFETCH(bool, descriptionRequired);
        ScriptedMessages msgs;
        LotSite site;
        if (writeOffValue != QLatin1String("-"))
            site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT"), writeOffValue);
        if (checkValue != QLatin1String("-"))
            site.setParam(QStringLiteral("VALIDAR_DESCRICAO_LOTE"), checkValue);
        // The sector is returned with its blanks kept. The employee, which has no row, comes back
        // as an empty QString.
        site.setParam(QStringLiteral("ATU_BAIXA_CXUNIT_SETOR"), QStringLiteral(" Corte "));
        const LotSettings settings = LotSettings::Read(*site.sistema);
        QCOMPARE(settings.WriteOffEnabled, writeOff);
        QCOMPARE(settings.DescriptionRequired, descriptionRequired);
        QCOMPARE(settings.WriteOffSector, QStringLiteral(" Corte "));
        QCOMPARE(settings.WriteOffEmployee, QString());
    }

    void saveChecks_data() {
        QTest::addColumn<bool>("startLot");
        QTest::addColumn<bool>("scanBox");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("checkValue");
        QTest::addColumn<QString>("warning"); // empty: the lot is saved
        const QString noBoxes = QStringLiteral("Não Existe Caixas Unitárias Atualizadas.");
        const QString noDescription = QStringLiteral("Informe a Descrição do Lote.");
        // With no lot started, the save reports missing boxes, the same as a lot that has none.
        QTest::newRow("no lot started") << false << false << ""
                                        << "" << noBoxes;
        QTest::newRow("lot without boxes") << true << false << "Lote"
                                           << "" << noBoxes;
        QTest::newRow("empty description") << true << true << ""
                                           << "" << noDescription;
        // A description of only blanks and tabs counts as empty while the check is on.
        QTest::newRow("blanks only") << true << true << "  \t "
                                     << "" << noDescription;
        // With the check off through "N", a blank description is saved.
        QTest::newRow("blanks only, check off") << true << true << "   "
                                                << "N"
                                                << "";
        // A lower-case "n" does not turn the check off.
        QTest::newRow("check lower case n stays on") << true << true << ""
                                                     << "n" << noDescription;
    }
    void saveChecks() {
        QFETCH(bool, startLot);
        QFETCH(bool, scanBox);
        QFETCH(QString, description);
        QFETCH(QString, checkValue);
        QFETCH(QString, warning);
        ScriptedMessages msgs;
        LotSite site;
        site.addBox(123);
        // An empty checkValue means no parameter row, which keeps the check on.
        if (!checkValue.isEmpty())
            site.setParam(QStringLiteral("VALIDAR_DESCRICAO_LOTE"), checkValue);
        auto data = site.makeData();
        if (startLot) {
            data->NewLot();
            data->SetDescription(description);
        }
        if (scanBox)
            QVERIFY(data->ProcessScan("123").accepted());

        const bool saved = save(*data);

        QCOMPARE(saved, warning.isEmpty());
        // Each case shows exactly one message, a warning or the success notice. A refused save
        // writes neither the lot nor its item.
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.lastText(), warning.isEmpty() ? QStringLiteral("Lote gravado com Sucesso") : warning);
        QCOMPARE(msgs.boxes().last().kind, warning.isEmpty() ? MessageKind::Info : MessageKind::Warning);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE"), saved ? 1 : 0);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS"), saved ? 1 : 0);
    }

    void saveStoresLotAndItems_data() {
        QTest::addColumn<bool>("writeOff");
        QTest::newRow("write-off on") << true;
        QTest::newRow("write-off off") << false;
    }
    void saveStoresLotAndItems() {
        QFETCH(bool, writeOff);
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {123, 124, 125})
            site.addBox(code);
        if (writeOff)
            enableWriteOff(site);
        auto data = site.makeData();
        // The apostrophe and the accented letter must reach DESCRICAO_CL unchanged.
        startLot(*data, {123, 124, 125}, QStringLiteral("Lote d'água"));
        const int lot = data->LotNumber();
        const QDateTime lotDate = data->cdsLoteCxUnit()->value("DATA_CL").toDateTime();

        QVERIFY(save(*data));

        QCOMPARE(msgs.lastText(), QStringLiteral("Lote gravado com Sucesso"));
        QCOMPARE(site.value("select DESCRICAO_CL from CODCXUNIT_LOTE").toString(),
                 QStringLiteral("Lote d'água"));
        QCOMPARE(site.value("select DATA_CL from CODCXUNIT_LOTE").toDateTime(), lotDate);
        // No login: the empty text, not null.
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE where USUARIO_CL = ''"), 1);
        // ID_LI > 0 checks that every item got a positive identifier from the database.
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS where USUARIO_LI = '' and ID_LI > 0"),
                 3);
        QCOMPARE(storedItems(site, lot), 3);
        if (writeOff) {
            // Each of the three boxes carries the conveyor, sector and employee set by
            // enableWriteOff.
            QCOMPARE(
                count(site,
                      "select count(*) from CODCXUNIT where ESTEIRA_CX = 'E1' and SETOR_CX = 'Expedição' "
                      "and FUNCIONARIO_CX = 'Maria'"),
                3);
            QCOMPARE(writeOffOf(site, 124).toDateTime(), lotDate); // the lot's start, not the save time
        } else {
            // With write-off off, no box gets a date or a conveyor.
            QCOMPARE(
                count(
                    site,
                    "select count(*) from CODCXUNIT where DTBAIXA_CX is not null or ESTEIRA_CX is not null"),
                0);
        }
        // Reloaded: the stored rows carry their identifiers and write-off dates, nothing pending.
        ClientDataSet& items = *data->cdsLoteCxUnitItens();
        QCOMPARE(items.changeCount(), 0);
        QCOMPARE(data->cdsLoteCxUnit()->changeCount(), 0);
        QCOMPARE(data->BoxCount(), 3);
        for (items.first(); !items.eof(); items.next()) {
            // After the reload, each item row shows its stored identifier. DATA_BAIXA is the lot's
            // date when write-off is on and null otherwise.
            QVERIFY(items.value("ID_LI").toInt() > 0);
            QCOMPARE(items.value("DATA_BAIXA").toDateTime(), writeOff ? lotDate : QDateTime());
        }
        QCOMPARE(data->cdsCodAtu()->recordCount(), 3); // the scan log is not reloaded
    }

    // A loaded lot writes off only the boxes it holds without a write-off date, and those read since.
    void loadedLotWritesOffOnlyBoxesWithoutDate() {
        ScriptedMessages msgs;
        LotSite site;
        // Box 300 was written off before the lot, so its date must survive the save.
        TestBox old{300};
        old.writtenOff = Earlier;
        site.addBox(old);
        site.addBox(301);
        site.addBox(302);
        const QDateTime lotDate(QDate(2021, 6, 1), QTime(9, 0));
        // Lot 40 starts at 2021-06-01 09:00 and holds 300 and 301. Box 301 has no write-off yet.
        site.addLot(40, QStringLiteral("Antigo"), lotDate, {300, 301});
        enableWriteOff(site);
        auto data = site.makeData();
        data->OpenLot(40);
        // A box that is neither in the lot nor written off is accepted with the letter "A".
        QCOMPARE(data->ProcessScan("302").letter(), QStringLiteral("A"));
        data->SetDescription(
            QStringLiteral("Antigo revisto")); // the stored row is found by all its old values

        QVERIFY(save(*data));

        QCOMPARE(site.value("select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = 40").toString(),
                 QStringLiteral("Antigo revisto"));

        // Box 300 keeps its earlier date, while 301 and 302 both take lot 40's date rather than
        // the time of the save.
        QCOMPARE(writeOffOf(site, 300).toDateTime(), Earlier);
        QCOMPARE(writeOffOf(site, 301).toDateTime(), lotDate);
        QCOMPARE(writeOffOf(site, 302).toDateTime(), lotDate);
        QCOMPARE(storedItems(site, 40), 3);
    }

    void removeStoredAndUnstoredBoxes() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {123, 124, 125})
            site.addBox(code);
        enableWriteOff(site);
        auto data = site.makeData();
        // Boxes 123 and 124 are saved first, so 123 is stored and written off before 125 is
        // scanned.
        startLot(*data, {123, 124});
        const int lot = data->LotNumber();
        QVERIFY(save(*data));
        const QVariant dateOf123 = writeOffOf(site, 123);
        QVERIFY(data->ProcessScan("125").accepted());

        ClientDataSet& items = *data->cdsLoteCxUnitItens();
        // locate makes the item current, and DeleteSelectedBox removes that current item.
        QVERIFY(items.locate("CODIGO_CXUNIT_LI", 125)); // never stored: simply disappears
        QVERIFY(data->DeleteSelectedBox());
        QVERIFY(items.locate("CODIGO_CXUNIT_LI", 123)); // stored by the save just made
        QVERIFY(data->DeleteSelectedBox());
        QVERIFY(save(*data));

        // Only box 124 remains stored.
        QCOMPARE(storedItems(site, lot), 1);
        QCOMPARE(site.value("select CODIGO_CXUNIT_LI from CODCXUNIT_LOTE_ITENS").toLongLong(), 124);
        QCOMPARE(writeOffOf(site, 123), dateOf123); // removal never clears a write-off
        // Box 125 was never stored, so it was never written off.
        QVERIFY(writeOffOf(site, 125).isNull());
        QCOMPARE(data->BoxCount(), 1);
    }

    // Saving again without changes stores nothing new and does not write the boxes off again.
    void repeatedSave() {
        ScriptedMessages msgs;
        LotSite site;
        site.addBox(123);
        enableWriteOff(site);
        auto data = site.makeData();
        startLot(*data, {123});
        QVERIFY(save(*data));
        // The conveyor of box 123 is changed between the two saves. If the second save wrote 123
        // off again, the value would go back to "E1".
        site.run("update CODCXUNIT set ESTEIRA_CX = 'OUTRA' where CODIGO_CX = 123");

        QVERIFY(save(*data));

        QCOMPARE(site.value("select ESTEIRA_CX from CODCXUNIT where CODIGO_CX = 123").toString(),
                 QStringLiteral("OUTRA"));
        // Still one item, so the second save added no duplicate row.
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS"), 1);
        QCOMPARE(msgs.lastText(), QStringLiteral("Lote gravado com Sucesso"));
    }

    // An item the database refuses leaves the database as it was (no lot, no items, no write-off)
    // and every pending change in memory; once the cause is gone the same save goes through.
    void failureInTheMiddleChangesNothing() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {123, 456, 789})
            site.addBox(code);
        enableWriteOff(site);
        site.run("create exception E_ITEM_RECUSADO 'Caixa recusada pelo teste'");
        // The trigger refuses only box 456, the second of three, so the lot row and item 123 are
        // attempted before the failure.
        site.run(
            "create trigger TRG_TESTE_RECUSA for CODCXUNIT_LOTE_ITENS active before insert position 10 as "
            "begin if (new.CODIGO_CXUNIT_LI = 456) then exception E_ITEM_RECUSADO; end");
        auto data = site.makeData();
        startLot(*data, {123, 456, 789});

        bool thrown = false;
        try {
            // The database error passes out of save() uncaught, so LotTexts::Show is never
            // reached.
            save(*data);
        } catch (const EDatabaseError& error) {
            thrown = true;
            QVERIFY2(error.text().contains("Caixa recusada pelo teste"), qPrintable(error.text()));
        }
        QVERIFY(thrown);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE"), 0);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS"), 0);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT where DTBAIXA_CX is not null"), 0);
        // The lot keeps its pending insert and all three items stay pending, so the same save can
        // run again unchanged.
        QCOMPARE(data->cdsLoteCxUnit()->changeCount(), 1);
        QCOMPARE(data->cdsLoteCxUnitItens()->changeCount(), 3);
        QCOMPARE(data->BoxCount(), 3);

        site.run("drop trigger TRG_TESTE_RECUSA");
        // Once the trigger is dropped, the retry writes the lot, its three items and three
        // write-offs.
        QVERIFY(save(*data));
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE"), 1);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS"), 3);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT where DTBAIXA_CX is not null"), 3);
    }

    // Two stations read the same box into their lots; the second save finds it written off by the
    // first, stores nothing and names the box. Afterwards each station sees the other's write-off.
    void twoStationsRaceForOneBox() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {123, 124, 125, 130, 131})
            site.addBox(code);
        enableWriteOff(site);
        auto stationA = site.makeData();
        auto sistemaB = site.makeStation();
        TLoteCxUnitData stationB(*sistemaB);
        // Station A reads 123, 124 and 131, and station B reads 123, 125 and 130. Only box 123 is
        // in both lots.
        startLot(*stationA, {123, 124, 131}, QStringLiteral("Estação A"));
        startLot(stationB, {123, 125, 130}, QStringLiteral("Estação B"));
        const int lotA = stationA->LotNumber();
        const int lotB = stationB.LotNumber();

        QVERIFY(save(*stationA));
        // Messages are cleared so that only station B's outcome is counted below.
        msgs.clear();
        QVERIFY(!save(stationB));

        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Warning);
        QCOMPARE(
            msgs.lastText(),
            QStringLiteral("Caixas já baixadas por outro lote: 123. Exclua-as do lote e grave novamente."));
        QCOMPARE(lastOutcome.conflicts, QList<qint64>{123});
        // Box 123 is stored only under lot A.
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS where CODIGO_CXUNIT_LI = 123"), 1);
        QCOMPARE(storedItems(site, lotA), 3);
        QCOMPARE(
            count(site, QStringLiteral("select count(*) from CODCXUNIT_LOTE where ID_CL = %1").arg(lotB)), 0);
        // Station B's refused save wrote nothing at all: no lot row, and no write-off even for box
        // 125, which only B holds.
        QVERIFY(writeOffOf(site, 125).isNull());
        // Station B's three items stay pending for a later retry.
        QCOMPARE(stationB.cdsLoteCxUnitItens()->changeCount(), 3);
        // The station reads the register as it is now, not as it was at its first read.
        QCOMPARE(stationB.ProcessScan("131").letter(), QStringLiteral("B"));

        // The operator removes the box and saves again.
        QVERIFY(stationB.cdsLoteCxUnitItens()->locate("CODIGO_CXUNIT_LI", 123));
        // With 123 removed, B's lot holds 125 and 130, the two items expected after the retry.
        QVERIFY(stationB.DeleteSelectedBox());
        msgs.clear();
        QVERIFY(save(stationB));
        QCOMPARE(storedItems(site, lotB), 2);
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS where CODIGO_CXUNIT_LI = 123"), 1);
        // Box 123 keeps the date of lot A's start and is not overwritten by B.
        QCOMPARE(writeOffOf(site, 123).toDateTime(),
                 site.value(QStringLiteral("select DATA_CL from CODCXUNIT_LOTE where ID_CL = %1").arg(lotA))
                     .toDateTime());
    }

    // A box deleted from the register after it was scanned is no other lot's: the rest of the
    // lot is written off and stored, and the operator is told which box is gone.
    void vanishedBoxDoesNotBlockTheSave() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {123, 124, 125})
            site.addBox(code);
        enableWriteOff(site);
        auto data = site.makeData();
        startLot(*data, {123, 124, 125});
        // Box 124 is deleted from the register after it was scanned, so the save finds no row to
        // write off for it.
        site.run("delete from CODCXUNIT where CODIGO_CX = 124");

        QVERIFY(save(*data));

        QCOMPARE(lastOutcome.vanished, QList<qint64>{124});
        QCOMPARE(lastOutcome.conflicts, QList<qint64>{});
        // All three items are stored, including the vanished 124, which only gets no write-off.
        QCOMPARE(storedItems(site, data->LotNumber()), 3);
        QVERIFY(!writeOffOf(site, 123).isNull());
        QVERIFY(!writeOffOf(site, 125).isNull());
        const QList<ScriptedMessages::Box> boxes = msgs.boxes();
        // The vanished-box warning comes before the success notice.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.first().kind, MessageKind::Warning);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Caixas que não existem mais no cadastro: 124. Ficaram no lote sem baixa."));
        QCOMPARE(msgs.lastText(), QStringLiteral("Lote gravado com Sucesso"));
    }

    // Two stations start their lots in the same instant (the same DATA_CL) and read the same
    // boxes: the write-off knows a lot by its number, so the second finds them taken instead of
    // taking them as its own.
    void lotsOfTheSameInstantNeverShareABox() {
        ScriptedMessages msgs;
        LotSite site;
        QList<qint64> codes;
        // Adds 25 boxes, 300 to 324, and both stations read all of them.
        for (qint64 code = 300; code < 325; ++code) {
            site.addBox(code);
            codes << code;
        }
        enableWriteOff(site);
        auto stationA = site.makeData();
        auto sistemaB = site.makeStation();
        TLoteCxUnitData stationB(*sistemaB);
        startLot(*stationA, codes, QStringLiteral("Estação A"));
        startLot(stationB, codes, QStringLiteral("Estação B"));
        const QVariant sameInstant = stationA->cdsLoteCxUnit()->value("DATA_CL");
        // Station B's DATA_CL is set to station A's exact value, so only the lot number can tell
        // the two lots' write-offs apart.
        stationB.cdsLoteCxUnit()->edit();
        stationB.cdsLoteCxUnit()->setValue(QStringLiteral("DATA_CL"), sameInstant);
        stationB.cdsLoteCxUnit()->post();

        QVERIFY(save(*stationA));
        QVERIFY(!save(stationB));

        // Every one of the 25 boxes is named as a conflict, in the order they were read.
        QCOMPARE(lastOutcome.conflicts, codes);
        // Only station A's 25 items are stored, and station B's lot holds none.
        QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS"), codes.size());
        QCOMPARE(storedItems(site, stationB.LotNumber()), 0);
    }

    // A description with a character the WIN1252 column cannot hold is refused where it is
    // typed, naming the character, so the save never fails for it.
    void descriptionRefusesWhatTheDatabaseCannotHold_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refused");
        // Both the emoji and the Chinese character lie outside WIN1252 and are refused. The third
        // row keeps accented letters, "€" and "º", which WIN1252 can hold.
        QTest::newRow("emoji") << QStringLiteral("Lote \U0001F600 bom") << QStringLiteral("\U0001F600");
        QTest::newRow("chinese") << QStringLiteral("Lote 鞋") << QStringLiteral("鞋");
        QTest::newRow("accents and euro are fine") << QStringLiteral("Ação € nº") << QString();
    }

    void descriptionRefusesWhatTheDatabaseCannotHold() {
        QFETCH(QString, typed);
        QFETCH(QString, refused);
        ScriptedMessages msgs;
        LotSite site;
        site.addBox(123);
        auto data = site.makeData();
        startLot(*data, {123}, QStringLiteral("Antes"));

        QString refusedCharacter;
        // SetDescription returns false and fills in the refused character when the text is
        // refused.
        QCOMPARE(data->SetDescription(typed, &refusedCharacter), refused.isEmpty());
        QCOMPARE(refusedCharacter, refused);

        const QString kept = data->cdsLoteCxUnit()->value("DESCRICAO_CL").toString();
        if (refused.isEmpty()) {
            QCOMPARE(kept, typed);
            QVERIFY(msgs.boxes().isEmpty());
        } else {
            // A refused description leaves the earlier one in place.
            QCOMPARE(kept, QStringLiteral("Antes"));
            QCOMPARE(LotTexts::DescriptionRefused(refusedCharacter),
                     QStringLiteral("O caractere \"%1\" não pode ser gravado na descrição do lote.").arg(refused));
        }
        // Messages are cleared so the save runs on its own, and what it stores must match the
        // description kept in memory.
        msgs.clear();
        QVERIFY(save(*data));
        QCOMPARE(site.value("select DESCRICAO_CL from CODCXUNIT_LOTE").toString(), kept);
    }

    // The reload after a save must not move the operator off the box chosen for removal.
    void saveKeepsTheCurrentBox() {
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {501, 502, 503})
            site.addBox(code);
        auto data = site.makeData();
        startLot(*data, {501, 502, 503});
        // The current item is moved to 502, the middle box, so a reload that returned to the first
        // or last row would show up.
        data->cdsLoteCxUnitItens()->locate(QStringLiteral("CODIGO_CXUNIT_LI"), 502);
        QVERIFY(save(*data));
        QCOMPARE(data->cdsLoteCxUnitItens()->value(QStringLiteral("CODIGO_CXUNIT_LI")).toLongLong(), 502);
    }

    // Another transaction changes a box row while this station saves. A change that is not a
    // write-off must not cost the box its place in the lot; a write-off elsewhere refuses it.
    void concurrentChangeDuringSave_data() {
        QTest::addColumn<QString>("holderUpdate");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        // The first row changes only the conveyor of box 123, so the save still stores the lot and
        // then sets the conveyor to "E1".
        QTest::newRow("box only touched elsewhere")
            << "update CODCXUNIT set ESTEIRA_CX = 'OUTRA' where CODIGO_CX = 123" << true
            << "Lote gravado com Sucesso";
        // The second row also gives box 123 a write-off date, so the save refuses the box as
        // written off by another lot.
        QTest::newRow("box written off elsewhere")
            << "update CODCXUNIT set DTBAIXA_CX = '2020-01-01 10:00:00', ESTEIRA_CX = 'OUTRA' where CODIGO_CX = 123"
            << false << "Caixas já baixadas por outro lote: 123. Exclua-as do lote e grave novamente.";
    }

    void concurrentChangeDuringSave() {
        QFETCH(QString, holderUpdate);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        LotSite site;
        for (qint64 code : {123, 124})
            site.addBox(code);
        enableWriteOff(site);
        auto data = site.makeData();
        // Box 124 is read first, and the refused case later checks that it was not written off
        // either.
        startLot(*data, {124, 123});

        // The semaphore holds the main thread back until the holder transaction has locked box
        // 123's row.
        QSemaphore locked;
        QAtomicInt saveDone = 0;
        QString workerError;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                // Two separate connections are used: one holds the uncommitted update, and the
                // other watches the server's running statements.
                auto holder = site.db.connect(QStringLiteral("lot-lock-holder"));
                auto watcher = site.db.connect(QStringLiteral("lot-lock-watcher"));
                holder->beginTransaction();
                holder->execute(holderUpdate);
                locked.release();
                // Commit only once the save is waiting on the row (or has already given up).
                QElapsedTimer waited;
                waited.start();
                // The wait is capped at 30 seconds, so a save that never blocks on the row cannot
                // keep the worker waiting forever.
                while (!saveDone.loadAcquire() && waited.elapsed() < 30000) {
                    // The phrase is built with || so the watcher's own query text does not contain
                    // "DTBAIXA_CX is null" and cannot match itself.
                    const int waiting =
                        watcher
                            ->selectValue("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                          "MON$SQL_TEXT containing ('DTBAIXA_CX is ' || 'null')")
                            .toInt();
                    if (waiting > 0)
                        break;
                    QThread::msleep(20);
                }
                holder->commit();
            } catch (const QvError& error) {
                // The semaphore is released on error too, so the main thread never blocks in
                // acquire. The error text is checked after the join.
                workerError = error.text();
                locked.release();
            }
        }));
        worker->start();
        locked.acquire();

        bool result = false;
        try {
            result = save(*data);
        } catch (...) {
            saveDone.storeRelease(1);
            worker->wait();
            throw;
        }
        saveDone.storeRelease(1);
        worker->wait();

        QVERIFY2(workerError.isEmpty(), qPrintable(workerError));
        QCOMPARE(result, saved);
        QCOMPARE(msgs.lastText(), message);
        // The conveyor is "E1" only when this save wrote box 123 off after the holder committed.
        // Otherwise the holder's "OUTRA" stays.
        QCOMPARE(site.value("select ESTEIRA_CX from CODCXUNIT where CODIGO_CX = 123").toString(),
                 saved ? QStringLiteral("E1") : QStringLiteral("OUTRA"));
        if (saved) {
            QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE_ITENS"), 2);
            QCOMPARE(writeOffOf(site, 123).toDateTime(),
                     site.value("select DATA_CL from CODCXUNIT_LOTE").toDateTime());
        } else {
            // In the refused case, no lot row is stored and box 124, though free, stays without a
            // write-off.
            QCOMPARE(lastOutcome.conflicts, QList<qint64>{123});
            QCOMPARE(count(site, "select count(*) from CODCXUNIT_LOTE"), 0);
            QVERIFY(writeOffOf(site, 124).isNull());
        }
    }
};

QTEST_GUILESS_MAIN(TestLotSave)
#include "tst_lotsave.moc"
