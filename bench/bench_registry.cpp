// The registry component against local TLS stand-ins of the registry sites:
//   - the federal captcha loaded (goal under 1 s) and the PR captcha;
//   - the federal query answered (goal under 1 s) and the GO query;
// each against the same requests sent by a bare HttpClient with no reading of the pages
// (goal within 1.3x). Each iteration runs both, alternately; the counter "vs_raw" is the ratio
// of their totals. The server is tests/peers/registry_sites.py on 127.0.0.1.

#include "QtBenchmarkMain.h"
#include "RegistryFixture.h"
#include "net/HttpClient.h"
#include "registry/uMDConsultaSintegra.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

RegistryFixture& sites() {
    static RegistryFixture fixture;
    return fixture;
}

std::unique_ptr<HttpClient> rawClient() {
    auto http = std::make_unique<HttpClient>();
    http->setExtraCaFile(sites().sites().extraCaFile);
    return http;
}

// Times the component's operation and the raw round trips of the same requests, one after
// the other in every iteration, and reports both and their ratio.
void compare(benchmark::State& state, const std::function<void()>& component, const std::function<void()>& raw) {
    // These totals cover all iterations, so vs_raw compares summed times rather than per-iteration
    // means. One slow iteration therefore weighs in by its full length.
    qint64 componentNs = 0;
    qint64 rawNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // start() restarts the same timer for each half. Inside an iteration the component always
        // runs first and the raw requests second.
        clock.start();
        component();
        const qint64 c = clock.nsecsElapsed();
        clock.start();
        raw();
        const qint64 r = clock.nsecsElapsed();
        componentNs += c;
        rawNs += r;
        // Under UseManualTime only the component's time becomes the iteration time, so the
        // benchmark's own time column is the component's. The raw time shows up only in the
        // counters.
        state.SetIterationTime(double(c) / 1e9);
    }
    // For example, 20 iterations totalling 400 ms for the component and 320 ms raw give
    // component_ms 20, raw_ms 16 and vs_raw 1.25.
    const double n = double(state.iterations());
    state.counters["component_ms"] = double(componentNs) / n / 1e6;
    state.counters["raw_ms"] = double(rawNs) / n / 1e6;
    // When the raw total is zero, the ratio is reported as 0 instead of dividing by zero.
    state.counters["vs_raw"] = rawNs > 0 ? double(componentNs) / double(rawNs) : 0;
}

void BM_FederalCaptcha(benchmark::State& state) {
    TMDConsultaSintegra c(sites().sites());
    c.UF = "MG";
    auto http = rawClient();
    // The raw side of the MG benchmark talks to the "cnpj" site under this path.
    const QString base = sites().siteUrl("cnpj") + "/Servicos/cnpjreva/";
    compare(
        state, [&] { c.ObterCaptcha(); },
        [&] {
            // The request page is fetched before the captcha image, the same two steps the raw
            // side stands in for. Only the image body is kept from the optimizer.
            http->get(base + "Cnpjreva_Solicitacao_CS.asp");
            benchmark::DoNotOptimize(http->get(base + "captcha/gerarCaptcha.asp?tipo=1&k=42").body);
        });
}

void BM_PrCaptcha(benchmark::State& state) {
    TMDConsultaSintegra c(sites().sites());
    c.UF = "PR";
    auto http = rawClient();
    const QString base = sites().siteUrl("pr");
    compare(
        state, [&] { c.ObterCaptcha(); },
        [&] {
            http->get(base + "/sintegra/");
            // The query string is fixed and reused in every iteration.
            benchmark::DoNotOptimize(http->get(base + "/sintegra/captcha?1.2483513751067221").body);
        });
}

void BM_FederalQuery(benchmark::State& state) {
    TMDConsultaSintegra c(sites().sites());
    c.UF = "MG";
    c.ObterCaptcha();
    auto http = rawClient();
    const QString base = sites().siteUrl("cnpj") + "/Servicos/cnpjreva/";
    http->get(base + "Cnpjreva_Solicitacao_CS.asp");
    // The federal query sends the bare 14 digits, while the GO benchmark sends the masked form.
    const QString cnpj = QStringLiteral("11222333000181");
    compare(
        state, [&] { benchmark::DoNotOptimize(c.Consultar(cnpj, RegistryFixture::Captcha)); },
        [&] {
            http->postForm(base + "valida.asp", {{"origem", "comprovante"},
                                                 {"cnpj", cnpj},
                                                 {"txtTexto_captcha_serpro_gov_br", RegistryFixture::Captcha},
                                                 {"submit1", "Consultar"},
                                                 {"search_type", "cnpj"}});
            // Referer is set only for the follow-up GETs and removed at the end of the lambda. The
            // next iteration's POST therefore goes out without it, just like the first one.
            http->setHeader("Referer", base + "Cnpjreva_Solicitacao_CS.asp");
            http->get(base + "Cnpjreva_Vstatus.asp?origem=comprovante&cnpj=" + cnpj);
            http->get(base + "Cnpjreva_Campos.asp");
            benchmark::DoNotOptimize(http->get(base + "Cnpjreva_Comprovante.asp").body);
            http->removeHeader("Referer");
        });
}

void BM_GoQuery(benchmark::State& state) {
    TMDConsultaSintegra c(sites().sites());
    c.UF = "GO";
    auto http = rawClient();
    const QString url = sites().siteUrl("go") + "/Sintegra/Consulta/consultar.asp";
    const QString masked = QStringLiteral("11.222.333/0001-81");
    compare(
        state, [&] { benchmark::DoNotOptimize(c.Consultar(masked, {})); },
        [&] {
            benchmark::DoNotOptimize(http->postForm(url, {{"rTipoDoc", "2"},
                                                          {"tDoc", masked},
                                                          {"tCCE", ""},
                                                          {"tCNPJ", masked},
                                                          {"tCPF", ""},
                                                          {"btCGC", "Consultar"},
                                                          {"zion.SystemAction", "consultarSintegra()"},
                                                          {"zion.OnSubmited", ""},
                                                          {"zion.FormElementPosted", "zionFormID_1"},
                                                          {"zionPostMethod", ""},
                                                          {"zionRichValidator", "true"}})
                                         .body);
        });
}

} // namespace

// MinTime(2.0) repeats each benchmark until at least 2 s of the manually set (component) time has
// accumulated.
BENCHMARK(BM_FederalCaptcha)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PrCaptcha)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FederalQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GoQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return RunQtBenchmarks<QGuiApplication>(argc, argv, [] {
        if (!sites().isRunning())
            qFatal("registry stand-ins: %s", qPrintable(sites().error()));
    });
}
