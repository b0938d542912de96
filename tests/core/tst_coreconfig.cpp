// Parametros.ini, Credenciais.ini and the connection records, read from real files.
#include "common/SistemaFolder.h"

#include "common/ScriptedMessages.h"
#include "core/Credentials.h"
#include "core/IniFile.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"

#include <QtTest>

namespace {

// The environment wins over Credenciais.ini (see credentialsEnvironmentWins). initTestCase
// therefore clears all of these, so a value inherited from the shell cannot change which password
// a test reads.
const char* const passwordVariables[] = {"QUORVEL_DB_PASSWORD_1", "QUORVEL_DB_PASSWORD_2",
                                         "QUORVEL_DB_PASSWORD_3", "QUORVEL_DB_PASSWORD_OTHER"};

// Builds a context from a Parametros.ini holding the given text plus a configured database type.
std::unique_ptr<TSistema> contextWith(const SistemaFolder& folder, const QString& ini) {
    // The ini text is appended right after the [Banco] lines with no header of its own. A bare key
    // such as CHAVE=2 in passwordKey therefore lands in [Banco], while any header in ini starts a
    // new section.
    folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n") + ini);
    // Going by passwordKey, the written credentials make key 1 read senha-1, 2 read senha-2, 3
    // read senha-3 and any other key read senha-outra. Because of this, build() never stops on a
    // missing database password.
    folder.writeAllPasswords();
    // build() reads both files at once. A bad value surfaces here as an exception, which
    // strictIntegerFailures relies on.
    return folder.build();
}

} // namespace

