// Report engine: 10,000 rows x 8 columns laid out and exported to PDF (goal < 2 s), time to
// the first preview page (goal < 200 ms), and the layout pass alone against a plain loop that
// only walks the dataset and formats the same texts (goal: within 3x). Run:
//   build-reports/bench/bench_report --benchmark_counters_tabular=true
#include "QtBenchmarkMain.h"
#include "data/ClientDataSet.h"
#include "data/DisplayFormat.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/FunctionRegistry.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv::report;

namespace {

// Each row fills one 5-unit masterData band, so these 10,000 rows span many pages.
constexpr int kRows = 10000;

// The eight column widths add up to 190 (15+45+20+20+22+12+30+26), matching the width of the
// header and summary texts. Bracketed names refer to the dataset registered as frxDBDataset1 and
// the variable TITULO_RELATORIO.
const char kTemplate[] = R"(<report><page>
  <band type="pageHeader" height="8"><text width="190" height="6" bold="true" size="12">Itens do lote [TITULO_RELATORIO]</text></band>
  <band type="columnHeader" height="6">
    <text x="0" width="15" height="5" bold="true">Nº</text><text x="15" width="45" height="5" bold="true">Descrição</text>
    <text x="60" width="20" height="5" bold="true">Marca</text><text x="80" width="20" height="5" bold="true">Valor</text>
    <text x="100" width="22" height="5" bold="true">Data</text><text x="122" width="12" height="5" bold="true">Tam.</text>
    <text x="134" width="30" height="5" bold="true">Código</text><text x="164" width="26" height="5" bold="true">Peso</text>
  </band>
  <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="5">
    <text x="0" width="15" height="5">[frxDBDataset1."ID"]</text>
    <text x="15" width="45" height="5">[frxDBDataset1."DESC_PROD"]</text>
    <text x="60" width="20" height="5">[frxDBDataset1."MARCA"]</text>
    <text x="80" width="20" height="5" align="right">[frxDBDataset1."VALOR"]</text>
    <text x="100" width="22" height="5">[frxDBDataset1."DATA"]</text>
    <text x="122" width="12" height="5" align="right">[frxDBDataset1."TAM"]</text>
    <text x="134" width="30" height="5">[frxDBDataset1."CODBAR"]</text>
    <text x="164" width="26" height="5" align="right">[frxDBDataset1."PESO"]</text>
  </band>
  <band type="pageFooter" height="6"><text x="130" width="60" height="5" align="right">Página [Page#]</text></band>
  <band type="reportSummary" height="6"><text width="190" height="5">[COUNT(MasterData1)] itens, [SUM(frxDBDataset1."VALOR")]</text></band>
</page></report>)";

// The dataset is built once and never deleted, so every benchmark and plainLoop walk the same
// rows. Row 0, for instance, is ID 1, "Sapato modelo 0 couro", MARCA0, 10.00, 2024-01-01, TAM 34,
// code 7890000000000 and weight 0.5. VALOR wraps every 1,000 rows: i=999 gives 1258.75 and i=1000
// gives 10.00 again.
ClientDataSet& data() {
    static ClientDataSet* cds = [] {
        auto* d = new ClientDataSet;
        d->addField(QStringLiteral("ID"), FieldType::Integer);
        d->addField(QStringLiteral("DESC_PROD"), FieldType::String, 60);
        d->addField(QStringLiteral("MARCA"), FieldType::String, 20);
        d->addField(QStringLiteral("VALOR"), FieldType::Numeric, 2)
            ->setDisplayFormat(QStringLiteral("#,##0.00"));
        d->addField(QStringLiteral("DATA"), FieldType::Date);
        d->addField(QStringLiteral("TAM"), FieldType::Integer);
        d->addField(QStringLiteral("CODBAR"), FieldType::String, 20);
        d->addField(QStringLiteral("PESO"), FieldType::Float);
        d->createDataSet();
        // The bulk append is bracketed by disableControls and enableControls, and plainLoop
        // brackets its walk the same way.
        d->disableControls();
        for (int i = 0; i < kRows; ++i)
            d->appendRecord({i + 1, QStringLiteral("Sapato modelo %1 couro").arg(i % 97),
                             QStringLiteral("MARCA%1").arg(i % 7), 10.0 + (i % 1000) * 1.25,
                             QDate(2024, 1, 1).addDays(i % 365), 34 + i % 10,
                             QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')), 0.5 + (i % 13) * 0.1});
        d->enableControls();
        return d;
    }();
    return *cds;
}

// The locale is pt_BR, the same one plainLoop formats with, so both sides produce comparable
// texts.
void prepareEngine(ReportEngine& engine, bool totalPages = false) {
    engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QByteArray xml(kTemplate);
    if (totalPages) // "Página N de M": the layout runs twice
        xml.replace("Página [Page#]", "Página [Page#] de [TotalPages#]");
    engine.loadTemplate(xml);
    engine.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("Bench"));
    // The engine holds a pointer to the shared static dataset, not a copy.
    engine.setDataSet(QStringLiteral("frxDBDataset1"), &data());
}

void BM_LayoutAndPdf(benchmark::State& state) {
    // Every iteration overwrites the same PDF path inside the temporary folder. The folder is
    // removed when dir goes out of scope.
    QTemporaryDir dir;
    ReportEngine engine;
    prepareEngine(engine);
    std::size_t pages = 0;
    for (auto _ : state) {
        // Each iteration lays out the complete document again. The pages counter keeps only the
        // last iteration's count.
        const ReportDocument doc = engine.prepare();
        PdfExporter pdf;
        pdf.exportDocument(doc, dir.filePath(QStringLiteral("bench.pdf")));
        pages = doc.pages.size();
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the preview does before it shows anything: lay out until the first page is finished,
// then draw it at 100 % (96 dpi).
void BM_FirstPreviewPage(benchmark::State& state) {
    ReportEngine engine;
    prepareEngine(engine);
    for (auto _ : state) {
        QImage first;
        // The callback receives each finished page. Returning false on the first call ends
        // prepare, so the time measured is the layout up to page 1 plus one render.
        engine.prepare([&](const Page& page, int) {
            // 96 dpi is the 100 % scale.
            first = PageRenderer::renderImage(page, 96);
            return false; // the preview would go on in the background; the figure is the wait
        });
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(BM_FirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with "of N pages" in the footer: the first page waits for the counting pass.
void BM_FirstPreviewPageWithTotalPages(benchmark::State& state) {
    ReportEngine engine;
    // With the total-pages footer the layout runs twice, so the same wait includes the counting
    // pass.
    prepareEngine(engine, true);
    for (auto _ : state) {
        QImage first;
        engine.prepare([&](const Page& page, int) {
            first = PageRenderer::renderImage(page, 96);
            return false;
        });
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(BM_FirstPreviewPageWithTotalPages)->Unit(benchmark::kMillisecond)->Iterations(5);

// This is a forward declaration, because BM_LayoutOnly uses plainLoop before its definition.
std::size_t plainLoop();

// Reports "x_plain_loop": the layout's time over the plain loop's, both measured here.
void BM_LayoutOnly(benchmark::State& state) {
    ReportEngine engine;
    prepareEngine(engine);
    QElapsedTimer timer;
    qint64 layoutNs = 0;
    for (auto _ : state) {
        timer.start();
        // Only prepare is inside the timed span, so there is no rendering or export here.
        const ReportDocument doc = engine.prepare();
        layoutNs += timer.nsecsElapsed();
        benchmark::DoNotOptimize(doc.pages.size());
    }
    qint64 plainNs = 0;
    // The baseline runs three times after the layout iterations, and its mean is used. For
    // example, 5 layouts totalling 2.5 s (500 ms each) against 3 plain loops totalling 300 ms (100
    // ms each) give x_plain_loop 5.0.
    for (int i = 0; i < 3; ++i) {
        timer.start();
        benchmark::DoNotOptimize(plainLoop());
        plainNs += timer.nsecsElapsed();
    }
    state.counters["x_plain_loop"] =
        (double(layoutNs) / double(state.iterations())) / (double(plainNs) / 3.0);
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: walk the dataset and format the same eight texts, nothing else.
std::size_t plainLoop() {
    ClientDataSet& d = data();
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    std::size_t chars = 0;
    d.disableControls();
    for (d.first(); !d.eof(); d.next()) {
        // Field indices 0 to 7 are the eight fields in the order data() added them.
        for (int f = 0; f < 8; ++f) {
            const Field* field = d.field(f);
            // Summing the formatted lengths gives the loop a result that DoNotOptimize can hold,
            // so the formatting cannot be dropped.
            chars += DisplayFormat::format(d.value(f), field->type(), field->scale(), field->displayFormat(),
                                           locale)
                         .size();
        }
    }
    d.enableControls();
    return chars;
}

void BM_PlainLoop(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLoop());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// data is handed over as the setup callable. Its first call builds the 10,000-row dataset, and
// later calls return the same one.
int main(int argc, char** argv) { return RunQtBenchmarks<QGuiApplication>(argc, argv, data); }
