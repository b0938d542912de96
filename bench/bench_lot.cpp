// The lot's hot paths against a register of 1,000,000 boxes, each timed side by side with the
// same statements run directly through prepared QSqlQuery:
//   - one scan (ProcessScan) against its two statements (goal within 1.2x);
//   - saving a lot of 5,000 boxes with write-off against the same writes in one transaction
//     (goal within 1.5x);
//   - building the summary of a 20,000-box lot (goal under 50 ms).
// The filled database is kept under the build folder between runs (QV_BENCH_CACHE_DIR) and
// copied for every run, so each run starts from the same register.

#include "QtBenchmarkMain.h"
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/SqlConnection.h"
#include "lot/LoteCxUnitData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int registerBoxes = 1000000;
constexpr qint64 firstBox = 1000001;
constexpr int saveBoxes = 5000;
constexpr int summaryBoxes = 20000;
constexpr int summaryLot = 900000;

void check(bool ok, QSqlQuery& q) {
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Run by isql-fb on the file before the first connection (its PSQL variables need colons,
// which Qt would take for placeholders).
const char* const fillScript =
    "set term ^ ;\n"
    "execute block as\n"
    "declare i integer = 0;\n"
    "begin\n"
    "  while (i < 50) do begin\n"
    "    insert into PRODUTO (COD_PR, DESC_PR) values ('P' || :i, 'Produto ' || :i);\n"
    "    insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('P' || :i, 'V0', 'Preto');\n"
    "    insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('P' || :i, 'V1', 'Marrom');\n"
    "    i = i + 1;\n"
    "  end\n"
    "  i = 0;\n"
    "  while (i < 1000000) do begin\n"
    "    insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, MARCA_CX, TAM_CX, PEDIDO_CX, ITEM_CX)\n"
    "    values (1000001 + :i, 'P' || mod(:i, 50), 'V' || mod(:i / 50, 2), 'Marca ' || mod(:i / 100, 4),\n"
    "            33 + mod(:i, 12), mod(:i, 90000), mod(:i, 999));\n"
    "    i = i + 1;\n"
    "  end\n"
    "  /* 20,000 stored items of one lot, for the summary */\n"
    "  insert into CODCXUNIT_LOTE (ID_CL, DESCRICAO_CL, DATA_CL, USUARIO_CL) values (900000, 'Resumo', "
    "current_timestamp, '');\n"
    "  i = 0;\n"
    "  while (i < 20000) do begin\n"
    "    insert into CODCXUNIT_LOTE_ITENS (ID_LI, ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI, USUARIO_LI, "
    "DATA_LI)\n"
    "    values (0, 900000, 1500001 + :i, '', current_timestamp);\n"
    "    i = i + 1;\n"
    "  end\n"
    "end^\n"
    "set term ; ^\n"
    "commit;\n";

// One database per run: the cached register copied into a fresh test database, and a station on it.
struct LotBench {
    TestDatabase db;
    SistemaFolder folder;
    ScriptedMessages messages; // the save's "Lote gravado com Sucesso" must not wait for anyone
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> direct;
    qint64 nextBox = firstBox; // boxes not yet used by any benchmark of this run

    LotBench() {
        const QString cache =
            QDir(QStringLiteral(QV_BENCH_CACHE_DIR)).filePath(QStringLiteral("lot-register-1m.fdb"));
        if (!QFile::exists(cache)) {
            TestDatabase::runIsql(db.filePath(), QString::fromLatin1(fillScript));
            QDir().mkpath(QFileInfo(cache).path());
            if (!QFile::copy(db.filePath(), cache + QStringLiteral(".part")) ||
                !QFile::rename(cache + QStringLiteral(".part"), cache))
                throw std::runtime_error("cannot cache the register database");
        } else {
            QFile::remove(db.filePath());
            if (!QFile::copy(cache, db.filePath()))
                throw std::runtime_error("cannot copy the cached register database");
            QFile::setPermissions(db.filePath(), QFile::ReadOwner | QFile::WriteOwner);
        }
        folder.writeStandard(db.connectionString());
        direct = db.connect(QStringLiteral("bench-direct"));
        direct->execute(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values "
                                       "('LOTE_CXUNIT', 'ATU_BAIXA_CXUNIT', 'S')"));
        sistema = folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();
    }

    qint64 takeBoxes(int count) {
        const qint64 first = nextBox;
        nextBox += count;
        if (nextBox > firstBox + registerBoxes / 2) // the second half holds the summary's lot
            throw std::runtime_error("register exhausted");
        return first;
    }
};

LotBench& bench() {
    static LotBench instance;
    return instance;
}

void report(benchmark::State& state, const char* name, double lotMs, double directMs) {
    state.counters["lot_ms"] = benchmark::Counter(lotMs, benchmark::Counter::kAvgIterations);
    state.counters[name] = benchmark::Counter(directMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = directMs > 0 ? lotMs / directMs : 0;
}

const QString lookupSql = QStringLiteral(
    "SELECT CX.*, (SELECT PR.DESC_PR FROM PRODUTO PR WHERE PR.COD_PR = CX.PROD_CX) DESC_PROD,\n"
    "(SELECT PP.DESC_PP FROM PADRONIZ_PRODUTO PP WHERE PP.PROD_PP = CX.PROD_CX AND PP.PADRONIZ_PP = "
    "CX.PADRON_CX) DESC_PADRON\n"
    "FROM CODCXUNIT CX\n"
    "WHERE CODIGO_CX = ?");

// The two statements of a scan, run directly: the clock, then the box with all its columns read.
// With freshRead the lookup is prepared again each time, which is what it takes through this
// driver for a repeated SELECT to see rows committed since its first execution.
struct DirectScan {
    QSqlQuery clock;
    QSqlQuery lookup;
    QSqlDatabase database;

    explicit DirectScan(SqlConnection& conn)
        : clock(conn.database()), lookup(conn.database()), database(conn.database()) {
        clock.setForwardOnly(true);
        check(clock.prepare(QStringLiteral("select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG")),
              clock);
        lookup.setForwardOnly(true);
        check(lookup.prepare(lookupSql), lookup);
    }

    void scan(qint64 code, bool freshRead) {
        check(clock.exec(), clock);
        clock.next();
        benchmark::DoNotOptimize(clock.value(0).toDateTime());
        clock.finish();
        if (freshRead) {
            lookup = QSqlQuery(database);
            lookup.setForwardOnly(true);
            check(lookup.prepare(lookupSql), lookup);
        }
        lookup.bindValue(0, code);
        check(lookup.exec(), lookup);
        if (!lookup.next())
            throw std::runtime_error("box not found");
        const int columns = lookup.record().count();
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(lookup.value(c));
        lookup.finish();
    }
};

void BM_ProcessScanVsDirect(benchmark::State& state) {
    LotBench& b = bench();
    TLoteCxUnitData data(*b.sistema);
    data.NewLot();
    DirectScan prepared(*b.direct);
    DirectScan fresh(*b.direct);
    double lotMs = 0;
    double preparedMs = 0;
    double freshMs = 0;
    for (auto _ : state) {
        const qint64 codes = b.takeBoxes(3);
        QElapsedTimer t;
        t.start();
        prepared.scan(codes, false);
        preparedMs += msSince(t);
        t.restart();
        fresh.scan(codes + 1, true);
        freshMs += msSince(t);
        const QString text = QString::number(codes + 2);
        t.restart();
        const ScanResult result = data.ProcessScan(text);
        const double lot = msSince(t);
        if (!result.accepted)
            state.SkipWithError("scan refused");
        state.SetIterationTime(lot / 1000.0);
        lotMs += lot;
    }
    report(state, "direct_prepared_ms", lotMs, preparedMs);
    state.counters["direct_fresh_ms"] = benchmark::Counter(freshMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio_fresh"] = freshMs > 0 ? lotMs / freshMs : 0;
}
BENCHMARK(BM_ProcessScanVsDirect)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The writes of a save, run directly in one transaction: write-offs, lot row, item rows.
double saveDirect(SqlConnection& conn, int lot, qint64 firstCode, int count) {
    const QDateTime date = QDateTime::currentDateTime();
    QElapsedTimer t;
    t.start();
    TransactionGuard guard(conn);
    QSqlQuery writeOff(conn.database());
    check(writeOff.prepare(QStringLiteral(
              "update CODCXUNIT set DTBAIXA_CX=?, ESTEIRA_CX=?, SETOR_CX = ?, FUNCIONARIO_CX = ? "
              "where CODIGO_CX=? and (DTBAIXA_CX is null or DTBAIXA_CX = ?)")),
          writeOff);
    for (int i = 0; i < count; ++i) {
        writeOff.bindValue(0, date);
        writeOff.bindValue(1, QString());
        writeOff.bindValue(2, QString());
        writeOff.bindValue(3, QString());
        writeOff.bindValue(4, firstCode + i);
        writeOff.bindValue(5, date);
        check(writeOff.exec(), writeOff);
        if (writeOff.numRowsAffected() != 1)
            throw std::runtime_error("direct write-off missed a box");
    }
    QSqlQuery header(conn.database());
    check(header.prepare(QStringLiteral(
              "insert into CODCXUNIT_LOTE (ID_CL, DESCRICAO_CL, DATA_CL, USUARIO_CL) values (?, ?, ?, ?)")),
          header);
    header.bindValue(0, lot);
    header.bindValue(1, QStringLiteral("Direto"));
    header.bindValue(2, date);
    header.bindValue(3, QStringLiteral(""));
    check(header.exec(), header);
    QSqlQuery item(conn.database());
    check(item.prepare(QStringLiteral(
              "insert into CODCXUNIT_LOTE_ITENS (ID_LI, ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI, "
              "USUARIO_LI, DATA_LI) values (?, ?, ?, ?, ?)")),
          item);
    for (int i = 0; i < count; ++i) {
        item.bindValue(0, 0);
        item.bindValue(1, lot);
        item.bindValue(2, firstCode + i);
        item.bindValue(3, QStringLiteral(""));
        item.bindValue(4, date);
        check(item.exec(), item);
    }
    writeOff.finish();
    header.finish();
    item.finish();
    guard.commit();
    return msSince(t);
}

void BM_Save5000WithWriteOffVsDirect(benchmark::State& state) {
    LotBench& b = bench();
    TLoteCxUnitData data(*b.sistema);
    double lotMs = 0;
    double directMs = 0;
    int directLot = 800000;
    for (auto _ : state) {
        directMs += saveDirect(*b.direct, ++directLot, b.takeBoxes(saveBoxes), saveBoxes);

        state.PauseTiming();
        data.NewLot();
        data.SetDescription(QStringLiteral("Benchmark"));
        const qint64 first = b.takeBoxes(saveBoxes);
        for (int i = 0; i < saveBoxes; ++i) {
            if (!data.ProcessScan(QString::number(first + i)).accepted)
                state.SkipWithError("scan refused");
        }
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        const bool saved = data.Save();
        const double lot = msSince(t);
        if (!saved)
            state.SkipWithError("save refused");
        state.SetIterationTime(lot / 1000.0);
        lotMs += lot;
    }
    report(state, "direct_ms", lotMs, directMs);
}
BENCHMARK(BM_Save5000WithWriteOffVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildSummary20000(benchmark::State& state) {
    LotBench& b = bench();
    TLoteCxUnitData data(*b.sistema);
    data.OpenLot(summaryLot);
    if (data.BoxCount() != summaryBoxes)
        state.SkipWithError("summary lot not loaded");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        data.BuildSummary();
        state.SetIterationTime(msSince(t) / 1000.0);
    }
    state.counters["groups"] = data.cdsResEtiq()->recordCount();
}
BENCHMARK(BM_BuildSummary20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
