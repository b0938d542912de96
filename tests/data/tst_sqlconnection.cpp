/*
 * Runs the SqlConnection and SqlQuery layer against a fresh TestDatabase in every slot, so no rows
 * or connections carry over from one test to the next. The slots cover named parameters that carry
 * accents and quotes, TransactionGuard undoing work unless committed, and one prepared statement
 * used across several commits. They also cover a select that is closed and reopened seeing another
 * connection's writes, the text carried by EDatabaseError, and row identifiers filled in on the
 * item table.
 */
#include "common/TestDatabase.h"
#include "data/EDatabaseError.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QtTest>

class TestSqlConnection : public QObject {
    Q_OBJECT

private slots:
    void roundTripAccentsAndParameters() {
        TestDatabase db;
        auto conn = db.connect();
        // The value holds accents, an apostrophe and double quotes; sent as a parameter, it must
        // read back unchanged below.
        conn->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (:G, :P, :V)"),
                      {{QStringLiteral("G"), QStringLiteral("GRUPO")},
                       {QStringLiteral("P"), QStringLiteral("NOME")},
                       {QStringLiteral("V"), QStringLiteral("Ação nº 5 ' \"x\"")}});
        // The SQL names the parameters :GRUPO and :param, while setParam uses "grupo" and "PARAM":
        // the test expects parameter names to match regardless of case.
        SqlQuery q(conn.get(), QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA = :GRUPO and PARAM_PA = :param"));
        q.setParam(QStringLiteral("grupo"), QStringLiteral("GRUPO"));
        q.setParam(QStringLiteral("PARAM"), QStringLiteral("NOME"));
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.value(QStringLiteral("VALOR_PA")).toString(), QStringLiteral("Ação nº 5 ' \"x\""));
        // Only one row matches, so a single next() must reach eof.
        q.next();
        QVERIFY(q.eof());
    }

    void transactionGuardRollsBackUnlessCommitted() {
        TestDatabase db;
        auto conn = db.connect();
        {
            // The guard leaves scope without commit(), so the insert must be undone and the count
            // stays 0.
            TransactionGuard guard(*conn);
            conn->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('A', 'B')"));
        }
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from PARAM")).toInt(), 0);
        {
            TransactionGuard guard(*conn);
            conn->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('A', 'B')"));
            // Committing before the scope ends keeps the row, so the count becomes 1.
            guard.commit();
        }
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from PARAM")).toInt(), 1);
    }

    void queryPreparedInTransactionSurvivesCommit() {
        TestDatabase db;
        auto conn = db.connect();
        // Prepared once, outside any transaction, then run under two separate guards and a third
        // time with no guard; all three rows must be counted.
        SqlQuery insert(conn.get(), QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('A', :P)"));
        for (int round = 0; round < 2; ++round) {
            TransactionGuard guard(*conn);
            insert.setParam(QStringLiteral("P"), QString::number(round));
            // execSql returns the number of rows affected, which is 1 for each insert.
            QCOMPARE(insert.execSql(), 1);
            guard.commit();
        }
        insert.setParam(QStringLiteral("P"), QStringLiteral("auto"));
        // With no guard alive, the same prepared statement still runs, and its row is part of the
        // count of 3.
        insert.execSql();
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from PARAM")).toInt(), 3);
    }

    void reopenedSelectSeesOtherConnectionsWork() {
        TestDatabase db;
        auto station = db.connect();
        auto other = db.connect();
        SqlQuery count(station.get(), QStringLiteral("select count(*) from PARAM"));
        count.open();
        QCOMPARE(count.value(0).toInt(), 0);
        // Closing between reads makes the next open run the select again instead of reusing the
        // earlier result.
        count.close();
        other->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA) values ('A', 'B')"));
        count.open();
        QCOMPARE(count.value(0).toInt(), 1);
        count.close();
        // Nothing of the station's is left open that would hold back the other's work.
        other->execute(QStringLiteral("delete from PARAM"));
        count.open();
        QCOMPARE(count.value(0).toInt(), 0);
    }

    void errorsCarryTheDatabaseText() {
        TestDatabase db;
        auto conn = db.connect();
        try {
            conn->execute(QStringLiteral("select * from NO_SUCH_TABLE"));
            QFAIL("no error");
        } catch (const EDatabaseError& e) {
            // The message must name the missing table; if it does not, the actual text is printed
            // with the failure.
            QVERIFY2(e.text().contains(QLatin1String("NO_SUCH_TABLE")), qPrintable(e.text()));
        }
    }

    void itemTriggerAssignsRowIdentifiers() {
        TestDatabase db;
        auto conn = db.connect();
        conn->execute(QStringLiteral("insert into CODCXUNIT_LOTE (ID_CL) values (1)"));
        for (int i = 0; i < 2; ++i)
            conn->execute(QStringLiteral("insert into CODCXUNIT_LOTE_ITENS (ID_LI, ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI) values (0, 1, 5)"));
        // Both items were inserted with ID_LI 0, so two distinct positive values show that each
        // row got its own identifier.
        QCOMPARE(conn->selectValue(QStringLiteral("select count(distinct ID_LI) from CODCXUNIT_LOTE_ITENS where ID_LI > 0")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
