/*
 * Checks SqlTokens, which splits SQL text into a gapless run of tokens, each with a kind, a
 * position, a length and a closed flag, together with the helpers SqlTokenName, SqlFromTable and
 * SqlTargetTable. Each row renders the non-blank tokens as kind[text], so one string checks both
 * the token boundaries and the kinds. The rows cover comments, literals with doubled quotes,
 * quoted names, q-strings with their own delimiters, numbers, parameters, and text that ends
 * inside an open token. Separate cases cut one statement at every length and extract the table
 * read and written by many statement forms.
 */
#include "utils/SqlLexer.h"

#include <QtTest>

namespace {

// Both comment kinds render as "comment", so the rows do not tell line comments from block
// comments; the return after the switch covers any value outside the listed cases.
QString kindName(SqlTokenKind kind) {
    switch (kind) {
    case SqlTokenKind::Word:
        return QStringLiteral("word");
    case SqlTokenKind::QuotedIdentifier:
        return QStringLiteral("name");
    case SqlTokenKind::String:
        return QStringLiteral("text");
    case SqlTokenKind::LineComment:
    case SqlTokenKind::BlockComment:
        return QStringLiteral("comment");
    case SqlTokenKind::Parameter:
        return QStringLiteral("param");
    case SqlTokenKind::Number:
        return QStringLiteral("number");
    case SqlTokenKind::Punctuation:
        return QStringLiteral("punct");
    case SqlTokenKind::Whitespace:
        return QStringLiteral("space");
    }
    return {};
}

// The tokens other than whitespace as kind[text], "!" marking one the text ends inside of.
QString render(const QString& sql, const QList<SqlToken>& tokens) {
    QStringList parts;
    for (const SqlToken& t : tokens) {
        if (t.kind == SqlTokenKind::Whitespace)
            continue;
        // The text is cut from the source with each token's position and length, so a wrong offset
        // shows up as wrong text in the rendering.
        parts << QStringLiteral("%1[%2]%3")
                     .arg(kindName(t.kind), sql.mid(t.position, t.length),
                          t.closed ? QString() : QStringLiteral("!"));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSqlLexer : public QObject {
    Q_OBJECT

private slots:
    void tokens_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The colon inside the line comment starts no parameter, and the comment stops before the
        // newline, which is whitespace.
        QTest::newRow("colon in a line comment")
            << "select 1 -- at 10:30\nfrom T"
            << "word[select] number[1] comment[-- at 10:30] word[from] word[T]";
        QTest::newRow("colon and FROM in a literal") << "'10:30 from X', :A"
                                                     << "text['10:30 from X'] punct[,] param[:A]";
        // A doubled quote is an escape and does not close the token; "||" comes out as two
        // punctuation tokens, not as one operator.
        QTest::newRow("doubled quotes stay inside")
            << "'it''s :X' || \"A\"\"B:C\""
            << "text['it''s :X'] punct[|] punct[|] name[\"A\"\"B:C\"]";
        // '''' is a literal holding one quote, and "" is an empty quoted name.
        QTest::newRow("empty literal and quoted name") << "'''' \"\""
                                                       << "text[''''] name[\"\"]";
        QTest::newRow("comments do not nest") << "/* a /* b */ :X */"
                                              << "comment[/* a /* b */] param[:X] punct[*] punct[/]";
        QTest::newRow("comment openers inside comments")
            << "/* -- */ :A -- /* :B\n:C"
            << "comment[/* -- */] param[:A] comment[-- /* :B] param[:C]";
        QTest::newRow("quote inside a comment") << "-- it's\n:A"
                                                << "comment[-- it's] param[:A]";
        // After q' the opening bracket chooses the closing bracket, and only "}'" ends the string,
        // so the apostrophe in "it's" stays inside.
        QTest::newRow("q-string with a bracket pair") << "q'{it's :X}' || :P"
                                                      << "text[q'{it's :X}'] punct[|] punct[|] param[:P]";
        QTest::newRow("q-string with one delimiter") << "Q'!a'b!'=1"
                                                     << "text[Q'!a'b!'] punct[=] number[1]";
        // With '(' as the opener only ")'" closes: the ")" after "a" is followed by "b" and the
        // "'" after "b" has no ")" before it, so the string runs on to "c)'".
        QTest::newRow("q-string closes at its own delimiter only") << "q'(a)b' c)'x"
                                                                   << "text[q'(a)b' c)'] word[x]";
        // The Q is part of the word AQ, so the quote that follows opens an ordinary literal.
        QTest::newRow("q inside a word is no q-string") << "AQ'x'"
                                                        << "word[AQ] text['x']";
        // The number stops at the colon, and ":30" is a parameter because parameter names may
        // begin with a digit.
        QTest::newRow("parameter after a number") << "10:30"
                                                  << "number[10] param[:30]";
        // A colon with no name after it is punctuation; in "::C" the first colon is punctuation
        // and the second starts the parameter.
        QTest::newRow("lone colon and double colon") << "a : b::C"
                                                     << "word[a] punct[:] word[b] punct[:] param[:C]";
        // The sign in an exponent belongs to the number, but the minus in "2-1" is punctuation
        // between two numbers.
        QTest::newRow("numbers") << "1.5e-3 .5 0x1F 2-1"
                                 << "number[1.5e-3] number[.5] number[0x1F] number[2] punct[-] number[1]";
        QTest::newRow("names with dollar and accents")
            << "rdb$relations.DESCRIÇÃO;"
            << "word[rdb$relations] punct[.] word[DESCRIÇÃO] punct[;]";
        QTest::newRow("parameter with dollar and digits") << ":P$1_x+1"
                                                          << "param[:P$1_x] punct[+] number[1]";

        // Whatever the text ends inside of runs to its end.
        QTest::newRow("unterminated literal") << "select 'abc"
                                              << "word[select] text['abc]!";
        // The final doubled quote is read as an escaped quote, so the literal never closes.
        QTest::newRow("literal ending in a doubled quote") << "'a''"
                                                           << "text['a'']!";
        QTest::newRow("unterminated quoted name") << "\"abc"
                                                  << "name[\"abc]!";
        QTest::newRow("unterminated block comment") << "/* abc :X"
                                                    << "comment[/* abc :X]!";
        QTest::newRow("comment opener alone") << "/*/"
                                              << "comment[/*/]!";
        QTest::newRow("unterminated q-string") << "q'{abc}"
                                               << "text[q'{abc}]!";
        QTest::newRow("q-string without delimiter") << "q'"
                                                    << "text[q']!";
        // A line comment cut off by the end of the text still counts as closed, unlike a block
        // comment.
        QTest::newRow("line comment at the end") << "--"
                                                 << "comment[--]";
        QTest::newRow("colon at the end") << "a:"
                                          << "word[a] punct[:]";
        QTest::newRow("empty") << ""
                               << "";
    }

    // Besides the rendering, every token must start where the previous one ended and be non-empty,
    // and the last must end at the text's size; empty text gives no tokens and at stays 0.
    void tokens() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QList<SqlToken> tokens = SqlTokens(sql);
        QCOMPARE(render(sql, tokens), expected);
        // Every character in exactly one token, in order.
        qsizetype at = 0;
        for (const SqlToken& t : tokens) {
            QCOMPARE(t.position, at);
            QVERIFY(t.length > 0);
            at = t.end();
        }
        QCOMPARE(at, sql.size());
    }

    // Text cut anywhere (an editor's buffer, a truncated log line) still reads to its end.
    void everyCutOfAStatementIsCovered() {
        // A single statement uses every construct, so some cut lands inside each kind of token.
        const QString sql =
            QStringLiteral("update or insert into \"T \"\"x\"\"\" (A) values (:A, 'it''s', q'{a}'||Q'!b!', "
                           "1.5e-3, 0x1F) /* c:1 */ -- d:2\nmatching (A)");
        // The cut runs from 0 through the full length, so it includes both the empty text and the
        // whole statement.
        for (qsizetype cut = 0; cut <= sql.size(); ++cut) {
            const QString text = sql.left(cut);
            qsizetype at = 0;
            for (const SqlToken& t : SqlTokens(text)) {
                QCOMPARE(t.position, at);
                at = t.end();
            }
            QCOMPARE(at, text.size());
            // Called on every prefix only to make sure it returns on partial input; its result is
            // not checked here.
            SqlTargetTable(text);
        }
        // The target is the quoted name with its doubled quotes made single.
        QCOMPARE(SqlTargetTable(sql), QStringLiteral("T \"x\""));
    }

    // Unquoted words come back in upper case, while quoted names keep their case and spaces, have
    // each doubled quote made single and need no closing quote.
    void tokenName_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::newRow("word in upper case") << "lote_Cx"
                                            << "LOTE_CX";
        QTest::newRow("quoted name as written") << "\"Lote x\""
                                                << "Lote x";
        QTest::newRow("doubled quote made single") << "\"A\"\"B\""
                                                   << "A\"B";
        QTest::newRow("unterminated quoted name") << "\"Ab"
                                                  << "Ab";
    }

