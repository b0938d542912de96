/*
 * Drives the system context against a local connection-server peer named in [ZVKSERVER] HOST. It
 * checks where the main database path, its password and the catalogue path come from.
 * ScriptedChoice replaces the company selection dialog for the life of a case, records what was
 * shown and answers with a preset index and result. Cases cover the main-database-only path,
 * choosing across companies, the program names that skip the dialog, and the failures that must
 * surface as EConnectionServerError before any dialog appears.
 */
#include "ConnectionServerPeer.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/ConnectionServerChoice.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QFile>
#include <QTest>

// The system context on a station whose Parametros.ini names a connection server: the main
// database, its password and the catalogue come from the server's list.
class TestServerChoice : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;

    // [Paths] DB and CHAVE are there to show they are not used (CHAVE=2 has no password).
    static QString ini(const QString& host) {
        // Points [Paths] at files that do not exist and sets a CHAVE with no matching password. A
        // build that read either instead of the server's list would yield different values or
        // fail.
        return QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=2\n"
                              "[Paths]\nDB=/nada/local.fdb\nDB_CATALOGO=/nada/catalogo-local.fdb\n"
                              "[ZVKSERVER]\nHOST=%1\n")
            .arg(host);
    }

    // Pairs the ini with credentials that the peer supplies, so the context can log in to this
    // peer.
    static void writeFolder(const SistemaFolder& folder, const ConnectionServerPeer& peer) {
        folder.writeIni(ini(peer.host()));
        folder.writeCredentials(QStringLiteral("[Credenciais]\n") + peer.credentialLines());
    }

    // Records what the company choice was asked, and answers as told.
    struct ScriptedChoice {
        // The value the dialog returns: 1 accepts the choice, and 2 makes the build throw
        // ECompanyChoiceCancelled, as companyChoice shows.
        int answer = 1;
        // Position within the list of descriptions that is handed back as the selection.
        int index = 0;
        QStringList shown;
        bool asked = false;
        // Installs the callback for the whole process; the lambda captures this, so the object
        // must outlive any build that may show the dialog.
        ScriptedChoice() {
            TZVKConnection::SetSelectionDialog([this](const QStringList& descriptions, int& selected) {
                asked = true;
                shown = descriptions;
                selected = index;
                return answer;
            });
        }
        // Clears the callback, so no later case calls into a destroyed object.
        ~ScriptedChoice() { TZVKConnection::SetSelectionDialog({}); }
    };

    static ServerDatabase database(const QString& type, const QString& host, const QString& description,
                                   const QString& password = QStringLiteral("x")) {
        return {type, host, password, description, 0, 0};
    }

