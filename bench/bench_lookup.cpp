// The generic search window against a register of 100,000 customers: the first rows and the
// count of a search, and locating a row as the operator types. Each is timed beside the same
// statements run directly through the data layer (the baseline), and the counters carry both
// times and their ratio (goals: first rows and count within 1 s, a locate within 100 ms).

#include "QtBenchmarkMain.h"
#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "lookup/FindResultModel.h"
#include "lookup/FindSearch.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int registerRows = 100000;
const char* const words[] = {"CALCADOS", "COUROS", "SAPATARIA", "MODAS", "BOTAS", "ESPORTES", "ARTEFATOS"};

struct BenchDatabase {
    TestDatabase db;
    std::unique_ptr<SqlConnection> conn = db.connect(QStringLiteral("bench"));

    BenchDatabase() {
        TransactionGuard guard(*conn);
        SqlQuery insert(
            conn.get(),
            QStringLiteral(
                "insert into CLIENTE (COD_CL, NOME_CL, CIDADE_CL, UF_CL) values (:C, :N, :D, 'MG')"));
        for (int i = 1; i <= registerRows; ++i) {
            // Names spread over the alphabet so that a prefix picks a slice of the register.
            const QString name = QStringLiteral("%1%2 %3 %4")
                                     .arg(QChar(u'A' + i % 26))
                                     .arg(QChar(u'A' + (i / 26) % 26))
                                     .arg(QLatin1String(words[i % 7]))
                                     .arg(i);
            insert.setParam(QStringLiteral("C"), i);
            insert.setParam(QStringLiteral("N"), name);
            insert.setParam(QStringLiteral("D"), QStringLiteral("CIDADE %1").arg(i % 500));
            insert.execSql();
        }
        guard.commit();
    }
};

BenchDatabase& bench() {
    static BenchDatabase database;
    return database;
}

const QList<FindColumn>& customerColumns() {
    static const QList<FindColumn> columns = ParseFindDescriptor(
        QStringLiteral("Nome[nome_CL:STR]=Cidade[cidade_CL:STR]=UF[UF_CL:STR]=Código[cod_CL:INT]="));
    return columns;
}

FindStatement customerSearch(int column, const QString& text, bool subSearch = false) {
    FindRequest request;
    request.subSearch = subSearch;
    request.sqlLines = QStringList{QStringLiteral("SELECT nome_CL, cidade_CL, UF_CL, cod_CL"),
                                   QStringLiteral("FROM CLIENTE")};
    request.column = column;
    request.text = text;
    request.keyFields = QStringList{QStringLiteral("cod_CL")};
    return BuildFindStatement(customerColumns(), request);
}

qlonglong countOf(const FindStatement& st) {
    SqlQuery count(bench().conn.get(), st.countSql);
    count.setParams(st.params);
    count.open();
    return count.value(0).toLongLong();
}

// The window's way: the count, then the model takes the open query and reads its first page.
double windowSearchMs(const FindStatement& st, FindResultModel& model, qlonglong& total) {
    QElapsedTimer timer;
    timer.start();
    auto query = std::make_unique<SqlQuery>(bench().conn.get(), st.sql);
    query->setParams(st.params);
    query->open();
    total = countOf(st);
    model.reset(std::move(query),
                FindListing{bench().conn.get(), st.sql, st.listingSql, st.params, st.orderedColumn, true, st.orderKeys},
                total);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The baseline: the same two statements, the first rows read in a plain loop.
double directSearchMs(const FindStatement& st, qlonglong& total) {
    QElapsedTimer timer;
    timer.start();
    SqlQuery query(bench().conn.get(), st.sql);
    query.setParams(st.params);
    query.open();
    for (int i = 0; i < FindResultModel::PageSize && !query.eof(); ++i) {
        benchmark::DoNotOptimize(query.value(0));
        query.next();
    }
    total = countOf(st);
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(benchmark::State& state, double windowMs, double directMs) {
    state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
    state.counters["direct_ms"] = benchmark::Counter(directMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = directMs > 0 ? windowMs / directMs : 0;
}

// A search as the window runs it: args = column (0 name, 3 code) and the text (0 none, 1 a
// beginning, 2 a part of the name anywhere: "Sub-Procura").
void BM_FirstRowsAndCount(benchmark::State& state) {
    bench();
    const int column = int(state.range(0));
    const QString text =
        state.range(1) ? (column == 3 ? QStringLiteral("54321") : QStringLiteral("mo")) : QString();
    const FindStatement st = customerSearch(column, text, state.range(1) == 2);
    double windowMs = 0, directMs = 0;
    for (auto _ : state) {
        FindResultModel model;
        qlonglong windowTotal = 0, directTotal = 0;
        const double w = windowSearchMs(st, model, windowTotal);
        directMs += directSearchMs(st, directTotal);
        windowMs += w;
        if (windowTotal != directTotal || model.rowCount() == 0) {
            state.SkipWithError("the window and the baseline disagree");
            break;
        }
        state.SetIterationTime(w / 1000.0);
    }
    report(state, windowMs, directMs);
}
BENCHMARK(BM_FirstRowsAndCount)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({3, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Locating a name near the start and near the end of the listing (all rows, ordered by name) and
// reading the page it lands on, against the query that finds the same name directly.
void BM_LocateAsTyped(benchmark::State& state) {
    bench();
    const FindStatement all = customerSearch(0, QString());
    const QString prefix = state.range(0) ? QStringLiteral("zy") : QStringLiteral("ab");
    double windowMs = 0, directMs = 0;
    for (auto _ : state) {
        FindResultModel model;
        qlonglong total = 0;
        windowSearchMs(all, model, total);
        QElapsedTimer timer;
        timer.start();
        const int row = model.locate(0, prefix);
        const double w = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        SqlQuery direct(
            bench().conn.get(),
            QStringLiteral(
                "select first 1 NOME_CL from CLIENTE where NOME_CL starting with :P order by NOME_CL"));
        direct.setParam(QStringLiteral("P"), prefix.toUpper());
        direct.open();
        directMs += double(timer.nsecsElapsed()) / 1e6;
        windowMs += w;
        if (row < 0 || model.text(row, 0) != direct.value(0).toString()) {
            state.SkipWithError("the locate and the baseline disagree");
            break;
        }
        state.SetIterationTime(w / 1000.0);
    }
    report(state, windowMs, directMs);
}
BENCHMARK(BM_LocateAsTyped)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
