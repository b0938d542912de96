// Client dataset against the client library: fill 100,000 rows, sort them by a two-field index,
// apply 10,000 inserts. Fill and apply are timed side by side with the same statements run
// directly on Firebird's client API (FbRaw.h); the counters carry both times and the ratio
// (goals: the fill within 1.5x a plain fetch of the same SELECT, the apply within 1.5x the
// direct inserts in one transaction).

#include "FbRaw.h"
#include "QtBenchmarkMain.h"
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int fillRows = 100000;
constexpr int insertRows = 10000;

const char* const names[] = {"Sapato Ação", "Bota", "Tênis corrida", "Sandália", "Chinelo"};
constexpr std::int64_t firstCode = 4000000000000LL;
constexpr std::int64_t firstMsecs = 8 * 3600 * 1000; // 2024-01-01 08:00, one row every 1.037 s
constexpr std::int64_t msecsApart = 1037;

// The dataset's form of row i; the direct inserts write the same values (insertDirect).
QVariantList rowValues(int i) {
    return {i, qlonglong(firstCode + i), QString::fromUtf8(names[i % 5]) + QString::number(i % 97),
            QString::number(33 + i % 12),
            QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addMSecs(firstMsecs + qint64(i) * msecsApart),
            double(i % 10000) / 100.0};
}

std::string utf8(const QString& text) { return text.toStdString(); }

// One database for the whole run, with the table the fill reads and the table inserts go to.
struct BenchDatabase {
    TestDatabase db;
    std::unique_ptr<SqlConnection> conn = db.connect(QStringLiteral("bench"));
    std::unique_ptr<fbraw::Attachment> raw;

    BenchDatabase() {
        for (const char* table : {"LEITURA", "GRAVACAO"})
            conn->execute(QStringLiteral("create table %1 (ID INTEGER NOT NULL PRIMARY KEY, CODIGO NUMERIC(18,0), "
                                         "NOME VARCHAR(40), TAM VARCHAR(5), DATA TIMESTAMP, VALOR NUMERIC(15,2))")
                              .arg(QLatin1String(table)));
        raw = std::make_unique<fbraw::Attachment>(utf8(db.connectionString()), utf8(TestDatabase::user()),
                                                  utf8(TestDatabase::password()));
        insertDirect("LEITURA", 0, fillRows);
    }

    // The baseline of the apply: one prepared statement, one transaction.
    void insertDirect(const char* table, int first, int count) {
        char sql[160];
        std::snprintf(sql, sizeof sql,
                      "insert into %s (ID, CODIGO, NOME, TAM, DATA, VALOR) values (?, ?, ?, ?, ?, ?)", table);
        fbraw::Transaction tx(*raw, false);
        fbraw::Statement insert(*raw, tx, sql);
        fbraw::Message& in = insert.in;
        char text[48];
        for (int i = first; i < first + count; ++i) {
            in.setInteger(0, i);
            in.setInteger(1, firstCode + i);
            in.setText(2, text, std::size_t(std::snprintf(text, sizeof text, "%s%d", names[i % 5], i % 97)));
            in.setText(3, text, std::size_t(std::snprintf(text, sizeof text, "%d", 33 + i % 12)));
            in.setTimestamp(4, fbraw::timestamp(2024, 1, 1, firstMsecs + std::int64_t(i) * msecsApart));
            in.setInteger(5, i % 10000); // NUMERIC(15,2) in hundredths
            insert.execute(tx);
        }
        tx.commit();
    }

    void emptyWrites() { conn->execute(QStringLiteral("delete from GRAVACAO")); }
};

BenchDatabase& bench() {
    static BenchDatabase instance;
    return instance;
}

// The baseline of the fill: the same SELECT, prepared once, every value of every row read
// from the fetch buffer and nothing kept. Like the data module's reader, its read-only
// read-committed transaction lives for the whole run.
struct DirectRead {
    fbraw::Attachment& raw;
    fbraw::Transaction reader{raw, true};
    fbraw::Statement select{raw, reader, "select * from LEITURA"};

    std::size_t read() {
        fbraw::Cursor cursor(select, reader);
        std::size_t rows = 0;
        std::uint64_t sum = 0;
        while (cursor.fetch()) {
            sum += select.out.checksum();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        return rows;
    }
};

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void report(benchmark::State& state, double datasetMs, double directMs) {
    state.counters["dataset_ms"] = benchmark::Counter(datasetMs, benchmark::Counter::kAvgIterations);
    state.counters["direct_ms"] = benchmark::Counter(directMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = directMs > 0 ? datasetMs / directMs : 0;
}

void BM_Fill100kVsDirectRead(benchmark::State& state) {
    BenchDatabase& b = bench();
    DirectRead direct{*b.raw};
    SqlQuery query(b.conn.get(), QStringLiteral("select * from LEITURA"));
    Provider provider(&query);
    double datasetMs = 0;
    double directMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::size_t directRows = direct.read();
        const double directTime = msSince(t);
        ClientDataSet ds;
        t.restart();
        provider.fill(ds);
        const double dataset = msSince(t);
        if (ds.recordCount() != fillRows || directRows != std::size_t(fillRows))
            state.SkipWithError("wrong row count");
        state.SetIterationTime(dataset / 1000.0);
        datasetMs += dataset;
        directMs += directTime;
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
        b.insertDirect("GRAVACAO", 0, insertRows);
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