private slots:
    void initTestCase() { db_ = std::make_unique<TestDatabase>(); }

    // One main database: no dialog, and the connections work on the server's database.
    void oneMainDatabase() {
        // Only one type G entry: the context uses it with no dialog, and the type C entry supplies
        // the catalogue.
        ConnectionServerPeer peer({{database("G", db_->connectionString(), "Matriz", TestDatabase::password()),
                                    database("C", "srv:/catalogo.fdb", "Catálogo")}});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SistemaFolder folder;
        writeFolder(folder, peer);
        ScriptedChoice choice;

        const auto sistema = folder.build();

        QVERIFY(!choice.asked);
        QCOMPARE(sistema->DatabasePath(), db_->connectionString());
        QCOMPARE(sistema->DatabasePassword(), TestDatabase::password());
        QCOMPARE(sistema->CatalogueDatabasePath(), QStringLiteral("srv:/catalogo.fdb"));
        // Empty even though the ini sets CHAVE=2, because the password came from the server.
        QCOMPARE(sistema->PasswordKey(), QString());
        QVERIFY(!sistema->ServerClient().Offline());
        sistema->CreateConnections();
        sistema->ConfigureConnections();
        QCOMPARE(sistema->ConnectionConfiguration(ConnectionId::Main)->databasePath(), db_->connectionString());
        QCOMPARE(sistema->ConnectionConfiguration(ConnectionId::Main)->password(), TestDatabase::password());
        QCOMPARE(sistema->ConnectionConfiguration(ConnectionId::Catalogue)->databasePath(),
                 QStringLiteral("srv:/catalogo.fdb"));
        QVERIFY(sistema->ServerNow().isValid());
        sistema->CloseConnections();
    }

    // Several main databases in the first company: the user chooses among those of every company.
    void companyChoice_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("catalogue");
        // The dialog lists only type G entries, across all companies in order, skipping the empty
        // second company. Index 2 is "B - Matriz", so B's own catalogue is used. Index 3 is C's,
        // which has no catalogue, so [Paths] DB_CATALOGO is used instead.
        QTest::newRow("first company's first") << 1 << 0 << "srv:/a1.fdb" << "pa1" << "srv:/cat-a.fdb";
        QTest::newRow("first company's second") << 1 << 1 << "srv:/a2.fdb" << "pa2" << "srv:/cat-a.fdb";
        QTest::newRow("second company: its own catalogue") << 1 << 2 << "srv:/b.fdb" << "pb" << "srv:/cat-b.fdb";
        QTest::newRow("third company, no catalogue: [Paths] DB_CATALOGO")
            << 1 << 3 << "srv:/c.fdb" << "pc" << "/nada/catalogo-local.fdb";
        QTest::newRow("cancelled") << 2 << 1 << "" << "" << "";
    }

    void companyChoice() {
        QFETCH(int, answer);
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, password);
        QFETCH(QString, catalogue);
        ConnectionServerPeer peer({{database("G", "srv:/a1.fdb", "A - Matriz", "pa1"),
                                    database("C", "srv:/cat-a.fdb", "A - Catálogo"),
                                    database("G", "srv:/a2.fdb", "A - Filial", "pa2")},
                                   {},
                                   {database("C", "srv:/cat-b.fdb", "B - Catálogo"),
                                    database("G", "srv:/b.fdb", "B - Matriz", "pb")},
                                   {database("G", "srv:/c.fdb", "C - Única", "pc")}});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SistemaFolder folder;
        writeFolder(folder, peer);
        ScriptedChoice choice;
        choice.answer = answer;
        choice.index = index;

        // Left null when the choice is cancelled, which ends the case after the list check.
        std::unique_ptr<TSistema> sistema;
        try {
            sistema = folder.build();
            QVERIFY(answer == 1);
        } catch (const ECompanyChoiceCancelled&) {
            QCOMPARE(answer, 2);
        }

        // The descriptions are shown even when the user then cancels.
        QCOMPARE(choice.shown, (QStringList{"A - Matriz", "A - Filial", "B - Matriz", "C - Única"}));
        if (!sistema)
            return;
        QCOMPARE(sistema->DatabasePath(), path);
        QCOMPARE(sistema->DatabasePassword(), password);
        QCOMPARE(sistema->CatalogueDatabasePath(), catalogue);
        // The client remembers the selected entry; its host is the database path.
        QCOMPARE(sistema->ServerClient().SelectedDatabase()->host, path);
    }

    // The suite's own main program never asks; this program and any other name do.
    void programName_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("asks");
        // Only exactly "zvk" and "ZVK.EXE" skip the dialog and take the first entry. "zvk2" is
        // treated like any other name.
        QTest::newRow("quorvel") << "quorvel" << true;
        QTest::newRow("zvk") << "zvk" << false;
        QTest::newRow("ZVK.EXE") << "ZVK.EXE" << false;
        QTest::newRow("zvk2") << "zvk2" << true;
    }

    void programName() {
        QFETCH(QString, program);
        QFETCH(bool, asks);
        ConnectionServerPeer peer({{database("G", "srv:/a1.fdb", "A1"), database("G", "srv:/a2.fdb", "A2")}});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        TZVKConnection client;
        client.SetServerCredentials(peer.user(), peer.password());
        client.SetResponseKeyTable(peer.keyTable());
        ScriptedChoice choice;
        choice.index = 1;
        // Index 1 is preset, so an asking program ends on A2 and a silent one on A1.
        const ServerDatabaseChoice chosen = ChooseServerDatabase(client, peer.host(), program);
        QCOMPARE(choice.asked, asks);
        QCOMPARE(chosen.databasePath, asks ? QStringLiteral("srv:/a2.fdb") : QStringLiteral("srv:/a1.fdb"));
    }

    // Whatever keeps the server from naming a database is an EConnectionServerError saying what.
    void failures_data() {
        QTest::addColumn<QList<ServerCompany>>("companies");
        QTest::addColumn<QStringList>("peerArguments");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("error");
        // Names for the setting column: Standard=0 to ShortTable=4, matching the literal values
        // tested in failures.
        enum { Standard, Stopped, WrongPassword, NoPassword, ShortTable };
        const QList<ServerCompany> one{{database("G", "srv:/a.fdb", "A")}};
        QTest::newRow("server stopped") << one << QStringList{} << int(Stopped)
                                        << "Não foi possível conectar ao servidor de conexões 127.0.0.1:";
        QTest::newRow("wrong password") << one << QStringList{} << int(WrongPassword) << "recusou as credenciais";
        QTest::newRow("password missing in Credenciais.ini")
            << one << QStringList{} << int(NoPassword) << "Credencial ZVKSERVER_SENHA não encontrada";
        QTest::newRow("key table of 4095 bytes") << one << QStringList{} << int(ShortTable) << "exatamente 4096 bytes";
        QTest::newRow("no company") << QList<ServerCompany>{} << QStringList{} << int(Standard)
                                    << "não informou nenhuma empresa";
        QTest::newRow("no main database")
            << QList<ServerCompany>{{database("C", "srv:/c.fdb", "C")}} << QStringList{} << int(Standard)
            << "nenhum banco de dados principal (tipo G)";
        QTest::newRow("main database only in the second company")
            << QList<ServerCompany>{{}, {database("G", "srv:/b.fdb", "B")}} << QStringList{} << int(Standard)
            << "nenhum banco de dados principal (tipo G)";
        QTest::newRow("bad answer") << one << QStringList{"--mode", "bad-index"} << int(Standard)
                                    << "Resposta inválida do servidor de conexões 127.0.0.1:";
    }

    void failures() {
        QFETCH(QList<ServerCompany>, companies);
        QFETCH(QStringList, peerArguments);
        QFETCH(int, setting);
        QFETCH(QString, error);
        ConnectionServerPeer peer(companies, peerArguments);
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SistemaFolder folder;
        writeFolder(folder, peer);
        // Stops the peer after its host and credentials are written, so the build meets a closed
        // port.
        if (setting == 1)
            peer.stop();
        if (setting == 2)
            folder.writeCredentials(QStringLiteral("[Credenciais]\n") +
                                    QString(peer.credentialLines()).replace(peer.password(), QStringLiteral("outra")));
        if (setting == 3)
            folder.writeCredentials(QStringLiteral("[Credenciais]\nZVKSERVER_USUARIO=zvk\nZVKSERVER_TABELA=%1\n")
                                        .arg(peer.keyTablePath()));
        if (setting == 4) {
            QFile table(folder.filePath(QStringLiteral("curta.key")));
            QVERIFY(table.open(QIODevice::WriteOnly));
            // One byte short of the required size.
            table.write(peer.keyTable().left(4095));
            table.close();
            // A relative name is found in the program folder.
            folder.writeCredentials(QStringLiteral("[Credenciais]\nZVKSERVER_USUARIO=zvk\nZVKSERVER_SENHA=%1\n"
                                                   "ZVKSERVER_TABELA=curta.key\n")
                                        .arg(peer.password()));
        }
        ScriptedChoice choice;
        try {
            // Building must throw; reaching QFAIL means a database was named despite the failure.
            folder.build();
            QFAIL("built without a database from the server");
        } catch (const EConnectionServerError& refused) {
            QVERIFY2(refused.text().contains(error), qPrintable(refused.text()));
        }
        // Every failure comes before the company dialog is reached.
        QVERIFY(!choice.asked);
    }
};

QTEST_GUILESS_MAIN(TestServerChoice)
#include "tst_serverchoice.moc"
