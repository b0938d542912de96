/*
 * Runs FbReadCommittedQuery against a database from TestDatabase and compares it with SqlQuery and
 * with what other connections commit. The tests check that column values and their types match the
 * Qt driver, and that parameters of each type bind. Each new open sees rows committed up to that
 * open, while a cursor already open keeps what it read. The reader's transaction blocks no writer,
 * closing the connection closes the query until the next use, and errors carry the server's text.
 * The helpers insert PARAM rows and count them through a reader, opening and closing around each
 * read.
 */
#include "common/TestDatabase.h"
#include "data/EDatabaseError.h"
#include "data/FbReadCommittedQuery.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QtTest>

namespace {

// One column of each kind (integer, bigint, unscaled and scaled numeric, varchar, char, timestamp,
// date, time) so that each conversion gets compared.
const QString CreateSample = QStringLiteral(
    "create table RC_SAMPLE (ID integer not null primary key, BIG bigint, NUM18 numeric(18,0), "
    "NUM152 numeric(15,2), TXT varchar(40), FIX char(5), TS timestamp, DT date, TM time)");

const QString SelectSample = QStringLiteral(
    "select ID, BIG, NUM18, NUM152, TXT, FIX, TS, DT, TM from RC_SAMPLE where ID = :ID");

const QString CountParam = QStringLiteral("select count(*) as N from PARAM where GRUPO_PA = :GRUPO");

void insertParam(SqlConnection& conn, const QString& group, const QString& name) {
    conn.execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values (:G, :P)"),
                 {{QStringLiteral("G"), group}, {QStringLiteral("P"), name}});
}

// Sets the group, opens, reads N from the single row and closes, so each call is a fresh open of
// the same prepared query.
int countParams(FbReadCommittedQuery& query, const QString& group) {
    query.setParam(QStringLiteral("GRUPO"), group);
    query.open();
    const int n = query.value(QStringLiteral("N")).toInt();
    query.close();
    return n;
}

} // namespace

class TestFbReadCommitted : public QObject {
    Q_OBJECT

private slots:
    // Every column comes back as SqlQuery gives it: same type, same value, NULLs typed.
    void valuesMatchTheQtDriver_data() {
        QTest::addColumn<QString>("insert");
        QTest::newRow("values") << QStringLiteral(
            "insert into RC_SAMPLE values (1, 9000000000123, 123456789012345678, 1234567.89, "
            "'Ação à vista ç', 'AB', '2021-03-05 14:07:31.257', '2021-03-05', '23:59:58.125')");
        QTest::newRow("negative") << QStringLiteral(
            "insert into RC_SAMPLE values (1, -5, -7, -0.01, '', 'ÁÉÍÓÚ', '1900-01-01 00:00:00.001', "
            "'1858-11-17', '00:00:00')");
        QTest::newRow("nulls") << QStringLiteral(
            "insert into RC_SAMPLE (ID) values (1)");
    }
    void valuesMatchTheQtDriver() {
        QFETCH(QString, insert);
        TestDatabase db;
        auto conn = db.connect();
        conn->execute(CreateSample);
        conn->execute(insert);

        // The Qt-driver query gives the reference values.
        SqlQuery qt(conn.get(), SelectSample);
        qt.setParam(QStringLiteral("ID"), 1);
        qt.open();
        QVERIFY(!qt.eof());
        FbReadCommittedQuery rc(conn.get(), SelectSample);
        rc.setParam(QStringLiteral("ID"), 1);
        rc.open();
        QVERIFY(!rc.eof());

        QCOMPARE(rc.fieldCount(), qt.record().count());
        for (int i = 0; i < rc.fieldCount(); ++i) {
            const QString name = qt.record().fieldName(i);
            QCOMPARE(rc.fieldNames().at(i), name);
            QVariant expected = qt.value(i);
            // The Qt driver keeps CHAR's padding to the width in bytes; the reader drops it.
            if (name == QLatin1String("FIX") && !expected.isNull()) {
                QString text = expected.toString();
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                expected = text;
            }
            const QVariant actual = rc.value(name);
            // Types are compared separately so that a NULL of the wrong type fails, not only a
            // wrong value.
            QCOMPARE(actual.metaType(), expected.metaType());
            QCOMPARE(actual.isNull(), expected.isNull());
            QCOMPARE(actual, expected);
        }
        // Only the "values" row checks milliseconds, unpadded CHAR and accented text literally,
        // since agreeing with the driver alone would not prove them.
        if (QTest::currentDataTag() == QLatin1String("values")) {
            QCOMPARE(rc.value(QStringLiteral("TS")).toDateTime().time().msec(), 257);
            QCOMPARE(rc.value(QStringLiteral("FIX")).toString(), QStringLiteral("AB"));
            QCOMPARE(rc.value(QStringLiteral("TXT")).toString(), QStringLiteral("Ação à vista ç"));
        }
        // Past the single row the reader is at eof and returns an invalid value.
        rc.next();
        QVERIFY(rc.eof());
        QVERIFY(!rc.value(0).isValid());
    }

