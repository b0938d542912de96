/*
 * Tests start-up when Parametros.ini names a connection server: a ConnectionServerPeer serves
 * lists of companies, a TestProgramFolder holds the ini and the server account that point at it,
 * and then either ProgramStart runs in this process or the built executable runs as a child.
 * In-process tests answer the company choice by polling for the modal TfrmSelecionarBanco and
 * pressing keys in its list, while ScriptedMessages records any message box instead of showing it.
 * The child-process tests run the executable with --diagnose on the offscreen platform, or
 * normally on an Xvfb display driven by xdotool.
 */
#include "ConnectionServerPeer.h"
#include "app/FPrincQuorvel.h"
#include "app/ProgramStart.h"
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "common/TestProgramFolder.h"
#include "core/UGlobal.h"
#include "data/SqlQuery.h"
#include "kit/UFMdiChild.h"
#include "kit/uSelecionarBanco.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Start-up of the program on a station whose Parametros.ini names a connection server. The
// program's system context is kept once it is built, so the start-up that succeeds comes last.
class TestServerStart : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> matriz_;
    // Both databases are made once in initTestCase and shared by every test; filial_ is the
    // database the chosen company and the single-company server name, so tests compare the
    // program's resolved path against its connection string.
    std::unique_ptr<TestDatabase> filial_;

    // The [Paths] DB entry names a file that is never created, so a start-up that succeeds must
    // have taken its database from the server; the last test checks that DatabasePath is the
    // filial's and not this path.
    static QString ini(const QString& host) {
        return QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=/nada/local.fdb\n"
                              "[ZVKSERVER]\nHOST=%1\n")
            .arg(host);
    }

    // The file is opened for Append so that whatever the folder already wrote to Credenciais.ini
    // is kept. A failing QVERIFY here returns only from point, and the calling test goes on.
    static void point(const TestProgramFolder& folder, const ConnectionServerPeer& peer) {
        folder.writeIni(ini(peer.host()));
        QFile credentials(QDir(folder.path()).filePath(QStringLiteral("Credenciais.ini")));
        QVERIFY(credentials.open(QIODevice::Append));
        credentials.write(peer.credentialLines().toUtf8());
    }

    // Two groups of entries. Only "G" entries are offered as companies, so the list shows Matriz,
    // Filial and Passo Firme. The "C" entry of the chosen company's group becomes the catalogue:
    // one Down from Matriz picks Filial in the first group, so the catalogue is
    // srv:/catalogo-a.fdb.
    QList<ServerCompany> twoCompanies() const {
        return {{{QStringLiteral("G"), matriz_->connectionString(), TestDatabase::password(),
                  QStringLiteral("Serra Azul - Matriz"), 1, 0},
                 {QStringLiteral("C"), QStringLiteral("srv:/catalogo-a.fdb"), QStringLiteral("x"),
                  QStringLiteral("Catálogo"), 2, 0},
                 {QStringLiteral("G"), filial_->connectionString(), TestDatabase::password(),
                  QStringLiteral("Serra Azul - Filial"), 3, 0}},
                {{QStringLiteral("G"), QStringLiteral("srv:/outra.fdb"), QStringLiteral("y"),
                  QStringLiteral("Passo Firme"), 4, 0},
                 {QStringLiteral("C"), QStringLiteral("srv:/catalogo-b.fdb"), QStringLiteral("x"),
                  QStringLiteral("Catálogo B"), 5, 0}}};
    }

    // Answers the company choice as a person would once it shows: `downs` presses of the down
    // arrow in the list, then the key. What the list offered lands in `listed`.
    void answerChoice(int downs, Qt::Key key, QStringList* listed) {
        // run() blocks in the dialog's modal loop, so the answer has to come from a timer that
        // fires inside that nested loop; it is armed before run() is called and checks every 20
        // ms.
        auto* poll = new QTimer(this);
        poll->setInterval(20);
        // Captures by value because the slot runs after answerChoice has returned; `listed` must
        // point at a list that outlives the dialog.
        connect(poll, &QTimer::timeout, this, [=] {
            auto* dialog = qobject_cast<TfrmSelecionarBanco*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The timer is stopped so the dialog is answered only once, and it is deleted later
            // because this code is still running inside its own timeout.
            poll->stop();
            poll->deleteLater();
            QComboBox* list = dialog->cbSelecionarEmpresa();
            for (int i = 0; i < list->count(); ++i)
                listed->append(list->itemText(i));
            // The title is appended after the items, so a full answer is the companies followed by
            // "Selecionar empresa".
            listed->append(dialog->windowTitle());
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            // Escape closes the choice without a company, and Return accepts the item the Down
            // presses reached.
            QTest::keyClick(list, key);
        });
        poll->start();
    }

    struct ProcessResult {
        // -1 stands for a child that timed out or did not exit normally, so comparisons against a
        // real exit code fail.
        int exitCode = -1;
        QString output;
    };

    // The offscreen platform lets the child run without a display, and merged channels put stderr
    // into the same output the test searches.
    static ProcessResult diagnose(const TestProgramFolder& folder) {
        QProcess process;
        QProcessEnvironment environment = folder.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QUORVEL_EXE), {QStringLiteral("--diagnose")});
        // After 60 s the child is killed and a default result is returned, so the test fails
        // instead of hanging.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

