// The lot's hot paths against a register of 1,000,000 boxes, each timed side by side with the
// same statements run directly on Firebird's client API (FbRaw.h), prepared once:
//   - one scan (ProcessScan) against its two reads, the server clock and the box (goal within 1.3x);
//   - saving a lot of 5,000 boxes with write-off against the same writes in one transaction
//     (goal within 1.3x);
//   - building the summary of a 20,000-box lot (goal under 50 ms).
// The filled database is kept under the build folder between runs (QV_BENCH_CACHE_DIR) and
// copied for every run, so each run starts from the same register.

#include "FbRaw.h"
#include "QtBenchmarkMain.h"
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "lot/LoteCxUnitData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr int registerBoxes = 1000000;
constexpr qint64 firstBox = 1000001;
constexpr int saveBoxes = 5000;
constexpr int summaryBoxes = 20000;
constexpr int summaryLot = 900000;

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
    std::unique_ptr<fbraw::Attachment> raw; // the baselines' own attachment
    qint64 nextBox = firstBox; // boxes not yet used by any benchmark of this run
    int nextDirectLot = 800001; // lot numbers of the direct saves, far from the generator's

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
        raw = std::make_unique<fbraw::Attachment>(db.connectionString().toStdString(),
                                                  TestDatabase::user().toStdString(),
                                                  TestDatabase::password().toStdString());
        {
            fbraw::Transaction tx(*raw, false);
            fbraw::Statement(*raw, tx,
                             "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values "
                             "('LOTE_CXUNIT', 'ATU_BAIXA_CXUNIT', 'S')")
                .execute(tx);
            tx.commit();
        }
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

// The two reads of a scan (TSistema::ServerNow, then the lookup of TLoteCxUnitData), prepared
// once and run in one read-only read-committed transaction that lasts, as the data module's
// reader does: the clock read, then the box with every column read from the buffer.
struct DirectScan {
    fbraw::Attachment& raw;
    fbraw::Transaction reader{raw, true};
    fbraw::Statement clock{raw, reader, "select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG"};
    fbraw::Statement lookup{
        raw, reader,
        "SELECT CX.*, (SELECT PR.DESC_PR FROM PRODUTO PR WHERE PR.COD_PR = CX.PROD_CX) DESC_PROD,\n"
        "(SELECT PP.DESC_PP FROM PADRONIZ_PRODUTO PP WHERE PP.PROD_PP = CX.PROD_CX AND "
        "PP.PADRONIZ_PP = CX.PADRON_CX) DESC_PADRON\n"
        "FROM CODCXUNIT CX\n"
        "WHERE CODIGO_CX = ?"};

    void scan(std::int64_t code) {
        {
            fbraw::Cursor cursor(clock, reader);
            if (!cursor.fetch())
                throw std::runtime_error("CONFIG is empty");
            benchmark::DoNotOptimize(clock.out.checksum());
        }
        lookup.in.setInteger(0, code);
        fbraw::Cursor cursor(lookup, reader);
        if (!cursor.fetch())
            throw std::runtime_error("box not found");
        benchmark::DoNotOptimize(lookup.out.checksum());
    }
};

void BM_ProcessScanVsDirect(benchmark::State& state) {
    LotBench& b = bench();
    TLoteCxUnitData data(*b.sistema);
    data.NewLot();
    DirectScan direct{*b.raw};
    double lotMs = 0;
    double directMs = 0;
    for (auto _ : state) {
        const qint64 codes = b.takeBoxes(2);
        QElapsedTimer t;
        t.start();
        direct.scan(codes);
        directMs += msSince(t);
        const QString text = QString::number(codes + 1);
        t.restart();
        const ScanResult result = data.ProcessScan(text);
        const double lot = msSince(t);
        if (!result.accepted())
            state.SkipWithError("scan refused");
        state.SetIterationTime(lot / 1000.0);
        lotMs += lot;
    }
    report(state, "direct_ms", lotMs, directMs);
}
BENCHMARK(BM_ProcessScanVsDirect)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The writes of a save, prepared once and run in one transaction: the write-off of each box
// (the lot's own conditional statement), the lot row, the item rows.
struct DirectSave {
    fbraw::Attachment& raw;
    fbraw::Transaction preparing{raw, true};
    fbraw::Statement writeOff{
        raw, preparing,
        "update CODCXUNIT set DTBAIXA_CX=?, ESTEIRA_CX=?, SETOR_CX = ?, FUNCIONARIO_CX = ? "
        "where CODIGO_CX=? and (DTBAIXA_CX is null or exists (select 1 from CODCXUNIT_LOTE_ITENS LI "
        "where LI.CODIGO_CXUNIT_LI = CODCXUNIT.CODIGO_CX and LI.ID_LOTE_CODCXUNIT_LI = ?))"};
    fbraw::Statement header{raw, preparing,
                            "insert into CODCXUNIT_LOTE (ID_CL, DESCRICAO_CL, DATA_CL, USUARIO_CL) values (?, ?, ?, ?)"};
    fbraw::Statement item{raw, preparing,
                          "insert into CODCXUNIT_LOTE_ITENS (ID_LI, ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI, "
                          "USUARIO_LI, DATA_LI) values (?, ?, ?, ?, ?)"};

    void save(int lot, std::int64_t firstCode, int count, const ISC_TIMESTAMP& date) {
        fbraw::Transaction tx(raw, false);
        fbraw::Message& off = writeOff.in;
        off.setTimestamp(0, date);
        for (unsigned i = 1; i <= 3; ++i)
            off.setText(i, "", 0);
        off.setInteger(5, lot);
        for (int i = 0; i < count; ++i) {
            off.setInteger(4, firstCode + i);
            if (writeOff.execute(tx) != 1)
                throw std::runtime_error("direct write-off missed a box");
        }
        header.in.setInteger(0, lot);
        header.in.setText(1, "Direto", 6);
        header.in.setTimestamp(2, date);
        header.in.setText(3, "", 0);
        header.execute(tx);
        fbraw::Message& row = item.in;
        row.setInteger(0, 0);
        row.setInteger(1, lot);
        row.setText(3, "", 0);
        row.setTimestamp(4, date);
        for (int i = 0; i < count; ++i) {
            row.setInteger(2, firstCode + i);
            item.execute(tx);
        }
        tx.commit();
    }
};

void BM_Save5000WithWriteOffVsDirect(benchmark::State& state) {
    LotBench& b = bench();
    TLoteCxUnitData data(*b.sistema);
    DirectSave direct{*b.raw};
    const ISC_TIMESTAMP date = fbraw::timestamp(2026, 1, 2, 9 * 3600 * 1000);
    double lotMs = 0;
    double directMs = 0;
    for (auto _ : state) {
        const qint64 directBoxes = b.takeBoxes(saveBoxes);
        QElapsedTimer t;
        t.start();
        direct.save(b.nextDirectLot++, directBoxes, saveBoxes, date);
        directMs += msSince(t);

        state.PauseTiming();
        data.NewLot();
        data.SetDescription(QStringLiteral("Benchmark"));
        const qint64 first = b.takeBoxes(saveBoxes);
        for (int i = 0; i < saveBoxes; ++i) {
            if (!data.ProcessScan(QString::number(first + i)).accepted())
                state.SkipWithError("scan refused");
        }
        state.ResumeTiming();

        t.restart();
        const bool saved = data.Save().stored();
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