    void tokenName() {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        const QList<SqlToken> tokens = SqlTokens(sql);
        // Each row must lex to exactly one token, since only the first one is named.
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(SqlTokenName(sql, tokens.first()), name);
    }

    // SqlFromTable gives the table after the top-level FROM, and SqlTargetTable gives the table
    // the statement writes, or the FROM table for a select.
    void tables_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fromTable");
        QTest::addColumn<QString>("targetTable");
        // Unquoted table names come back upper-cased, codcxunit becoming CODCXUNIT.
        QTest::newRow("select") << "select * from codcxunit where CODIGO_CX = :C"
                                << "CODCXUNIT"
                                << "CODCXUNIT";
        // A FROM inside parentheses, as in the function and the sub-select, is skipped; only the
        // FROM at nesting level zero counts, and a later join changes nothing.
        QTest::newRow("FROM inside functions and sub-selects")
            << "select extract(year from D), (select max(X) from B) from T join U on 1 = 1"
            << "T"
            << "T";
        QTest::newRow("FROM in literals and comments")
            << "select 'from X', q'{from Y}' /* from Z */ -- from W\n, \"from V\" from T"
            << "T"
            << "T";
        QTest::newRow("comments between FROM and the table") << "select 1 from /* a */ -- b\n T"
                                                             << "T"
                                                             << "T";
        QTest::newRow("quoted table") << "select 1 from \"Lote \"\"A\"\"\" L"
                                      << "Lote \"A\""
                                      << "Lote \"A\"";
        // When FROM is followed by a parenthesis rather than a name, both results are empty.
        QTest::newRow("derived table") << "select X from (select 1 as X from T)"
                                       << ""
                                       << "";
        // The common table expression's own FROM is inside parentheses, so the main select's FROM
        // gives C.
        QTest::newRow("WITH before the select")
            << "with C as (select ID from B) select * from C join A on A.ID = C.ID"
            << "C"
            << "C";
        QTest::newRow("comment before the statement") << "-- 10:30\n/* x */ select 1 from T"
                                                      << "T"
                                                      << "T";
        // An insert has no FROM of its own, so fromTable is empty while the target is the table
        // after INTO.
        QTest::newRow("insert") << "insert into Lote (A) values (:A)"
                                << ""
                                << "LOTE";
        // In an insert fed by a select, the two results differ: S is read and T is written.
        QTest::newRow("insert from a select") << "INSERT INTO T (A) select A from S"
                                              << "S"
                                              << "T";
        QTest::newRow("update") << "update CODCXUNIT set DATA_CX = :D where CODIGO_CX = :C"
                                << ""
                                << "CODCXUNIT";
        QTest::newRow("update or insert") << "update or insert into PARAM (A, B) values (1, 2) matching (A)"
                                          << ""
                                          << "PARAM";
        QTest::newRow("delete") << "delete from \"Itens\" where ID = 1"
                                << "Itens"
                                << "Itens";
        QTest::newRow("delete with a comment inside") << "delete /* all */ from -- old\nITENS"
                                                      << "ITENS"
                                                      << "ITENS";
        QTest::newRow("merge") << "merge into T using S on T.ID = S.ID when matched then delete"
                               << ""
                               << "T";
        QTest::newRow("execute procedure") << "execute procedure P"
                                           << ""
                                           << "";
        // The FROM inside the block body counts for fromTable, but the block writes no target
        // table.
        QTest::newRow("execute block writing a table") << "execute block as begin delete from T; end"
                                                       << "T"
                                                       << "";
        QTest::newRow("FROM at the end") << "select 1 from"
                                         << ""
                                         << "";
        QTest::newRow("unterminated quoted table") << "select 1 from \"abc"
                                                   << "abc"
                                                   << "abc";
        // The FROM hidden in the unterminated comment is never seen.
        QTest::newRow("unterminated comment") << "select 1 /* from T"
                                              << ""
                                              << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void tables() {
        QFETCH(QString, sql);
        QFETCH(QString, fromTable);
        QFETCH(QString, targetTable);
        QCOMPARE(SqlFromTable(sql), fromTable);
        QCOMPARE(SqlTargetTable(sql), targetTable);
    }
};

QTEST_GUILESS_MAIN(TestSqlLexer)
#include "tst_sqllexer.moc"
