#include "app/FPrincQuorvel.h"
#include "app/ProgramStart.h"
#include "app/StartupCheck.h"
#ifdef QV_HAVE_MAIL_WINDOW
#include "reports/ReportEmail.h"
#endif
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "common/SistemaFolder.h"
#include "common/TestProgramFolder.h"
#include "core/DGlobal.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "kit/UFMdiChild.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <csignal>
#include <memory>

class TestPrinc : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;

    // Whether the program has SIGTERM blocked (the SigBlk mask of its main thread in /proc): from
    // then on the signal is kept for the program to read, before that it would simply kill it.
    static bool blocksSigterm(qint64 pid) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigBlk:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1U;
        }
        return false;
    }

    struct ProcessResult {
        int exitCode = -1;
        QString output;
    };

    // Runs the program without any display: a window would make it fail to start.
    static ProcessResult runProgram(const TestProgramFolder& folder, const QString& argument) {
        QProcessEnvironment environment = folder.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QUORVEL_EXE), {argument});
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

private slots:
    void initTestCase() { db_ = std::make_unique<TestDatabase>(); }

    // Runs before any start-up succeeds: the system context is kept only once it was built.
    void startUpFailure_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no database type") << "[Paths]\nDB=x.fdb\n" << "Erro"
                                          << "Banco de dados não configurado no arquivo INI" << 1;
        QTest::newRow("line count that is not a number") << "[Banco]\nBanco=DevartFireBird\n[OBS]\nLinhas=dez\n"
                                                         << "Erro" << "" << 1;
        QTest::newRow("connection server without its account")
            << "[Banco]\nBanco=DevartFireBird\n[ZVKSERVER]\nHOST=127.0.0.1\n" << "Falha ao conectar."
            << "Credencial ZVKSERVER_USUARIO não encontrada" << 0;
    }

    void startUpFailure() {
        QFETCH(QString, ini);
        QFETCH(QString, caption);
        QFETCH(QString, textStart);
        QFETCH(int, exitCode);
        TestProgramFolder folder(db_->connectionString());
        folder.writeIni(ini);
        ScriptedMessages msgs;
        ProgramStart program;

        QCOMPARE(program.run(), std::optional<int>(exitCode));

        QCOMPARE(program.mainWindow(), nullptr);
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Error);
        QCOMPARE(msgs.boxes().first().caption, caption);
        QVERIFY(!msgs.lastText().isEmpty());
        QVERIFY2(msgs.lastText().startsWith(textStart), qPrintable(msgs.lastText()));
    }

    // Settings that cannot work are explained at start, naming the key and the file.
    // "$DB" is the test database; "pasta" is a folder and "arquivo" a plain file in the program folder.
    void startUpProblems_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("problem"); // empty: none
        const QString banco = QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n");
        const QString paths = banco + QStringLiteral("[Paths]\nDB=$DB\n");
        const QString journal = paths + QStringLiteral("[Estacao]\nDiario=S\nArquivoDiario=");
        QTest::newRow("a working installation") << paths << "";
        QTest::newRow("a working station journal") << journal + "estacao/lote.jnl\n" << "";
        QTest::newRow("no [Paths]") << banco
                                    << "O banco de dados principal não está configurado: falta a chave DB da seção "
                                       "[Paths] no arquivo $INI.";
        QTest::newRow("an empty DB") << banco + "[Paths]\nDB=\n"
                                     << "O banco de dados principal não está configurado: falta a chave DB da seção "
                                        "[Paths] no arquivo $INI.";
        QTest::newRow("a folder in place of the journal")
            << journal + "pasta\n"
            << "O diário da estação (chave ArquivoDiario da seção [Estacao] no arquivo $INI) não pode ser usado: "
               "$FOLDER/pasta é uma pasta, não um arquivo.";
        QTest::newRow("a journal below a plain file")
            << journal + "arquivo/lote.jnl\n"
            << "O diário da estação (chave ArquivoDiario da seção [Estacao] no arquivo $INI) não pode ser usado: "
               "Não foi possível criar a pasta $FOLDER/arquivo.";
        QTest::newRow("the journal switched off") << paths + "[Estacao]\nDiario=N\nArquivoDiario=pasta\n" << "";
    }

    void startUpProblems() {
        QFETCH(QString, ini);
        QFETCH(QString, problem);
        SistemaFolder folder;
        folder.writeStandard(db_->connectionString());
        folder.writeIni(QString(ini).replace(QStringLiteral("$DB"), db_->connectionString()));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("pasta")));
        QFile plain(folder.filePath(QStringLiteral("arquivo")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        auto sistema = folder.build();
        problem.replace(QStringLiteral("$INI"), folder.filePath(QStringLiteral("Parametros.ini")))
            .replace(QStringLiteral("$FOLDER"), folder.path());
        QCOMPARE(StartupProblems(*sistema), problem);
    }

    void closingTheLotWindowEndsTheProgram_data() {
        QTest::addColumn<bool>("ownCloseCommand");
        QTest::newRow("close button of the lot window") << false;
        QTest::newRow("the lot window's own close command") << true;
    }

    void closingTheLotWindowEndsTheProgram() {
        QFETCH(bool, ownCloseCommand);
        TestProgramFolder folder(db_->connectionString());
        ScriptedMessages msgs;
        ProgramStart program;
        QCOMPARE(program.run(), std::nullopt);
        TfrmPrinc* frmPrinc = program.mainWindow();
        QCOMPARE(frmPrinc->windowTitle(), QStringLiteral("Bralto Vavi"));
        QCOMPARE(frmPrinc->menuWidget(), nullptr);
        QCOMPARE(Sistema().MainForm(), frmPrinc);
        QCOMPARE(DmGlobal(), program.dmGlobal());
#ifdef QV_HAVE_MAIL_WINDOW
        // A report's e-mail export with EMAIL_PADRAO = "S" reaches the standard e-mail window.
        QVERIFY(StandardEmailSenderRegistered());
#endif

        frmPrinc->show();

        QVERIFY(frmPrinc->windowState().testFlag(Qt::WindowMaximized));
        QPointer<TfMdiChild> lot = frmPrinc->lotWindow();
        QVERIFY(lot != nullptr);
        QCOMPARE(lot->objectName(), QStringLiteral("frmLoteCxUnit"));
        QCOMPARE(lot->CaminhoTela(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(lot->subWindow() != nullptr);
        QCOMPARE(lot->subWindow()->mdiArea(), frmPrinc->mdiArea());
        QVERIFY(lot->subWindow()->isMaximized());
        QVERIFY(lot->isVisible());
        QCOMPARE(frmPrinc->mdiArea()->subWindowList().size(), 1);
        QVERIFY(msgs.boxes().isEmpty());

        QTimer::singleShot(0, lot, [lot, ownCloseCommand] {
            if (ownCloseCommand)
                lot->close();
            else
                lot->subWindow()->close();
        });
        // Should the close not end the loop, the test fails instead of hanging.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stuck.start(60000);
        const int code = QApplication::exec();
        stuck.stop();

        QCOMPARE(code, 0);
        QCOMPARE(frmPrinc->lotWindow(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(lot.isNull());
        QVERIFY(msgs.boxes().isEmpty());
    }

    // A lot window whose parameters cannot be read does not open: a write-off switch read as
    // "off" would save lots without writing their boxes off. The error is shown once.
    void lotWindowDoesNotOpenWithoutItsParameters() {
        // The system context outlives a start-up: its database is the shared one, whose PARAM
        // goes for this test only.
        const auto connection = db_->connect();
        connection->execute(QStringLiteral("drop table PARAM"));
        const auto restore = qScopeGuard([&] {
            connection->execute(QStringLiteral("create table PARAM (GRUPO_PA varchar(60) not null, PARAM_PA "
                                               "varchar(60) not null, VALOR_PA varchar(1000), constraint PK_PARAM "
                                               "primary key (GRUPO_PA, PARAM_PA))"));
        });
        TestProgramFolder folder(db_->connectionString());
        ScriptedMessages msgs;
        ProgramStart program;
        QCOMPARE(program.run(), std::nullopt);
        program.mainWindow()->show();
        QCOMPARE(program.mainWindow()->lotWindow(), nullptr);
        QCOMPARE(program.mainWindow()->mdiArea()->subWindowList().size(), 0);
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Error);
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("Erro ao abrir a tabela PARAM\r")), qPrintable(msgs.lastText()));
        QVERIFY(msgs.lastText().size() > QStringLiteral("Erro ao abrir a tabela PARAM\r").size());
        program.mainWindow()->close();
    }

    // A logout or `kill` ends the program as its close button does, even with a box open.
    void terminationSignalEndsTheProgram_data() {
        QTest::addColumn<bool>("databaseExists");
        QTest::newRow("lot window open") << true;
        QTest::newRow("error box open") << false;
    }

    void terminationSignalEndsTheProgram() {
        QFETCH(bool, databaseExists);
        TestDatabase db;
        const QString missing = QDir(db.folder()).filePath(QStringLiteral("missing.fdb"));
        TestProgramFolder folder(databaseExists ? db.connectionString() : missing);
        QProcessEnvironment environment = folder.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QUORVEL_EXE), {});
        QVERIFY(process.waitForStarted());
        // Signal only once the program keeps SIGTERM for itself (before that the default action
        // would kill it, which is not what is tested), then give it time to open its window.
        QTRY_VERIFY_WITH_TIMEOUT(blocksSigterm(process.processId()), 60000);
        QTest::qWait(1000);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        const bool ended = process.waitForFinished(60000);
        if (!ended)
            process.kill();
        QVERIFY2(ended, qPrintable(QString::fromUtf8(process.readAll())));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    void versionOption() {
        TestProgramFolder folder(db_->connectionString());
        const ProcessResult result = runProgram(folder, QStringLiteral("--version"));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output, QStringLiteral("Quorvel " QV_EXPECTED_VERSION "\n"));
    }

    void diagnoseOption_data() {
        QTest::addColumn<bool>("databaseExists");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expectedLine");
        QTest::newRow("working installation") << true << 0 << "Conexão principal: aberta";
        QTest::newRow("database file missing") << false << 1 << "FALHA: ";
    }

    void diagnoseOption() {
        QFETCH(bool, databaseExists);
        QFETCH(int, exitCode);
        QFETCH(QString, expectedLine);
        // A database of its own: the embedded engine of this process may hold the shared one.
        TestDatabase db;
        const QString missing = QDir(db.folder()).filePath(QStringLiteral("missing.fdb"));
        TestProgramFolder folder(databaseExists ? db.connectionString() : missing);
        const ProcessResult result = runProgram(folder, QStringLiteral("--diagnose"));
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.output.contains(expectedLine), qPrintable(result.output));
    }
    // A start-up that cannot work says why in one box and opens no window (the missing [Paths]
    // once showed the database's raw I/O error over an open lot window). The program's own
    // context is built once per process, so after the tests above this one runs alone in a
    // fresh process of this executable.
    void configurationThatCannotWorkOpensNoWindow() {
        if (SistemaIfCreated()) {
            QProcess alone;
            alone.setProcessChannelMode(QProcess::MergedChannels);
            alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("configurationThatCannotWorkOpensNoWindow")});
            QVERIFY(alone.waitForFinished(120000));
            QVERIFY2(alone.exitStatus() == QProcess::NormalExit && alone.exitCode() == 0, alone.readAll().constData());
            return;
        }
        TestProgramFolder folder(db_->connectionString());
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n"));
        ScriptedMessages msgs;
        ProgramStart program;
        QCOMPARE(program.run(), std::optional<int>(1));
        QCOMPARE(program.mainWindow(), nullptr);
        QCOMPARE(msgs.boxes().size(), 1);
        QCOMPARE(msgs.boxes().first().kind, MessageKind::Error);
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("O banco de dados principal não está configurado")),
                 qPrintable(msgs.lastText()));
    }
};

QTEST_MAIN(TestPrinc)
#include "tst_princ.moc"
