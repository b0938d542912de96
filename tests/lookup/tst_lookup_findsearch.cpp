// The generic search window's statement: the filter and order it adds for each kind of column,
// run against a database (what it finds, not how its text reads), and the count over the same rows.

#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "lookup/FindResultModel.h"
#include "lookup/FindSearch.h"

#include <QAbstractItemModelTester>
#include <QtTest>
#include <algorithm>

namespace {

// Checks what BuildFindStatement produces by running it, not by reading its SQL text. A descriptor
// parsed by ParseFindDescriptor and a FindRequest go in. The FindRequest carries the configuration
// lines, column, text, sub-search flag, order column and key fields. The resulting status, SQL,
// count SQL and parameters are run against a TestDatabase seeded once from these rows, which
// include names that a LIKE wildcard would wrongly also match. The paging tests feed
// FindResultModel an open query plus a FindListing built from the same statement, then compare
// rows read later, and locate results, with a single pass over st.sql.
const char* const Rows[] = {
    "INSERT INTO CLIENTE (COD_CL, NOME_CL, UF_CL) VALUES (1, 'ABACATE LTDA', 'RS')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL, UF_CL) VALUES (2, 'abelha calcados', 'SP')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (3, 'CASA DA ABELHA')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (4, '10% DESCONTO')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (5, '100 PASSOS')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (6, 'A_B CALCADOS')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (7, 'AXB COUROS')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (8, 'D''AVILA & FILHOS')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (9, 'C:\\PASTA')",
    "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (10, 'CXPASTA')",
    "INSERT INTO PROGRAMACAO (NUM_PO, LOTE_PO) VALUES (1, 'L1')",
    "INSERT INTO PROGRAMACAO (NUM_PO, LOTE_PO) VALUES (2, 'L1')",
    "INSERT INTO PROGRAMACAO (NUM_PO, LOTE_PO) VALUES (3, 'L2')",
    "INSERT INTO PROGRAMACAO (NUM_PO, LOTE_PO) VALUES (4, 'X1')",
    "INSERT INTO PEDVENDA (NUM_PV, DATA_PV) VALUES (1, '2026-05-04')",
    "INSERT INTO PEDVENDA (NUM_PV, DATA_PV) VALUES (2, '2026-04-05')",
    "INSERT INTO PEDVENDA (NUM_PV, DATA_PV) VALUES (3, '2026-05-05')",
    "INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) VALUES (1, 'JOSE SILVA', 'R')",
    "INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) VALUES (2, 'MARIA JOSE', 'R')",
    "INSERT INTO REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) VALUES (3, 'JOANA', 'P')",
};

// A two-column descriptor in the form 'Caption[field:KIND]='. Column 0 is the integer code and
// column 1 the text name. ClienteLines is the configuration SQL that the builder extends with its
// filter and order.
const QString Clientes = QStringLiteral("Código[cod_CL:INT]=Nome[nome_CL:STR]=");
const QStringList ClienteLines{QStringLiteral("SELECT cod_CL, nome_CL"), QStringLiteral("FROM CLIENTE")};

// Takes the list by value and sorts the copy, so found and expected rows compare without depending
// on the order the database returns them.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TstLookupFindSearch : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the descriptor, the configuration lines, the filtered column, the typed text,
    // whether the text may occur anywhere (sub) or only at the start, the expected status and the
    // first-column values the query must return; the count query must return as many.
    void filters_data() {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected"); // first column of the rows found

        const int ok = FindStatement::Ok;
        const QStringList all{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        // The text 'ab' finds rows 1 and 2 whatever their case, but not rows 6 or 7, whose names
        // start with 'A' followed by another character.
        QTest::newRow("text begins with, any case")
            << Clientes << ClienteLines << 1 << "ab" << false << ok << QStringList{"1", "2"};
        // With sub set, 'abelha' is found inside row 3's name as well as at the start of row 2's.
        QTest::newRow("sub-search: contains")
            << Clientes << ClienteLines << 1 << "abelha" << true << ok << QStringList{"2", "3"};
        // A LIKE wildcard would let '10%' also match row 5, whose name starts with '10'; only row
        // 4 holds the percent sign itself.
        QTest::newRow("percent is just a character")
            << Clientes << ClienteLines << 1 << "10%" << false << ok << QStringList{"4"};
        // If '_' matched any single character, 'A_B' would also find row 7, whose second character
        // is 'X'; only row 6 is expected.
        QTest::newRow("underscore is just a character")
            << Clientes << ClienteLines << 1 << "A_B" << false << ok << QStringList{"6"};
        // Row 8's name holds a quote (doubled in the INSERT); typing it must find that row rather
        // than break the statement.
        QTest::newRow("quote is just a character")
            << Clientes << ClienteLines << 1 << "D'AV" << false << ok << QStringList{"8"};
        QTest::newRow("quote in a sub-search")
            << Clientes << ClienteLines << 1 << "'avila &" << true << ok << QStringList{"8"};
        QTest::newRow("backslash is just a character")
            << Clientes << ClienteLines << 1 << "C:\\" << false << ok << QStringList{"9"};
        // No text adds no narrowing: all ten seeded clients come back, and the count is ten.
        QTest::newRow("empty text lists every row")
            << Clientes << ClienteLines << 1 << "" << false << ok << all;
        QTest::newRow("number") << Clientes << ClienteLines << 0 << "3" << false << ok << QStringList{"3"};
        // Leading zeros are read as the number 7, not compared as the text '007'.
        QTest::newRow("number with leading zeros")
            << Clientes << ClienteLines << 0 << "007" << false << ok << QStringList{"7"};
        QTest::newRow("number column, empty text")
            << Clientes << ClienteLines << 0 << "" << false << ok << all;
        // A number column refuses text that does not parse wholly as a number. The status is
        // NotNumeric, and filters then checks that the SQL is empty and a message is set.
        QTest::newRow("not a number stops the search") << Clientes << ClienteLines << 0 << "12a" << false
                                                       << int(FindStatement::NotNumeric) << QStringList{};
        // Text that would widen the condition if pasted into the statement is refused as not
        // numeric too, so no query runs.
        QTest::newRow("SQL in a number column stops the search")
            << Clientes << ClienteLines << 0 << "1 OR 1=1" << false << int(FindStatement::NotNumeric)
            << QStringList{};

        // Orders carry an integer number and a TIM column; the TIM column is filtered from
        // day-first text.
        const QString pedidos = QStringLiteral("Pedido[NUM_PV:INT]=Data[DATA_PV:TIM]=");
        const QStringList pedidoLines{"SELECT NUM_PV, DATA_PV", "FROM PEDVENDA"};
        // A day-first reading finds order 1. Order 2 stores the same day and month swapped, so a
        // month-first reading would have found order 2 instead.
        QTest::newRow("date typed day first")
            << pedidos << pedidoLines << 1 << "04/05/2026" << false << ok << QStringList{"1"};
        // A day the calendar does not have gives InvalidDate and no statement.
        QTest::newRow("date that does not exist") << pedidos << pedidoLines << 1 << "31/02/2026" << false
                                                  << int(FindStatement::InvalidDate) << QStringList{};
        // Anything after a valid date makes the whole text invalid, so the text never reaches the
        // query.
        QTest::newRow("date with SQL") << pedidos << pedidoLines << 1 << "04/05/2026' OR '1'='1" << false
                                       << int(FindStatement::InvalidDate) << QStringList{};

        // The filter goes before GROUP BY, so it selects rows, and the count counts the groups.
        const QStringList lotes{"SELECT lote_po", "from programacao p", "group by p.lote_po"};
        // Four rows fall into three lots. The prefix 'l' keeps the groups L1 and L2 and drops X1,
        // and the count query must return 2, the number of groups, not 3, the number of rows
        // behind them.
        QTest::newRow("before GROUP BY")
            << "Lote[lote_po:STR]=" << lotes << 0 << "l" << false << ok << QStringList{"L1", "L2"};
        QTest::newRow("GROUP BY, no text")
            << "Lote[lote_po:STR]=" << lotes << 0 << "" << false << ok << QStringList{"L1", "L2", "X1"};
        // A trailing empty configuration line must not change where the filter goes.
        QTest::newRow("after an empty line") << Clientes << (ClienteLines + QStringList{""}) << 1 << "ab"
                                             << false << ok << QStringList{"1", "2"};
        // The configuration's own ORDER BY must stay valid with the filter added; found rows are
        // compared sorted, so only which rows return is checked.
        QTest::newRow("before the configuration's ORDER BY")
            << Clientes << (ClienteLines + QStringList{"ORDER BY nome_CL DESC"}) << 1 << "ab" << false << ok
            << QStringList{"1", "2"};
        // The line holds the ON of a LEFT JOIN. A filter ANDed onto that ON would still return
        // every client, so here only clients 1 and 2 may come back.
        QTest::newRow("a join line is not a condition")
            << Clientes
            << QStringList{"SELECT c.cod_CL, c.nome_CL", "FROM CLIENTE c",
                           "LEFT JOIN UF u ON u.UF_UF = c.UF_CL"}
            << 1 << "ab" << false << ok << QStringList{"1", "2"};
        // The configuration already limits rows to IDENTIFIC_RE 'R', which is representatives 1
        // and 2. The typed filter is combined with that condition. So 'jo' finds only
        // representative 1, not representative 3, whose name also starts with 'JO' but whose
        // identifier is 'P'.
        QTest::newRow("WHERE in the FROM line")
            << "Código[cod_re:INT]=Nome[nome_re:STR]="
            << QStringList{"SELECT cod_re, nome_re", "FROM REPRESENTANTE WHERE IDENTIFIC_RE = 'R'"} << 1
            << "jo" << false << ok << QStringList{"1"};
        // The same setup with WHERE on its own line and a sub-search. The text 'jo' also occurs
        // inside representative 2's name, so 1 and 2 are found while 3 stays excluded.
        QTest::newRow("WHERE on a line of its own")
            << "Código[cod_re:INT]=Nome[nome_re:STR]="
            << QStringList{"SELECT cod_re, nome_re", "FROM REPRESENTANTE", "WHERE IDENTIFIC_RE = 'R'"} << 1
            << "jo" << true << ok << QStringList{"1", "2"};
        // A COT column filtered by prefix. Column 0 is the name here, so the expected values are
        // names, and the alias in b.nome_re matches the FROM line's alias.
        QTest::newRow("representative column")
            << "Nome[nome_re:COT]=Código[cod_re:INT]="
            << QStringList{"SELECT b.nome_re, b.cod_re", "FROM REPRESENTANTE b"} << 0 << "jo" << false << ok
            << QStringList{"JOANA", "JOSE SILVA"};
    }

    // Builds the statement from the row's descriptor and request and checks its status. It then
    // runs st.sql and st.countSql with the same st.params and compares the sorted first-column
    // values and the count with the expected list.
    void filters() {
        QFETCH(QString, descriptor);
        QFETCH(QStringList, lines);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, sub);
        QFETCH(int, status);
        QFETCH(QStringList, expected);

        FindRequest request;
        request.sqlLines = lines;
        request.column = column;
        request.text = text;
        request.subSearch = sub;
        const FindStatement st = BuildFindStatement(ParseFindDescriptor(descriptor), request);
        QCOMPARE(int(st.status), status);
        // A refused search must carry no SQL, and it must carry a non-empty message.
        if (!st.ok()) {
            QVERIFY(st.sql.isEmpty());
            QVERIFY(!st.message().isEmpty());
            return;
        }

        SqlQuery query(conn_.get(), st.sql);
        // The main query and the count share one parameter list, so both apply the same filter
        // values.
        query.setParams(st.params);
        query.open();
        QStringList found;
        for (; !query.eof(); query.next())
            found << query.value(0).toString();
        QCOMPARE(sorted(found), sorted(expected));

        // Run over the same rows, the count must equal the number of rows found; under GROUP BY
        // that means the number of groups.
        SqlQuery count(conn_.get(), st.countSql);
        count.setParams(st.params);
        count.open();
        QCOMPARE(count.value(0).toInt(), expected.size());
    }

