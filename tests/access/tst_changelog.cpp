// The change-log writers on a fresh database: LogChanges over row images (with the special
// cases), the cut lengths, TdmLog, and log and change committed together or not at all.
#include "access/ChangeLog.h"
#include "access/UDmLog.h"
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/DeltaRecord.h"
#include "data/DisplayFormat.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "data/UpdateTransaction.h"

#include <QtTest>

namespace {

// One column of a row image: its name, its type and its values before and after the change.
struct Column {
    QString name;
    FieldType type;
    QVariant before;
    QVariant after;
};

using Columns = QList<Column>;

// Flags every column InUpdate|InWhere. An insert gets null before-values and a delete gets null
// after-values, whatever the Column holds, so a test row can list both sides once and reuse them
// for every kind.
DeltaRecord image(DeltaRecord::Kind kind, const QList<Column>& columns) {
    QStringList names;
    std::vector<FieldType> types;
    std::vector<ProviderFlags> flags;
    std::vector<QVariant> before, after;
    for (const Column& c : columns) {
        names << c.name;
        types.push_back(c.type);
        flags.push_back(ProviderFlags(InUpdate | InWhere));
        before.push_back(kind == DeltaRecord::Kind::Insert ? QVariant() : c.before);
        after.push_back(kind == DeltaRecord::Kind::Delete ? QVariant() : c.after);
    }
    return DeltaRecord(kind, 1, names, types, flags, before, after);
}

// One LOG_ALTERACOES row read as texts; hasDate only records whether DATA_LA was non-null.
struct LogRow {
    QString key, table, column, user, before, after;
    bool hasDate;
};

} // namespace

// Registered so that Columns can be a QTest data column.
Q_DECLARE_METATYPE(Columns)

class TestChangeLog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;

    // Reads every log row in ID_LA order, so tests can compare rows by index in the order they
    // were written.
    QList<LogRow> logRows() {
        QList<LogRow> rows;
        SqlQuery q(conn_.get(), "select CHAVE_LA, ARQ_LA, CAMPO_LA, USUARIO_LA, VRANT_LA, VRATU_LA, DATA_LA "
                                "from LOG_ALTERACOES order by ID_LA");
        for (q.open(); !q.eof(); q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).isValid() && !q.value(6).isNull()});
        q.close();
        return rows;
    }

