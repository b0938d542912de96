// The ticket search against the local test tracker (scripts/tracker-server start DIR, then
// QV_TRACKER_DIR=DIR): 25 tickets of one site.
//   - opening the search: the window built, shown and searched (goal under 1 s), against the
//     same listing read by one plain GET (the floor) and against reading every ticket on its
//     own after the listing (one request per ticket, 26 in all);
//   - the longest pause of the GUI thread while the search runs (goal under 100 ms), counted by
//     a 5 ms timer: "max_gap_ms".
// Offscreen.

#include "QtBenchmarkMain.h"
#include "common/ScriptedMessages.h"
#include "net/HttpClient.h"
#include "tracker/FPesqRedmine.h"
#include "tracker/TrackerText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int tickets = 25;
TrackerSettings settings;
QString company;
QString siteKey;

bool readTracker() {
    const QString dir = qEnvironmentVariable("QV_TRACKER_DIR");
    QFile url(QDir(dir).filePath(QStringLiteral("url")));
    QFile keys(QDir(dir).filePath(QStringLiteral("keys.env")));
    if (dir.isEmpty() || !url.open(QIODevice::ReadOnly) || !keys.open(QIODevice::ReadOnly))
        return false;
    settings.trackerUrl = QString::fromUtf8(url.readAll()).trimmed();
    for (const QByteArray& line : keys.readAll().split('\n'))
        if (line.startsWith("QV_TRACKER_SITE_KEY="))
            siteKey = QString::fromUtf8(line.mid(20)).trimmed();
    settings.sharedApiKey = siteKey;
    return !siteKey.isEmpty();
}

void fileTickets() {
    company = QStringLiteral("B") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000, 36);
    const TrackerHttp http(settings.trackerUrl, siteKey);
    for (int i = 0; i < tickets; ++i) {
        SiteTask task;
        task.TITULO = QStringLiteral("Ticket de medida %1").arg(i);
        http.TrackerPostJson(http.url(QStringLiteral("/issues.json")),
                             BuildIssueJson(task, QStringLiteral("Descrição %1").arg(i),
                                            {QStringLiteral("Ana"), QStringLiteral("ana@example.com"), 0}, {}, company, {}));
    }
}

HttpClient& keyed() {
    static HttpClient http;
    http.setHeader(QStringLiteral("X-Redmine-API-Key"), siteKey);
    return http;
}

QString listingUrl() {
    return UrlWithQuery(settings.trackerUrl, QStringLiteral("/issues.json"),
                        BuildSearchQuery(company, {}, {}) << qMakePair(QStringLiteral("limit"), QStringLiteral("100")));
}

void BM_ListingOneGet(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(keyed().get(listingUrl()).body.size());
}

void BM_ListingThenEveryTicket(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray body = keyed().get(listingUrl()).body;
        const auto json = nlohmann::json::parse(body.toStdString());
        for (const auto& issue : json["issues"])
            keyed().get(settings.trackerUrl + QStringLiteral("/issues/%1.json?include=journals,attachments").arg(issue["id"].get<int>()));
    }
}

void BM_OpenSearchWindow(benchmark::State& state) {
    ScriptedMessages boxes;
    qint64 maxGap = 0;
    for (auto _ : state) {
        TfrmPesqRedmine window(nullptr, QString(), company, settings);
        window.show();
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, sinceTick.elapsed());
            sinceTick.restart();
        });
        ticker.start();
        window.btPesqClick();
        ticker.stop();
        if (int(window.tickets().size()) != tickets)
            state.SkipWithError("the search did not list every ticket");
    }
    state.counters["max_gap_ms"] = double(maxGap);
}

} // namespace

BENCHMARK(BM_ListingOneGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingThenEveryTicket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSearchWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunQtBenchmarks<QApplication>(argc, argv, [] {
        if (!readTracker()) {
            fprintf(stderr, "bench_tracker: no test tracker (scripts/tracker-server start DIR; QV_TRACKER_DIR=DIR)\n");
            std::exit(1);
        }
        fileTickets();
    });
}
