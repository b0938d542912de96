/*
 * Tests Provider, which fills a ClientDataSet from an SqlQuery and writes the dataset's pending
 * changes back as insert, update and delete statements. In Fixture the query feeds the provider
 * and the provider is attached to the dataset, so ds.open() fills through it and applyUpdates
 * writes back through the same connection. Each test asserts changeCount, which stays at the
 * number of pending changes after a failed apply and drops to 0 after a successful one.
 * UpdateTransaction lets several providers apply inside one transaction together with other
 * statements, and database failures reach the tests as EDatabaseError.
 */
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/EDatabaseError.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "data/UpdateTransaction.h"

#include <QtTest>

namespace {

// The top-level FROM is CODCXUNIT_LOTE_ITENS. The joined CX columns and the two sub-selects each
// contain FROM or JOIN of their own, so this text tests the table-name parsing and which columns
// are written back.
const QString itemsSelect = QStringLiteral(
    "SELECT LI.*, CX.PROD_CX PROD, CX.PADRON_CX PADRON, CX.MARCA_CX DESC_MARCA, CX.TAM_CX TAM, CX.DTBAIXA_CX DATA_BAIXA,\n"
    "(SELECT PR.DESC_PR FROM PRODUTO PR WHERE PR.COD_PR = CX.PROD_CX) DESC_PROD,\n"
    "(SELECT PP.DESC_PP FROM PADRONIZ_PRODUTO PP WHERE PP.PROD_PP = CX.PROD_CX AND PP.PADRONIZ_PP = CX.PADRON_CX) DESC_PADRON\n"
    "FROM CODCXUNIT_LOTE_ITENS LI\n"
    "LEFT JOIN CODCXUNIT CX ON CX.CODIGO_CX = LI.CODIGO_CXUNIT_LI\n"
    "WHERE ID_LOTE_CODCXUNIT_LI = :ID_LOTE_CXUNIT");

// A table with one column of every kind the datasets hold.
void createTypesTable(SqlConnection& conn) {
    conn.execute(QStringLiteral(
        "create table TIPOS (ID INTEGER NOT NULL PRIMARY KEY, I INTEGER, L BIGINT, N0 NUMERIC(18,0), N2 NUMERIC(15,2), "
        "F DOUBLE PRECISION, S VARCHAR(20), C CHAR(5), M BLOB SUB_TYPE 1, B BLOB SUB_TYPE 0, D DATE, T TIME, "
        "TS TIMESTAMP, BO BOOLEAN)"));
}

// A small keyed table for the apply tests.
void createPeopleTable(SqlConnection& conn) {
    // Row 1 has a null APELIDO, row 2 a null NASC, and row 3 both; the where-all tests rely on
    // these nulls.
    conn.execute(QStringLiteral("create table PESSOA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30) NOT NULL, "
                                "APELIDO VARCHAR(30), NASC DATE)"));
    conn.execute(QStringLiteral("insert into PESSOA values (1, 'Ana', null, '2000-01-31')"));
    conn.execute(QStringLiteral("insert into PESSOA values (2, 'Bruno', 'Bru', null)"));
    conn.execute(QStringLiteral("insert into PESSOA values (3, 'Célia', null, null)"));
}

// Renders the table as ID:NOME:APELIDO entries ordered by ID, with '-' for a null nickname; the
// rows created above give "1:Ana:- 2:Bruno:Bru 3:Célia:-".
QString people(SqlConnection& conn) {
    SqlQuery q(&conn, QStringLiteral("select ID, NOME, coalesce(APELIDO, '-') from PESSOA order by ID"));
    QStringList rows;
    for (q.open(); !q.eof(); q.next())
        rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
    return rows.join(QLatin1Char(' '));
}

// Members are initialised in declaration order: db before conn (connect needs db), conn before
// query, query before provider. Reordering them would hand a member an object that is not built
// yet.
struct Fixture {
    TestDatabase db;
    std::unique_ptr<SqlConnection> conn = db.connect();
    SqlQuery query{conn.get()};
    Provider provider{&query};
    ClientDataSet ds;

    explicit Fixture(const QString& select) {
        query.setSql(select);
        ds.setObjectName(QStringLiteral("cdsTeste"));
        // Once the provider is attached, ds.open() fills the dataset through the provider's query.
        ds.setProvider(&provider);
    }
};

} // namespace

