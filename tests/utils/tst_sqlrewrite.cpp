/*
 * Checks three SQL text helpers. IsSqlIdentifier tells whether a name may be placed into SQL.
 * RemoveParenthesisGroups cuts balanced parenthesis groups found from a given position on.
 * RemoveUnusedJoins empties each join line whose alias, or whose table name when there is no
 * alias, appears nowhere else, and repeats this until no more lines go. Before removing joins it
 * moves join keywords and WHERE that follow a space onto lines of their own and collapses blank
 * lines. A join survives if it does not stand whole on one line, or if it uses USING or a derived
 * table.
 */
#include "utils/SqlRewrite.h"

#include <QtTest>

class TestSqlRewrite : public QObject {
    Q_OBJECT

private slots:
    void sqlIdentifier_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Letters, digits, underscore and $ are accepted; anything else rejects the whole name,
        // including blanks, punctuation, quotes and accented letters.
        QTest::newRow("generator") << "ID_CODCXUNIT_LOTE" << true;
        QTest::newRow("lower case and dollar") << "rdb$database" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank inside") << "ID CL" << false;
        QTest::newRow("statement smuggled in") << "X, 1) from rdb$database; --" << false;
        QTest::newRow("quote") << "A'B" << false;
        QTest::newRow("accented letter") << "AÇÃO" << false;
    }

    void sqlIdentifier() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(IsSqlIdentifier(name), accepted);
    }

    // Every balanced group that opens at or after pos is removed along with the groups nested in
    // it, so "f(a, (b)) + g(c)" from 1 becomes "f + g".
    void removeParenthesisGroups_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one group") << QStringLiteral("a(b)c") << 1 << QStringLiteral("ac");
        QTest::newRow("nested") << QStringLiteral("a(b(c)d)e") << 1 << QStringLiteral("ae");
        QTest::newRow("nested and later groups")
            << QStringLiteral("f(a, (b)) + g(c)") << 1 << QStringLiteral("f + g");
        // From 4 only "(b)" is cut; "(a)" opens before pos and stays.
        QTest::newRow("groups before pos stay") << QStringLiteral("(a) (b)") << 4 << QStringLiteral("(a) ");
        // A group that never closes is left as it is.
        QTest::newRow("unclosed group stays") << QStringLiteral("a(b") << 1 << QStringLiteral("a(b");
        // The stray ")" before pos does not unbalance anything; "(c)" opens at 3 and is cut.
        QTest::newRow("stray close before pos") << QStringLiteral("a)b(c)") << 3 << QStringLiteral("a)b");
    }
    void removeParenthesisGroups() {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(QString, expected);
        QCOMPARE(RemoveParenthesisGroups(text, pos), expected);
    }

    void removeUnusedJoins_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");

        // The select list is filled in per row, so TP is referenced only when a row puts
        // TP.DESC_TP there.
        const QString orders =
            QStringLiteral("select PV.NUMERO_PV, %1\r\n"
                           "from PEDVENDA PV\r\n"
                           "inner join CLIENTE C on C.COD_CL = PV.CODCLI_PV\r\n"
                           "left join TABELA_PRECOS TP on TP.ID_TP = PV.TABELA_PRECOS_PV\r\n"
                           "where PV.NUMERO_PV > 0");
        // The TP line loses its text and its \r but keeps its \n, which leaves "\r\n\nwhere".
        QTest::newRow("unreferenced join line goes")
            << orders.arg(QStringLiteral("C.NOME_CL"))
            << QStringLiteral("select PV.NUMERO_PV, C.NOME_CL\r\n"
                              "from PEDVENDA PV\r\n"
                              "inner join CLIENTE C on C.COD_CL = PV.CODCLI_PV\r\n"
                              "\nwhere PV.NUMERO_PV > 0");
        QTest::newRow("referenced joins stay") << orders.arg(QStringLiteral("C.NOME_CL, TP.DESC_TP"))
                                               << orders.arg(QStringLiteral("C.NOME_CL, TP.DESC_TP"));
        // The joins and WHERE are first moved onto new lines, each "\r\n" placed before the space,
        // and then the unused TAB T line is emptied.
        QTest::newRow("joins on one line are split first")
            << QStringLiteral("select C.NOME from PEDVENDA PV inner join CLIENTE C on C.ID = PV.ID left join "
                              "TAB T on T.ID = PV.T where PV.X = 1")
            << QStringLiteral("select C.NOME from PEDVENDA PV\r\n inner join CLIENTE C on C.ID = PV.ID\r\n "
                              "\n where PV.X = 1");
        QTest::newRow("upper-case keywords")
            << QStringLiteral("SELECT A.N FROM A\nLEFT JOIN C ON C.ID = A.ID")
            << QStringLiteral("SELECT A.N FROM A\n");
        // C is referenced only by its own line, so it goes first; B was referenced only by the C
        // line, so a second pass removes it too.
        QTest::newRow("chain goes in two passes")
            << QStringLiteral("select A.N from A\nleft join B on B.ID = A.ID\nleft join C on C.ID = B.ID")
            << QStringLiteral("select A.N from A\n\n");

        // Alias rules.
        QTest::newRow("alias after AS used")
            << QStringLiteral("select Y.N from B\nleft join X as Y on Y.A = B.A")
            << QStringLiteral("select Y.N from B\nleft join X as Y on Y.A = B.A");
        QTest::newRow("alias after AS unused, table name used")
            << QStringLiteral("select X.N from B\nleft join X as Y on Y.A = B.A")
            << QStringLiteral("select X.N from B\n");
        QTest::newRow("no alias: table name used")
            << QStringLiteral("select X.N from B\nleft join X on X.A = B.A")
            << QStringLiteral("select X.N from B\nleft join X on X.A = B.A");
        QTest::newRow("no alias: table name unused")
            << QStringLiteral("select B.N from B\nleft join X on X.A = B.A\nwhere B.K = 1")
            << QStringLiteral("select B.N from B\n\nwhere B.K = 1");
        // The argument list is passed over when the alias is looked for, so S is the alias, and
        // since S is unused the line goes even though A.ID appears in the arguments.
        QTest::newRow("procedure arguments ignored")
            << QStringLiteral("select A.N from A\nleft join SALDO(A.ID, 1) S on S.ID = A.ID")
            << QStringLiteral("select A.N from A\n");

        // Joins that do not stand whole on their line always stay.
        const auto stays = [](const char* name, const QString& statement) {
            QTest::newRow(name) << statement << statement;
        };
        // The alias, the ON and the whole condition must all be on the join's line; otherwise the
        // join is kept.
        stays("alias alone, condition on next line",
              QStringLiteral("select B.N from B\nleft join X Y\n  on Y.A = B.A\nwhere B.K = 1"));
        stays("table alone, alias on next line",
              QStringLiteral("select B.N from B\nleft join X\n  Y on Y.A = B.A"));
        stays("AS alias, condition on next line",
              QStringLiteral("select B.N from B\nleft join X as Y\n on Y.A = B.A"));
        stays("condition continues on next line",
              QStringLiteral("select B.N from B\nleft join X Y on Y.A = B.A\n and B.K = 1\nwhere B.K = 2"));
        stays("USING instead of ON", QStringLiteral("select A.N from A\nleft join C using (ID)"));
        stays("derived table",
              QStringLiteral("select A.N from A\nleft join (select ID from B) D on D.ID = A.ID"));
        // The join is split onto its own line but kept, because its line also closes the
        // sub-select and carries more conditions.
        QTest::newRow("join inside a subquery that closes on its line")
            << QStringLiteral("select A.N from A\nwhere A.ID in (select B.ID from B left join C on C.ID = "
                              "B.ID) and A.K = 1")
            << QStringLiteral("select A.N from A\nwhere A.ID in (select B.ID from B\r\n left join C on C.ID "
                              "= B.ID) and A.K = 1");

        // Statements without joins.
        QTest::newRow("no join: where split off") << QStringLiteral("select A from B where A = 1")
                                                  << QStringLiteral("select A from B\r\n where A = 1");
        // Two line breaks in a row collapse to one.
        QTest::newRow("no join: blank lines reduced")
            << QStringLiteral("select A\r\n\r\nfrom B") << QStringLiteral("select A\r\nfrom B");
        // Only a space before WHERE triggers the split; a tab does not.
        QTest::newRow("no join: where after a tab stays") << QStringLiteral("select A from B\twhere A = 1")
                                                          << QStringLiteral("select A from B\twhere A = 1");
        // Keywords inside a literal are not taken as a join, but the real WHERE is still split
        // off.
        QTest::newRow("keywords inside a literal untouched")
            << QStringLiteral("select A.N from A where A.OBS = 'x left join Y on Y.A = A.A' and A.K = 1")
            << QStringLiteral("select A.N from A\r\n where A.OBS = 'x left join Y on Y.A = A.A' and A.K = 1");
        // Inside comments neither the joins nor the WHERE cause any change.
        stays("keywords inside comments untouched",
              QStringLiteral("select A.N from A -- left join Y on Y.A = A.A where\n/* inner join Z on Z.A = A.A */"));
        // The apostrophe inside the q-string does not open a literal, so the join after it is
        // still found and removed.
        QTest::newRow("q-string with an apostrophe hides no join")
            << QStringLiteral("select A.N, q'{it's}' from A\nleft join C on C.ID = A.ID")
            << QStringLiteral("select A.N, q'{it's}' from A\n");
        // A join line that ends inside a block comment or a literal is never removed.
        stays("join line ending inside a block comment",
              QStringLiteral("select A.N from A\nleft join C on C.ID = A.ID /* was:\n"
                             "left join D on D.ID = A.ID */\nwhere A.K = 1"));
        stays("join line ending inside a literal",
              QStringLiteral("select A.N from A\nleft join C on C.ID = A.ID and C.T = 'x\nwhere'"));
        QTest::newRow("empty") << QString() << QString();
    }
    void removeUnusedJoins() {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(RemoveUnusedJoins(statement), expected);
    }
};

QTEST_GUILESS_MAIN(TestSqlRewrite)
#include "tst_sqlrewrite.moc"