    // Parameters of each type reach the statement: the row is found through every column.
    void parametersOfEachType_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << "ID" << QVariant(1);
        QTest::newRow("bigint") << "BIG" << QVariant(qlonglong(9000000000123));
        QTest::newRow("numeric 18,0") << "NUM18" << QVariant(qlonglong(123456789012345678));
        QTest::newRow("numeric 15,2") << "NUM152" << QVariant(1234567.89);
        QTest::newRow("varchar") << "TXT" << QVariant(QStringLiteral("Ação à vista ç"));
        QTest::newRow("char") << "FIX" << QVariant(QStringLiteral("AB"));
        QTest::newRow("timestamp") << "TS" << QVariant(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 31, 257)));
        QTest::newRow("date") << "DT" << QVariant(QDate(2021, 3, 5));
        QTest::newRow("time") << "TM" << QVariant(QTime(23, 59, 58, 125));
        QTest::newRow("text for a number") << "ID" << QVariant(QStringLiteral("1"));
    }
    void parametersOfEachType() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TestDatabase db;
        auto conn = db.connect();
        conn->execute(CreateSample);
        conn->execute(QStringLiteral(
            "insert into RC_SAMPLE values (1, 9000000000123, 123456789012345678, 1234567.89, "
            "'Ação à vista ç', 'AB', '2021-03-05 14:07:31.257', '2021-03-05', '23:59:58.125')"));
        // The ':X' inside quotes must stay literal text and not become a parameter, while :V
        // appears twice and one setParam binds both. The name "v" is lower case, so parameter
        // names match case-insensitively.
        FbReadCommittedQuery rc(conn.get(),
                                QStringLiteral("select ID, ':X' as T from RC_SAMPLE where %1 = :V or :V is null")
                                    .arg(column));
        rc.setParam(QStringLiteral("v"), value);
        rc.open();
        QVERIFY(!rc.eof());
        QCOMPARE(rc.value(QStringLiteral("ID")).toInt(), 1);
        QCOMPARE(rc.value(QStringLiteral("T")).toString(), QStringLiteral(":X"));
        rc.close();
        // With NULL the equality fails but "is null" holds, so the row is still returned.
        rc.setParam(QStringLiteral("V"), QVariant()); // NULL matches through "is null"
        rc.open();
        QVERIFY(!rc.eof());
    }

    // The same prepared statement sees a row another station committed after its first open.
    void reopenSeesOtherConnectionsCommits() {
        TestDatabase db;
        auto station = db.connect();
        auto other = db.connect();
        FbReadCommittedQuery count(station.get(), CountParam);
        QCOMPARE(countParams(count, QStringLiteral("G")), 0);
        insertParam(*other, QStringLiteral("G"), QStringLiteral("A"));
        // The row committed by the other connection after the first open is seen on the next open
        // of the same prepared statement.
        QCOMPARE(countParams(count, QStringLiteral("G")), 1);
        // Still open: the next open of a second query in the same transaction sees more.
        count.setParam(QStringLiteral("GRUPO"), QStringLiteral("G"));
        count.open();
        insertParam(*other, QStringLiteral("G"), QStringLiteral("B"));
        FbReadCommittedQuery second(station.get(), CountParam);
        QCOMPARE(countParams(second, QStringLiteral("G")), 2);
        // The second reader opened after insert B counts 2, while the cursor opened before it
        // still holds the 1 it read.
        QCOMPARE(count.value(0).toInt(), 1);
    }

    void writesOfTheSameConnectionAreVisible() {
        TestDatabase db;
        auto conn = db.connect();
        FbReadCommittedQuery count(conn.get(), CountParam);
        QCOMPARE(countParams(count, QStringLiteral("G")), 0);
        insertParam(*conn, QStringLiteral("G"), QStringLiteral("A"));
        QCOMPARE(countParams(count, QStringLiteral("G")), 1);
        {
            // A write committed through an explicit transaction on the same connection must be
            // seen by the reader's next open.
            TransactionGuard guard(*conn);
            insertParam(*conn, QStringLiteral("G"), QStringLiteral("B"));
            guard.commit();
        }
        QCOMPARE(countParams(count, QStringLiteral("G")), 2);
    }

    // The kept transaction locks nothing: another station updates the row just read, even
    // with the cursor still open on it, and commits.
    void keptTransactionBlocksNoWriter() {
        TestDatabase db;
        auto station = db.connect();
        auto other = db.connect();
        insertParam(*other, QStringLiteral("G"), QStringLiteral("A"));
        FbReadCommittedQuery read(station.get(),
                                  QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA = :G"));
        read.setParam(QStringLiteral("G"), QStringLiteral("G"));
        read.open();
        QVERIFY(!read.eof());
        {
            TransactionGuard guard(*other);
            // The update hits one row and commits while the reader's cursor is still open on that
            // row.
            QCOMPARE(other->execute(QStringLiteral("update PARAM set VALOR_PA = 'novo' where GRUPO_PA = 'G'")), 1);
            guard.commit();
        }
        read.close();
        read.open();
        QCOMPARE(read.value(0).toString(), QStringLiteral("novo"));
        read.close();
        // Deleting the row afterwards succeeds too, so nothing is still held once the reader is
        // closed.
        QCOMPARE(other->execute(QStringLiteral("delete from PARAM")), 1);
    }

    // Closing really detaches (Firebird refuses while a transaction runs on the attachment),
    // and the query prepares again on the next attachment.
    void closingAndReopeningTheConnection() {
        TestDatabase db;
        auto conn = db.connect();
        auto observer = db.connect();
        // Counts user attachments other than the observer's own, so 1 means conn is attached and 0
        // means it detached.
        const QString attachments = QStringLiteral(
            "select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
            "and MON$ATTACHMENT_ID <> current_connection");
        FbReadCommittedQuery count(conn.get(), CountParam);
        QCOMPARE(countParams(count, QStringLiteral("G")), 0);
        QCOMPARE(observer->selectValue(attachments).toInt(), 1);
        count.setParam(QStringLiteral("GRUPO"), QStringLiteral("G"));
        count.open(); // left open across the close
        // The connection is closed while count still has a cursor open; the checks show it really
        // detached and the query reports itself closed.
        conn->close();
        QVERIFY(!conn->isOpen());
        QCOMPARE(observer->selectValue(attachments).toInt(), 0);
        QVERIFY(!count.isOpen());
        // execute reopens the connection, and the next open of count prepares again on the new
        // attachment and sees the row.
        insertParam(*conn, QStringLiteral("G"), QStringLiteral("A")); // reopens
        QCOMPARE(countParams(count, QStringLiteral("G")), 1);
        // The connection goes first; the query outlives it without touching it.
        conn.reset();
    }

    void badSqlCarriesFirebirdsText() {
        TestDatabase db;
        auto conn = db.connect();
        FbReadCommittedQuery query(conn.get(), QStringLiteral("select * from NO_SUCH_TABLE"));
        try {
            query.open();
            QFAIL("no error");
        } catch (const EDatabaseError& e) {
            // The message must name both the server's error and the table; qPrintable puts the
            // full text in the failure output.
            QVERIFY2(e.text().contains(QLatin1String("Table unknown")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QLatin1String("NO_SUCH_TABLE")), qPrintable(e.text()));
        }
        // The connection and its reader stay usable.
        query.setSql(CountParam);
        // The same query object takes new SQL after the failed open and works normally.
        QCOMPARE(countParams(query, QStringLiteral("G")), 0);
    }

    void blobColumnsAreRefused() {
        TestDatabase db;
        auto conn = db.connect();
        FbReadCommittedQuery query(conn.get(), QStringLiteral("select RDB$DESCRIPTION from RDB$DATABASE"));
        // Selecting a blob column makes open throw EDatabaseError.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.open());
    }
};

QTEST_GUILESS_MAIN(TestFbReadCommitted)
#include "tst_fbreadcommitted.moc"
