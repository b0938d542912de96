// The generic search window's statement: the filter and order it adds for each kind of column,
// run against a database (what it finds, not how its text reads), and the count over the same rows.

#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "lookup/FindResultModel.h"
#include "lookup/FindSearch.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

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

const QString Clientes = QStringLiteral("Código[cod_CL:INT]=Nome[nome_CL:STR]=");
const QStringList ClienteLines{QStringLiteral("SELECT cod_CL, nome_CL"), QStringLiteral("FROM CLIENTE")};

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TstLookupFindSearch : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("text begins with, any case")
            << Clientes << ClienteLines << 1 << "ab" << false << ok << QStringList{"1", "2"};
        QTest::newRow("sub-search: contains")
            << Clientes << ClienteLines << 1 << "abelha" << true << ok << QStringList{"2", "3"};
        QTest::newRow("percent is just a character")
            << Clientes << ClienteLines << 1 << "10%" << false << ok << QStringList{"4"};
        QTest::newRow("underscore is just a character")
            << Clientes << ClienteLines << 1 << "A_B" << false << ok << QStringList{"6"};
        QTest::newRow("quote is just a character")
            << Clientes << ClienteLines << 1 << "D'AV" << false << ok << QStringList{"8"};
        QTest::newRow("quote in a sub-search")
            << Clientes << ClienteLines << 1 << "'avila &" << true << ok << QStringList{"8"};
        QTest::newRow("backslash is just a character")
            << Clientes << ClienteLines << 1 << "C:\\" << false << ok << QStringList{"9"};
        QTest::newRow("empty text lists every row")
            << Clientes << ClienteLines << 1 << "" << false << ok << all;
        QTest::newRow("number") << Clientes << ClienteLines << 0 << "3" << false << ok << QStringList{"3"};
        QTest::newRow("number with leading zeros")
            << Clientes << ClienteLines << 0 << "007" << false << ok << QStringList{"7"};
        QTest::newRow("number column, empty text")
            << Clientes << ClienteLines << 0 << "" << false << ok << all;
        QTest::newRow("not a number stops the search") << Clientes << ClienteLines << 0 << "12a" << false
                                                       << int(FindStatement::NotNumeric) << QStringList{};
        QTest::newRow("SQL in a number column stops the search")
            << Clientes << ClienteLines << 0 << "1 OR 1=1" << false << int(FindStatement::NotNumeric)
            << QStringList{};

        const QString pedidos = QStringLiteral("Pedido[NUM_PV:INT]=Data[DATA_PV:TIM]=");
        const QStringList pedidoLines{"SELECT NUM_PV, DATA_PV", "FROM PEDVENDA"};
        QTest::newRow("date typed day first")
            << pedidos << pedidoLines << 1 << "04/05/2026" << false << ok << QStringList{"1"};
        QTest::newRow("date that does not exist") << pedidos << pedidoLines << 1 << "31/02/2026" << false
                                                  << int(FindStatement::InvalidDate) << QStringList{};
        QTest::newRow("date with SQL") << pedidos << pedidoLines << 1 << "04/05/2026' OR '1'='1" << false
                                       << int(FindStatement::InvalidDate) << QStringList{};

        // The filter goes before GROUP BY, so it selects rows, and the count counts the groups.
        const QStringList lotes{"SELECT lote_po", "from programacao p", "group by p.lote_po"};
        QTest::newRow("before GROUP BY")
            << "Lote[lote_po:STR]=" << lotes << 0 << "l" << false << ok << QStringList{"L1", "L2"};
        QTest::newRow("GROUP BY, no text")
            << "Lote[lote_po:STR]=" << lotes << 0 << "" << false << ok << QStringList{"L1", "L2", "X1"};
        QTest::newRow("after an empty line") << Clientes << (ClienteLines + QStringList{""}) << 1 << "ab"
                                             << false << ok << QStringList{"1", "2"};
        QTest::newRow("before the configuration's ORDER BY")
            << Clientes << (ClienteLines + QStringList{"ORDER BY nome_CL DESC"}) << 1 << "ab" << false << ok
            << QStringList{"1", "2"};
        QTest::newRow("a join line is not a condition")
            << Clientes
            << QStringList{"SELECT c.cod_CL, c.nome_CL", "FROM CLIENTE c",
                           "LEFT JOIN UF u ON u.UF_UF = c.UF_CL"}
            << 1 << "ab" << false << ok << QStringList{"1", "2"};
        QTest::newRow("WHERE in the FROM line")
            << "Código[cod_re:INT]=Nome[nome_re:STR]="
            << QStringList{"SELECT cod_re, nome_re", "FROM REPRESENTANTE WHERE IDENTIFIC_RE = 'R'"} << 1
            << "jo" << false << ok << QStringList{"1"};
        QTest::newRow("WHERE on a line of its own")
            << "Código[cod_re:INT]=Nome[nome_re:STR]="
            << QStringList{"SELECT cod_re, nome_re", "FROM REPRESENTANTE", "WHERE IDENTIFIC_RE = 'R'"} << 1
            << "jo" << true << ok << QStringList{"1", "2"};
        QTest::newRow("representative column")
            << "Nome[nome_re:COT]=Código[cod_re:INT]="
            << QStringList{"SELECT b.nome_re, b.cod_re", "FROM REPRESENTANTE b"} << 0 << "jo" << false << ok
            << QStringList{"JOANA", "JOSE SILVA"};
    }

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
        if (!st.ok()) {
            QVERIFY(st.sql.isEmpty());
            QVERIFY(!st.message().isEmpty());
            return;
        }

        SqlQuery query(conn_.get(), st.sql);
        query.setParams(st.params);
        query.open();
        QStringList found;
        for (; !query.eof(); query.next())
            found << query.value(0).toString();
        QCOMPARE(sorted(found), sorted(expected));

        SqlQuery count(conn_.get(), st.countSql);
        count.setParams(st.params);
        count.open();
        QCOMPARE(count.value(0).toInt(), expected.size());
    }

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
        auto db = std::make_unique<TestDatabase>();
        auto conn = db->connect();
        {
            TransactionGuard guard(*conn);
            SqlQuery insert(conn.get(), "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (:C, :N)");
            for (int i = 1; i <= 1000; ++i) {
                static const char* const starts[] = {"ABACATE", "abacaxi", "Abelha", "MODAS",
                                                     "zebra",   "ZULU",    ""};
                insert.setParam("C", i);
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
        const FindStatement st = BuildFindStatement(columns, request);
        QCOMPARE(st.orderedColumn, 1);

        // The listing as the database gives it in one go.
        QStringList names;
        QStringList codes;
        SqlQuery all(conn.get(), st.sql);
        for (all.open(); !all.eof(); all.next()) {
            codes << all.value(0).toString();
            names << all.value(1).toString();
        }
        QCOMPARE(names.size(), 1000);

        auto query = std::make_unique<SqlQuery>(conn.get(), st.sql);
        query->open();
        FindResultModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset(std::move(query), FindListing{conn.get(), st.sql, st.listingSql, st.params, 1, true},
                    1000);
        QCOMPARE(model.rowCount(), 1000);
        for (int row : {999, 0, 600, 255, 256, 257, 511, 1})
            QCOMPARE(model.text(row, 1), names.at(row));

        auto firstBeginningWith = [](const QStringList& list, const QString& prefix) {
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).startsWith(prefix, Qt::CaseInsensitive))
                    return i;
            }
            return -1;
        };
        for (const QString prefix : {"ab", "ABACAX", "abel", "m", "Z", "zul", "ZEBRA 3", "qq", " "}) {
            QCOMPARE(model.locate(1, prefix), firstBeginningWith(names, prefix));
            QCOMPARE(model.locate(0, prefix.trimmed().isEmpty() ? "7" : "12"),
                     firstBeginningWith(codes, prefix.trimmed().isEmpty() ? "7" : "12"));
        }
        // What a locate read is the listing's own rows.
        const int row = model.locate(1, "zulu 3");
        QVERIFY(row > 0);
        for (int r = row - 2; r <= row + 2; ++r)
            QCOMPARE(model.text(r, 0), codes.at(r));
    }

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

    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        conn_ = db_->connect();
        for (const char* sql : Rows)
            conn_->execute(QString::fromUtf8(sql));
    }

    void cleanupTestCase() {
        conn_.reset();
        db_.reset();
    }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
};

QTEST_GUILESS_MAIN(TstLookupFindSearch)
#include "tst_lookup_findsearch.moc"