private slots:
    // QtTest calls this before each test function and each data row, so every case starts on a
    // fresh database with no log rows.
    void init() {
        db_ = std::make_unique<TestDatabase>();
        conn_ = db_->connect();
    }
    // The connection is closed and released before the database it belongs to.
    void cleanup() {
        conn_->close();
        conn_.reset();
        db_.reset();
    }

    // LogChanges over row images: each row of the table is one written delta record and the
    // records it must leave, as "key / column / before > after".
    void logChanges_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("kind");
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<QStringList>("expected");
        // The kinds travel as int because the data column is int; logChanges casts them back.
        const auto modify = int(DeltaRecord::Kind::Modify);
        const auto insert = int(DeltaRecord::Kind::Insert);
        const auto remove = int(DeltaRecord::Kind::Delete);
        // COD_CL unchanged, NOME_CL changed, FANTASIA_CL equal, CIDADE_CL null on both sides,
        // UF_CL null to MG. Only NOME_CL and UF_CL are logged, keyed by 7, with the null
        // before-value shown as an empty text.
        const Columns client{{"COD_CL", FieldType::Integer, 7, 7},
                             {"NOME_CL", FieldType::String, "ANA", "BIA"},
                             {"FANTASIA_CL", FieldType::String, "X", "X"},
                             {"CIDADE_CL", FieldType::String, QVariant(), QVariant()},
                             {"UF_CL", FieldType::String, QVariant(), "MG"}};
        QTest::newRow("modified: one record per changed column, primary key")
            << "CLIENTE" << modify << client << QStringList{"7 / NOME_CL / ANA > BIA", "7 / UF_CL /  > MG"};
        // A changed key is logged under its old value 7, and the unchanged NOME_CL adds nothing.
        QTest::newRow("modified key: logged under the row it was")
            << "CLIENTE" << modify
            << Columns{{"COD_CL", FieldType::Integer, 7, 9}, {"NOME_CL", FieldType::String, "ANA", "ANA"}}
            << QStringList{"7 / COD_CL / 7 > 9"};
        QTest::newRow("modified: same text, nothing")
            << "CLIENTE" << modify << Columns{{"COD_CL", FieldType::Integer, 7, 7}, {"NOME_CL", FieldType::String, "A", "A"}}
            << QStringList{};
        // 150 characters before the change are cut to 100 in VRANT_LA, while the short after-value
        // stays whole.
        QTest::newRow("modified: value cut to 100")
            << "CLIENTE" << modify
            << Columns{{"COD_CL", FieldType::Integer, 8, 8}, {"NOME_CL", FieldType::String, QString(150, 'a'), "b"}}
            << QStringList{"8 / NOME_CL / " + QString(100, 'a') + " > b"};
        // TABELA is keyed by NUM_TA and COD_TA joined with "|", giving "01|AB". An insert or
        // delete writes one record with INSERIDO or EXCLUIDO in column, before and after. The
        // lower-case name still finds the key fields and is logged as given, since logChanges
        // compares ARQ_LA with the table text.
        const Columns code{{"NUM_TA", FieldType::String, "01", "01"},
                           {"COD_TA", FieldType::String, "AB", "AB"},
                           {"DESC_TA", FieldType::String, "X", "X"}};
        QTest::newRow("inserted: key-field table, lower-case name")
            << "tabela" << insert << code << QStringList{"01|AB / INSERIDO / INSERIDO > INSERIDO"};
        QTest::newRow("deleted: key-field table")
            << "TABELA" << remove << code << QStringList{"01|AB / EXCLUIDO / EXCLUIDO > EXCLUIDO"};
        // ITENSPV_EMBALAGEM is keyed by its first three columns, and before and after carry
        // NUMERACAO_IT and QTPARES_IT, the same for insert and delete.
        const Columns packaging{{"PEDIDO_IT", FieldType::Integer, 100, 100}, {"ITEM_IT", FieldType::Integer, 1, 1},
                                {"ORDEM_IT", FieldType::Integer, 2, 2},     {"NUMERACAO_IT", FieldType::String, "38", "38"},
                                {"QTPARES_IT", FieldType::Integer, 12, 12}};
        QTest::newRow("packaging inserted: size and pairs")
            << "ITENSPV_EMBALAGEM" << insert << packaging << QStringList{"100|1|2 / INSERIDO / 38 > 12"};
        QTest::newRow("packaging deleted: size and pairs")
            << "ITENSPV_EMBALAGEM" << remove << packaging << QStringList{"100|1|2 / EXCLUIDO / 38 > 12"};
        const QDate date(2024, 3, 15);
        // For a LANCTO insert or delete the before-text holds the formatted date and value and the
        // after-text is empty. The value is 1234.5 on delete and 99.0 on insert, because image
        // empties the other side. A modify is keyed by CODLANCTO_LA alone and logs only VALOR_LA.
        const Columns entry{{"CODLANCTO_LA", FieldType::Integer, 55, 55}, {"DOCTO_LA", FieldType::String, "D1", "D1"},
                            {"FILIAL_LA", FieldType::Integer, 1, 1},        {"CONTA_LA", FieldType::String, "C", "C"},
                            {"DEBCRED_LA", FieldType::String, "D", "D"},    {"DATA_LA", FieldType::Date, date, date},
                            {"VALOR_LA", FieldType::Float, 1234.5, 99.0}};
        // The expected texts are built with DisplayFormat instead of being written out, so they
        // follow its formatting.
        const QString dateText = DisplayFormat::format(date, FieldType::Date, 0, {});
        const auto money = [](double v) { return DisplayFormat::formatNumber(v, QStringLiteral("#,###,##0.00")); };
        QTest::newRow("entry deleted: date and value")
            << "LANCTO" << remove << entry
            << QStringList{"55|D1|1|C|D / EXCLUIDO / Data: " + dateText + " - Valor: " + money(1234.5) + " > "};
        QTest::newRow("entry inserted: date and value")
            << "LANCTO" << insert << entry
            << QStringList{"55|D1|1|C|D / INSERIDO / Data: " + dateText + " - Valor: " + money(99.0) + " > "};
        QTest::newRow("entry modified: keyed by its code alone")
            << "LANCTO" << modify << entry
            << QStringList{"55 / VALOR_LA / " + DisplayFormat::format(1234.5, FieldType::Float, 0, {}) + " > " +
                           DisplayFormat::format(99.0, FieldType::Float, 0, {})};
    }

    void logChanges() {
        QFETCH(QString, table);
        QFETCH(int, kind);
        QFETCH(Columns, columns);
        QFETCH(QStringList, expected);
        // A site's GRAVALOG stores DATA as it is given, with no default of its own.
        conn_->execute("alter procedure GRAVALOG (CHAVE varchar(255), ARQ varchar(100), CAMPO varchar(100), "
                       "USUARIO varchar(50), DATA timestamp, VRANT varchar(1000), VRATU varchar(1000)) as begin "
                       "insert into LOG_ALTERACOES (ID_LA, CHAVE_LA, ARQ_LA, CAMPO_LA, USUARIO_LA, DATA_LA, VRANT_LA, "
                       "VRATU_LA) values (gen_id(GEN_LOG_ALTERACOES, 1), :CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, "
                       ":VRATU); end");
        // Every row written must carry OPERADOR as its user and the table text as given.
        TChangeLogWriter writer(*conn_, "OPERADOR");
        writer.LogChanges(table, image(DeltaRecord::Kind(kind), columns));
        QStringList written;
        for (const LogRow& row : logRows()) {
            written << row.key + " / " + row.column + " / " + row.before + " > " + row.after;
            QCOMPARE(row.table, table);
            QCOMPARE(row.user, QStringLiteral("OPERADOR"));
            // Every row must have a date, so DATA is supplied by the caller of GRAVALOG; the
            // procedure altered above adds none.
            QVERIFY(row.hasDate);
        }
        // The order counts: the records are compared in ID_LA order.
        QCOMPARE(written, expected);
    }

    // A dataset with no pending changes is passed as the source and must write no row.
    void noPendingChangesWritesNothing() {
        TChangeLogWriter writer(*conn_, "");
        ClientDataSet empty;
        empty.addField("A", FieldType::String, 10);
        empty.createDataSet();
        writer.LogChanges("CLIENTE", empty);
        QCOMPARE(logRows().size(), 0);
    }

    void keyTableListsEveryTableOnce() {
        const auto& table = changelog::KeyFieldTable();
        // 92 tables. The list for PADRONIZ_PRODUTO_CUSTOS holds PADRONIZ_PC twice and is compared
        // exactly as it is.
        QCOMPARE(table.size(), 92);
        QCOMPARE(table.value("PADRONIZ_PRODUTO_CUSTOS"),
                 QStringList({"ID_PC", "PRODUTO_PC", "PADRONIZ_PC", "PADRONIZ_PC"}));
        QCOMPARE(table.value("PARAM"), QStringList({"GRUPO_PA", "PARAM_PA"}));
        QCOMPARE(table.value("ENTRADAMP_ITEMGRADECOMPRA").size(), 10);
    }

    void textsCutToTheirColumns() {
        // Each argument is longer than its column so that each cut shows: key to 30, table to 25,
        // column to 30, user to 20 and before to 100. The 99 characters after stay whole.
        TChangeLogWriter writer(*conn_, QString(25, 'u'));
        const QString longTable = QStringLiteral("TABELA_COM_UM_NOME_MUITO_LONGO_DEMAIS");
        writer.WriteLogRecord(QString(40, 'k'), longTable, QString(35, 'c'), QString(150, 'a'), QString(99, 'b'));
        const LogRow row = logRows().value(0);
        QCOMPARE(row.key.size(), 30);
        QCOMPARE(row.table, longTable.left(25));
        QCOMPARE(row.column.size(), 30);
        QCOMPARE(row.user.size(), 20);
        QCOMPARE(row.before, QString(100, 'a'));
        QCOMPARE(row.after, QString(99, 'b'));
        // TdmLog cuts the same fields the same way.
        TdmLog(QString(25, 'u'), *conn_).WriteLog(QString(40, 'k'), longTable, QString(35, 'c'), QString(150, 'a'), "x");
        const LogRow second = logRows().value(1);
        QCOMPARE(second.table, row.table);
        QCOMPARE(second.column, row.column);
        QCOMPARE(second.key, row.key);
        QCOMPARE(second.before, row.before);
        QVERIFY(second.hasDate);
    }

    void tableWithoutKeyUsesIndexFields() {
        // SEM_CHAVE has no primary key. With {"B"} given as index fields, the value b1 becomes the
        // key; without them the key is empty.
        conn_->execute("create table SEM_CHAVE (A varchar(10), B varchar(10))");
        TChangeLogWriter writer(*conn_, "");
        const QList<Column> row{{"A", FieldType::String, "a1", "a1"}, {"B", FieldType::String, "b1", "b1"}};
        QCOMPARE(writer.KeyFieldsOf("SEM_CHAVE", {"B"}), QStringList({"B"}));
        writer.LogChanges("SEM_CHAVE", image(DeltaRecord::Kind::Insert, row), {"B"});
        writer.LogChanges("SEM_CHAVE", image(DeltaRecord::Kind::Insert, row));
        const QList<LogRow> rows = logRows();
        QCOMPARE(rows[0].key, QStringLiteral("b1"));
        QCOMPARE(rows[1].key, QString());
        // CLIENTE's primary key is COD_CL alone.
        QCOMPARE(writer.PrimaryKeyColumns("CLIENTE"), QStringList({"COD_CL"}));
    }

    void logAndChangeCommittedTogetherOrNotAtAll() {
        // One stored row A. The dataset then modifies A and appends B, which leaves two pending
        // changes.
        conn_->execute("insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('01', 'A', 'ANTES')");
        SqlQuery query(conn_.get(), "select NUM_TA, COD_TA, DESC_TA from TABELA order by NUM_TA, COD_TA");
        Provider provider(&query);
        ClientDataSet cds;
        cds.setProvider(&provider);
        cds.open();
        cds.edit();
        cds.setValue("DESC_TA", "DEPOIS");
        cds.post();
        cds.appendRecord({"01", "B", "NOVO"});

        // save logs each delta record through tx.connection() before applying it, so the log rows
        // and the data changes share the one transaction and commit or roll back together.
        const auto save = [&](bool injectFailure) {
            UpdateTransaction tx(*conn_);
            for (const DeltaRecord& record : cds.delta())
                LogChanges(tx.connection(), "TABELA", record); // the hook, before the commit
            tx.apply(provider, cds);
            if (injectFailure) // a statement of the same save fails: NUM_TA may not be null
                conn_->execute("insert into TABELA (NUM_TA, COD_TA) values (NULL, 'X')");
            tx.commit();
        };
        // The failing insert throws out of save before commit. After that no transaction may be
        // open, no log row or data change may remain, and the dataset must still hold both
        // changes.
        QVERIFY_THROWS_EXCEPTION(std::exception, save(true));
        QVERIFY(!conn_->inTransaction());
        QCOMPARE(logRows().size(), 0);
        QCOMPARE(conn_->selectValue("select DESC_TA from TABELA where COD_TA = 'A'").toString(), QStringLiteral("ANTES"));
        QCOMPARE(conn_->selectValue("select count(*) from TABELA").toInt(), 1);
        QCOMPARE(cds.changeCount(), 2); // the save can be repeated

        // The second save commits: two log rows in delta order, the modify of A with its before
        // and after texts and then the insert of B. The dataset has no pending change left.
        save(false);
        const QList<LogRow> rows = logRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].key + ":" + rows[0].column + ":" + rows[0].before + ">" + rows[0].after,
                 QStringLiteral("01|A:DESC_TA:ANTES>DEPOIS"));
        QCOMPARE(rows[1].key + ":" + rows[1].column, QStringLiteral("01|B:INSERIDO"));
        QCOMPARE(conn_->selectValue("select DESC_TA from TABELA where COD_TA = 'A'").toString(), QStringLiteral("DEPOIS"));
        QCOMPARE(cds.changeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestChangeLog)
#include "tst_changelog.moc"
