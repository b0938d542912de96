// What the program relies on from its connections: exact values both ways, read-committed
// transactions that wait on locks for a limited time, statements that outlive their
// transaction, errors that say what the operator can do, and a connection that comes back
// after the server did.
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/EDatabaseError.h"
#include "data/Field.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Checks the connection layer against a TestDatabase that each test builds for itself, opening as
// many connections through db.connect() as the case needs. The round-trip cases write one column
// of the SAMPLE table and read it back, both through a query and through a Provider-filled
// ClientDataSet. The locking and statement-lifetime cases use a second or third connection as an
// observer, reading Firebird's MON$ monitoring tables. kindOfFailure turns a thrown EDatabaseError
// into its kind and text, so a failure can be compared like a value, including from the thread
// that runs the blocked statement.
const QString CreateSample = QStringLiteral(
    "create table SAMPLE (ID integer not null primary key, BIG bigint, N184 numeric(18,4), N182 numeric(18,2), "
    "N152 numeric(15,2), TXT varchar(40), FIX char(5), TS timestamp, DT date, TM time, FLAG boolean, "
    "MEMO blob sub_type text, BIN blob sub_type binary, DBL double precision)");

// The statement another connection is waiting in, seen through the monitoring tables.
bool waitsOnALock(SqlConnection& watcher, const QString& sqlFragment) {
    // MON$STATE = 1 is an active statement, and a statement blocked on a lock still reports as
    // active. The attachment filter keeps the watcher's own select out of the count, so a non-zero
    // count means another connection is inside a statement whose text contains the fragment.
    return watcher
               .selectValue(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                           "MON$SQL_TEXT containing :T and MON$ATTACHMENT_ID <> current_connection"),
                            {{QStringLiteral("T"), sqlFragment}})
               .toInt() > 0;
}

// Only EDatabaseError is caught; any other exception passes through to the caller. When work
// finishes without throwing, the result is Kind(-1), which the locking test's data uses to mean
// that the row was stored.
EDatabaseError::Kind kindOfFailure(const std::function<void()>& work, QString* text = nullptr) {
    try {
        work();
    } catch (const EDatabaseError& error) {
        if (text)
            *text = error.text();
        return error.kind();
    }
    return EDatabaseError::Kind(-1);
}

} // namespace

