// F7 on a lot of 5,000 boxes with the demo lot template (base template, header, Code 128, one
// row per box, "page N of M"): from the key to the first preview page (goal < 300 ms) and to a
// PDF of all pages (goal < 2 s). Each figure also comes as "x_engine": its time over the same
// layout done by the engine alone (template already merged, no database, no manager) in the
// same run. Run:
//   build-rep/bench/bench_lotprint --benchmark_counters_tabular=true
#include "QtBenchmarkMain.h"
#include "data/ClientDataSet.h"
#include "data/SqlConnection.h"
#include "lot/FLoteCxUnit.h"
#include "lot/LotPrinting.h"
#include "lot/LotSite.h"
#include "lot/LoteCxUnitData.h"
#include "reports/DFastReport.h"
#include "reports/ModalDriver.h"
#include "reports/ReportTestFiles.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/TemplateLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

using namespace qv::report;

namespace {

constexpr int kBoxes = 5000;
constexpr int kLot = 4242;

QByteArray demoTemplate(const char* file) {
    return readTestFile(testSourceDir() + QStringLiteral("/resources/reports/demo/") + QLatin1String(file));
}

// A station with a stored lot of 5,000 boxes open in the lot window, and the demo templates.
struct Bench {
    Bench() {
        SqlConnection& c = *site.other;
        c.beginTransaction();
        QList<qint64> codes;
        for (int i = 0; i < kBoxes; ++i) {
            TestBox box{700000000 + i};
            box.prod = i % 3 ? QStringLiteral("P1") : QStringLiteral("P2");
            box.tam = QString::number(33 + i % 12);
            site.addBox(box);
            codes << box.code;
        }
        site.addLot(kLot, QStringLiteral("Lote do benchmark"), QDateTime(QDate(2024, 5, 6), QTime(8, 0)),
                    codes);
        auto add = [&](int code, const char* file, const char* name, const char* form) {
            site.run(
                QStringLiteral("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, "
                               "FORMULARIO_RP, PADRAO_RP, SISTEMA_RP) values (:C, :N, :N, :A, :F, 0, 5)"),
                {{QStringLiteral("C"), code},
                 {QStringLiteral("N"), QString::fromLatin1(name)},
                 {QStringLiteral("A"), demoTemplate(file)},
                 {QStringLiteral("F"), QString::fromLatin1(form)}});
        };
        add(1, "RelatorioBase2.xml", "RelatorioBase2.fr3", "RelatorioBase");
        add(2, "LoteCxUnit-lista.xml", "lista.fr3", "frmLoteCxUnit");
        c.commit();
        area.resize(1200, 620);
        window = new TfrmLoteCxUnit(&area, QStringLiteral("Quorvel"), *site.sistema);
        window->addToMdiArea(&area)->showMaximized();
        area.show();
        window->lotData().OpenLot(kLot);
        if (window->lotData().BoxCount() != kBoxes)
            qFatal("lot not loaded");
    }

    // F7, the lot template chosen as soon as the selection is up (an instant operator);
    // `show` stands for the preview. Nanoseconds from the key to the end of `show`.
    qint64 printLot(const std::function<void(ReportEngine&)>& show) {
        QElapsedTimer timer;
        qint64 done = 0;
        ModalDriver driver(0);
        driver.add(ModalDriver::chooseTemplate(2));
        driver.add(ModalDriver::chooseTemplate(0));
        timer.start();
        PrintLot(window, window->lotData(), [&](TdmFastReport& report) {
            report.setShowReport([&](ReportEngine& engine, QWidget*) {
                show(engine);
                done = timer.nsecsElapsed();
            });
        });
        if (!driver.done() || !driver.unexpected.isEmpty())
            qFatal("the selection was not answered as scripted");
        return done;
    }

    // The same report laid out by the engine alone over the same datasets.
    void engineOnly(ReportEngine& engine) {
        auto child = TemplateLoader::load(demoTemplate("LoteCxUnit-lista.xml"));
        engine.setTemplate(child->inheritedFrom(*TemplateLoader::load(demoTemplate("RelatorioBase2.xml"))));
        TLoteCxUnitData& data = window->lotData();
        engine.setDataSet(QStringLiteral("frxDBDataset1"), data.cdsLoteCxUnit());
        engine.setDataSet(QStringLiteral("frxLoteCxUnitItens"), data.cdsLoteCxUnitItens());
        engine.setVariable(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("LOTE DE CAIXA UNITÁRIA"));
        engine.setVariable(QStringLiteral("CODIGO_RELATORIO"), 2);
    }

    // Nanoseconds of `iterations` runs of the engine alone, set up and doing `work`.
    qint64 engineTime(qint64 iterations, const std::function<void(ReportEngine&)>& work) {
        qint64 ns = 0;
        for (qint64 i = 0; i < iterations; ++i) {
            ReportEngine engine;
            QElapsedTimer t;
            t.start();
            engineOnly(engine);
            work(engine);
            ns += t.nsecsElapsed();
        }
        return ns;
    }

    LotSite site;
    QMdiArea area;
    TfrmLoteCxUnit* window = nullptr;
};

Bench& bench() {
    static Bench* b = new Bench;
    return *b;
}

void firstPage(ReportEngine& engine) {
    QImage first;
    engine.prepare([&](const Page& page, int) {
        first = PageRenderer::renderImage(page, 96); // what the preview draws at 100 %
        return false; // the preview goes on in the background; the figure is the operator's wait
    });
    benchmark::DoNotOptimize(first);
}

void allPagesToPdf(ReportEngine& engine, const QString& path) {
    const ReportDocument doc = engine.prepare();
    PdfExporter().exportDocument(doc, path);
}

void report(benchmark::State& state, qint64 managerNs, qint64 engineNs, double goalMs) {
    const double n = double(state.iterations());
    state.counters["ms"] = managerNs / n / 1e6;
    state.counters["engine_ms"] = engineNs / n / 1e6;
    state.counters["x_engine"] = double(managerNs) / double(engineNs);
    state.counters["goal_ms"] = goalMs;
}

void BM_F7ToFirstPreviewPage(benchmark::State& state) {
    Bench& b = bench();
    qint64 managerNs = 0;
    for (auto _ : state) {
        const qint64 ns = b.printLot(firstPage);
        managerNs += ns;
        state.SetIterationTime(ns / 1e9);
    }
    report(state, managerNs, b.engineTime(state.iterations(), firstPage), 300);
}
BENCHMARK(BM_F7ToFirstPreviewPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_F7ToPdfOfAllPages(benchmark::State& state) {
    Bench& b = bench();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lote.pdf"));
    qint64 managerNs = 0;
    for (auto _ : state) {
        const qint64 ns = b.printLot([&](ReportEngine& engine) { allPagesToPdf(engine, path); });
        managerNs += ns;
        state.SetIterationTime(ns / 1e9);
    }
    report(state, managerNs,
           b.engineTime(state.iterations(), [&](ReportEngine& e) { allPagesToPdf(e, path); }), 2000);
}
BENCHMARK(BM_F7ToPdfOfAllPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