class TestCoreConfig : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot, so no test sees a password variable left in the
    // environment.
    void initTestCase() {
        for (const char* name : passwordVariables)
            qunsetenv(name);
    }

    // --- The INI reader ---------------------------------------------------------------

    void iniRules_data() {
        // Each row parses raw bytes with IniFile::parse alone, without a folder or a context. It
        // then looks up one section and key; several rows ask in a different letter case than the
        // file uses.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid: absent

        QTest::newRow("names without regard to case") << QByteArray("[bAnCo]\nbAnCo=x\n") << "BANCO"
                                                      << "banco" << QVariant("x");
        // k and K are the same key, so only the first occurrence counts and the lookup gives 1,
        // not 2.
        QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nK=2\n") << "A"
                                        << "k" << QVariant("1");
        // A second header naming the same section, [a] after [A], is ignored entirely. k stays 1,
        // and j, written only under the repeat, is absent (next row).
        QTest::newRow("first section wins") << QByteArray("[A]\nk=1\n[a]\nk=2\nj=3\n") << "A"
                                            << "k" << QVariant("1");
        QTest::newRow("repeated section adds nothing") << QByteArray("[A]\nk=1\n[a]\nj=3\n") << "A"
                                                       << "j" << QVariant();
        QTest::newRow("blanks around key and value") << QByteArray("[A]\n  k  =   v w  \n") << "A"
                                                     << "k" << QVariant("v w");
        // The value is trimmed first and matching outer quotes are removed afterwards, so blanks
        // inside the quotes survive as " v ".
        QTest::newRow("double quotes removed") << QByteArray("[A]\nk=\" v \"\n") << "A"
                                               << "k" << QVariant(" v ");
        QTest::newRow("single quotes removed") << QByteArray("[A]\nk='v'\n") << "A"
                                               << "k" << QVariant("v");
        // A double quote paired with a single quote is not a matching pair, so both characters
        // stay in the value.
        QTest::newRow("unmatched quotes kept") << QByteArray("[A]\nk=\"v'\n") << "A"
                                               << "k" << QVariant("\"v'");
        QTest::newRow("semicolon inside a value") << QByteArray("[A]\nk=a;b ; c\n") << "A"
                                                  << "k" << QVariant("a;b ; c");
        // A semicolon starts a comment only as the first non-blank character of a line. Here both
        // commented lines are skipped and k reads 3, while the row above keeps semicolons inside a
        // value.
        QTest::newRow("comment line") << QByteArray("[A]\n;k=1\n  ; k=2\nk=3\n") << "A"
                                      << "k" << QVariant("3");
        QTest::newRow("equals inside a value") << QByteArray("[A]\nk=a=b\n") << "A"
                                               << "k" << QVariant("a=b");
        // An empty value is present and reads as empty text, distinct from an absent key, which
        // the invalid QVariant stands for.
        QTest::newRow("empty value is present") << QByteArray("[A]\nk=\n") << "A"
                                                << "k" << QVariant("");
        QTest::newRow("windows line breaks") << QByteArray("[A]\r\nk=v\r\n") << "A"
                                             << "k" << QVariant("v");
        // A key written before the first header belongs to no section and cannot be reached
        // through [A].
        QTest::newRow("key before any section") << QByteArray("k=v\n[A]\n") << "A"
                                                << "k" << QVariant();
        // Section names are trimmed and compared ignoring case, so "[ Intervalo Dias Dup ]" is
        // found as "intervalo dias dup".
        QTest::newRow("section name with blanks")
            << QByteArray("[ Intervalo Dias Dup ]\nDias=4\n") << "intervalo dias dup"
            << "dias" << QVariant("4");
    }
    void iniRules() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // value() returns an optional. Its presence must match whether expected is a valid
        // QVariant, and the texts are compared only when a value exists.
        const auto value = IniFile::parse(content).value(section, key);
        QCOMPARE(value.has_value(), expected.isValid());
        if (value)
            QCOMPARE(*value, expected.toString());
    }

    // All three rows hold the same TituloRel. The context must recognise each encoding and decode
    // each one to the same title; the first row starts with a UTF-8 byte-order mark.
    void iniEncodings_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF[Banco]\nBanco=DevartFireBird\n[CabecPad]\nTituloRel=Relação Geral\n");
        QTest::newRow("UTF-8 without BOM")
            << QByteArray("[Banco]\nBanco=DevartFireBird\n[CabecPad]\nTituloRel=Relação Geral\n");
        QTest::newRow("Windows-1252")
            << QByteArray("[Banco]\nBanco=DevartFireBird\n[CabecPad]\nTituloRel=Rela\xE7\xE3o Geral\n");
    }
    void iniEncodings() {
        QFETCH(QByteArray, content);
        SistemaFolder folder;
        // The bytes are written exactly as given, so the encoding under test reaches the reader
        // untouched.
        folder.writeIni(content);
        folder.writeAllPasswords();
        QCOMPARE(folder.build()->ReportTitle(), QStringLiteral("Relação Geral"));
    }

    // --- The key table ----------------------------------------------------------------

    void keyValues_data() {
        // row is the 1-based position of a setting in the key table; readingOrder checks that
        // positions run from 1 to RowCount. expected holds the value in the kind that setting has:
        // text, int, double, bool or a string list.
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("expected");

        // Defaults of each kind.
        QTest::newRow("text default") << QString() << 2 << QVariant("2.5");
        // A default of a single blank reads back as empty text, not as a blank.
        QTest::newRow("one-space default reads empty") << QString() << 23 << QVariant("");
        QTest::newRow("path default") << QString() << 15 << QVariant("PATHCONSERROR");
        QTest::newRow("folder default with backslash") << QString() << 34 << QVariant("C:\\Temp");
        // A strict integer that is absent reads 0, and so does one whose default is INTERRO. A
        // strict integer that is present but unreadable throws instead (strictIntegerFailures).
        QTest::newRow("strict integer absent") << QString() << 3 << QVariant(0);
        QTest::newRow("INTERRO default gives 0") << QString() << 8 << QVariant(0);
        QTest::newRow("integer default") << QString() << 90 << QVariant(100);
        QTest::newRow("float default") << QString() << 21 << QVariant(0.0);
        QTest::newRow("flag default on") << QString() << 36 << QVariant(true);
        QTest::newRow("byte default") << QString() << 93 << QVariant(1);
        QTest::newRow("CHAVE default") << QString() << 92 << QVariant("1");
        QTest::newRow("list default empty") << QString() << 97 << QVariant(QStringList());
        // Values as written.
        QTest::newRow("integer read") << "[TamanhoGrade]\nTamanho=40\n" << 20 << QVariant(40);
        // Lenient integers keep their default on bad text. "4O" ends in a letter, so row 20 keeps
        // its default 25 rather than reading 40; an empty value likewise keeps 100 in the next
        // row.
        QTest::newRow("integer not a number keeps default") << "[TamanhoGrade]\nTamanho=4O\n"
                                                            << 20 << QVariant(25);
        QTest::newRow("integer empty keeps default") << "[PROD_ESTOQUE]\nFILIAL=\n" << 90 << QVariant(100);
        // Both a comma and a point are accepted as the decimal separator: 1,5 reads 1.5 and 2.25
        // reads 2.25. Unreadable text keeps the default 0.0.
        QTest::newRow("float with comma") << "[Diferenca]\nMaxima=1,5\n" << 21 << QVariant(1.5);
        QTest::newRow("float with point") << "[TipoPvNF]\nPercAbat=2.25\n" << 86 << QVariant(2.25);
        QTest::newRow("float unreadable keeps default") << "[Diferenca]\nMaxima=x\n" << 21 << QVariant(0.0);
        // Flag comparison is case-sensitive: a lower-case s reads off, just as N does.
        QTest::newRow("flag lower case is off") << "[GERAL]\nEXIBE_FOTO=s\n" << 44 << QVariant(false);
        QTest::newRow("flag N is off") << "[PEDVENDA]\nNUM_AUTOMATICO=N\n" << 42 << QVariant(false);
        // A byte setting keeps only the low eight bits. 257 is 256 + 1, so it reads 1.
        QTest::newRow("byte keeps the low byte") << "[MPCorOuCor]\nEtiqIndiv=257\n" << 94 << QVariant(1);
        // Strict integers are trimmed before parsing, so " 7 " reads 7.
        QTest::newRow("strict integer read") << "[OBS]\nLinhas= 7 \n" << 3 << QVariant(7);
        // Written in upper case, INTERRO reads 0; lower-case interro is rejected in
        // strictIntegerFailures.
        QTest::newRow("INTERRO written gives 0") << "[Intervalo Dias Dup]\nDiasDeAte=INTERRO\n"
                                                 << 9 << QVariant(0);
        QTest::newRow("deferred strict integer read") << "[Intervalo Dias Dup]\nDias=12\n"
                                                      << 8 << QVariant(12);
        // This row reads a key that another row also reads, and it reports the raw text N rather
        // than a converted value.
        QTest::newRow("second reading of the same key") << "[UsarSubFicha]\nTemSubFicha=N\n"
                                                        << 83 << QVariant("N");
        // The company code stays text: trimmed, but with its leading zeros kept.
        QTest::newRow("company code") << "[CodigoDaEmpresa]\nCodEmpresa= 0042 \n" << 82 << QVariant("0042");
        // A list setting returns its whole section as key=value lines in file order. The comment
        // line is skipped, blanks around = and the quotes around 4 are dropped, and z=3 is left
        // out because z is the same key as Z, which came first.
        QTest::newRow("whole section in file order") << "[TiposNSai]\n; comentário\nZ=1\nA = 2\nz=3\nM='4'\n"
                                                     << 97 << QVariant(QStringList{"Z=1", "A=2", "M=4"});
    }
    void keyValues() {
        QFETCH(QString, ini);
        QFETCH(int, row);
        QFETCH(QVariant, expected);
        SistemaFolder folder;
        const auto sistema = contextWith(folder, ini);
        // The row must be marked as read even when only its default applies.
        QVERIFY(sistema->config().wasRead(row));
        QCOMPARE(sistema->config().value(row), expected);
    }

    void readingOrder() {
        SistemaFolder folder;
        // With an empty ini, every row is still listed once, numbered in reading order. Index 91
        // is row 92, whose key is CHAVE.
        const auto entries = contextWith(folder, QString())->ConfigurationValues();
        QCOMPARE(entries.size(), SistemaConfig::RowCount);
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries.at(i).row, i + 1);
        QCOMPARE(entries.at(91).key, QStringLiteral("CHAVE"));
    }

    void monoRule_data() {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("expected"); // "@" stands for the program folder

        // A mono: prefix, matched ignoring case and only with its colon, is replaced by the
        // program folder plus /bdados/. Any other text, including a server path, is kept as
        // written, and an absent DB reads PATHERROR.
        QTest::newRow("mono prefix") << "mono:DADOS.FDB"
                                     << "@/bdados/DADOS.FDB";
        QTest::newRow("prefix in mixed case") << "Mono:x.fdb"
                                              << "@/bdados/x.fdb";
        QTest::newRow("prefix alone") << "MONO:"
                                      << "@/bdados/";
        QTest::newRow("MONO without colon") << "MONO"
                                            << "MONO";
        QTest::newRow("server path") << "srv/3050:/dados/x.fdb"
                                     << "srv/3050:/dados/x.fdb";
        QTest::newRow("absent") << QString() << "PATHERROR";
    }
    void monoRule() {
        QFETCH(QString, db);
        QFETCH(QString, expected);
        SistemaFolder folder;
        // A null db writes no [Paths] section at all, which is how the absent row is produced.
        const auto sistema =
            contextWith(folder, db.isNull() ? QString() : QStringLiteral("[Paths]\nDB=%1\n").arg(db));
        // Each @ in expected is replaced by programFolder() before comparing, so mono:DADOS.FDB
        // becomes <folder>/bdados/DADOS.FDB.
        QCOMPARE(sistema->DatabasePath(),
                 QString(expected).replace(QLatin1Char('@'), sistema->programFolder()));
        // Only the main database follows the rule.
        QCOMPARE(sistema->CatalogueDatabasePath(), QStringLiteral("PATHERROR"));
    }

    void passwordKey_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("password");

        // The password is chosen by the CHAVE text as written. An absent key acts as 1, while 01
        // and an empty value match none of 1, 2 or 3 and take the other password.
        QTest::newRow("absent is 1") << QString() << "senha-1";
        QTest::newRow("1") << "CHAVE=1\n"
                           << "senha-1";
        QTest::newRow("2") << "CHAVE=2\n"
                           << "senha-2";
        QTest::newRow("3") << "CHAVE=3\n"
                           << "senha-3";
        QTest::newRow("01 is another value") << "CHAVE=01\n"
                                             << "senha-outra";
        QTest::newRow("empty is another value") << "CHAVE=\n"
                                                << "senha-outra";
    }
    void passwordKey() {
        QFETCH(QString, ini);
        QFETCH(QString, password);
        SistemaFolder folder;
        QCOMPARE(contextWith(folder, ini)->DatabasePassword(), password);
    }

    void strictIntegerFailures_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("named");

        // An empty value, non-numeric text or a decimal in a strict integer throws EConvertError.
        // Its text names the section and key, so the bad line can be found.
        QTest::newRow("Linhas empty") << "[OBS]\nLinhas=\n"
                                      << "[OBS] Linhas";
        QTest::newRow("Linhas not a number") << "[OBS]\nLinhas=abc\n"
                                             << "[OBS] Linhas";
        QTest::newRow("CaracteresLinha decimal") << "[OBS]\nCaracteresLinha=1.5\n"
                                                 << "[OBS] CaracteresLinha";
        QTest::newRow("Dias not a number") << "[Intervalo Dias Dup]\nDias=abc\n"
                                           << "[Intervalo Dias Dup] Dias";
        // Only upper-case INTERRO is special; the lower-case word is an unreadable integer.
        QTest::newRow("DiasDeAte lower-case interro") << "[Intervalo Dias Dup]\nDiasDeAte=interro\n"
                                                      << "[Intervalo Dias Dup] DiasDeAte";
    }
    void strictIntegerFailures() {
        QFETCH(QString, ini);
        QFETCH(QString, named);
        SistemaFolder folder;
        try {
            // Building must throw; reaching QFAIL means the bad value was accepted.
            contextWith(folder, ini);
            QFAIL("the context was built");
        } catch (const EConvertError& error) {
            // Only the section and key must appear in the message; the full text is printed if the
            // check fails.
            QVERIFY2(error.text().contains(named), qPrintable(error.text()));
        }
    }

    void notConfigured_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        // Banco=ERRO counts as unconfigured even when a DB path is given.
        QTest::newRow("Banco=ERRO") << QByteArray("[Banco]\nBanco=ERRO\n[Paths]\nDB=/x.fdb\n");
        // A [Banco] section without the Banco key is treated like having no file at all.
        QTest::newRow("section without the key") << QByteArray("[Banco]\nCHAVE=2\n");
    }
    void notConfigured() {
        QFETCH(QByteArray, content);
        SistemaFolder folder;
        // A null array skips writing, so there is no Parametros.ini. An empty but non-null array
        // writes an empty file.
        if (!content.isNull())
            folder.writeIni(content);
        // No Credenciais.ini either: the missing database type is what must be reported.
        try {
            folder.build();
            QFAIL("built without a database type");
        } catch (const ESistemaError& error) {
            QCOMPARE(error.text(), QStringLiteral("Banco de dados não configurado no arquivo INI"));
        }
    }

    // The server's account is a secret of the site: without it the server is not even asked.
    void connectionServerNeedsItsAccount() {
        // Every database password is written and only the ZVKSERVER account is absent. The build
        // must fail on that credential, with a message that starts with its name.
        SistemaFolder folder;
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=/dados/x.fdb\n"
                                       "[ZVKSERVER]\nHOST=srv-conexoes:9090\n"));
        folder.writeAllPasswords();
        try {
            folder.build();
            QFAIL("built without the connection server");
        } catch (const EConnectionServerError& error) {
            QVERIFY2(error.text().startsWith(QStringLiteral("Credencial ZVKSERVER_USUARIO não encontrada")),
                     qPrintable(error.text()));
        }
    }

    // The file is rewritten after the context was built. ReadIniValue reads it again and sees 2,
    // while CompanyCode keeps 1, the value read during build().
    void readIniValueReadsTheFileAgain() {
        SistemaFolder folder;
        const auto sistema = contextWith(folder, QStringLiteral("[CodigoDaEmpresa]\nCodEmpresa=1\n"));
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[CodigoDaEmpresa]\nCodEmpresa=2\n"));
        // Section and key are looked up ignoring case, so "codigodaempresa" and "CODEMPRESA" find
        // the rewritten entry.
        QCOMPARE(sistema->ReadIniValue(QStringLiteral("codigodaempresa"), QStringLiteral("CODEMPRESA")),
                 QStringLiteral("2"));
        // A section or key that is missing reads as the text ERRO rather than as empty text.
        QCOMPARE(sistema->ReadIniValue(QStringLiteral("CODIGO DE CLASSIFICACAO"), QStringLiteral("Formato")),
                 QStringLiteral("ERRO"));
        QCOMPARE(sistema->CompanyCode(), QStringLiteral("1"));
    }

    // --- Credenciais.ini ---------------------------------------------------------------

    void credentialsPermissions_data() {
        // mode is a Unix octal mode. The rows accept only the owner-only modes 0600 and 0400, and
        // reject every mode with a group or other bit set.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0600") << 0600 << true;
        QTest::newRow("0400") << 0400 << true;
        QTest::newRow("0640 group reads") << 0640 << false;
        QTest::newRow("0620 group writes") << 0620 << false;
        QTest::newRow("0604 others read") << 0604 << false;
        QTest::newRow("0644") << 0644 << false;
    }
    void credentialsPermissions() {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        // Translates the octal mode into QFile flags bit by bit; for example, 0640 gives
        // ReadOwner, WriteOwner and ReadGroup.
        QFile::Permissions permissions;
        if (mode & 0400)
            permissions |= QFile::ReadOwner;
        if (mode & 0200)
            permissions |= QFile::WriteOwner;
        if (mode & 0040)
            permissions |= QFile::ReadGroup;
        if (mode & 0020)
            permissions |= QFile::WriteGroup;
        if (mode & 0004)
            permissions |= QFile::ReadOther;
        SistemaFolder folder;
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n"));
        // CHAVE is absent, which acts as key 1 (passwordKey), so DB_PASSWORD_1 is the password the
        // build reads.
        folder.writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=segredo\n"), permissions);
        try {
            const auto sistema = folder.build();
            QVERIFY(accepted);
            QCOMPARE(sistema->DatabasePassword(), QStringLiteral("segredo"));
        } catch (const ESistemaError& error) {
            QVERIFY2(!accepted, qPrintable(error.text()));
            QVERIFY(error.text().contains(QStringLiteral("Credenciais.ini")));
            QVERIFY(error.text().contains(QStringLiteral("chmod 600")));
            QVERIFY(!error.text().contains(QStringLiteral("segredo")));
        }
    }

    // The same Credentials object first returns the file's value and then the environment's.
    // secret() therefore checks the QUORVEL_ prefixed variable on each call, and that variable
    // overrides the file.
    void credentialsEnvironmentWins() {
        SistemaFolder folder;
        folder.writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_2=do-arquivo\n"));
        Credentials credentials(folder.path());
        QCOMPARE(credentials.secret(QStringLiteral("DB_PASSWORD_2")), QStringLiteral("do-arquivo"));
        qputenv("QUORVEL_DB_PASSWORD_2", "do-ambiente");
        const QString fromEnvironment = credentials.secret(QStringLiteral("DB_PASSWORD_2"));
        // The variable is unset before comparing, because a failing QCOMPARE returns from the slot
        // and would otherwise leave it set for later tests.
        qunsetenv("QUORVEL_DB_PASSWORD_2");
        QCOMPARE(fromEnvironment, QStringLiteral("do-ambiente"));
    }

    void credentialsMissing_data() {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no file") << false;
        QTest::newRow("file without the key") << true;
    }
    void credentialsMissing() {
        QFETCH(bool, withFile);
        SistemaFolder folder;
        // CHAVE=3 selects DB_PASSWORD_3. The credentials file, when written, holds only
        // DB_PASSWORD_1, so both rows must report DB_PASSWORD_3 as missing.
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nCHAVE=3\n"));
        if (withFile)
            folder.writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=x\n"));
        try {
            folder.build();
            QFAIL("built without its password");
        } catch (const ESistemaError& error) {
            QVERIFY2(error.text().contains(QStringLiteral("DB_PASSWORD_3")), qPrintable(error.text()));
        }
    }

    // --- Connection records ----------------------------------------------------------------

    void connectionRecords_data() {
        QTest::addColumn<QString>("databaseType");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("configured"); // one letter per connection, Main..Xml
        QTest::addColumn<QString>("mainConnectionName");
        QTest::addColumn<QString>("mainVendorLib");

        // configured has one character per ConnectionId: 1 means both a record and a configured
        // connection, 0 means neither. Only VersaoFirebird exactly 3 picks fbclient_V3.dll; the
        // text 3.0 falls back to the InterBase record with fbclient.dll.
        QTest::newRow("Devart, Firebird 3") << "DevartFireBird"
                                            << "3" << false << "111111"
                                            << "DevartFirebird"
                                            << "fbclient_V3.dll";
        QTest::newRow("Devart, version 3.0 is not 3") << "DevartFireBird"
                                                      << "3.0" << false << "111111"
                                                      << "Devart InterBase"
                                                      << "fbclient.dll";
        // The database type is matched as a prefix ignoring case. devartfirebird_x still counts,
        // while DevartFire, shorter than the prefix, configures nothing.
        QTest::newRow("devartfirebird_x") << "devartfirebird_x"
                                          << "3" << false << "111111"
                                          << "DevartFirebird"
                                          << "fbclient_V3.dll";
        QTest::newRow("DevartFire is too short") << "DevartFire"
                                                 << "3" << false << "000000"
                                                 << ""
                                                 << "";
        // The InterBase and FireBird types match only with exact case and configure fewer
        // connections (111110 and 111010). Each also shows one Alerta box about the outdated
        // access library.
        QTest::newRow("InterBase") << "InterBase"
                                   << "3" << true << "111110"
                                   << "IBLocal"
                                   << "GDS32.dll";
        QTest::newRow("FireBird") << "FireBird"
                                  << "3" << true << "111010"
                                  << "FBLocal"
                                  << "fbclient.dll";
        // These names differ from accepted ones only in case, so nothing is configured and no
        // warning is shown.
        QTest::newRow("Firebird with lower-case b") << "Firebird"
                                                    << "3" << false << "000000"
                                                    << ""
                                                    << "";
        QTest::newRow("interbase in lower case") << "interbase"
                                                 << "3" << false << "000000"
                                                 << ""
                                                 << "";
    }
    void connectionRecords() {
        QFETCH(QString, databaseType);
        QFETCH(QString, version);
        QFETCH(bool, warning);
        QFETCH(QString, configured);
        QFETCH(QString, mainConnectionName);
        QFETCH(QString, mainVendorLib);
        SistemaFolder folder;
        folder.writeIni(
            QStringLiteral("[Banco]\nBanco=%1\nVersaoFirebird=%2\n[Paths]\nDB=/dados/main.fdb\n"
                           "DBCons=/dados/cons.fdb\nDBCEP=/dados/cep.fdb\nDB_FABRICA=/dados/fab.fdb\n"
                           "DB_CATALOGO=/dados/cat.fdb\nDB_XML=/dados/xml.fdb\n")
                .arg(databaseType, version));
        folder.writeAllPasswords();
        const auto sistema = folder.build();
        sistema->CreateConnections();
        // Created just before ConfigureConnections so that it captures only the message boxes that
        // call shows.
        ScriptedMessages messages;
        sistema->ConfigureConnections();

        QCOMPARE(messages.boxes().size(), warning ? 1 : 0);
        if (warning) {
            QCOMPARE(messages.boxes().first().caption, QStringLiteral("Alerta"));
            // The expected text uses \r as its line break.
            QCOMPARE(messages.lastText(),
                     QStringLiteral("A versão da biblioteca de acesso ao banco de dados está "
                                    "desatualizada.\rSolicite ao suporte a atualização de seu "
                                    "sistema para versão DEVART."));
        }
        const QStringList paths{"/dados/main.fdb", "/dados/cons.fdb", "/dados/cep.fdb",
                                "/dados/fab.fdb",  "/dados/cat.fdb",  "/dados/xml.fdb"};
        // For every connection, the record and the connection must agree on being configured, and
        // none may be open after configuring. Each configured one must use its own [Paths] entry,
        // user SYSDBA and the key-1 password, with no login prompt.
        for (ConnectionId id : AllConnections) {
            // The id's numeric value indexes both configured and paths, so the ids run Main first
            // through Xml last.
            const auto index = static_cast<int>(id);
            const bool expected = configured.at(index) == QLatin1Char('1');
            const auto& record = sistema->ConnectionConfiguration(id);
            SqlConnection* connection = sistema->Connection(id);
            QVERIFY(connection);
            QCOMPARE(record.has_value(), expected);
            QCOMPARE(connection->isConfigured(), expected);
            QVERIFY(!connection->isOpen());
            if (!expected)
                continue;
            QCOMPARE(record->databasePath(), paths.at(index));
            QCOMPARE(connection->databaseAddress(), paths.at(index));
            QCOMPARE(connection->userName(), QStringLiteral("SYSDBA"));
            QCOMPARE(record->password(), QStringLiteral("senha-1"));
            QVERIFY(!record->loginPrompt);
        }
        // An empty expected name marks the rows where nothing is configured; there the Main record
        // is absent and cannot be dereferenced.
        if (!mainConnectionName.isEmpty()) {
            QCOMPARE(sistema->ConnectionConfiguration(ConnectionId::Main)->connectionName,
                     mainConnectionName);
            QCOMPARE(sistema->ConnectionConfiguration(ConnectionId::Main)->vendorLib, mainVendorLib);
        }
    }

    void olderDriverRecordTables() {
        // olderDriver builds a record straight from a driver family, a connection, a path and a
        // password, without any context. The result is checked before it is used through ->.
        const auto factory =
            ConnectionRecord::olderDriver(DriverFamily::InterBase, ConnectionId::Factory, "/f.fdb", "pw");
        QVERIFY(factory);
        QCOMPARE(factory->connectionName, QStringLiteral("IBRemoto"));
        QCOMPARE(factory->vendorLib, QStringLiteral("firebirdclient.dll"));
        QCOMPARE(factory->libraryName, QStringLiteral("dbexpint.dll"));
        QCOMPARE(factory->getDriverFunc, QStringLiteral("getSQLDriverINTERBASE"));
        // params is compared in full and in order, so any change to the older InterBase parameter
        // list must be mirrored in this table.
        QCOMPARE(
            factory->params,
            QStringList({"BlobSize=-1", "CommitRetain= False", "Database=/f.fdb", "DriverName=interbase",
                         "LocaleCode=0000", "Password=pw", "RoleName=RoleName", "SQLDialect=3",
                         "Interbase TransIsolation=ReadCommited", "User_Name=sysdba", "WaitOnLocks=True"}));
        const auto cons =
            ConnectionRecord::olderDriver(DriverFamily::FireBird, ConnectionId::Cons, "/c.fdb", "pw");
        QVERIFY(cons);
        QCOMPARE(cons->driverName, QStringLiteral("firebird"));
        QCOMPARE(cons->libraryName, QStringLiteral("dbexpuibfire15.dll"));
        // paramValue looks a value up by name in params. Here its DriverName is Interbase, while
        // the driverName field is firebird.
        QCOMPARE(cons->paramValue("DriverName"), QStringLiteral("Interbase"));
        // maskedParams keeps the order of params and replaces only the password value with
        // asterisks; position 5 is the Password entry.
        QCOMPARE(cons->maskedParams().at(5), QStringLiteral("Password=********"));
    }

    void devartRecord() {
        // With false as the first argument, the record uses the DevartInterBase driver, with the
        // fixed parameter list checked in full below.
        const ConnectionRecord record = ConnectionRecord::devart(false, "srv:/d.fdb", "pw");
        QCOMPARE(record.driverName, QStringLiteral("DevartInterBase"));
        QCOMPARE(record.getDriverFunc, QStringLiteral("getSQLDriverInterBase"));
        QCOMPARE(record.libraryName, QStringLiteral("dbexpida.dll"));
        QCOMPARE(record.params,
                 QStringList({"DriverName=DevartInterBase", "Database=srv:/d.fdb", "User_Name=SYSDBA",
                              "Password=pw", "SQLDialect=3", "BlobSize=-1", "LocaleCode=0000",
                              "DevartInterBase TransIsolation=ReadCommited", "WaitOnLocks=True",
                              "OptimizedNumerics=False", "CharLength=0", "EnableBCD=True", "LongStrings=True",
                              "UseQuoteChar=False", "FetchAll=False"}));
    }

    // Sistema() is the process-wide context. A first call with no Parametros.ini throws
    // ESistemaError without keeping a broken context, so once the files exist the next call builds
    // it and later calls return the same object.
    void globalContextRetriesAfterAFailure() {
        SistemaFolder folder;
        qputenv("QUORVEL_HOME", folder.path().toUtf8());
        QVERIFY_THROWS_EXCEPTION(ESistemaError, Sistema());
        folder.writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\n[CodigoDaEmpresa]\nCodEmpresa=77\n"));
        folder.writeAllPasswords();
        TSistema& sistema = Sistema();
        // QUORVEL_HOME is needed only while building; unsetting it afterwards must not change the
        // context already made.
        qunsetenv("QUORVEL_HOME");
        QCOMPARE(sistema.CompanyCode(), QStringLiteral("77"));
        QCOMPARE(&Sistema(), &sistema);
    }

    // Connections exist only after CreateConnections, and all of them stay unconfigured until
    // ConfigureConnections runs.
    void createConnectionsInOrder() {
        SistemaFolder folder;
        const auto sistema = contextWith(folder, QString());
        QVERIFY(!sistema->MainConnection());
        sistema->CreateConnections();
        QVERIFY(sistema->MainConnection() && sistema->XmlConnection());
        for (ConnectionId id : AllConnections)
            QVERIFY(!sistema->Connection(id)->isConfigured());
        // A second context in the same process must not share the first one's connections.
        SistemaFolder other;
        const auto second = contextWith(other, QString());
        second->CreateConnections();
        // Each context names its own connections, so two contexts in one process never share the
        // main connection.
        QVERIFY(second->MainConnection()->name() != sistema->MainConnection()->name());
    }
};

// Runs all the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCoreConfig)
#include "tst_coreconfig.moc"