private slots:
    void initTestCase() {
        matriz_ = std::make_unique<TestDatabase>();
        filial_ = std::make_unique<TestDatabase>();
    }

    void cancelEndsTheProgram() {
        ConnectionServerPeer peer(twoCompanies());
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TestProgramFolder folder(QStringLiteral("/nada/local.fdb"));
        point(folder, peer);
        ScriptedMessages msgs;
        QStringList listed;
        // The answer must be armed before run(), because run() does not return until the choice is
        // closed.
        answerChoice(1, Qt::Key_Escape, &listed);
        ProgramStart program;

        // run() gives an exit code when start-up ends the program and nullopt when it goes on to
        // the main window, as in the last test.
        QCOMPARE(program.run(), std::optional<int>(0));

        QCOMPARE(listed, (QStringList{"Serra Azul - Matriz", "Serra Azul - Filial", "Passo Firme",
                                      "Selecionar empresa"}));
        QCOMPARE(program.mainWindow(), nullptr);
        QVERIFY(msgs.boxes().isEmpty());
    }

    void serverStopped_data() {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QString>("reason");
        // The reasons are prefixes of the box text. The first row keeps the account, so the
        // failure is the refused connection (the port follows the colon); the second row omits it,
        // so start-up fails before it connects.
        QTest::newRow("server stopped") << true << "Não foi possível conectar ao servidor de conexões 127.0.0.1:";
        QTest::newRow("no account in Credenciais.ini") << false << "Credencial ZVKSERVER_USUARIO não encontrada";
    }

    void serverStopped() {
        QFETCH(bool, credentials);
        QFETCH(QString, reason);
        ConnectionServerPeer peer(twoCompanies());
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TestProgramFolder folder(QStringLiteral("/nada/local.fdb"));
        if (credentials)
            point(folder, peer);
        else
            folder.writeIni(ini(peer.host()));
        // The peer is stopped after its host is written, so the ini names a port on which nothing
        // listens.
        peer.stop();
        ScriptedMessages msgs;
        ProgramStart program;

        QCOMPARE(program.run(), std::optional<int>(0));

        QCOMPARE(program.mainWindow(), nullptr);
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Error);
        QCOMPARE(msgs.boxes().first().caption, QStringLiteral("Falha ao conectar."));
        QVERIFY2(msgs.lastText().startsWith(reason), qPrintable(msgs.lastText()));
    }

    // The real program, answering on the terminal: it resolves the server's database and opens it,
    // or says why it cannot.
    void programAnswersWithTheServersDatabase_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one main database")
            << true << 0 << QStringList{"DatabasePath = " + filial_->connectionString(), "Conexão principal: aberta"};
        QTest::newRow("server stopped") << false << 1
                                        << QStringList{"FALHA: Não foi possível conectar ao servidor de conexões"};
    }

    void programAnswersWithTheServersDatabase() {
        QFETCH(bool, running);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        // A single group with a single company, so the child has no choice to ask for; nobody
        // could answer it in a child process.
        ConnectionServerPeer peer({{{QStringLiteral("G"), filial_->connectionString(), TestDatabase::password(),
                                     QStringLiteral("Filial"), 1, 0}}});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TestProgramFolder folder(QStringLiteral("/nada/local.fdb"));
        point(folder, peer);
        if (!running)
            peer.stop();
        const ProcessResult result = diagnose(folder);
        QCOMPARE(result.exitCode, exitCode);
        for (const QString& line : lines)
            QVERIFY2(result.output.contains(line), qPrintable(result.output));
        // Neither the diagnose output nor its error output may contain the database password.
        QVERIFY2(!result.output.contains(TestDatabase::password()), "the password was printed");
    }

    // The real program on a screen of its own (Xvfb), the server stopped: the box comes at once,
    // not after a connect time-out, and Enter on it ends the program with 0.
    void stoppedServerOnAScreen() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("Xvfb and xdotool are needed (scripts/setup installs them)");
        QProcess xvfb;
        // -displayfd 1 makes Xvfb pick a free display and write its number to stdout; the test
        // reads that line and prefixes it with ':' to form DISPLAY.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 30000);
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());

        ConnectionServerPeer peer(twoCompanies());
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TestProgramFolder folder(QStringLiteral("/nada/local.fdb"));
        point(folder, peer);
        peer.stop();
        QProcessEnvironment environment = folder.environment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        // xcb makes the program use the Xvfb display, and xdotool runs with the same environment
        // so that it reaches the same display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const auto xdotool = [&](const QStringList& arguments) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(QStringLiteral("xdotool"), arguments);
            tool.waitForFinished(10000);
            return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        };
        QProcess program;
        program.setProcessEnvironment(environment);
        QElapsedTimer sinceStart;
        sinceStart.start();
        program.start(QStringLiteral(QUORVEL_EXE), {});
        QVERIFY(program.waitForStarted());
        QString box;
        // Polls every 50 ms until a window titled exactly "Falha ao conectar." exists, 60 s pass
        // or the program exits; xdotool search prints the matching window ids, so empty output
        // means none.
        while (box.isEmpty() && sinceStart.elapsed() < 60000 && program.state() == QProcess::Running) {
            QTest::qWait(50);
            box = xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Falha ao conectar\\.$")});
        }
        const qint64 shownAfter = sinceStart.elapsed();
        QVERIFY2(!box.isEmpty(), qPrintable(QString::fromUtf8(program.readAll())));
        // A box that came only after a connect time-out would take longer than 6 s.
        QVERIFY2(shownAfter < 6000, qPrintable(QString::number(shownAfter)));
        // Return goes to the focused window, which is the error box, and should end the program.
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const bool ended = program.waitForFinished(30000);
        // The program is killed before the check, so a failed QVERIFY does not leave it running.
        if (!ended)
            program.kill();
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        xvfb.terminate();
        xvfb.waitForFinished(10000);
    }

    // Last: builds the program's context for good.
    void chosenDatabaseOpensTheLotWindow() {
        ConnectionServerPeer peer(twoCompanies());
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TestProgramFolder folder(QStringLiteral("/nada/local.fdb"));
        point(folder, peer);
        ScriptedMessages msgs;
        QStringList listed;
        // One Down from the first item then Return chooses Serra Azul - Filial.
        answerChoice(1, Qt::Key_Return, &listed);
        ProgramStart program;

        QCOMPARE(program.run(), std::nullopt);

        // Four entries are the three companies plus the title, the same list the cancel test
        // checks in full.
        QCOMPARE(listed.size(), 4);
        QCOMPARE(Sistema().DatabasePath(), filial_->connectionString());
        QCOMPARE(Sistema().DatabasePassword(), TestDatabase::password());
        QCOMPARE(Sistema().CatalogueDatabasePath(), QStringLiteral("srv:/catalogo-a.fdb"));
        // The lot window is checked only after the main window is shown, since its visibility
        // follows the main window's.
        program.mainWindow()->show();
        QVERIFY(program.mainWindow()->lotWindow() != nullptr);
        QVERIFY(program.mainWindow()->lotWindow()->isVisible());
        QVERIFY2(msgs.boxes().isEmpty(), qPrintable(msgs.lastText()));
        // The lot window works on the chosen database: a lot saved there would be numbered from it.
        SqlQuery query(Sistema().MainConnection(), QStringLiteral("select count(*) from CODCXUNIT_LOTE"));
        query.open();
        // Filial is a fresh copy of the schema that nothing has written to, so a lot count of zero
        // shows the query reached that database.
        QCOMPARE(query.value(0).toInt(), 0);
    }
};

// With QtWidgets included, QTEST_MAIN builds a QApplication, which the modal dialog and the main
// window need.
QTEST_MAIN(TestServerStart)
#include "tst_serverstart.moc"
