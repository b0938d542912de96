// SIGTERM, SIGINT and SIGHUP are read from a descriptor by the event loop: they end whatever
// loop runs (a modal box's too) once the work in hand is done, never interrupt it, and programs
// the station starts get them back.
#include "app/TerminationSignals.h"
#include "common/ScriptedMessages.h"
#include "kit/WidgetMessageService.h"
#include "lot/LotSite.h"
#include "lot/LotJournal.h"
#include "lot/LotStation.h"
#include "lot/LoteCxUnitData.h"
#include "utils/MessageBoxes.h"
#include "utils/TerminationSignalMask.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// The blocked-signal mask a child process starts with, read from its /proc entry.
quint64 childBlockedMask(bool unblock) {
    QProcess child;
    if (unblock)
        UnblockTerminationSignalsInChild(child);
    // grep itself, not through a shell: dash clears the mask when it starts.
    child.start(QStringLiteral("grep"), {QStringLiteral("^SigBlk:"), QStringLiteral("/proc/self/status")});
    if (!child.waitForFinished(30000))
        return ~0ULL;
    const QByteArray line = child.readAllStandardOutput().trimmed();
    return line.mid(line.indexOf(':') + 1).trimmed().toULongLong(nullptr, 16);
}

quint64 bit(int signal) { return 1ULL << (signal - 1); }

// QCoreApplication::exit() leaves every later nested loop returning at once until the main
// loop runs again, as the program's own exit would; the next test needs loops that run.
void resetQuit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void childProcessesGetTheSignalsBack_data() {
        QTest::addColumn<bool>("unblock");
        QTest::addColumn<bool>("blockedInChild");
        QTest::newRow("plain QProcess inherits the mask") << false << true;
        QTest::newRow("through UnblockTerminationSignalsInChild") << true << false;
    }

    void childProcessesGetTheSignalsBack() {
        QFETCH(bool, unblock);
        QFETCH(bool, blockedInChild);
        QVERIFY(TerminationSignalsBlocked());
        const quint64 mask = childBlockedMask(unblock);
        QVERIFY(mask != ~0ULL);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            QCOMPARE((mask & bit(signal)) != 0, blockedInChild);
    }

    // Sent before anyone listens (as at start-up): kept pending, read when the listener starts.
    void signalBeforeTheListenerIsNotLost() {
        ::kill(::getpid(), SIGHUP);
        TerminationSignals listener;
        QVERIFY(listener.requested());
        resetQuit();
    }

    // A warning box is up when the logout comes: the box's loop ends, the program can go on
    // to close its connections.
    void signalClosesAModalBox() {
        TerminationSignals listener;
        InstallWidgetMessageService();
        QTimer poll;
        bool boxSeen = false;
        connect(&poll, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != nullptr && !boxSeen) {
                boxSeen = true;
                ::kill(::getpid(), SIGTERM);
            }
        });
        poll.start(10);
        // A safety net: a box that outlives the signal fails the test instead of hanging it.
        QTimer::singleShot(60000, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });

        ShowWarning(QStringLiteral("Nenhum lote aberto.")); // returns once the box is gone

        poll.stop();
        QVERIFY(boxSeen);
        QVERIFY(listener.requested());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        resetQuit();
    }

    // The restore question at start is answered only by Sim or Não: a logout while it is open,
    // or its close button, leaves the journal in place to be offered at the next start.
    void restoreQuestionEndedWithoutAnAnswer_data() {
        QTest::addColumn<bool>("signal");
        QTest::newRow("termination signal") << true;
        QTest::newRow("close button") << false;
    }
    void restoreQuestionEndedWithoutAnAnswer() {
        QFETCH(bool, signal);
        LotSite site;
        site.addBox(1001);
        const QString path = site.folder.filePath(QStringLiteral("estacao/lote.jnl"));
        {
            ScriptedMessages msgs;
            auto crashed = site.makeData();
            crashed->SetJournal(std::make_unique<LotJournal>(path));
            crashed->NewLot();
            QVERIFY(crashed->ProcessScan(QStringLiteral("1001")).accepted());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        TerminationSignals listener;
        InstallWidgetMessageService();
        QTimer poll;
        bool boxSeen = false;
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (box != nullptr && box->isVisible() && !boxSeen) {
                boxSeen = true;
                if (signal)
                    ::kill(::getpid(), SIGTERM);
                else
                    box->close();
            }
        });
        poll.start(10);
        QTimer::singleShot(60000, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        StationSettings settings;
        settings.journal = true;
        settings.journalPath = path;
        auto data = site.makeData();
        LotStation station(*data, settings);
        station.OfferJournalRestore(); // returns once the question is gone

        poll.stop();
        QVERIFY(boxSeen);
        QCOMPARE(listener.requested(), signal);
        QVERIFY(!data->IsLotOpen());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(!QFile::exists(path + QStringLiteral(".descartado")));
        QVERIFY(LotJournal::Read(path).hasUnsavedWork());
        resetQuit();
    }

    // The signal lands while the save runs: the save completes, then the loop ends.
    void signalDuringASaveLetsItFinish() {
        ScriptedMessages msgs;
        LotSite site;
        QList<qint64> codes;
        for (qint64 code = 500001; code <= 500300; ++code) {
            site.addBox(code);
            codes << code;
        }
        auto data = site.makeData();
        data->NewLot();
        data->SetDescription(QStringLiteral("Lote do sinal"));
        for (qint64 code : codes)
            QVERIFY(data->ProcessScan(QString::number(code)).accepted());
        TerminationSignals listener;

        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::kill(::getpid(), SIGTERM);
        });
        const bool saved = data->Save().stored();
        sender.join();

        QVERIFY(saved);
        QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0); // the pending signal ends the loop at once
        QVERIFY(listener.requested());
        QCOMPARE(site.value(QStringLiteral("select count(*) from CODCXUNIT_LOTE_ITENS where ID_LOTE_CODCXUNIT_LI = :L"),
                            {{QStringLiteral("L"), data->LotNumber()}})
                     .toInt(),
                 codes.size());
    }
};

// As the program does: the mask is set before QApplication or anything else can start a thread.
int main(int argc, char* argv[]) {
    BlockTerminationSignals();
    QApplication app(argc, argv);
    TestTerminationSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminationsignals.moc"
