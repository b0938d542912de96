// The TIPI/NCM import: LISTA_NCM.csv (15,000 lines) and ncm_un_trib.csv (3,000 lines) read,
// checked and written by the data module in one transaction, against the same 15,000
// update-or-inserts and 3,000 updates run as prepared statements in one transaction with the
// values already in memory, in the same run, each on a fresh database. Counters: both times,
// the ratio (goal <= 1.3) and the import's own time (goal < 3 s).

#include "QtBenchmarkMain.h"
#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "tipi/DTabelaTIPI.h"
#include "tipi/NcmFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The folder holds the generated CSV files for the module to import. list and units are the same
// files already parsed in memory, for the direct side.
struct Files {
    QTemporaryDir folder;
    QList<tipi::TRegNCM> list;
    QList<tipi::TaxUnitLine> units;

    // The generator gets up to 60 s. A timeout or a nonzero exit code aborts the whole run with
    // its stderr.
    Files() {
        QProcess generator;
        generator.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(QV_TEST_PEERS_DIR "/tipi_files.py"), folder.path()});
        if (!generator.waitForFinished(60000) || generator.exitCode() != 0)
            qFatal("tipi_files.py failed: %s", generator.readAllStandardError().constData());
        const QStringList listLines = tipi::ReadCsvLines(QDir(folder.path()).filePath(tipi::ListFileName));
        tipi::TRegNCM record;
        // Parsing starts at index 1, skipping the list file's first line. In both files only lines
        // judged Taken are kept.
        for (qsizetype i = 1; i < listLines.size(); ++i)
            if (tipi::ParseNcmListLine(listLines.at(i), &record) == tipi::LineVerdict::Taken)
                list << record;
        tipi::TaxUnitLine unit;
        for (const QString& line : tipi::ReadCsvLines(QDir(folder.path()).filePath(tipi::TaxUnitFileName)))
            if (tipi::ParseTaxUnitLine(line, &unit) == tipi::LineVerdict::Taken)
                units << unit;
    }
};

// The instance is built once, from main's setup, and shared by every iteration.
Files& files() {
    static Files instance;
    return instance;
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each call gets a fresh database. Only ImportFiles is timed; connecting and setting up the module
// are not.
double importThroughModule() {
    TestDatabase db;
    auto conn = db.connect(QStringLiteral("bench"));
    conn->open();
    TdmTabelaTIPI dm(conn.get());
    dm.setFolder(files().folder.path());
    QElapsedTimer timer;
    timer.start();
    const TipiImportReport report = dm.ImportFiles(true, true);
    const double ms = msSince(timer);
    // The counts must equal the parsed records, so both sides are proven to write the same number
    // of rows before their times are compared.
    if (report.inserted != files().list.size() || report.unitsUpdated != files().units.size())
        qFatal("the import wrote %d codes and %d units", report.inserted, report.unitsUpdated);
    return ms;
}

// The timer starts before the transaction and the statement preparation, so their cost is counted
// on the direct side.
double importDirectly() {
    TestDatabase db;
    auto conn = db.connect(QStringLiteral("bench"));
    conn->open();
    QElapsedTimer timer;
    timer.start();
    TransactionGuard transaction(*conn);
    // "matching (CODIGO_TT)" updates an existing code or inserts a new one.
    SqlQuery insert(conn.get(), QStringLiteral("update or insert into TABELA_TIPI (CODIGO_TT, DESC_COMPLETA_TT, DESC_TT, TIPO_TT) "
                                               "values (:CODIGO, :DESC_COMPLETA, :DESC, :TIPO) matching (CODIGO_TT)"));
    for (const tipi::TRegNCM& record : files().list) {
        insert.setParam(QStringLiteral("CODIGO"), record.code);
        insert.setParam(QStringLiteral("DESC_COMPLETA"), record.fullDescription);
        insert.setParam(QStringLiteral("DESC"), record.description);
        insert.setParam(QStringLiteral("TIPO"), record.type);
        insert.execSql();
    }
    SqlQuery update(conn.get(), QStringLiteral("update TABELA_TIPI set UN_TRIB_TT = :UN_TRIB, DESC_UN_TRIB_TT = :DESC_UN "
                                               "where CODIGO_TT = :NCM"));
    for (const tipi::TaxUnitLine& unit : files().units) {
        update.setParam(QStringLiteral("UN_TRIB"), unit.unit);
        update.setParam(QStringLiteral("DESC_UN"), unit.unitDescription);
        update.setParam(QStringLiteral("NCM"), unit.ncm);
        update.execSql();
    }
    // The commit falls inside the timed span, just as the module's transaction does.
    transaction.commit();
    return msSince(timer);
}

void BM_TipiImportVsDirectStatements(benchmark::State& state) {
    double moduleMs = 0;
    double directMs = 0;
    int round = 0;
    for (auto _ : state) {
        // Alternated, so neither side always meets the engine just after the other's database.
        const bool moduleFirst = ++round % 2 == 0;
        const double module = moduleFirst ? importThroughModule() : 0;
        const double direct = importDirectly();
        const double module2 = moduleFirst ? module : importThroughModule();
        // The manual iteration time is the module's alone, so the direct time appears only in the
        // counters.
        state.SetIterationTime(module2 / 1000.0);
        moduleMs += module2;
        directMs += direct;
    }
    state.counters["import_ms"] = moduleMs / double(state.iterations());
    state.counters["direct_ms"] = directMs / double(state.iterations());
    // The ratio uses totals. For example, 2400 ms for the module against 2000 ms direct gives 1.2.
    // A zero direct total reports 0.
    state.counters["ratio"] = directMs > 0 ? moduleMs / directMs : 0;
}
// Four iterations give each order two runs.
BENCHMARK(BM_TipiImportVsDirectStatements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
    // Setup generates and parses the files before the benchmark runs.
    return RunQtBenchmarks(argc, argv, [] { files(); });
}