class TestProvider : public QObject {
    Q_OBJECT

private slots:
    // Cases: the name comes back in upper case; FROMs inside sub-selects, string literals and
    // comments are ignored; a statement with no FROM gives an empty name.
    void tableNameComesFromTheTopLevelFrom_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "select * from CODCXUNIT_LOTE where ID_CL = :ID" << "CODCXUNIT_LOTE";
        QTest::newRow("lower case") << "select a from pessoa p" << "PESSOA";
        QTest::newRow("sub-selects in the column list") << itemsSelect << "CODCXUNIT_LOTE_ITENS";
        // Only the final "from T" lies outside the quoted text and both comment styles.
        QTest::newRow("from inside text and comments") << "select 'from X' /* from Y */ -- from Z\n, 1 from T" << "T";
        QTest::newRow("no from") << "execute procedure P" << "";
    }

    void tableNameComesFromTheTopLevelFrom() {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QCOMPARE(Provider::tableNameOf(sql), table);
    }

    void everyTypeRoundTrips() {
        // The table is created after the Fixture but before ds.open, which is when the select
        // first runs.
        Fixture f(QStringLiteral("select * from TIPOS order by ID"));
        createTypesTable(*f.conn);
        f.ds.open();
        // Field metadata comes from the result: NUMERIC(15,2) becomes Numeric with scale 2,
        // VARCHAR(20) has size 20, text and binary blobs become Memo and Blob, and the NOT NULL ID
        // is required.
        QCOMPARE(f.ds.fieldByName(QStringLiteral("N2"))->type(), FieldType::Numeric);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("N2"))->scale(), 2);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("S"))->size(), 20);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("M"))->type(), FieldType::Memo);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("B"))->type(), FieldType::Blob);
        QCOMPARE(f.ds.fieldByName(QStringLiteral("TS"))->type(), FieldType::DateTime);
        QVERIFY(f.ds.fieldByName(QStringLiteral("ID"))->required());

        const QString accents = QStringLiteral("Ação çÉü º ª");
        const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
        const QByteArray bytes("\x00\x01\xff\x80", 4);
        // The values follow TIPOS's column order. 9007199254740993 is 2^53+1, which no double can
        // hold, so L must travel as a 64-bit integer; 123456789012345678 fills NUMERIC(18,0)'s 18
        // digits.
        f.ds.appendRecord({1, -2147483647, qlonglong(9007199254740993LL), qlonglong(123456789012345678LL),
                           QStringLiteral("1234567890123.45"), 0.1, accents, QStringLiteral("ab"),
                           QStringLiteral("memo çã\nlinha 2"), bytes, QDate(1999, 12, 31), QTime(23, 59, 58), stamp, true});
        // Only ID is given, so every other column of record 2 must come back null; the loop at the
        // end checks that.
        f.ds.appendRecord({2});
        f.provider.applyUpdates(f.ds);

        // The text column is WIN1252: one byte per accented letter, found by a bound parameter.
        QCOMPARE(f.conn->selectValue(QStringLiteral("select octet_length(S) from TIPOS where S = :S"),
                                     {{QStringLiteral("S"), accents}}).toInt(), accents.size());

        ClientDataSet back;
        // The values are read into a fresh dataset, so they come from the database and not from
        // f.ds's memory.
        FillClientDataSet(*f.conn, back, QStringLiteral("select * from TIPOS order by ID"));
        back.first();
        QCOMPARE(back.value(QStringLiteral("I")).toInt(), -2147483647);
        QCOMPARE(back.value(QStringLiteral("L")).toLongLong(), 9007199254740993LL);
        QCOMPARE(back.value(QStringLiteral("N0")).toLongLong(), 123456789012345678LL);
        QCOMPARE(back.fieldByName(QStringLiteral("N2"))->asDecimal(), QStringLiteral("1234567890123.45"));
        QCOMPARE(back.value(QStringLiteral("F")).toDouble(), 0.1);
        QCOMPARE(back.value(QStringLiteral("S")).toString(), accents);
        QCOMPARE(back.value(QStringLiteral("C")).toString(), QStringLiteral("ab   "));
        QCOMPARE(back.value(QStringLiteral("M")).toString(), QStringLiteral("memo çã\nlinha 2"));
        QCOMPARE(back.value(QStringLiteral("B")).toByteArray(), bytes);
        QCOMPARE(back.value(QStringLiteral("D")).toDate(), QDate(1999, 12, 31));
        QCOMPARE(back.value(QStringLiteral("T")).toTime(), QTime(23, 59, 58));
        QCOMPARE(back.value(QStringLiteral("TS")).toDateTime(), stamp);
        QCOMPARE(back.value(QStringLiteral("BO")).toBool(), true);
        back.next();
        // The loop starts at 1 to skip ID, the only column record 2 was given.
        for (int i = 1; i < back.fieldCount(); ++i)
            QVERIFY2(back.field(i)->isNull(), qPrintable(back.field(i)->name()));
    }

    void appliesInsertsUpdatesAndDeletes_data() {
        QTest::addColumn<bool>("whereKey");
        QTest::newRow("where all") << false;
        QTest::newRow("where key") << true;
    }

    void appliesInsertsUpdatesAndDeletes() {
        QFETCH(bool, whereKey);
        Fixture f(QStringLiteral("select * from PESSOA"));
        createPeopleTable(*f.conn);
        f.ds.open();
        if (whereKey) {
            f.provider.setUpdateMode(Provider::UpdateMode::WhereKey);
            // Without this, in where-all mode, every original column value goes into the WHERE
            // clause, including the nulls.
            MarkKeyFields(f.ds, QStringLiteral("ID"));
        }
        f.ds.locate(QStringLiteral("ID"), 1); // APELIDO is NULL: the where-all match must be NULL-safe
        f.ds.edit();
        f.ds.setValue(QStringLiteral("APELIDO"), QStringLiteral("Aninha"));
        f.ds.post();
        f.ds.locate(QStringLiteral("ID"), 2);
        f.ds.edit();
        // An invalid QVariant writes NULL, which people() shows as '-'.
        f.ds.setValue(QStringLiteral("APELIDO"), QVariant());
        f.ds.post();
        f.ds.locate(QStringLiteral("ID"), 3);
        f.ds.remove();
        // Only ID and NOME are given; the remaining columns of the new row are null.
        f.ds.appendRecord({4, QStringLiteral("Dário")});
        QCOMPARE(f.provider.applyUpdates(f.ds), 0);
        QCOMPARE(f.ds.changeCount(), 0);
        // Expected: 1 gets its nickname, 2 loses its nickname, 3 is deleted, and 4 is inserted.
        QCOMPARE(people(*f.conn), QStringLiteral("1:Ana:Aninha 2:Bruno:- 4:Dário:-"));
        // The applied rows are the new base: changing them again writes again.
        f.ds.locate(QStringLiteral("ID"), 4);
        f.ds.edit();
        f.ds.setValue(QStringLiteral("NOME"), QStringLiteral("Dario"));
        // The update finds row 4 only if the values just inserted became the record's original
        // values.
        f.provider.applyUpdates(f.ds); // posts the pending edit first
        QCOMPARE(people(*f.conn), QStringLiteral("1:Ana:Aninha 2:Bruno:- 4:Dario:-"));
    }

    void failedApplyChangesNothingAndCanBeRepeated() {
        Fixture f(QStringLiteral("select * from PESSOA"));
        createPeopleTable(*f.conn);
        f.ds.open();
        f.ds.appendRecord({10, QStringLiteral("Primeiro")});
        f.ds.appendRecord({2, QStringLiteral("Repetido")}); // key already stored
        f.ds.locate(QStringLiteral("ID"), 1);
        f.ds.remove();
        // Snapshot taken before the apply, to show afterwards that nothing was written.
        const QString before = people(*f.conn);
        try {
            f.provider.applyUpdates(f.ds);
            QFAIL("the duplicate key was accepted");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.text().contains(QLatin1String("PRIMARY"), Qt::CaseInsensitive) ||
                         e.text().contains(QLatin1String("violation"), Qt::CaseInsensitive),
                     qPrintable(e.text()));
        }
        // The insert of 10 and the delete of 1 were not kept either, so the apply is all or
        // nothing and all 3 changes stay pending with no transaction left open.
        QCOMPARE(people(*f.conn), before);
        QCOMPARE(f.ds.changeCount(), 3);
        QVERIFY(!f.conn->inTransaction());

        // Once the conflicting row is gone, the same pending changes apply unchanged.
        f.conn->execute(QStringLiteral("delete from PESSOA where ID = 2"));
        f.provider.applyUpdates(f.ds);
        QCOMPARE(f.ds.changeCount(), 0);
        // 1 deleted, 2 stored again as Repetido, 3 untouched, 10 inserted.
        QCOMPARE(people(*f.conn), QStringLiteral("2:Repetido:- 3:Célia:- 10:Primeiro:-"));
    }

    void rowChangedOrGoneIsAnError_data() {
        QTest::addColumn<bool>("whereKey");
        QTest::addColumn<QString>("otherStation");
        QTest::addColumn<bool>("deleteRow");
        // With WhereKey only a deleted row is detected; where-all also detects another station's
        // change to any column that was read.
        QTest::newRow("update, row deleted") << true << "delete from PESSOA where ID = 2" << false;
        QTest::newRow("delete, row deleted") << true << "delete from PESSOA where ID = 2" << true;
        QTest::newRow("where all, column changed") << false << "update PESSOA set APELIDO = 'X' where ID = 2" << false;
        // NASC was null when row 2 was read, so the where-all match has to compare it as null;
        // once it is filled in, the delete matches no row.
        QTest::newRow("where all, null filled") << false << "update PESSOA set NASC = '2001-01-01' where ID = 2" << true;
    }

    void rowChangedOrGoneIsAnError() {
        QFETCH(bool, whereKey);
        QFETCH(QString, otherStation);
        QFETCH(bool, deleteRow);
        Fixture f(QStringLiteral("select * from PESSOA"));
        createPeopleTable(*f.conn);
        f.ds.open();
        if (whereKey) {
            f.provider.setUpdateMode(Provider::UpdateMode::WhereKey);
            MarkKeyFields(f.ds, QStringLiteral("ID"));
        }
        f.ds.locate(QStringLiteral("ID"), 2);
        if (deleteRow) {
            f.ds.remove();
        } else {
            f.ds.edit();
            f.ds.setValue(QStringLiteral("NOME"), QStringLiteral("Outro"));
            f.ds.post();
        }
        // A separate connection changes the row, autocommitted, between the read and the apply.
        auto other = f.db.connect();
        other->execute(otherStation);
        try {
            f.provider.applyUpdates(f.ds);
            QFAIL("a change to a row that is no longer as it was read was applied");
        } catch (const EDatabaseError& e) {
            // A statement that matches no row is reported with this fixed message instead of being
            // counted as done.
            QCOMPARE(e.text(), QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
        }
        // The edit or delete stays pending, so the apply can be tried again.
        QCOMPARE(f.ds.changeCount(), 1);
    }

    void toleratedErrorsStayInTheLog() {
        Fixture f(QStringLiteral("select * from PESSOA"));
        createPeopleTable(*f.conn);
        f.ds.open();
        f.ds.appendRecord({2, QStringLiteral("Repetido")});
        f.ds.appendRecord({11, QStringLiteral("Novo")});
        // With -1 as the second argument the apply continues past a failed record: the duplicate
        // of 2 fails, 11 is inserted, the return value 1 counts the failure, and only the failure
        // stays pending.
        QCOMPARE(f.provider.applyUpdates(f.ds, -1), 1);
        QCOMPARE(f.provider.lastErrors().size(), 1);
        QCOMPARE(f.ds.changeCount(), 1);
        QCOMPARE(f.conn->selectValue(QStringLiteral("select count(*) from PESSOA where ID = 11")).toInt(), 1);
    }

    void lotItemsWriteOnlyTheirOwnColumns() {
        Fixture f(itemsSelect);
        SqlConnection& conn = *f.conn;
        conn.execute(QStringLiteral("insert into PRODUTO values ('P1', 'Sapato Ação')"));
        conn.execute(QStringLiteral("insert into PADRONIZ_PRODUTO values ('P1', 'V1', 'Preto')"));
        conn.execute(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, MARCA_CX, TAM_CX) values "
                                    "(4000000000001, 'P1', 'V1', 'Marca', '35')"));
        conn.execute(QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, MARCA_CX, TAM_CX, DTBAIXA_CX) "
                                    "values (4000000000002, 'P1', 'V1', 'Marca', '36', '2024-01-02 10:00:00')"));
        conn.execute(QStringLiteral("insert into CODCXUNIT_LOTE (ID_CL) values (7)"));
        conn.execute(QStringLiteral("insert into CODCXUNIT_LOTE_ITENS values (0, 7, 4000000000001, 'op', '2024-01-01 08:00:00')"));
        conn.execute(QStringLiteral("insert into CODCXUNIT_LOTE_ITENS values (0, 7, 4000000000002, 'op', '2024-01-01 08:01:00')"));

        // Fields the screen declares keep their labels and types when the provider fills.
        f.ds.addField(QStringLiteral("CODIGO_CXUNIT_LI"), FieldType::Numeric, 0)->setDisplayLabel(QStringLiteral("Código"));
        f.ds.addField(QStringLiteral("PROD"), FieldType::String, 8)->setDisplayLabel(QStringLiteral("Produto"));
        f.provider.setUpdateMode(Provider::UpdateMode::WhereKey);
        // Writes go to the table the hook returns, regardless of what tableNameOf would parse.
        f.provider.setTableNameHook([] { return QStringLiteral("CODCXUNIT_LOTE_ITENS"); });
        // Runs for each record before it is written. The checks below show that the changes to
        // PROD and DESC_PROD reach no table.
        f.provider.setBeforeUpdateRecord([](DeltaRecord& d) { SetProviderFlags(d, QStringLiteral("ID_LI"), QStringLiteral("_LI")); });
        f.query.setParam(QStringLiteral("ID_LOTE_CXUNIT"), 7);
        f.ds.open();
        QCOMPARE(f.ds.fieldByName(QStringLiteral("CODIGO_CXUNIT_LI"))->displayLabel(), QStringLiteral("Código"));
        QCOMPARE(f.ds.fieldByName(QStringLiteral("CODIGO_CXUNIT_LI"))->type(), FieldType::Numeric);
        QCOMPARE(f.ds.recordCount(), 2);
        // The 13-digit codes exceed int's range, so they are located as qlonglong.
        QVERIFY(f.ds.locate(QStringLiteral("CODIGO_CXUNIT_LI"), qlonglong(4000000000001LL)));
        QCOMPARE(f.ds.value(QStringLiteral("DESC_PROD")).toString(), QStringLiteral("Sapato Ação"));
        QCOMPARE(f.ds.value(QStringLiteral("DESC_PADRON")).toString(), QStringLiteral("Preto"));

        // Edit an item, including a joined column that must never reach the table.
        f.ds.edit();
        // A null QString is stored as NULL; the check below reads it back as <null>.
        f.ds.setValue(QStringLiteral("USUARIO_LI"), QString());
        f.ds.setValue(QStringLiteral("PROD"), QStringLiteral("OUTRO"));
        f.ds.post();
        QVERIFY(f.ds.locate(QStringLiteral("CODIGO_CXUNIT_LI"), qlonglong(4000000000002LL)));
        f.ds.remove();
        f.ds.append();
        // 0 is only a placeholder: the stored ID_LI is checked to be positive, assigned by the
        // trigger.
        f.ds.setValue(QStringLiteral("ID_LI"), 0);
        f.ds.setValue(QStringLiteral("ID_LOTE_CODCXUNIT_LI"), 7);
        f.ds.setValue(QStringLiteral("CODIGO_CXUNIT_LI"), qlonglong(4000000000003LL));
        // The 250 ms part must survive the write, which is checked below.
        f.ds.setValue(QStringLiteral("DATA_LI"), QDateTime(QDate(2024, 1, 3), QTime(9, 0, 0, 250)));
        f.ds.setValue(QStringLiteral("PROD"), QStringLiteral("P1"));
        f.ds.setValue(QStringLiteral("DESC_PROD"), QStringLiteral("Sapato Ação"));
        f.ds.post();
        f.provider.applyUpdates(f.ds);

        SqlQuery check(&conn, QStringLiteral("select CODIGO_CXUNIT_LI, coalesce(USUARIO_LI, '<null>'), DATA_LI, ID_LI "
                                             "from CODCXUNIT_LOTE_ITENS order by CODIGO_CXUNIT_LI"));
        check.open();
        QCOMPARE(check.value(0).toLongLong(), 4000000000001LL);
        QCOMPARE(check.value(1).toString(), QStringLiteral("<null>"));
        check.next();
        QCOMPARE(check.value(0).toLongLong(), 4000000000003LL);
        QCOMPARE(check.value(2).toDateTime(), QDateTime(QDate(2024, 1, 3), QTime(9, 0, 0, 250)));
        QVERIFY(check.value(3).toInt() > 0); // assigned by the trigger
        check.next();
        // Only two rows remain: code 2 was deleted and code 3 was added.
        QVERIFY(check.eof());
        QCOMPARE(conn.selectValue(QStringLiteral("select PROD_CX from CODCXUNIT where CODIGO_CX = 4000000000001")).toString(),
                 QStringLiteral("P1"));
    }

    void severalDatasetsShareOneTransaction() {
        TestDatabase db;
        auto conn = db.connect();
        SqlQuery sqlLote(conn.get(), QStringLiteral("select * from CODCXUNIT_LOTE where ID_CL = :ID_LOTE_CXUNIT"));
        Provider dspLote(&sqlLote);
        ClientDataSet cdsLote;
        SqlQuery sqlItens(conn.get(), itemsSelect);
        Provider dspItens(&sqlItens);
        dspItens.setUpdateMode(Provider::UpdateMode::WhereKey);
        dspItens.setTableNameHook([] { return QStringLiteral("CODCXUNIT_LOTE_ITENS"); });
        dspItens.setBeforeUpdateRecord([](DeltaRecord& d) { SetProviderFlags(d, QStringLiteral("ID_LI"), QStringLiteral("_LI")); });
        ClientDataSet cdsItens;
        // Parameter 0 matches no lot, so both fills bring the structure and no rows.
        sqlLote.setParam(QStringLiteral("ID_LOTE_CXUNIT"), 0);
        sqlItens.setParam(QStringLiteral("ID_LOTE_CXUNIT"), 0);
        dspLote.fill(cdsLote);
        dspItens.fill(cdsItens);
        cdsLote.appendRecord({8, QStringLiteral("Lote"), QDateTime::currentDateTime()});
        cdsItens.appendRecord({0, 999, 5}); // the lot 999 does not exist: the foreign key refuses it

        // The CONFIG update, both applies and the commit share one UpdateTransaction. A throw
        // before commit() leaves all of it uncommitted, which the checks after the first attempt
        // rely on.
        auto save = [&] {
            UpdateTransaction tx(*conn);
            conn->execute(QStringLiteral("update CONFIG set SIGLAREP = 'X'"));
            tx.apply(dspLote, cdsLote);
            tx.apply(dspItens, cdsItens);
            tx.commit();
        };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, save());
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from CODCXUNIT_LOTE")).toInt(), 0);
        QVERIFY(conn->selectValue(QStringLiteral("select SIGLAREP from CONFIG")).isNull());
        // Each dataset keeps its change after the rollback, including the lot, which was applied
        // before the items failed.
        QCOMPARE(cdsLote.changeCount(), 1);
        QCOMPARE(cdsItens.changeCount(), 1);

        cdsItens.first();
        cdsItens.edit();
        // Lot 8 is the one dspLote inserts. Because it is applied before the items inside the same
        // transaction, the foreign key finds it.
        cdsItens.setValue(QStringLiteral("ID_LOTE_CODCXUNIT_LI"), 8);
        cdsItens.post();
        save();
        QCOMPARE(cdsLote.changeCount(), 0);
        QCOMPARE(cdsItens.changeCount(), 0);
        QCOMPARE(conn->selectValue(QStringLiteral("select count(*) from CODCXUNIT_LOTE_ITENS where ID_LOTE_CODCXUNIT_LI = 8")).toInt(), 1);
    }

    void unsafeTableNamesAndBadStatementsAreRefused() {
        Fixture f(QStringLiteral("select * from PESSOA"));
        createPeopleTable(*f.conn);
        f.ds.open();
        f.ds.appendRecord({20, QStringLiteral("X")});
        // A table name followed by more SQL must be refused with QvError before anything is
        // executed, and the record stays pending.
        f.provider.setTableName(QStringLiteral("PESSOA (ID) values (1); --"));
        QVERIFY_THROWS_EXCEPTION(QvError, f.provider.applyUpdates(f.ds));
        QCOMPARE(f.ds.changeCount(), 1);

        f.query.setSql(QStringLiteral("select * from NAO_EXISTE"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.provider.fill(f.ds));
        // A failed fill must leave the query closed.
        QVERIFY(!f.query.isOpen());
    }
};

// Generates main() for this test object without creating a GUI application.
QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
