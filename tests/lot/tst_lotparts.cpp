// The lot's parts that need no database: the scan decision table, the status letters, the
// save notices and the summary built from items in memory.
#include "data/ClientDataSet.h"
#include "lot/LotSaver.h"
#include "lot/LotSignals.h"
#include "lot/LotScanValidator.h"
#include "lot/LotSummary.h"
#include "lot/LotTexts.h"
#include "lot/StationSettings.h"
#include "core/IniFile.h"

#include <QSet>
#include <QtTest>

// Registers ScanStatus with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// they can use it as a data column in decisionTable_data.
Q_DECLARE_METATYPE(ScanStatus)

namespace {

// The seconds are set to 31 so the expected messages in decisionTable show that the date is
// printed only to the minute: 14:07:31 becomes "14:07", and addDays(1) turns 05/03/2021 into
// 06/03/2021.
const QDateTime Mar5 = QDateTime(QDate(2021, 3, 5), QTime(14, 7, 31));

// Builds a box that passes every check: a nonzero code, no cancellation and no write-off. order
// and cancelOrder differ so the expected order column shows which one Decide reports: the
// Cancelled row expects "PEDC" and the other found boxes expect "PED1".
BoxRecord plainBox() {
    BoxRecord box;
    box.code = 123;
    box.order = QStringLiteral("PED1");
    box.orderItem = QStringLiteral("001");
    box.cancelOrder = QStringLiteral("PEDC");
    return box;
}

} // namespace

class TestLotParts : public QObject {
    Q_OBJECT

private slots:
    // The first step that applies decides, whatever else holds for the box.
    void decisionTable_data() {
        // The first six columns are inputs to Decide, and the last two are the status and the
        // order that Decide is expected to return.
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("inLot");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("writtenOff");
        QTest::addColumn<bool>("writeOffEnabled");
        QTest::addColumn<ScanStatus>("status");
        QTest::addColumn<QString>("order");

        // Code 0 is refused as Invalid even though every flag is set, so the code check comes
        // before anything the box could decide, and no order is reported.
        QTest::newRow("not a code") << qint64(0) << true << true << true << true << true << ScanStatus::Invalid << "";
        // A box that is not found reports no order, because there is no record to take it from.
        QTest::newRow("no such box") << qint64(123) << false << false << false << false << true << ScanStatus::NotFound
                                     << "";
        // A box already in this lot is reported as such even when it is also cancelled and written
        // off.
        QTest::newRow("in the lot beats cancelled")
            << qint64(123) << true << true << true << true << true << ScanStatus::AlreadyInLot << "PED1";
        QTest::newRow("cancelled beats written off")
            << qint64(123) << true << false << true << true << true << ScanStatus::Cancelled << "PEDC";
        QTest::newRow("written off, write-off on")
            << qint64(123) << true << false << false << true << true << ScanStatus::WrittenOff << "PED1";
        // With write-off off, a box that is already written off is accepted as a plain box.
        QTest::newRow("written off, write-off off")
            << qint64(123) << true << false << false << true << false << ScanStatus::Accepted << "PED1";
        QTest::newRow("plain box") << qint64(123) << true << false << false << false << true << ScanStatus::Accepted
                                   << "PED1";
    }
    void decisionTable() {
        QFETCH(qint64, code);
        QFETCH(bool, exists);
        QFETCH(bool, inLot);
        QFETCH(bool, cancelled);
        QFETCH(bool, writtenOff);
        QFETCH(bool, writeOffEnabled);
        QFETCH(ScanStatus, status);
        QFETCH(QString, order);
        // The optional stays empty when exists is false, which stands for a box that is absent
        // from the register. Cancellation and write-off are marked only by setting their dates.
        std::optional<BoxRecord> box;
        if (exists) {
            box = plainBox();
            if (cancelled)
                box->cancelled = Mar5;
            if (writtenOff)
                box->writtenOff = Mar5.addDays(1);
        }
        const ScanResult result = LotScanValidator::Decide(code, box, inLot, writeOffEnabled);
        QCOMPARE(result.status, status);
        QCOMPARE(result.order, order);
        // accepted() is true for Accepted alone, and a message is present exactly when the box is
        // not accepted.
        QCOMPARE(result.accepted(), status == ScanStatus::Accepted);
        QCOMPARE(result.message.isEmpty(), result.accepted());
        if (status == ScanStatus::Cancelled)
            QCOMPARE(result.message, QStringLiteral("Código de Caixa Unitária Cancelado no dia \"05/03/2021 14:07\""));
        if (status == ScanStatus::WrittenOff)
            QCOMPARE(result.message, QStringLiteral("Código de Caixa Unitária Já foi Baixado no dia \"06/03/2021 14:07\""));
    }

