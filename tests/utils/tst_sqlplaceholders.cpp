/*
 * Checks FindSqlPlaceholders, which reports each :name parameter in the order it appears, repeats
 * included, as the colon's offset, a length that counts the colon, and the name without the colon.
 * Colons inside comments, literals, quoted names and q-strings are skipped, and an unterminated
 * comment or literal hides everything after it.
 */
#include "data/SqlPlaceholders.h"

#include <QtTest>

class TestSqlPlaceholders : public QObject {
    Q_OBJECT

private slots:
    // Each placeholder as position:length:name.
    void placeholders_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // "select * from T where A = " is 26 characters, so the first :A sits at 26 with length 2.
        QTest::newRow("plain, repeats kept") << "select * from T where A = :A and (:b is null or B = :b)"
                                             << "26:2:A 34:2:b 52:2:b";
        QTest::newRow("time in a line comment") << "select * from T -- at 10:30\nwhere A = :A"
                                                << "38:2:A";
        QTest::newRow("block comment") << "/* :X\n:Y */ :Z"
                                       << "12:2:Z";
        QTest::newRow("literal and quoted name") << "select ':X', \"A:B\" from T where C = :C"
                                                 << "36:2:C";
        QTest::newRow("doubled quote inside a literal") << "'it''s :X' = :Y"
                                                        << "13:2:Y";
        QTest::newRow("q-string with an apostrophe") << "q'{it's :X}' = :Y"
                                                     << "15:2:Y";
        // Outside any comment, "10:30" gives the parameter 30 at offset 2 with length 3.
        QTest::newRow("outside any comment a time is a parameter") << "10:30"
                                                                   << "2:3:30";
        QTest::newRow("unterminated comment") << ":A /* :B"
                                              << "0:2:A";
        QTest::newRow("unterminated literal") << ":A ' :B"
                                              << "0:2:A";
        // As before: the block's own variables are read as parameters too.
        QTest::newRow("execute block body") << "execute block as declare i integer = 0; begin i = :i + 1; end"
                                            << "50:2:i";
    }

    void placeholders() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // An empty result joins to an empty string, which matches rows that expect nothing.
        QStringList found;
        for (const SqlPlaceholder& p : FindSqlPlaceholders(sql))
            found << QStringLiteral("%1:%2:%3").arg(p.position).arg(p.length).arg(p.name);
        QCOMPARE(found.join(QLatin1Char(' ')), expected);
    }
};

QTEST_GUILESS_MAIN(TestSqlPlaceholders)
#include "tst_sqlplaceholders.moc"