    // With no text and integer column 0, rows must come back in numeric code order. A text
    // ordering would have put 10 right after 1.
    void orderFollowsTheColumn() {
        FindRequest request;
        request.sqlLines = ClienteLines;
        request.column = 0;
        request.text = QString();
        const QList<FindColumn> columns = ParseFindDescriptor(Clientes);
        SqlQuery query(conn_.get(), BuildFindStatement(columns, request).sql);
        query.open();
        QStringList byCode;
        for (; !query.eof(); query.next())
            byCode << query.value(0).toString();
        QCOMPARE(byCode, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

        // A click on a column title orders by that column, the filter staying as it is.
        request.column = 1;
        request.text = QStringLiteral("a");
        request.orderColumn = 0;
        SqlQuery clicked(conn_.get(), BuildFindStatement(columns, request).sql);
        // The statement is built a second time for its parameters, from the same columns and
        // request.
        clicked.setParams(BuildFindStatement(columns, request).params);
        clicked.open();
        QStringList codes;
        for (; !clicked.eof(); clicked.next())
            codes << clicked.value(0).toString();
        QCOMPARE(codes, (QStringList{"1", "2", "6", "7"}));
    }

    // A listing of more rows than one page: rows read anywhere, in any order, are the rows of the
    // listing, and a locate lands on the first row that begins with the text in any case, whether
    // the database finds it (the ordered text column) or the rows are walked (any other column).
    void pagedResultsAndLocate() {
        // A separate database, so its thousand rows stay apart from the seeded rows the other
        // tests count on.
        auto db = std::make_unique<TestDatabase>();
        auto conn = db->connect();
        {
            // All inserts run in one transaction, committed before any query reads them.
            TransactionGuard guard(*conn);
            SqlQuery insert(conn.get(), "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (:C, :N)");
            for (int i = 1; i <= 1000; ++i) {
                static const char* const starts[] = {"ABACATE", "abacaxi", "Abelha", "MODAS",
                                                     "zebra",   "ZULU",    ""};
                insert.setParam("C", i);
                // Names cycle through starts by i % 7, followed by i % 311. For example, i = 8
                // gives 'abacaxi 8', and i = 6 gives ' 6', whose leading space comes from the
                // empty start. Every 97th code (97, 194, ...) gets a NULL name.
                insert.setParam("N", i % 97 == 0
                                         ? QVariant()
                                         : QVariant(QStringLiteral("%1 %2").arg(starts[i % 7]).arg(i % 311)));
                insert.execSql();
            }
            guard.commit();
        }
        const QList<FindColumn> columns = ParseFindDescriptor(Clientes);
        FindRequest request;
        request.sqlLines = ClienteLines;
        request.column = 1;
        // With cod_CL given as key, the statement fills st.orderKeys, which is handed to the
        // FindListing below.
        request.keyFields = QStringList{"cod_CL"};
        const FindStatement st = BuildFindStatement(columns, request);
        // Filtering column 1 with no text orders the listing by that column.
        QCOMPARE(st.orderedColumn, 1);

        // The listing as the database gives it in one go.
        QStringList names;
        QStringList codes;
        // The reference listing is st.sql read start to finish through one cursor; the model must
        // give these same rows at the same positions.
        SqlQuery all(conn.get(), st.sql);
        for (all.open(); !all.eof(); all.next()) {
            codes << all.value(0).toString();
            names << all.value(1).toString();
        }
        // NULL names read as empty strings here, so all thousand rows are counted.
        QCOMPARE(names.size(), 1000);

        auto query = std::make_unique<SqlQuery>(conn.get(), st.sql);
        query->open();
        FindResultModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model takes ownership of the already opened query. It receives the connection, both
        // statements, the parameters and the order keys of the same FindStatement, plus 1000 as
        // the total row count.
        model.reset(std::move(query),
                    FindListing{conn.get(), st.sql, st.listingSql, st.params, 1, true, st.orderKeys}, 1000);
        QCOMPARE(model.rowCount(), 1000);
        // Rows read in scattered order, among them neighbours such as 255, 256 and 257, must match
        // the one-pass listing position by position.
        for (int row : {999, 0, 600, 255, 256, 257, 511, 1})
            QCOMPARE(model.text(row, 1), names.at(row));

        // The reference for locate: the index of the first listed value that begins with the
        // prefix in any case, or -1 when none does.
        auto firstBeginningWith = [](const QStringList& list, const QString& prefix) {
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).startsWith(prefix, Qt::CaseInsensitive))
                    return i;
            }
            return -1;
        };
        // Column 1 is the ordered column and column 0 is not, so both ways of finding a row are
        // covered. No name begins with 'qq', so that prefix must give -1, and ' ' targets the
        // names that start with a space.
        for (const QString prefix : {"ab", "ABACAX", "abel", "m", "Z", "zul", "ZEBRA 3", "qq", " "}) {
            QCOMPARE(model.locate(1, prefix), firstBeginningWith(names, prefix));
            // For the blank prefix the code column is searched for '7', otherwise for '12'; codes
            // are compared as text.
            QCOMPARE(model.locate(0, prefix.trimmed().isEmpty() ? "7" : "12"),
                     firstBeginningWith(codes, prefix.trimmed().isEmpty() ? "7" : "12"));
        }
        // What a locate read is the listing's own rows.
        const int row = model.locate(1, "zulu 3");
        // After a locate, the rows around the one it found must still hold the listing's codes at
        // their positions.
        QVERIFY(row > 0);
        for (int r = row - 2; r <= row + 2; ++r)
            QCOMPARE(model.text(r, 0), codes.at(r));
    }

    // Many rows share the value the listing is ordered by, across page boundaries: 600 customers
    // of one name, and the orders of 49 customers of one name joined to them. Read a page at a
    // time in any order, or after a locate, every row is listed exactly once, in the listing's
    // own order; a locate lands on the first of the tied rows. Without a usable key the rows come
    // through the one open cursor only, which lists each once as well.
    void tiedValuesAcrossPages_data() {
        // Each row gives the descriptor, the configuration lines and the key fields passed as
        // FindRequest::keyFields.
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("total"); // the key makes the order total

        const QString clientes = QStringLiteral("Código[cod_CL:INT]=Nome[nome_CL:STR]=");
        const QString pedidos = QStringLiteral("Pedido[NUM_PV:INT]=Cliente[NOME_CL:STR]=");
        const QStringList pedidoLines{"SELECT NUM_PV, NOME_CL",
                                      "FROM PEDVENDA p LEFT JOIN CLIENTE c ON c.COD_CL = p.CLIENTE_PV"};
        // cod_CL is unique, so name then code is a total order, and orderKeys must be filled.
        QTest::newRow("customers of one name") << clientes << ClienteLines << QStringList{"cod_CL"} << true;
        QTest::newRow("orders of customers of one name")
            << pedidos << pedidoLines << QStringList{"NUM_PV"} << true;
        // A key written with its table alias must be accepted like the bare field name.
        QTest::newRow("qualified key") << pedidos << QStringList{"SELECT p.NUM_PV, c.NOME_CL", pedidoLines.at(1)}
                                       << QStringList{"p.NUM_PV"} << true;
        // With no key, orderKeys stays empty, and the model must still list each row once through
        // its single cursor.
        QTest::newRow("no key: one cursor") << pedidos << pedidoLines << QStringList{} << false;
        // A key text that is not a plain field name is not used, which leaves orderKeys empty as
        // with no key.
        QTest::newRow("key that is not a field: one cursor")
            << pedidos << pedidoLines << QStringList{"NUM_PV) --"} << false;
    }

    void tiedValuesAcrossPages() {
        QFETCH(QString, descriptor);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, keys);
        QFETCH(bool, total);

        // Stored in an order unlike the codes': customers 1-200 "AAA n", 201-800 "MESMO NOME",
        // 801-1000 "ZZZ n"; order n belongs to customer 150 + 7n mod 100.
        const QString tied = QStringLiteral("MESMO NOME");
        // Returns a customer's name from the three code bands described above. The 'AAA n' names
        // are not zero-padded.
        auto nameOf = [&](int customer) {
            return customer <= 200 ? QStringLiteral("AAA %1").arg(customer)
                   : customer <= 800 ? tied
                                     : QStringLiteral("ZZZ %1").arg(customer);
        };
        auto db = std::make_unique<TestDatabase>();
        auto conn = db->connect();
        {
            TransactionGuard guard(*conn);
            SqlQuery cliente(conn.get(), "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (:C, :N)");
            SqlQuery pedido(conn.get(), "INSERT INTO PEDVENDA (NUM_PV, CLIENTE_PV) VALUES (:P, :C)");
            for (int i = 0; i < 1000; ++i) {
                // 389 and 1000 share no factor, so i = 0..999 gives every code from 1 to 1000
                // exactly once, out of order. For example, i = 0, 1, 2 give codes 1, 390 and 779.
                const int code = (i * 389) % 1000 + 1;
                cliente.setParam("C", code);
                cliente.setParam("N", nameOf(code));
                cliente.execSql();
                pedido.setParam("P", code);
                // 7 and 100 share no factor, so each customer from 150 to 249 gets ten orders.
                // Customers 201 to 249 all have the tied name, so 490 orders list MESMO NOME.
                pedido.setParam("C", 150 + (code * 7) % 100);
                pedido.execSql();
            }
            guard.commit();
        }
        // The descriptor's first caption tells which data row is running: the order listing or the
        // customer listing.
        const bool orders = descriptor.startsWith("Pedido");
        // The listing as it must be: by name, ties by code.
        QList<QPair<QString, int>> expected;
        // QPair sorts by name and then by code, the order the listing must have. For orders, the
        // name is that of the order's customer.
        for (int code = 1; code <= 1000; ++code)
            expected.append({nameOf(orders ? 150 + (code * 7) % 100 : code), code});
        std::sort(expected.begin(), expected.end());
        // Finds the index of the first tied row. For customers it is 200, after the AAA band. For
        // orders it is 510: remainders 0 to 50 (51 values) point at customers up to 200, and each
        // remainder covers ten orders.
        int firstTied = 0;
        while (expected.at(firstTied).first != tied)
            ++firstTied;

        FindRequest request;
        request.sqlLines = lines;
        request.column = 1;
        request.keyFields = keys;
        const FindStatement st = BuildFindStatement(ParseFindDescriptor(descriptor), request);
        // Order keys must exist exactly when the row says the key makes the order total.
        QCOMPARE(st.orderKeys.isEmpty(), !total);
        // Each call opens a new cursor and a new model, so no read order sees what an earlier one
        // fetched.
        auto open = [&] {
            auto query = std::make_unique<SqlQuery>(conn.get(), st.sql);
            query->open();
            auto model = std::make_unique<FindResultModel>();
            model->reset(std::move(query),
                         FindListing{conn.get(), st.sql, st.listingSql, st.params, 1, true, st.orderKeys}, 1000);
            return model;
        };
        // Reads rows in the given order. No code may repeat, each name must be the expected one at
        // its position, codes are checked too when the order is total, and all 1000 codes must be
        // seen.
        auto checkRows = [&](FindResultModel& model, const QList<int>& order, const char* what) {
            QSet<QString> seen;
            for (int row : order) {
                const QString code = model.text(row, 0);
                QVERIFY2(!seen.contains(code), qPrintable(QStringLiteral("%1: code %2 again at row %3")
                                                              .arg(what, code).arg(row)));
                seen.insert(code);
                QCOMPARE(model.text(row, 1), expected.at(row).first);
                if (total)
                    QCOMPARE(code.toInt(), expected.at(row).second);
            }
            QCOMPARE(seen.size(), 1000);
        };
        // Returns the row numbers of the listed pages in page order, stopping at row 1000.
        // checkRows needs 1000 distinct codes, so the four pages used below must cover every row.
        auto pages = [](const QList<int>& numbers) {
            QList<int> rows;
            for (int p : numbers) {
                for (int r = p * FindResultModel::PageSize; r < qMin(1000, (p + 1) * FindResultModel::PageSize); ++r)
                    rows.append(r);
            }
            return rows;
        };
        // Reads pages forward and then in two shuffled orders. Returning at the first failure
        // keeps the report to one read order.
        for (const QList<int>& order : {QList<int>{0, 1, 2, 3}, QList<int>{2, 0, 3, 1}, QList<int>{3, 1, 2, 0}}) {
            auto model = open();
            checkRows(*model, pages(order), "pages");
            if (QTest::currentTestFailed())
                return;
        }
        // A locate first, then every row from the last to the first.
        auto model = open();
        // Only the tied name begins with 'mes', so locate must land on its first row; with a total
        // order, that row holds the lowest tied code.
        const int row = model->locate(1, QStringLiteral("mes"));
        QCOMPARE(row, firstTied);
        if (total)
            QCOMPARE(model->text(row, 0).toInt(), expected.at(firstTied).second);
        // After the locate, reading from the last row back to the first must still list each row
        // once.
        QList<int> backwards;
        for (int r = 999; r >= 0; --r)
            backwards.append(r);
        checkRows(*model, backwards, "after a locate");
    }

    // Each entry has the form 'Caption[field:KIND]=' and may carry '|width/flag' after the kind.
    // An entry whose field is not a plain name, or whose kind is unknown, is dropped and the rest
    // are kept. firstWidth is the first kept column's width, 0 when none is given.
    void descriptor_data() {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("firstWidth");
        QTest::newRow("plain") << "Nome[nome_CL:STR]=CNPJ/CPF[cgc_CL:STR]=Código[cod_CL:INT]="
                               << QStringList{"nome_CL", "cgc_CL", "cod_CL"} << 0;
        QTest::newRow("width and flag")
            << "Nome[nome_CL:STR|120/1]=Data[DATA_PV:TIM]=" << QStringList{"nome_CL", "DATA_PV"} << 120;
        QTest::newRow("qualified field") << "Nome[b.nome_re:COT]=" << QStringList{"b.nome_re"} << 0;
        QTest::newRow("SQL in a field name is left out")
            << "X[cod_CL) or (1=1:INT]=Nome[nome_CL:STR]=" << QStringList{"nome_CL"} << 0;
        QTest::newRow("unknown type is left out")
            << "X[cod_CL:NUM]=Nome[nome_CL:STR]=" << QStringList{"nome_CL"} << 0;
        QTest::newRow("empty") << "" << QStringList{} << 0;
    }

    // Compares the parsed fields in order, and the first column's width when at least one column
    // was parsed.
    void descriptor() {
        QFETCH(QString, descriptor);
        QFETCH(QStringList, fields);
        const QList<FindColumn> columns = ParseFindDescriptor(descriptor);
        QStringList parsed;
        for (const FindColumn& c : columns)
            parsed << c.field;
        QCOMPARE(parsed, fields);
        if (!columns.isEmpty())
            QTEST(columns.first().width, "firstWidth");
    }

    // One database and connection for the tests that do not open their own, seeded from Rows
    // before any test runs.
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        conn_ = db_->connect();
        for (const char* sql : Rows)
            conn_->execute(QString::fromUtf8(sql));
    }

    // The connection is released before the database it was opened on.
    void cleanupTestCase() {
        conn_.reset();
        db_.reset();
    }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstLookupFindSearch)
#include "tst_lookup_findsearch.moc"
