// The station journal under SIGKILL: no scan the window showed as accepted may be lost, no
// two lots may end up merged into one, and no lot number may be handed out twice.
//
//   build-lot/bench/lot_journal_stress [trials=200] [seed]
//
// A parent builds an embedded database with 30,000 boxes and a program folder whose
// Parametros.ini switches the journal on, then runs the trials: each starts this program as a
// child with the real lot window offscreen, which restores what the journal holds (answering
// Yes), reports every box it then has (the open lot and every stored lot, with each lot's
// number and DATA_CL), and scans codes into the barcode field as a scanner types them, saving
// now and then and, after a save, pausing a moment and starting the next lot with F3 half of
// the time, printing each code the window accepted with the lot it went into. The parent kills
// the child with SIGKILL at a random moment (while scanning, during a save, between a save and
// the next F3, during a restore), and the next child must report every code ever accepted.
// A lot is known by its DATA_CL: a stored lot holding boxes accepted into two lots is a merge,
// and a number shown for two lots is a number reused. The embedded engine loses the
// generator's latest increments to such a kill; the child says how often it found the
// generator behind at start. A second part measures what the journal adds to one scan: the
// same scans through the lot data with and without the journal, interleaved.
//
// Not a CTest test: it runs for minutes and measures this machine's disk.

#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "kit/uMDEdit.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LotJournal.h"
#include "lot/LoteCxUnitData.h"
#include "utils/LocalTimeZone.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr qint64 FirstBox = 5000001;
constexpr int Boxes = 30000;
constexpr int SaveEvery = 40;

