// The change log inside the save's transaction: 2,000 modified rows applied through
// UpdateTransaction with one LogChanges call per written row (one GRAVALOG record each), against
// the same apply without a log, in the same run. The counters carry both times and the ratio
// (goal: the logged save within 2.5x the plain one: one procedure call per row, no commit more).
// Also: building the parameter catalogue once and one ParamsOfForm lookup.

#include "QtBenchmarkMain.h"
#include "access/ChangeLog.h"
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/DeltaRecord.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "data/UpdateTransaction.h"
#include "params/UParametroSistema.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int rows = 2000;

struct BenchDatabase {
    TestDatabase db;
    std::unique_ptr<SqlConnection> conn = db.connect(QStringLiteral("bench"));

    BenchDatabase() {
        TransactionGuard guard(*conn);
        for (int i = 0; i < rows; ++i)
            conn->execute(QStringLiteral("insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('01', :COD, 'ANTES')"),
                          {{QStringLiteral("COD"), QString::number(i)}});
        guard.commit();
    }
};

BenchDatabase& bench() {
    static BenchDatabase database;
    return database;
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// One save of every row with a new description; with or without its log records.
double save(bool logged, int round) {
    BenchDatabase& b = bench();
    SqlQuery query(b.conn.get(), QStringLiteral("select NUM_TA, COD_TA, DESC_TA from TABELA"));
    Provider provider(&query);
    ClientDataSet ds;
    provider.fill(ds);
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.setValue(QStringLiteral("DESC_TA"), QStringLiteral("R%1").arg(round));
        ds.post();
    }
    QElapsedTimer timer;
    timer.start();
    UpdateTransaction tx(*b.conn);
    TChangeLogWriter log(tx.connection(), QString());
    if (logged)
        for (const DeltaRecord& record : ds.delta())
            log.LogChanges(QStringLiteral("TABELA"), record);
    tx.apply(provider, ds);
    tx.commit();
    return msSince(timer);
}

void BM_SaveWithChangeLogVsWithout(benchmark::State& state) {
    double loggedMs = 0;
    double plainMs = 0;
    int round = 0;
    for (auto _ : state) {
        const double plain = save(false, ++round);
        const double logged = save(true, ++round);
        state.SetIterationTime(logged / 1000.0);
        loggedMs += logged;
        plainMs += plain;
    }
    state.counters["logged_ms"] = loggedMs / double(state.iterations());
    state.counters["plain_ms"] = plainMs / double(state.iterations());
    state.counters["ratio"] = plainMs > 0 ? loggedMs / plainMs : 0;
}
BENCHMARK(BM_SaveWithChangeLogVsWithout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CatalogueBuildAndLookup(benchmark::State& state) {
    for (auto _ : state) {
        TParametrosSistema catalogue;
        catalogue.LoadTable(CatalogueTableText());
        benchmark::DoNotOptimize(catalogue.ParamsOfForm(QStringLiteral("FRMLOTECXUNIT")).size());
    }
}
BENCHMARK(BM_CatalogueBuildAndLookup)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