    // The suite's letters, in the one place that knows them.
    void statusLetters() {
        // Each status maps to one letter. Invalid and NotFound share "E", and NotLogged has no
        // letter at all.
        QCOMPARE(ScanStatusLetter(ScanStatus::Accepted), QStringLiteral("A"));
        QCOMPARE(ScanStatusLetter(ScanStatus::WrittenOff), QStringLiteral("B"));
        QCOMPARE(ScanStatusLetter(ScanStatus::Cancelled), QStringLiteral("C"));
        QCOMPARE(ScanStatusLetter(ScanStatus::AlreadyInLot), QStringLiteral("D"));
        QCOMPARE(ScanStatusLetter(ScanStatus::Invalid), QStringLiteral("E"));
        QCOMPARE(ScanStatusLetter(ScanStatus::NotFound), QStringLiteral("E"));
        QVERIFY(ScanStatusLetter(ScanStatus::NotLogged).isEmpty());
    }

    void scanCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("code");
        QTest::newRow("digits") << "123" << qint64(123);
        // Leading blanks and zeros are skipped: "  000123" reads as 123.
        QTest::newRow("leading blanks and zeros") << "  000123" << qint64(123);
        QTest::newRow("sign") << "-5" << qint64(-5);
        // The accepted range is that of a signed 32-bit integer. One past the top, 2147483648,
        // reads as 0, the same value an unreadable text gives.
        QTest::newRow("largest") << "2147483647" << qint64(2147483647);
        QTest::newRow("smallest") << "-2147483648" << qint64(-2147483648LL);
        QTest::newRow("beyond") << "2147483648" << qint64(0);
        // A trailing blank makes the whole text unreadable, unlike the leading blanks above.
        QTest::newRow("trailing blank") << "123 " << qint64(0);
        QTest::newRow("sign only") << "-" << qint64(0);
        // Every unreadable text gives 0, which Decide then reports as Invalid in the first row of
        // decisionTable_data.
        QTest::newRow("empty") << "" << qint64(0);
    }
    void scanCode() {
        QFETCH(QString, text);
        QFETCH(qint64, code);
        QCOMPARE(LotScanValidator::ScanCode(text), code);
    }

    void saveNotices_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<qint64>>("conflicts");
        QTest::addColumn<QList<qint64>>("vanished");
        QTest::addColumn<QStringList>("texts");
        using R = SaveOutcome::Result;
        // The result travels as an int and is cast back to SaveOutcome::Result in saveNotices, so
        // the enum needs no meta-type declaration.
        QTest::newRow("stored") << int(R::Stored) << QList<qint64>{} << QList<qint64>{}
                                << QStringList{"Lote gravado com Sucesso"};
        // The vanished-boxes warning comes first and the success notice last, with the codes
        // joined by ", ".
        QTest::newRow("stored with vanished boxes")
            << int(R::Stored) << QList<qint64>{} << QList<qint64>{124, 125}
            << QStringList{"Caixas que não existem mais no cadastro: 124, 125. Ficaram no lote sem baixa.",
                           "Lote gravado com Sucesso"};
        QTest::newRow("no boxes") << int(R::NoBoxes) << QList<qint64>{} << QList<qint64>{}
                                  << QStringList{"Não Existe Caixas Unitárias Atualizadas."};
        QTest::newRow("no description") << int(R::NoDescription) << QList<qint64>{} << QList<qint64>{}
                                        << QStringList{"Informe a Descrição do Lote."};
        QTest::newRow("conflicts") << int(R::Conflicts) << QList<qint64>{123} << QList<qint64>{}
                                   << QStringList{"Caixas já baixadas por outro lote: 123. Exclua-as do lote e "
                                                  "grave novamente."};
        // A Busy outcome names its boxes from the conflicts list, just as Conflicts does.
        QTest::newRow("busy") << int(R::Busy) << QList<qint64>{7, 8} << QList<qint64>{}
                              << QStringList{"Caixas em uso por outra estação: 7, 8. Nada foi gravado; grave novamente."};
    }
    void saveNotices() {
        QFETCH(int, result);
        QFETCH(QList<qint64>, conflicts);
        QFETCH(QList<qint64>, vanished);
        QFETCH(QStringList, texts);
        SaveOutcome outcome;
        outcome.result = SaveOutcome::Result(result);
        outcome.conflicts = conflicts;
        outcome.vanished = vanished;
        QStringList shown;
        // The notices come back in the order they are shown, and that order is compared as a whole
        // below.
        const QList<LotTexts::Notice> notices = LotTexts::SaveNotices(outcome);
        for (const LotTexts::Notice& notice : notices)
            shown << notice.text;
        QCOMPARE(shown, texts);
        // Only the success itself is an information; everything else warns.
        QCOMPARE(notices.last().kind == LotTexts::Notice::Kind::Info, outcome.stored());
    }

    // Every outcome has a tone of its own, told apart by ear: no two alike, none silent, none
    // longer than half a second (the next box is already coming).
    void tonesPerOutcome() {
        // NotFound is left out of this list because it shares Invalid's tone, which is checked
        // after the loop.
        const QList<ScanStatus> statuses{ScanStatus::Accepted, ScanStatus::AlreadyInLot, ScanStatus::WrittenOff,
                                         ScanStatus::Cancelled, ScanStatus::Invalid};
        QSet<QByteArray> seen;
        for (ScanStatus status : statuses) {
            // With 22050 samples per second and two bytes per 16-bit mono sample, half a second is
            // 11025 samples, which is 22050 bytes.
            const QByteArray pcm = LotSignals::Tone(status, 22050);
            QVERIFY(!pcm.isEmpty());
            QVERIFY(pcm.size() <= 22050); // 16-bit mono: at most 0.5 s
            // The set rejects any byte-for-byte repeat, so no two statuses in the list may share a
            // tone.
            QVERIFY(!seen.contains(pcm));
            seen.insert(pcm);
        }
        QCOMPARE(LotSignals::Tone(ScanStatus::NotFound, 22050), LotSignals::Tone(ScanStatus::Invalid, 22050));
        QVERIFY(LotSignals::Tone(ScanStatus::NotLogged, 22050).isEmpty());
    }

    // A command prefix must never let a box code (digits, blanks, a sign) act as a command.
    void commandPrefix_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("commands");
        // One letter or mark is enough to make a prefix safe: "9A" counts as safe because of its
        // letter.
        QTest::newRow("letters and a mark") << "QV*" << true;
        QTest::newRow("digit then letter") << "9A" << true;
        QTest::newRow("digits only") << "123" << false;
        // A blank, "-" and "+" can all occur in a scanned code, so a prefix built only from them
        // is refused.
        QTest::newRow("blanks and signs") << " -+" << false;
        QTest::newRow("empty") << "" << false;
    }
    void commandPrefix() {
        QFETCH(QString, prefix);
        QFETCH(bool, commands);
        const IniFile ini =
            IniFile::parse(QStringLiteral("[Estacao]\nComandos=S\nPrefixoComando=\"%1\"\n").arg(prefix).toUtf8());
        const StationSettings settings = StationSettings::Read(ini, QStringLiteral("/tmp"));
        QCOMPARE(settings.commands, commands);
        QCOMPARE(StationSettings::IsSafeCommandPrefix(prefix), commands);
    }

    // No section: everything off, whatever the defaults.
    void settingsWithoutSection() {
        // The text holds only a [Banco] section, so every station setting is read as absent.
        const StationSettings settings = StationSettings::Read(IniFile::parse("[Banco]\nCHAVE=1\n"), QStringLiteral("/tmp"));
        QVERIFY(!settings.journal);
        QVERIFY(!settings.burstFilter);
        QVERIFY(!settings.commands);
    }

    // Items in memory, as the summary sees them: groups in text order, sizes counted in text order.
    void summaryFromItems() {
        ClientDataSet items;
        // Six text fields of width 100 are added before createDataSet. The loop below fills them
        // by position, so their order must match each row.
        for (const char* name : {"PROD", "DESC_PROD", "PADRON", "DESC_PADRON", "DESC_MARCA", "TAM"})
            items.addField(QLatin1String(name), FieldType::String, 100);
        items.createDataSet();
        // There are two P2 boxes in sizes 9 and 10, and three P1 boxes of size 35, two under M1
        // and one under M2.
        const QList<QStringList> rows{{"P2", "Bota", "V1", "Marrom", "M1", "9"},
                                      {"P1", "Sapato", "V1", "Preto", "M1", "35"},
                                      {"P2", "Bota", "V1", "Marrom", "M1", "10"},
                                      {"P1", "Sapato", "V1", "Preto", "M2", "35"},
                                      {"P1", "Sapato", "V1", "Preto", "M1", "35"}};
        for (const QStringList& row : rows) {
            items.append();
            for (int i = 0; i < row.size(); ++i)
                items.setValue(i, row.at(i));
            items.post();
        }
        LotSummary summary;
        summary.Build(items);
        // Both datasets belong to the summary. The loop below reads them after Build without
        // copying them.
        ClientDataSet& groups = *summary.cdsResEtiq();
        ClientDataSet& sizes = *summary.cdsResEtiqGrade();
        QStringList seen;
        // The inner loop starts the sizes again for each group, and each group expects its own
        // cells, so the sizes dataset follows the current group.
        for (groups.first(); !groups.eof(); groups.next()) {
            QStringList cells;
            for (sizes.first(); !sizes.eof(); sizes.next())
                cells << sizes.value("TAM").toString() + '=' + sizes.value("QTDE").toString();
            seen << groups.value("PROD").toString() + '/' + groups.value("DESC_MARCA").toString() + ':' +
                        cells.join(',');
        }
        // Groups sort by text, so P1 comes before P2. Sizes also sort by text, so "10" comes
        // before "9". P1/M1 counts 2 because two rows share product, brand and size.
        QCOMPARE(seen, (QStringList{"P1/M1:35=2", "P1/M2:35=1", "P2/M1:10=1,9=1"}));
    }
};

QTEST_GUILESS_MAIN(TestLotParts)
#include "tst_lotparts.moc"
