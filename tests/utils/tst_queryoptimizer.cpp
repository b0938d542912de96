/*
 * Checks OptimizeAndDumpQuery, which rewrites a SqlQuery's SQL and writes two files into a SQL
 * folder under the directory named by QUORVEL_HOME. One file holds the text before the rewrite and
 * one holds the text after it, with the parameters listed as comment lines. The query keeps the
 * rewritten text. Each test gets a fresh temporary directory as QUORVEL_HOME in init, and cleanup
 * removes it again. The three cases show that the rewritten query still returns the same rows,
 * that an explicit name wins over objectName, and that a folder which cannot be made leaves the
 * query's text and parameters unchanged.
 */
#include "common/TestDatabase.h"
#include "data/QueryOptimizer.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as "<missing>", so an absent dump fails the comparison with a
// visible value instead of matching an empty expectation.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// The PADRONIZ_PRODUTO join at index 3 is referenced nowhere else in the statement, so it is the
// line the optimizer is expected to drop; PR stays because DESC_PR is selected.
const QStringList kSearchLines = {
    QStringLiteral("select CX.CODIGO_CX, PR.DESC_PR"),
    QStringLiteral("from CODCXUNIT CX"),
    QStringLiteral("inner join PRODUTO PR on PR.COD_PR = CX.PROD_CX"),
    QStringLiteral(
        "left join PADRONIZ_PRODUTO PP on PP.PROD_PP = CX.PROD_CX and PP.PADRONIZ_PP = CX.PADRON_CX"),
    QStringLiteral("where CX.PROD_CX = :PROD and CX.TAM_CX = :TAM and CX.CODIGO_CX > :MINIMO"),
    QStringLiteral("order by CX.CODIGO_CX"),
};

} // namespace

class TestQueryOptimizer : public QObject {
    Q_OBJECT

private slots:
    // A new directory per test keeps the dumps of one test from being seen by the next.
    void init() {
        home_.reset(new QTemporaryDir);
        qputenv("QUORVEL_HOME", home_->path().toUtf8());
    }
    // Resetting the owner deletes the temporary directory together with every file dumped into it.
    void cleanup() {
        qunsetenv("QUORVEL_HOME");
        home_.reset();
    }

    void dumpsBothFilesAndTheRewrittenQueryRuns() {
        TestDatabase db;
        auto conn = db.connect();
        conn->execute(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('0001', 'Tênis')"));
        // Rows 1 to 3 share product 0001; only code 2 has size 40, so with TAM 38 and MINIMO 0 the
        // rewritten query must return codes 1 and 3.
        for (int code = 1; code <= 3; ++code)
            conn->execute(
                QStringLiteral("insert into CODCXUNIT (CODIGO_CX, PROD_CX, TAM_CX) values (:C, '0001', :T)"),
                {{QStringLiteral("C"), code},
                 {QStringLiteral("T"), code == 2 ? QStringLiteral("40") : QStringLiteral("38")}});

        SqlQuery query(conn.get());
        query.setObjectName(QStringLiteral("sqlBusca"));
        query.setSqlLines(kSearchLines);
        query.setParam(QStringLiteral("PROD"), QStringLiteral("0001"));
        query.setParam(QStringLiteral("TAM"), QStringLiteral("38"));
        query.setParam(QStringLiteral("MINIMO"), qlonglong(0));
        // Taken before the rewrite because this exact text is what must land in sqlBusca.sql.
        const QString original = query.sql();

        OptimizeAndDumpQuery(query);

        // The expected rewrite empties the join line but keeps its line break, so joining with
        // '\n' leaves an empty line where the join was.
        QStringList rewrittenLines = kSearchLines;
        rewrittenLines[3].clear();
        const QString rewritten = rewrittenLines.join(QLatin1Char('\n'));
        QCOMPARE(query.sql(), rewritten);
        const QString folder = home_->path() + QStringLiteral("/SQL/");
        QCOMPARE(readText(folder + QStringLiteral("sqlBusca.sql")), original);
        // The optimized dump is the rewritten text, two blank lines, a header, and one "--NAME:
        // value" line per parameter in the order they were set.
        QCOMPARE(readText(folder + QStringLiteral("sqlBusca_Otimizado.sql")),
                 rewritten +
                     QStringLiteral(
                         "\n\n\n--Parametros usados na consulta: \n--PROD: 0001\n--TAM: 38\n--MINIMO: 0\n"));

        // Running the rewritten text shows that dropping the unreferenced left join did not change
        // the result set.
        query.open();
        QList<qlonglong> codes;
        for (; !query.eof(); query.next()) {
            QCOMPARE(query.value(QStringLiteral("DESC_PR")).toString(), QStringLiteral("Tênis"));
            codes << query.value(QStringLiteral("CODIGO_CX")).toLongLong();
        }
        QCOMPARE(codes, (QList<qlonglong>{1, 3}));
    }

    void explicitNameAndNoParameters() {
        // No connection is needed, because only the text rewrite and the dump are exercised.
        SqlQuery query;
        query.setObjectName(QStringLiteral("sqlIgnorado"));
        query.setSql(QStringLiteral("select A.X from A\nleft join B on B.ID = A.ID"));
        OptimizeAndDumpQuery(query, QStringLiteral("Busca"));
        const QString folder = home_->path() + QStringLiteral("/SQL/");
        QCOMPARE(readText(folder + QStringLiteral("Busca.sql")),
                 QStringLiteral("select A.X from A\nleft join B on B.ID = A.ID"));
        // With no parameters, the optimized dump is the rewritten "select A.X from A\n" followed
        // by one more line break and no parameter header.
        QCOMPARE(readText(folder + QStringLiteral("Busca_Otimizado.sql")),
                 QStringLiteral("select A.X from A\n\n"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("sqlIgnorado.sql")));
    }

    void folderThatCannotBeMadeLeavesTheQueryAlone() {
        // A plain file is created where QUORVEL_HOME will point, so the SQL folder cannot be
        // created beneath it.
        const QString blocker = home_->filePath(QStringLiteral("ocupado"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("QUORVEL_HOME", blocker.toUtf8()); // a file where the folder should be
        SqlQuery query;
        const QString sql = QStringLiteral("select A.X from A\nleft join B on B.ID = A.ID");
        query.setSql(sql);
        query.setParam(QStringLiteral("X"), 1);
        OptimizeAndDumpQuery(query, QStringLiteral("Busca"));
        // When the dump cannot be written, neither the SQL text nor the parameter values may
        // change.
        QCOMPARE(query.sql(), sql);
        QCOMPARE(query.param(QStringLiteral("X")).toInt(), 1);
    }

private:
    // Held by unique_ptr so that each reset in init and cleanup deletes the previous temporary
    // directory.
    std::unique_ptr<QTemporaryDir> home_;
};

QTEST_GUILESS_MAIN(TestQueryOptimizer)
#include "tst_queryoptimizer.moc"