void say(const QByteArray& line) {
    const QByteArray out = line + '\n';
    // Unbuffered: a line written is a line the parent reads, even if we die right after.
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.constData() + done, size_t(out.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

const char* fillScript =
    "set term ^ ;\n"
    "execute block as\n"
    "declare i integer = 0;\n"
    "begin\n"
    "  insert into PRODUTO (COD_PR, DESC_PR) values ('P1', 'Sapato');\n"
    "  insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('LOTE_CXUNIT', 'VALIDAR_DESCRICAO_LOTE', 'N');\n"
    "  while (i < 30000) do begin\n"
    "    insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, MARCA_CX, TAM_CX, PEDIDO_CX, ITEM_CX)\n"
    "    values (5000001 + :i, 'P1', 'V1', 'M1', 33 + mod(:i, 12), mod(:i, 900), 1);\n"
    "    i = i + 1;\n"
    "  end\n"
    "end^\n"
    "set term ; ^\n"
    "commit;\n";

// ---------------------------------------------------------------------------------------------
// Child: the real window, restoring and scanning until killed.

// Wall-clock fields only: the same DATA_CL may come back from the database marked as another kind of time (local or UTC).
QByteArray lotIdentity(const QDateTime& date) { return date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1(); }

// "<number> <DATA_CL>" of the open lot.
QByteArray openLot(TLoteCxUnitData& data) {
    return QByteArray::number(data.LotNumber()) + ' ' + lotIdentity(data.cdsLoteCxUnit()->value(QStringLiteral("DATA_CL")).toDateTime());
}

int runChild(const QString& folder, qint64 firstCode, quint32 seed) {
    ScriptedMessages messages;
    for (int i = 0; i < 1000; ++i)
        messages.answer(true); // "Restaurar o lote?" and anything else: Yes
    auto sistema = std::make_unique<TSistema>(folder);
    sistema->CreateConnections();
    sistema->ConfigureConnections();
    // What the last kill left of the generator, before the window sets it right: behind when
    // below a stored lot or the lot the journal started (shown, and restored next).
    {
        SqlConnection& connection = *sistema->MainConnection();
        const qint64 generator = connection.selectValue(QStringLiteral("select gen_id(ID_CODCXUNIT_LOTE, 0) from rdb$database")).toLongLong();
        const qint64 highest = connection.selectValue(QStringLiteral("select coalesce(max(ID_CL), 0) from CODCXUNIT_LOTE")).toLongLong();
        const JournalContents journal = LotJournal::Read(QDir(folder).filePath(QStringLiteral("estacao/lote.jnl")));
        const JournalRecord* head = journal.head();
        const qint64 started = head && head->kind == JournalRecord::Kind::NewLot ? head->lot : 0;
        say("GENERATOR " + QByteArray::number(generator) + ' ' + QByteArray::number(std::max(highest, started)));
    }
    QMdiArea area;
    area.resize(1366, 768);
    auto* window = new TfrmLoteCxUnit(&area, QStringLiteral("Quorvel"), *sistema);
    window->addToMdiArea(&area)->showMaximized();
    area.show();
    QTest::qWait(30); // the restore offer runs once the window is up
    TLoteCxUnitData& data = window->lotData();
    for (const ScriptedMessages::Box& box : messages.boxes())
        if (box.text.contains(QStringLiteral("já pertence a outro lote")))
            say("RESTORED-AS-NEW");
    auto* newLot = window->findChild<QPushButton*>(QStringLiteral("btnNovo"));
    if (!data.IsLotOpen())
        newLot->click();

    // Everything this station has: the open lot and every stored lot, each with its identity.
    QSet<qint64> have;
    QByteArray open = "OPEN " + openLot(data);
    ClientDataSet& items = *data.cdsLoteCxUnitItens();
    const int codeField = items.fieldIndex(QStringLiteral("CODIGO_CXUNIT_LI"));
    for (int row = 0; row < items.recordCount(); ++row) {
        const qint64 code = items.rowAt(row).value(codeField).toLongLong();
        have.insert(code);
        open += ' ' + QByteArray::number(code);
    }
    say(open);
    QHash<int, QByteArray> storedLots;
    SqlQuery lots(sistema->MainConnection(), QStringLiteral("select ID_CL, DATA_CL from CODCXUNIT_LOTE"));
    for (lots.open(); !lots.eof(); lots.next())
        storedLots.insert(lots.value(0).toInt(), "LOT " + QByteArray::number(lots.value(0).toInt()) + ' ' + lotIdentity(lots.value(1).toDateTime()));
    lots.close();
    SqlQuery stored(sistema->MainConnection(), QStringLiteral("select ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI from CODCXUNIT_LOTE_ITENS"));
    for (stored.open(); !stored.eof(); stored.next()) {
        have.insert(stored.value(1).toLongLong());
        storedLots[stored.value(0).toInt()] += ' ' + QByteArray::number(stored.value(1).toLongLong());
    }
    stored.close();
    for (const QByteArray& lot : std::as_const(storedLots))
        say(lot);
    QByteArray line = "HAVE";
    for (qint64 code : have)
        line += ' ' + QByteArray::number(code);
    say(line);
    say("READY " + openLot(data));

    QRandomGenerator random(seed);
    auto* field = window->findChild<TMDEdit*>(QStringLiteral("edCodBar"));
    auto* save = window->findChild<QPushButton*>(QStringLiteral("btnGravar"));
    ClientDataSet& log = *data.cdsCodAtu();
    int accepted = 0;
    for (qint64 code = firstCode; code < FirstBox + Boxes; ++code) {
        const QString text = QString::number(code);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        log.last();
        if (log.value(QStringLiteral("STATUS")).toString() == QLatin1String("A") &&
            log.value(QStringLiteral("COD_BARRAS")).toString() == text) {
            say("ACCEPTED " + text.toLatin1() + ' ' + openLot(data));
            if (++accepted % SaveEvery == 0) {
                messages.clear();
                save->click();
                say("SAVED " + openLot(data));
                for (const ScriptedMessages::Box& box : messages.boxes())
                    if (box.text.contains(QStringLiteral("já pertence a outro lote")))
                        say("RENUMBERED");
                // The operator looks at the saved lot a moment, then (half of the time) starts
                // the next one: kills land between the save and F3 as well.
                QTest::qWait(int(random.bounded(0, 150)));
                if (random.bounded(2) == 0) {
                    newLot->click();
                    say("NEWLOT " + openLot(data));
                }
            }
        }
    }
    say("EXHAUSTED");
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Parent: the trials.

struct Trial {
    QSet<qint64> have;
    QList<QPair<qint64, QByteArray>> accepted; // code, identity of the lot it went into
    QList<QPair<int, QByteArray>> lotsShown;    // number and identity of every lot shown
    QList<QList<qint64>> storedLots;            // the codes of each stored lot, as the child found them
    bool generatorBehind = false;
    int renumberedAtSave = 0;
    int restoredAsNew = 0;
    int saves = 0;
    bool ready = false;
};

Trial runTrial(const QString& self, const QString& folder, qint64 firstCode, int killAfterMs, quint32 seed) {
    Trial trial;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(self, {QStringLiteral("--child"), folder, QString::number(firstCode), QString::number(seed)});
    if (!child.waitForStarted())
        qFatal("cannot start the child");
    QByteArray pending;
    auto shown = [&](const QList<QByteArray>& parts) {
        if (parts.size() >= 3)
            trial.lotsShown.append({parts.at(1).toInt(), parts.at(2)});
    };
    auto readLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const QList<QByteArray> parts = line.split(' ');
            const QByteArray& kind = parts.first();
            if (kind == "HAVE") {
                for (qsizetype i = 1; i < parts.size(); ++i)
                    trial.have.insert(parts.at(i).toLongLong());
            } else if (kind == "LOT") {
                QList<qint64> codes;
                for (qsizetype i = 3; i < parts.size(); ++i)
                    codes << parts.at(i).toLongLong();
                trial.storedLots << codes;
            } else if (kind == "GENERATOR") {
                trial.generatorBehind = parts.size() == 3 && parts.at(1).toLongLong() < parts.at(2).toLongLong();
            } else if (kind == "READY") {
                trial.ready = true;
                shown(parts);
            } else if (kind == "NEWLOT") {
                shown(parts);
            } else if (kind == "SAVED") {
                ++trial.saves;
                shown(parts);
            } else if (kind == "RENUMBERED") {
                ++trial.renumberedAtSave;
            } else if (kind == "RESTORED-AS-NEW") {
                ++trial.restoredAsNew;
            } else if (kind == "ACCEPTED" && parts.size() >= 4) {
                trial.accepted.append({parts.at(1).toLongLong(), parts.at(3)});
            }
        }
    };
    QElapsedTimer clock;
    clock.start();
    while (!trial.ready && clock.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        readLines();
    }
    QElapsedTimer scanning;
    scanning.start();
    while (scanning.elapsed() < killAfterMs && child.state() == QProcess::Running) {
        child.waitForReadyRead(std::max<qint64>(1, killAfterMs - scanning.elapsed()));
        readLines();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    readLines(); // every line written before the kill was shown as accepted before it
    return trial;
}

int runParent(const QString& self, int trials, quint32 seed) {
    TestDatabase db;
    TestDatabase::runIsql(db.filePath(), QString::fromLatin1(fillScript));
    SistemaFolder folder;
    folder.writeStandard(db.connectionString(), QStringLiteral("\n[Estacao]\nDiario=S\n"));
    QRandomGenerator random(seed);
    QSet<qint64> everAccepted;
    QHash<qint64, QByteArray> lotOfCode;   // the lot (its identity) each code was accepted into
    QHash<int, QByteArray> ownerOfNumber;  // the first lot shown with each number
    QSet<int> reusedNumbers;
    QSet<QList<qint64>> mergedLots;
    qint64 next = FirstBox;
    int lost = 0, failedStarts = 0, totalAccepted = 0, behind = 0, renumbered = 0, restoredAsNew = 0, saves = 0;
    for (int t = 1; t <= trials + 1; ++t) {
        const bool last = t == trials + 1; // only reports what the last kill left
        const int killAfter = last ? 0 : int(random.bounded(20, 900));
        const Trial trial = runTrial(self, folder.path(), next, killAfter, random.generate());
        if (!trial.ready) {
            ++failedStarts;
            std::printf("trial %d: the window did not come up\n", t);
            continue;
        }
        behind += trial.generatorBehind ? 1 : 0;
        renumbered += trial.renumberedAtSave;
        restoredAsNew += trial.restoredAsNew;
        saves += trial.saves;
        int lostNow = 0;
        for (qint64 code : everAccepted)
            if (!trial.have.contains(code))
                ++lostNow;
        lost += lostNow;
        if (lostNow > 0)
            std::printf("trial %d: %d accepted scan(s) missing after the restore\n", t, lostNow);
        // A stored lot holding boxes accepted into two different lots is two lots merged.
        for (const QList<qint64>& codes : trial.storedLots) {
            QSet<QByteArray> origins;
            for (qint64 code : codes)
                if (lotOfCode.contains(code))
                    origins.insert(lotOfCode.value(code));
            if (origins.size() > 1 && !mergedLots.contains(codes)) {
                mergedLots.insert(codes);
                std::printf("trial %d: a stored lot holds boxes of %lld lots\n", t, qlonglong(origins.size()));
            }
        }
        for (const auto& [number, identity] : trial.lotsShown) {
            const auto owner = ownerOfNumber.constFind(number);
            if (owner == ownerOfNumber.cend())
                ownerOfNumber.insert(number, identity);
            else if (*owner != identity && !reusedNumbers.contains(number)) {
                reusedNumbers.insert(number);
                std::printf("trial %d: lot number %d shown for a second lot\n", t, number);
            }
        }
        if (last)
            break;
        for (const auto& [code, identity] : trial.accepted) {
            everAccepted.insert(code);
            lotOfCode.insert(code, identity);
            next = std::max(next, code + 2);
        }
        totalAccepted += int(trial.accepted.size());
        std::printf("trial %d: killed after %d ms of scanning, %lld accepted, %d save(s)%s\n", t, killAfter,
                    qlonglong(trial.accepted.size()), trial.saves, trial.generatorBehind ? ", generator found behind" : "");
        std::fflush(stdout);
    }
    std::printf("\n%d trials, %d scans shown as accepted before a SIGKILL, %d saves; scans lost: %d, lots merged: %lld, "
                "numbers reused: %lld; starts that found the generator behind the stored lots or the journal's lot: %d, saves that took "
                "another number: %d, restores that took a new number: %d; windows that did not come up: %d\n",
                trials, totalAccepted, saves, lost, qlonglong(mergedLots.size()), qlonglong(reusedNumbers.size()), behind,
                renumbered, restoredAsNew, failedStarts);
    return lost == 0 && mergedLots.isEmpty() && reusedNumbers.isEmpty() && failedStarts == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The journal's cost per scan: blocks of scans with and without it, interleaved, on one station.

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void measureCost() {
    TestDatabase db;
    TestDatabase::runIsql(db.filePath(), QString::fromLatin1(fillScript));
    SistemaFolder folder;
    folder.writeStandard(db.connectionString());
    ScriptedMessages messages;
    auto sistema = folder.build();
    sistema->CreateConnections();
    sistema->ConfigureConnections();
    TLoteCxUnitData data(*sistema);
    data.NewLot();
    const QString journalPath = folder.filePath(QStringLiteral("estacao/lote.jnl"));
    QList<double> with, without, append;
    qint64 code = FirstBox;
    for (int block = 0; block < 40; ++block) {
        const bool journaled = block % 2 == 1;
        data.SetJournal(journaled ? std::make_unique<LotJournal>(journalPath) : nullptr);
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer t;
            t.start();
            data.ProcessScan(QString::number(code++));
            (journaled ? with : without) << double(t.nsecsElapsed()) / 1e6;
        }
    }
    LotJournal journal(journalPath);
    journal.Reset();
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        journal.Append({JournalRecord::Kind::Box, 1, FirstBox + i, QDateTime::currentDateTime(), QString::number(FirstBox + i)});
        append << double(t.nsecsElapsed()) / 1e6;
    }
    std::printf("\njournal cost (this machine's disk): scan without journal %.3f ms median, with journal %.3f ms "
                "median, added %.3f ms; one journal record (write + fdatasync) %.3f ms median\n",
                median(without), median(with), median(with) - median(without), median(append));
}

} // namespace

int main(int argc, char** argv) {
    PinLocalTimeZone();
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                        quint32(QByteArray(argv[4]).toULongLong()));
    }
    QApplication app(argc, argv);
    const int trials = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const quint32 seed = argc > 2 ? quint32(strtoul(argv[2], nullptr, 10)) : quint32(::getpid());
    std::printf("seed %u\n", seed);
    const int result = runParent(QCoreApplication::applicationFilePath(), trials, seed);
    measureCost();
    return result;
}