// A Qt Test object: each private slot runs as a test, and each slot named X_data supplies the rows
// that QFETCH reads in slot X.
class TestFirebirdAccess : public QObject {
    Q_OBJECT

private slots:
    // Every type goes in through a parameter and comes back the same, through a query and
    // through a dataset (NUMERIC exactly, at the 18-digit limits).
    void valuesRoundTrip_data() {
        // The column name is spliced into the SQL text, while the value always goes in as a bound
        // parameter.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // A non-empty exactText sends the row down the dataset path and skips the direct
        // comparison of values.
        QTest::addColumn<QString>("exactText"); // what the dataset field holds, when it differs
        QTest::newRow("integer") << "ID" << QVariant(7) << "";
        // The largest qlonglong, so the BIGINT parameter must carry all 64 bits.
        QTest::newRow("bigint limit") << "BIG" << QVariant(qlonglong(9223372036854775807LL)) << "";
        // The value is given as a string so that no double ever holds it: 14 integer digits plus a
        // scale of 4 make up NUMERIC's 18-digit maximum.
        QTest::newRow("numeric 18,4 max") << "N184" << QVariant(QStringLiteral("99999999999999.9999"))
                                          << "99999999999999.9999";
        QTest::newRow("numeric 18,4 min") << "N184" << QVariant(QStringLiteral("-99999999999999.9999"))
                                          << "-99999999999999.9999";
        QTest::newRow("numeric 18,2 max") << "N182" << QVariant(QStringLiteral("9999999999999999.99"))
                                          << "9999999999999999.99";
        QTest::newRow("numeric 18,2 cents") << "N182" << QVariant(QStringLiteral("0.01")) << "0.01";
        // The input is the double nearest to 1234567.89, and the expected text has exactly two
        // decimals, so the value must be rounded to the column's scale when it is bound.
        QTest::newRow("numeric 15,2 from double") << "N152" << QVariant(1234567.89) << "1234567.89";
        QTest::newRow("varchar with accents") << "TXT" << QVariant(QStringLiteral("Ação à vista ç ' \"")) << "";
        // FIX is char(5), so the two letters come back padded with three spaces; that expectation
        // is checked further down.
        QTest::newRow("char keeps its width") << "FIX" << QVariant(QStringLiteral("AB")) << "";
        QTest::newRow("timestamp with ms") << "TS" << QVariant(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 31, 257)))
                                           << "";
        QTest::newRow("date") << "DT" << QVariant(QDate(1858, 11, 17)) << "";
        QTest::newRow("time") << "TM" << QVariant(QTime(23, 59, 58, 125)) << "";
        QTest::newRow("boolean") << "FLAG" << QVariant(true) << "";
        QTest::newRow("memo") << "MEMO" << QVariant(QStringLiteral("linha 1\nlinha 2 ção").repeated(3000)) << "";
        // The explicit length of 4 keeps the leading zero byte, which a C-string constructor would
        // stop at; repeated 20000 times, it makes 80000 bytes.
        QTest::newRow("binary blob") << "BIN" << QVariant(QByteArray("\x00\x01\xff\xfe", 4).repeated(20000)) << "";
        QTest::newRow("double") << "DBL" << QVariant(0.1) << "";
        // An invalid QVariant is bound as SQL NULL, and the read value must be null rather than an
        // empty string.
        QTest::newRow("null") << "TXT" << QVariant() << "";
    }

    void valuesRoundTrip() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, exactText);
        TestDatabase db;
        auto conn = db.connect();
        conn->execute(CreateSample);
        // ID cannot be NULL, so for the ID row the insert stores 1 in ID and puts the parameter
        // into BIG; the update on the next line then binds the tested value 7 to ID itself.
        conn->execute(QStringLiteral("insert into SAMPLE (ID, %1) values (1, :V)").arg(column == "ID" ? "BIG" : column),
                      {{QStringLiteral("V"), column == "ID" ? QVariant(1) : value}});
        if (column == "ID")
            conn->execute(QStringLiteral("update SAMPLE set ID = :V"), {{QStringLiteral("V"), value}});

        // q is used three times: once here, once as the Provider's source, and once more for the
        // reopen check at the end.
        SqlQuery q(conn.get(), QStringLiteral("select %1 from SAMPLE").arg(column));
        q.open();
        QVERIFY(!q.eof());
        const QVariant read = q.value(0);
        q.close();
        if (!exactText.isEmpty()) {
            // Through the dataset: scaled units, every digit kept.
            ClientDataSet data;
            Provider provider(&q);
            provider.fill(data);
            // asDecimal returns the digits as text, so a comparison with exactText shows that no
            // digit was lost on the way into the dataset.
            QCOMPARE(data.fieldByName(column)->asDecimal(), exactText);
            // Casting to varchar on the server shows what was stored, independent of how the
            // client formats a numeric.
            QCOMPARE(conn->selectValue(QStringLiteral("select cast(%1 as varchar(30)) from SAMPLE").arg(column)).toString(),
                     exactText);
            // Numeric rows stop here, so the reopen check at the end runs only for the other
            // types.
            return;
        }
        if (column == "FIX") {
            QCOMPARE(read.toString(), QStringLiteral("AB   "));
        } else if (!value.isValid()) {
            QVERIFY(read.isNull());
        } else {
            // QVariant equality checks both type and value: the double 0.1 must come back bit for
            // bit, and the timestamp with its 257 ms.
            QCOMPARE(read, value);
        }
        // The same statement reads again without being prepared again.
        q.open();
        // Reopening runs the same prepared statement again and must give an equal value.
        QCOMPARE(q.value(0), read);
    }

    // A dataset edit of a NUMERIC(18,4) at its limit is stored exactly by the provider.
    void providerWritesExactNumerics() {
        TestDatabase db;
        auto conn = db.connect();
        conn->execute(CreateSample);
        conn->execute(QStringLiteral("insert into SAMPLE (ID, N184) values (1, 0)"));
        SqlQuery select(conn.get(), QStringLiteral("select ID, N184 from SAMPLE"));
        Provider provider(&select);
        provider.setTableName(QStringLiteral("SAMPLE"));
        ClientDataSet data;
        provider.fill(data);
        // In WhereKey mode the updated row is found through the fields flagged as key, so ID has
        // to carry the key flags before applyUpdates builds the statement.
        data.fieldByName(QStringLiteral("ID"))->setProviderFlags(InUpdate | InWhere | InKey);
        provider.setUpdateMode(Provider::UpdateMode::WhereKey);
        data.edit();
        data.fieldByName(QStringLiteral("N184"))->setValue(QStringLiteral("-99999999999999.9999"));
        data.post();
        // applyUpdates returns the number of records that failed to apply, 0 here.
        QCOMPARE(provider.applyUpdates(data), 0);
        QCOMPARE(conn->selectValue(QStringLiteral("select cast(N184 as varchar(30)) from SAMPLE")).toString(),
                 QStringLiteral("-99999999999999.9999"));
    }

    // Explicit, autocommitted and reading transactions are all read committed, record
    // version, waiting with the connection's lock time-out; the reader is read-only.
    void everyTransactionIsReadCommitted() {
        TestDatabase db;
        auto conn = db.connect();
        // Each result of the own query reads as isolation mode/lock time-out/read-only. With the
        // time-out set to 7, a plain select gives 2/7/1: read committed record version, the
        // 7-second time-out, and the read-only reading transaction.
        conn->setLockTimeout(7);
        const QString own = QStringLiteral(
            "select MON$ISOLATION_MODE || '/' || MON$LOCK_TIMEOUT || '/' || MON$READ_ONLY from MON$TRANSACTIONS "
            "where MON$TRANSACTION_ID = current_transaction");
        QCOMPARE(conn->selectValue(own).toString(), QStringLiteral("2/7/1"));
        // The insert runs in its own autocommitted transaction and copies that transaction's
        // attributes into PARAM. A later select runs in a different transaction, so this is the
        // only way to see the autocommit's values, which must be 2/7/0.
        conn->execute(QStringLiteral(
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) select 'T', 'AUTO', "
            "MON$ISOLATION_MODE || '/' || MON$LOCK_TIMEOUT || '/' || MON$READ_ONLY from MON$TRANSACTIONS "
            "where MON$TRANSACTION_ID = current_transaction"));
        QCOMPARE(conn->selectValue(QStringLiteral("select VALOR_PA from PARAM where PARAM_PA = 'AUTO'")).toString(),
                 QStringLiteral("2/7/0"));
        // Inside the guard's explicit transaction the own query reports read-only 0, because it
        // now runs in the writable transaction instead of the reader.
        TransactionGuard guard(*conn);
        QCOMPARE(conn->selectValue(own).toString(), QStringLiteral("2/7/0"));
    }

    // Inside its own transaction a station sees what another commits meanwhile.
    void otherStationsCommitIsSeenInsideATransaction() {
        TestDatabase db;
        auto station = db.connect();
        auto other = db.connect();
        const QString count = QStringLiteral("select count(*) from PARAM");
        TransactionGuard guard(*station);
        QCOMPARE(station->selectValue(count).toInt(), 0);
        other->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('A', 'B')"));
        // Without a commit in between, the count changes from 0 to 1. A snapshot transaction would
        // still see 0, which is why read committed is required.
        QCOMPARE(station->selectValue(count).toInt(), 1);
    }

    // A statement is prepared once: it survives commits and rollbacks of the transactions it
    // runs in (the monitoring tables show one statement, the same one, all along).
    void statementSurvivesCommitAndRollback() {
        TestDatabase db;
        auto conn = db.connect();
        auto observer = db.connect();
        // The insert is prepared once on conn, while observer is a different attachment that
        // watches it through the monitoring tables.
        SqlQuery insert(conn.get(), QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('SURVIVE', :P)"));
        // list() joins every matching MON$STATEMENT_ID with commas, so a value with no comma means
        // exactly one prepared insert exists.
        const QString statements = QStringLiteral(
            "select list(MON$STATEMENT_ID) from MON$STATEMENTS where MON$SQL_TEXT starting with 'insert into PARAM' "
            "and MON$ATTACHMENT_ID <> current_connection");
        QString id;
        for (int round = 0; round < 3; ++round) {
            TransactionGuard guard(*conn);
            insert.setParam(QStringLiteral("P"), QString::number(round));
            QCOMPARE(insert.execSql(), 1);
            if (round != 1)
                guard.commit(); // round 1 rolls back
            const QString now = observer->selectValue(statements).toString();
            QVERIFY(!now.isEmpty());
            QVERIFY2(!now.contains(QLatin1Char(',')), qPrintable(now));
            if (round == 0)
                id = now;
            // The id from round 0 has to match after every commit and after the rollback in round
            // 1, which shows that no round prepared the insert again.
            QCOMPARE(now, id);
        }
        insert.setParam(QStringLiteral("P"), QStringLiteral("auto"));
        // Outside any guard the same statement runs in an autocommitted transaction.
        insert.execSql();
        QCOMPARE(observer->selectValue(statements).toString(), id);
        // 3 rows: rounds 0 and 2 plus the autocommitted one; the row from round 1 was rolled back.
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from PARAM where GRUPO_PA = 'SURVIVE'")).toInt(), 3);
    }

    // A row held by one station: the other waits; what happens next depends on the holder.
    void waitingOnAnotherStationsRow_data() {
        QTest::addColumn<QString>("holderEnds");
        QTest::addColumn<int>("lockTimeout");
        QTest::addColumn<int>("expected"); // -1: stored; otherwise the error kind
        QTest::newRow("holder rolls back: the waiter proceeds") << "rollback" << 60 << -1;
        QTest::newRow("holder commits a change: update conflict") << "commit" << 60
                                                                  << int(EDatabaseError::Kind::Conflict);
        // A time-out of 1 second makes the waiter give up while the holder still keeps the row;
        // the other two rows use 60 seconds, so they end only because the holder ends.
        QTest::newRow("holder keeps it: lock time-out") << "keep" << 1 << int(EDatabaseError::Kind::LockTimeout);
    }

    void waitingOnAnotherStationsRow() {
        QFETCH(QString, holderEnds);
        QFETCH(int, lockTimeout);
        QFETCH(int, expected);
        TestDatabase db;
        auto holder = db.connect();
        auto waiter = db.connect();
        auto watcher = db.connect();
        // The row is inserted and committed with the value x before the holder locks it, so x is
        // what remains if both the holder and the waiter fail to write.
        holder->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('L', 'ROW', 'x')"));
        waiter->setLockTimeout(lockTimeout);
        // The holder's update stays in an open transaction, and that keeps the row locked until
        // rollback or commit.
        holder->beginTransaction();
        holder->execute(QStringLiteral("update PARAM set VALOR_PA = 'holder' where PARAM_PA = 'ROW'"));

        // -2 means the thread has not finished yet. It cannot be confused with -1 (stored) or with
        // any error kind.
        std::atomic<int> outcome{-2};
        QString text;
        // The waiter's execute blocks until the lock is released or times out, so it has to run on
        // its own thread while this thread ends the holder.
        std::thread station([&] {
            outcome = int(kindOfFailure(
                [&] {
                    waiter->execute(QStringLiteral("update PARAM set VALOR_PA = 'waiter' where PARAM_PA = 'ROW'"));
                },
                &text));
        });
        // The holder must not end before the waiter is blocked, or the waiter would never wait.
        // The loop stops once the watcher sees the waiter's update, or once the thread has already
        // finished, as it can when the 1-second time-out fires first. The quoted fragment matches
        // the literal in the waiter's SQL.
        QTRY_VERIFY_WITH_TIMEOUT(outcome != -2 || waitsOnALock(*watcher, QStringLiteral("'waiter'")), 30000);
        if (holderEnds == QLatin1String("rollback"))
            holder->rollback();
        else if (holderEnds == QLatin1String("commit"))
            holder->commit();
        // In the keep case, joining before the holder's rollback makes the waiter reach its
        // time-out while the row is still held.
        station.join();
        if (holderEnds == QLatin1String("keep"))
            holder->rollback();

        QVERIFY2(outcome.load() == expected, qPrintable(text));
        const QString stored = watcher->selectValue(QStringLiteral("select VALOR_PA from PARAM where PARAM_PA = 'ROW'")).toString();
        // Expected values: a rollback lets the waiter store waiter; a commit keeps holder and the
        // waiter gets the conflict; keep ends with the holder rolled back, so x remains.
        QCOMPARE(stored, expected == -1 ? QStringLiteral("waiter") : holderEnds == "commit" ? QStringLiteral("holder")
                                                                                             : QStringLiteral("x"));
        if (expected == int(EDatabaseError::Kind::LockTimeout)) {
            QVERIFY2(text.contains(QLatin1String("tabela PARAM")), qPrintable(text));
            // The database's own text stays below the sentence, for whoever reads the log.
            QVERIFY2(text.section(QLatin1Char('\n'), 1).contains(QLatin1String("concurrent")), qPrintable(text));
        }
        // The waiter's connection is usable afterwards.
        QCOMPARE(waiter->selectValue(QStringLiteral("select count(*) from PARAM")).toInt(), 1);
    }

    // Failures the operator can act on are said in Portuguese, with the database's text below.
    void failuresTheOperatorCanActOn_data() {
        // The file name is the same in both rows; only whether the file exists and what it holds
        // differs.
        QTest::addColumn<QString>("fileContent"); // empty: no file at all
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("missing file") << "" << int(EDatabaseError::Kind::MissingFile)
                                      << "O arquivo do banco de dados não existe.";
        QTest::newRow("not a database") << "isto não é um banco" << int(EDatabaseError::Kind::NotADatabase)
                                        << "O arquivo indicado não é um banco de dados Firebird.";
    }

    void failuresTheOperatorCanActOn() {
        QFETCH(QString, fileContent);
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        TestDatabase db;
        // A separate file in the test's folder, so the database that db uses is left untouched.
        const QString path = db.folder() + QStringLiteral("/other.fdb");
        if (!fileContent.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileContent.toUtf8().repeated(1000));
        }
        SqlConnection conn(QStringLiteral("failing"));
        // With a server the connection string is the server address, a colon, then the path;
        // otherwise it is the path alone.
        conn.configure(db.usesServer() ? TestDatabase::serverAddress() + QLatin1Char(':') + path : path,
                       TestDatabase::user(), TestDatabase::password());
        try {
            // The error is expected from the first statement, which is the point where the
            // connection attaches.
            conn.selectValue(QStringLiteral("select 1 from RDB$DATABASE"));
            QFAIL("no error");
        } catch (const EDatabaseError& error) {
            QCOMPARE(int(error.kind()), kind);
            // The error text is the sentence, a newline, and then the database's text at the end;
            // the server's error code must not be 0.
            QVERIFY2(error.text().startsWith(sentence + QLatin1Char('\n')), qPrintable(error.text()));
            QVERIFY(error.text().endsWith(error.databaseText()));
            QVERIFY(!error.databaseText().isEmpty());
            QVERIFY(error.gdsCode() != 0);
        }
    }

    // A WIN1252 column cannot hold an emoji: the failure says so and is recognised by its code.
    void textTheColumnCannotHold() {
        TestDatabase db;
        auto conn = db.connect();
        QString text;
        const auto kind = kindOfFailure(
            [&] {
                // U+1F600 is outside WIN1252, so binding it has to fail with TextNotStorable
                // instead of storing a replacement character.
                conn->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('A', 'B', :V)"),
                              {{QStringLiteral("V"), QStringLiteral("caixa \U0001F600")}});
            },
            &text);
        QCOMPARE(kind, EDatabaseError::Kind::TextNotStorable);
        QVERIFY2(text.startsWith(QStringLiteral("O texto contém um caractere")), qPrintable(text));
        // A count of 0 shows the failed insert left no row behind.
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from PARAM")).toInt(), 0);
    }

    // The server goes away under an open connection: the next statement says so, the one after
    // works on a new attachment, and prepared queries prepare again by themselves.
    void serverRestartedUnderAnOpenConnection() {
        TestDatabase db;
        if (!db.usesServer())
            QSKIP("needs the loopback server (label server)");
        auto conn = db.connect();
        // The count query is prepared on the attachment that the restart will break, and it is
        // closed before the restart.
        SqlQuery count(conn.get(), QStringLiteral("select count(*) from PARAM"));
        count.open();
        QCOMPARE(count.value(0).toInt(), 0);
        count.close();

        // The address holds the port after its '/', and that port is what the script receives.
        const QString port = TestDatabase::serverAddress().section(QLatin1Char('/'), 1);
        const QString password = TestDatabase::password(); // stopping removes the server's folder
        // Stop and then start run one after the other, and each must finish within 120 seconds
        // with exit code 0 or the test fails with the script's stderr.
        for (const char* action : {"stop", "start"}) {
            QProcess script;
            // The server comes back with the same SYSDBA password, as a restarted server does.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QV_TEST_FB_PASSWORD"), password);
            script.setProcessEnvironment(environment);
            script.start(QStringLiteral("bash"), {testSourceDir() + QStringLiteral("/scripts/fb-server"),
                                                  QString::fromLatin1(action), port});
            QVERIFY(script.waitForFinished(120000));
            QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
        }

        QString text;
        // The first use after the restart meets the dead attachment and must report
        // LostConnection.
        const auto kind = kindOfFailure([&] { count.open(); }, &text);
        QCOMPARE(kind, EDatabaseError::Kind::LostConnection);
        QVERIFY2(text.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")), qPrintable(text));
        // The second open has to succeed without any call from the test: the connection attaches
        // again and the query prepares itself again.
        count.open();
        QCOMPARE(count.value(0).toInt(), 0);
        // execute returns the number of affected rows.
        QCOMPARE(conn->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('A', 'B')")), 1);
    }
};

// Generates main() for this test object without creating a GUI application.
QTEST_GUILESS_MAIN(TestFirebirdAccess)
#include "tst_firebirdaccess.moc"
