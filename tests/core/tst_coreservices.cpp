// The context's services against a fresh database, and the diagnose output.
#include "common/SistemaFolder.h"

#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "core/Diagnose.h"
#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/EDatabaseError.h"
#include "data/SqlQuery.h"
#include "data/SqlConnection.h"

#include <QtTest>
#include <functional>

namespace {

// A context configured on its own fresh database.
struct Site {
    // Builds the context only after the folder holds a Parametros.ini naming this fixture's
    // database, then creates and configures its connections in that order.
    explicit Site(const QString& extraIni = {}) {
        folder.writeStandard(db.connectionString(), extraIni);
        sistema = folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();
        // A second connection, separate from the context's, lets a case see only what the context
        // has committed.
        other = db.connect();
    }
    // Statements the test runs itself, on a connection of its own.
    void run(const QString& sql, const QVariantMap& params = {}) { other->execute(sql, params); }
    QVariant value(const QString& sql, const QVariantMap& params = {}) {
        return other->selectValue(sql, params);
    }

    // Members are destroyed in reverse order, so both connections go before the folder and the
    // database they use.
    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> other;
};

} // namespace

class TestCoreServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Clears both variables before any case runs, so values from the shell cannot change what
        // the cases see.
        qunsetenv("QUORVEL_DB_PASSWORD_1");
        qunsetenv("QUORVEL_DB_PASSWORD_2");
    }

    // How long a station waits on another's row: [Banco] EsperaBloqueio, 10 s otherwise.
    void lockTimeoutSetting_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("seconds");
        // Absent, non-numeric and negative values all fall back to 10 seconds. Zero is kept as
        // given.
        QTest::newRow("absent") << "" << 10;
        QTest::newRow("three seconds") << "EsperaBloqueio=3" << 3;
        QTest::newRow("zero waits for ever") << "EsperaBloqueio=0" << 0;
        QTest::newRow("not a number") << "EsperaBloqueio=dez" << 10;
        QTest::newRow("negative") << "EsperaBloqueio=-5" << 10;
    }

    void lockTimeoutSetting() {
        QFETCH(QString, line);
        QFETCH(int, seconds);
        SistemaFolder folder;
        // The path names no real database; the case reads settings only and never calls
        // CreateConnections.
        folder.writeStandard(QStringLiteral("unused.fdb"));
        if (!line.isEmpty()) {
            QFile ini(folder.filePath(QStringLiteral("Parametros.ini")));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(ini.readAll());
            ini.close();
            // Relies on the standard ini holding exactly "[Banco]\n". Without that header, replace
            // changes nothing, and the case would see the default value.
            text.replace(QStringLiteral("[Banco]\n"), QStringLiteral("[Banco]\n") + line + QLatin1Char('\n'));
            folder.writeIni(text);
        }
        auto sistema = folder.build();
        sistema->ConfigureConnections();
        // Both the context's reading and the main connection must carry the value, which shows
        // ConfigureConnections passes it on.
        QCOMPARE(sistema->LockTimeoutSeconds(), seconds);
        QCOMPARE(sistema->MainConnection()->lockTimeout(), seconds);
    }

    void setParamInsertsThenUpdates() {
        Site site;
        TSistema& s = *site.sistema;
        // A parameter with no row reads as an empty string.
        QCOMPARE(s.GetParam("LOTE_CXUNIT", "BAIXA"), QString());
        s.SetParam("LOTE_CXUNIT", "BAIXA", "S");
        QCOMPARE(s.GetParam("LOTE_CXUNIT", "BAIXA"), QStringLiteral("S"));
        s.SetParam("LOTE_CXUNIT", "BAIXA", "N");
        QCOMPARE(s.GetParam("LOTE_CXUNIT", "BAIXA"), QStringLiteral("N"));
        // One row after two writes shows the second SetParam updated the row instead of inserting
        // another.
        QCOMPARE(site.value("select count(*) from PARAM where GRUPO_PA = 'LOTE_CXUNIT'").toInt(), 1);
        // Written in autocommit: another connection sees it.
        QCOMPARE(site.value("select VALOR_PA from PARAM where PARAM_PA = 'BAIXA'").toString(),
                 QStringLiteral("N"));
    }

    void screensReachTheMainConnectionThroughTheContext() {
        Site site;
        // The accented value checks that text reaches the dataset intact.
        site.run("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'Ação')");
        ClientDataSet cds;
        site.sistema->FillClientDataSet(cds, QStringLiteral("select PARAM_PA, VALOR_PA from PARAM"));
        QCOMPARE(cds.recordCount(), 1);
        QCOMPARE(cds.value(QStringLiteral("VALOR_PA")).toString(), QStringLiteral("Ação"));

        QObject form;
        // Created with no connection and with form as its third argument. BindToConnection on form
        // must hand it the main connection, which the next check confirms.
        auto* query = new SqlQuery(nullptr, QStringLiteral("select count(*) from PARAM"), &form);
        site.sistema->BindToConnection(&form);
        QCOMPARE(query->connection(), site.sistema->MainConnection());
        query->open();
        QCOMPARE(query->value(0).toInt(), 1);
    }

    void getParamNullValue() {
        Site site;
        // A NULL value reads the same as a missing row.
        site.run("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', null)");
        QCOMPARE(site.sistema->GetParam("G", "P"), QString());
    }

    void getParamOpenFailure() {
        SistemaFolder folder;
        // A path inside the folder to a file that is never created, so opening PARAM fails.
        folder.writeStandard(folder.filePath("nao-existe.fdb"));
        const auto sistema = folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();
        // Records any message box shown while it exists, so the check after the loop can prove
        // none appeared.
        ScriptedMessages messages;
        // The failure is the caller's to show: no value, no box of its own.
        for (const auto& read : std::initializer_list<std::function<void()>>{
                 [&] { sistema->GetParam("G", "P"); }, [&] { sistema->GetParamInt("G", "P"); }}) {
            try {
                read();
                QFAIL("a failed read gave a value");
            } catch (const EDatabaseError& error) {
                // The text starts with a fixed prefix ending in a carriage return, and the next
                // check requires more text after it.
                QVERIFY2(error.text().startsWith(QStringLiteral("Erro ao abrir a tabela PARAM\r")),
                         qPrintable(error.text()));
                QVERIFY(error.text().size() > QStringLiteral("Erro ao abrir a tabela PARAM\r").size());
            }
        }
        QVERIFY(messages.boxes().isEmpty());
        // Writing is not guarded: the caller sees the database's error.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, sistema->SetParam("G", "P", "1"));
    }

    void getParamInt_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: no row
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("gridNumbers");
        // GetParamInt trims blanks and gives 0 for missing or non-numeric text. GridNumberCount
        // turns 0 into 15 but keeps other values: "12a" gives 0 and then 15, while "-3" stays -3
        // for both.
        QTest::newRow("no row") << QVariant() << 0 << 15;
        QTest::newRow("blanks around") << QVariant(" 12 ") << 12 << 12;
        QTest::newRow("trailing letter") << QVariant("12a") << 0 << 15;
        QTest::newRow("zero") << QVariant("0") << 0 << 15;
        QTest::newRow("negative") << QVariant("-3") << -3 << -3;
    }
    void getParamInt() {
        QFETCH(QVariant, stored);
        QFETCH(int, value);
        QFETCH(int, gridNumbers);
        Site site;
        // An invalid QVariant means no row is written at all.
        if (stored.isValid())
            site.sistema->SetParam("PRODUTO", "QTDE_NUMEROS_GRADE", stored.toString());
        QCOMPARE(site.sistema->GetParamInt("PRODUTO", "QTDE_NUMEROS_GRADE"), value);
        QCOMPARE(site.sistema->GridNumberCount(), gridNumbers);
    }

    void getParamGroup() {
        Site site;
        site.sistema->SetParam("LOTE_CXUNIT", "ESTEIRA", "E1");
        // An empty value still appears in the group, as "SETOR=".
        site.sistema->SetParam("LOTE_CXUNIT", "SETOR", "");
        site.sistema->SetParam("OUTRO", "ESTEIRA", "X");
        QStringList group = site.sistema->GetParamGroup("LOTE_CXUNIT");
        // Sorted before comparing, since the case does not depend on the order GetParamGroup
        // returns.
        group.sort();
        QCOMPARE(group, QStringList({"ESTEIRA=E1", "SETOR="}));
        // An unknown group gives an empty list, not an error.
        QCOMPARE(site.sistema->GetParamGroup("VAZIO"), QStringList());
    }

    void nextGeneratorValue() {
        Site site;
        const int first = site.sistema->NextGeneratorValue("ID_CODCXUNIT_LOTE");
        // The lower-case name reaches the same generator, and each call advances it by exactly
        // one.
        QCOMPARE(site.sistema->NextGeneratorValue("id_codcxunit_lote"), first + 1);
    }

    void nextGeneratorValueRefusesNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("statement appended")
            << "ID_CODCXUNIT_LOTE, 1) from rdb$database; delete from PARAM; --";
        QTest::newRow("closing parenthesis") << "X)";
        QTest::newRow("blank") << "ID CODCXUNIT_LOTE";
        QTest::newRow("quote") << "\"ID_CODCXUNIT_LOTE\"";
        QTest::newRow("empty") << "";
    }
    void nextGeneratorValueRefusesNames() {
        QFETCH(QString, name);
        Site site;
        // Exactly one row is written first, so a count of one afterwards proves no appended delete
        // ran.
        site.sistema->SetParam("G", "P", "1");
        QVERIFY_THROWS_EXCEPTION(ESistemaError, site.sistema->NextGeneratorValue(name));
        QCOMPARE(site.value("select count(*) from PARAM").toInt(), 1);
    }

    void serverNow() {
        Site site;
        TSistema& s = *site.sistema;
        const QDateTime first = s.ServerNow();
        QVERIFY(first.isValid());
        // Only requires the server time to be within an hour of the local clock.
        QVERIFY2(qAbs(first.secsTo(QDateTime::currentDateTime())) < 3600,
                 qPrintable(first.toString(Qt::ISODate)));
        // The kept statement survives an explicit transaction on the same connection.
        {
            // Reads the time inside an explicit transaction and again after commit, on the
            // connection the kept statement uses.
            TransactionGuard transaction(*s.MainConnection());
            QVERIFY(s.ServerNow() >= first);
            transaction.commit();
        }
        QVERIFY(s.ServerNow() >= first);
    }

    void serverNowWithoutConfigRow() {
        Site site;
        // With the CONFIG row gone, ServerNow throws ESistemaError instead of returning a time.
        site.run("delete from CONFIG");
        QVERIFY_THROWS_EXCEPTION(ESistemaError, site.sistema->ServerNow());
    }

    void siglaRepIsReadOnce_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("sigla");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("empty") << QVariant("") << QString();
        QTest::newRow("value") << QVariant("RS") << QStringLiteral("RS");
    }
    void siglaRepIsReadOnce() {
        QFETCH(QVariant, stored);
        QFETCH(QString, sigla);
        Site site;
        // A missing stored value is bound as a typed null string, so the column really becomes
        // NULL.
        site.run("update CONFIG set SIGLAREP = :S",
                 {{"S", stored.isValid() ? stored : QVariant(QMetaType(QMetaType::QString))}});
        QCOMPARE(site.sistema->SiglaRep(), sigla);
        // The changed value must not be seen: SiglaRep keeps what it read first, even an empty
        // one.
        site.run("update CONFIG set SIGLAREP = 'ZZ'");
        QCOMPARE(site.sistema->SiglaRep(), sigla);
    }

    void supplierSynchronised() {
        Site site;
        site.run("insert into SINC_FORNECEDORES (FORNECEDOR_SF) values (42)");
        // A synchronisation row alone is not enough while no representative is set.
        QVERIFY(!site.sistema->SupplierSynchronised(42)); // no representative
        // A second Site, with a fresh database of its own, for the case with a representative.
        Site withRep;
        withRep.run("update CONFIG set SIGLAREP = 'RS'");
        withRep.run("insert into SINC_FORNECEDORES (FORNECEDOR_SF) values (42)");
        QVERIFY(withRep.sistema->SupplierSynchronised(42));
        QVERIFY(!withRep.sistema->SupplierSynchronised(43));
    }

    void userBranchesAndGroups() {
        Site site;
        // Only rows whose user is the empty string count, because UserName is empty. That yields
        // branches 1 and 2, and excludes JOAO's row and the one with a single blank.
        site.run("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('JOAO', '3')");
        site.run("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('', '2')");
        site.run("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('', '1')");
        site.run("insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values (' ', '9')");
        QCOMPARE(site.sistema->UserName(), QString());
        QStringList branches = site.sistema->UserBranches();
        branches.sort();
        QCOMPARE(branches, QStringList({"1", "2"}));
        site.run("insert into GRUPOS (CODIGO_GR, DESC_GR) values ('01', 'SUPORTE')");
        // With no user name, no group matches, even one that exists.
        QVERIFY(!site.sistema->UserInGroup("SUPORTE"));
        QVERIFY(!site.sistema->UserInGroup("NENHUM"));
    }

    void accountFormat_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("formatted");
        // The format groups the digits 1, 1, 2 and 3 at a time, so 1234567 becomes 1.2.34.567.
        // When no format is found anywhere, the format reads "ERRO" and the code is returned
        // unchanged.
        QTest::newRow("from Parametros.ini") << "[CODIGO DE CLASSIFICACAO]\nFormato=01010203\n"
                                             << "01010203"
                                             << "1.2.34.567";
        QTest::newRow("absent everywhere") << QString() << "ERRO"
                                           << "1234567";
    }
    void accountFormat() {
        QFETCH(QString, ini);
        QFETCH(QString, format);
        QFETCH(QString, formatted);
        Site site(ini);
        QCOMPARE(site.sistema->AccountFormat(), format);
        QCOMPARE(site.sistema->FormatAccountCode("1234567"), formatted);
        // Reading the format also stores it in PARAM under CONTA_CONTABIL FORMATO, and the count
        // below shows it is the only row.
        QCOMPARE(
            site.value(
                    "select VALOR_PA from PARAM where GRUPO_PA = 'CONTA_CONTABIL' and PARAM_PA = 'FORMATO'")
                .toString(),
            format);
        QCOMPARE(site.value("select count(*) from PARAM").toInt(), 1);
    }

    void accountFormatFromParam() {
        // A format already in PARAM wins over the ini's: 0202 splits 1234 into 12.34.
        Site site("[CODIGO DE CLASSIFICACAO]\nFormato=0101\n");
        site.run(
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONTA_CONTABIL', 'FORMATO', '0202')");
        QCOMPARE(site.sistema->FormatAccountCode("1234"), QStringLiteral("12.34"));
    }

    void diagnoseGoodFolder() {
        Site site;
        QString text;
        QTextStream out(&text);
        // A good folder returns 0 and prints the server date along with the connection settings.
        QCOMPARE(RunDiagnose(out, site.folder.path()), 0);
        QVERIFY2(text.contains(QStringLiteral("Data do servidor: ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("[Banco] Banco = DevartFireBird")));
        QVERIFY(text.contains(QStringLiteral("ConnectionName=DevartFirebird")));
        // The password is masked, and the next check shows the real one never appears.
        QVERIFY(text.contains(QStringLiteral("Password=********")));
        QVERIFY2(!text.contains(TestDatabase::password()), "the password was printed");
    }

    // Whatever fails, the values read from Parametros.ini come before the failure.
    void diagnoseBadFolder_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("credentials");
        QTest::addColumn<bool>("openToOthers");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("reason");
        // The real test password goes into every row's credentials, so the final check can prove
        // the output never shows it.
        const QString password = QStringLiteral("[Credenciais]\nDB_PASSWORD_1=%1\n").arg(TestDatabase::password());
        const QString firebird = QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n");
        // Each row gives an ini setting that must be printed and the failure text that must come
        // after it.
        QTest::newRow("no Parametros.ini") << QString() << password << false << "[Banco] Banco = ERRO"
                                           << "FALHA: Banco de dados não configurado no arquivo INI";
        QTest::newRow("no database type") << "[Paths]\nDB=mono:nada.fdb\n" << password << false
                                          << "[Paths] DB = mono:nada.fdb"
                                          << "FALHA: Banco de dados não configurado no arquivo INI";
        QTest::newRow("[OBS] Linhas not an integer")
            << firebird + "[OBS]\nLinhas=dez\n" << password << false << "[Banco] Banco = DevartFireBird"
            << "'dez' não é um número inteiro";
        QTest::newRow("connection server named")
            << firebird + "[ZVKSERVER]\nHOST=srv-conexoes\n" << password << false
            << "[ZVKSERVER] HOST = srv-conexoes" << "FALHA: Credencial ZVKSERVER_USUARIO não encontrada";
        // Credentials readable by group and others are a failure of their own.
        QTest::newRow("Credenciais.ini open to others")
            << firebird << password << true << "[Banco] CHAVE = 1" << "pode ser lido ou alterado por outros usuários";
        QTest::newRow("password key missing")
            << firebird + "CHAVE=2\n" << password << false << "[Banco] CHAVE = 2"
            << "FALHA: Credencial DB_PASSWORD_2 não encontrada";
        QTest::newRow("database missing") << firebird + "[Paths]\nDB=mono:nada.fdb\n" << password << false
                                          << "[Banco] Banco = DevartFireBird" << "Conexão principal: FALHA";
        QTest::newRow("unknown database type") << "[Banco]\nBanco=Oracle\n" << password << false
                                               << "[Banco] Banco = Oracle" << "Conexão principal: FALHA";
    }
    void diagnoseBadFolder() {
        QFETCH(QString, ini);
        QFETCH(QString, credentials);
        QFETCH(bool, openToOthers);
        QFETCH(QString, listed);
        QFETCH(QString, reason);
        SistemaFolder folder;
        if (!ini.isEmpty())
            folder.writeIni(ini);
        // Owner-only permissions by default, so only the row that widens them fails for that
        // reason.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (openToOthers)
            permissions |= QFile::ReadGroup | QFile::ReadOther;
        folder.writeCredentials(credentials, permissions);
        QString text;
        QTextStream out(&text);
        QVERIFY(RunDiagnose(out, folder.path()) != 0);
        const qsizetype failure = text.indexOf(reason);
        QVERIFY2(failure >= 0, qPrintable(text));
        // The output starts with the program folder line.
        QVERIFY2(text.indexOf(QStringLiteral("Pasta do programa: ")) == 0, qPrintable(text));
        const qsizetype value = text.indexOf(listed);
        // The listed setting appears before the failure, showing values are printed before the
        // step that fails.
        QVERIFY2(value >= 0 && value < failure, qPrintable(text));
        // A failed run ends with the closing failure line and returns non-zero.
        QVERIFY(text.endsWith(QStringLiteral("Diagnóstico concluído com falhas.\n")));
        QVERIFY2(!text.contains(TestDatabase::password()), "the password was printed");
    }
};

QTEST_GUILESS_MAIN(TestCoreServices)
#include "tst_coreservices.moc"
