// Client dataset against the driver: fill 100,000 rows, sort them by a two-field index, apply
// 10,000 inserts. Fill and apply are timed side by side with the same work done through
// prepared QSqlQuery statements in one transaction; the counters carry both times and the ratio
// (goals: fill within 1.3x the direct read, apply within 1.5x the direct inserts).

#include "QtBenchmarkMain.h"
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int fillRows = 100000;
constexpr int insertRows = 10000;

const char* const columns = "ID, CODIGO, NOME, TAM, DATA, VALOR";

QVariantList rowValues(int i) {
    static const char* const names[] = {"Sapato Ação", "Bota", "Tênis corrida", "Sandália", "Chinelo"};
    return {i, qlonglong(4000000000000LL + i), QString::fromUtf8(names[i % 5]) + QString::number(i % 97),
            QString::number(33 + i % 12), QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addMSecs(qint64(i) * 1037),
            double(i % 10000) / 100.0};
}

void check(bool ok, QSqlQuery& q) {
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
}

// One database for the whole run, with the table the fill reads and the table inserts go to.
struct BenchDatabase {
    TestDatabase db;
    std::unique_ptr<SqlConnection> conn = db.connect(QStringLiteral("bench"));

    BenchDatabase() {
        for (const char* table : {"LEITURA", "GRAVACAO"})
            conn->execute(QStringLiteral("create table %1 (ID INTEGER NOT NULL PRIMARY KEY, CODIGO NUMERIC(18,0), "
                                         "NOME VARCHAR(40), TAM VARCHAR(5), DATA TIMESTAMP, VALOR NUMERIC(15,2))")
                              .arg(QLatin1String(table)));
        insertDirect(QStringLiteral("LEITURA"), 0, fillRows);
    }

    // The baseline of the apply: one prepared statement, one transaction.
    void insertDirect(const QString& table, int first, int count) {
        TransactionGuard guard(*conn);
        QSqlQuery q(conn->database());
        check(q.prepare(QStringLiteral("insert into %1 (%2) values (?, ?, ?, ?, ?, ?)").arg(table, QLatin1String(columns))), q);
        for (int i = first; i < first + count; ++i) {
            const QVariantList values = rowValues(i);
            for (int c = 0; c < values.size(); ++c)
                q.bindValue(c, values.at(c));
            check(q.exec(), q);
        }
        q.finish();
        guard.commit();
    }

    void emptyWrites() { conn->execute(QStringLiteral("delete from GRAVACAO")); }
};

BenchDatabase& bench() {
    static BenchDatabase instance;
    return instance;
}

// The baseline of the fill: read every value of every row and keep it, as a dataset does.
std::size_t readDirect(SqlConnection& conn) {
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    check(q.prepare(QStringLiteral("select * from LEITURA")), q);
    check(q.exec(), q);
    std::vector<std::vector<QVariant>> rows;
    const int n = q.record().count();
    while (q.next()) {
        std::vector<QVariant> values(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c)
            values[std::size_t(c)] = q.value(c);
        rows.push_back(std::move(values));
    }
    return rows.size();
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void report(benchmark::State& state, double datasetMs, double directMs) {
    state.counters["dataset_ms"] = benchmark::Counter(datasetMs, benchmark::Counter::kAvgIterations);
    state.counters["direct_ms"] = benchmark::Counter(directMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = directMs > 0 ? datasetMs / directMs : 0;
}

void BM_Fill100kVsDirectRead(benchmark::State& state) {
    BenchDatabase& b = bench();
    SqlQuery query(b.conn.get(), QStringLiteral("select * from LEITURA"));
    Provider provider(&query);
    double datasetMs = 0;
    double directMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(readDirect(*b.conn));
        const double direct = msSince(t);
        ClientDataSet ds;
        t.restart();
        provider.fill(ds);
        const double dataset = msSince(t);
        if (ds.recordCount() != fillRows)
            state.SkipWithError("wrong row count");
        state.SetIterationTime(dataset / 1000.0);
        datasetMs += dataset;
        directMs += direct;
    }
    report(state, datasetMs, directMs);
}
BENCHMARK(BM_Fill100kVsDirectRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Sort100kByTwoFields(benchmark::State& state) {
    BenchDatabase& b = bench();
    ClientDataSet ds;
    SqlQuery query(b.conn.get(), QStringLiteral("select * from LEITURA"));
    Provider(&query).fill(ds);
    bool flip = false;
    for (auto _ : state) {
        // Alternate two different two-field orders so every pass really sorts.
        ds.setIndexFieldNames(flip ? QStringLiteral("NOME;TAM") : QStringLiteral("TAM;NOME"));
        flip = !flip;
        benchmark::DoNotOptimize(ds.currentRow());
    }
}
BENCHMARK(BM_Sort100kByTwoFields)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Apply10kInsertsVsDirect(benchmark::State& state) {
    BenchDatabase& b = bench();
    SqlQuery query(b.conn.get(), QStringLiteral("select * from GRAVACAO"));
    Provider provider(&query);
    double datasetMs = 0;
    double directMs = 0;
    for (auto _ : state) {
        b.emptyWrites();
        QElapsedTimer t;
        t.start();
        b.insertDirect(QStringLiteral("GRAVACAO"), 0, insertRows);
        const double direct = msSince(t);
        b.emptyWrites();

        ClientDataSet ds;
        provider.fill(ds);
        for (int i = 0; i < insertRows; ++i)
            ds.appendRecord(rowValues(i));
        t.restart();
        provider.applyUpdates(ds);
        const double dataset = msSince(t);
        if (ds.changeCount() != 0)
            state.SkipWithError("change log not merged");
        state.SetIterationTime(dataset / 1000.0);
        datasetMs += dataset;
        directMs += direct;
    }
    report(state, datasetMs, directMs);
}
BENCHMARK(BM_Apply10kInsertsVsDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
