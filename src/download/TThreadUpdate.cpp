/*
 * Runs one download on its own thread. fetch() checks the target, streams the HTTP body into a
 * QSaveFile, throttles progress reports and turns each failure it meets into a Failed outcome with
 * a reason. run() stamps the item's index and name and hands the outcome to the finished callback.
 * Cancelling sets an atomic flag that the progress callback reads; once it returns false, the
 * transfer ends through an EHttpError. The destructor sets the flag and joins the thread, so no
 * callback runs after it returns.
 */
#include "download/TThreadUpdate.h"

#include "net/HttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>
#include <limits>

TThreadUpdate::TThreadUpdate(Job job, Progress progress, Finished finished)
    : job_(std::move(job)), progress_(std::move(progress)), finished_(std::move(finished)) {
    setObjectName(QStringLiteral("TThreadUpdate"));
}

TThreadUpdate::~TThreadUpdate() {
    // Cancelling first makes wait() return at the next progress tick rather than at the end of the
    // transfer.
    cancel();
    wait();
}

void TThreadUpdate::run() {
    DownloadOutcome outcome;
    try {
        // A QvError or standard exception escaping fetch() still ends as a Failed outcome, so the
        // finished callback is reached on these paths as well.
        outcome = fetch();
    } catch (const QvError& error) {
        outcome.result = DownloadOutcome::Result::Failed;
        outcome.reason = error.text();
    } catch (const std::exception& error) {
        outcome.result = DownloadOutcome::Result::Failed;
        outcome.reason = QString::fromLocal8Bit(error.what());
    }
    // Set after the try, so outcomes from the catch branches also name their item.
    outcome.index = job_.index;
    outcome.arquivo = job_.arquivo;
    finished_(outcome);
}

DownloadOutcome TThreadUpdate::fetch() {
    DownloadOutcome outcome;
    // The default outcome is already Failed, so early returns only need to fill in reason.
    if (job_.localName.isEmpty()) {
        outcome.reason = QStringLiteral("nome de arquivo inválido: \"%1\"").arg(job_.arquivo);
        return outcome;
    }
    outcome.localPath = job_.localFolder + job_.localName;
    if (job_.onlyWhenMissing && QFileInfo::exists(outcome.localPath)) {
        outcome.result = DownloadOutcome::Result::Kept;
        return outcome;
    }
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(job_.localFolder)) {
        outcome.reason = QStringLiteral("não foi possível criar a pasta %1").arg(job_.localFolder);
        return outcome;
    }

    // The file is written beside the old one under a temporary name and takes its place only
    // once it has arrived whole: a failed or cut transfer never replaces a good file.
    QSaveFile file(outcome.localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.reason = QStringLiteral("não foi possível gravar %1: %2").arg(outcome.localPath, file.errorString());
        return outcome;
    }

    HttpClient http;
    // The job holds seconds; the connect timeout is set in milliseconds (15 becomes 15000).
    http.setConnectTimeoutMs(job_.connectTimeoutSeconds * 1000);
    http.setStallTimeoutSeconds(job_.stallTimeoutSeconds);
    // Non-2xx answers come back as a response and are judged at the status check below.
    http.setRaiseForStatus(false);
    // The file must come from the server, never from a cache on the way.
    http.setHeader(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
    http.setHeader(QStringLiteral("Pragma"), QStringLiteral("no-cache"));
    // A short write is reported as false. The catch below checks file.error() before the transport
    // reason, to tell a disk fault from a network one.
    http.setBodySink([&file](const char* data, qsizetype size) { return file.write(data, size) == size; });

    QElapsedTimer sinceReport;
    quint32 reportedMax = 0;
    quint32 reportedPosition = 0;
    bool reported = false;
    http.setProgress([&](qint64 downloaded, qint64 total, qint64, qint64) {
        if (cancelled_)
            return false;
        // Clamps to the quint32 the callback takes. An unknown total (0 or negative) reports 0,
        // and sizes past 4 GiB report the maximum.
        const quint32 max = quint32(qBound<qint64>(0, total, std::numeric_limits<quint32>::max()));
        const quint32 position = quint32(qBound<qint64>(0, downloaded, std::numeric_limits<quint32>::max()));
        // At most one report per interval reaches the other thread (curl ticks far more often,
        // also while nothing moves); the final position is reported once the file is complete.
        if (!reported || (sinceReport.elapsed() >= job_.progressIntervalMs
                          && (max != reportedMax || position != reportedPosition))) {
            reported = true;
            sinceReport.start();
            reportedMax = max;
            reportedPosition = position;
            progress_(job_.index, max, position);
        }
        return true;
    });

    HttpResponse response;
    try {
        response = http.get(job_.url);
    } catch (const EHttpError& error) {
        // Cancellation is checked first, because a cancelled transfer also ends in an EHttpError
        // whose transport text would otherwise be shown.
        if (cancelled_)
            outcome.reason = QStringLiteral("cancelado");
        else if (file.error() != QFileDevice::NoError)
            outcome.reason = QStringLiteral("falha ao gravar %1: %2").arg(outcome.localPath, file.errorString());
        else if (error.reason() == EHttpError::Reason::Timeout)
            outcome.reason = QStringLiteral("tempo esgotado (%1)").arg(error.transportText());
        else
            outcome.reason = error.transportText().isEmpty() ? error.text() : error.transportText();
        // Discards the temporary file; the old local file, if any, is left as it was.
        file.cancelWriting();
        return outcome;
    }
    outcome.httpStatus = response.status;
    if (response.status < 200 || response.status >= 300) {
        file.cancelWriting();
        // Falls back to "HTTP 404"-style text when the server sent no status line.
        outcome.reason = response.statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status)
                                                        : response.statusLine;
        return outcome;
    }
    // The commit puts the finished file in place of the old one. If it fails, the old file stays
    // and the item is Failed.
    if (!file.commit()) {
        outcome.reason = QStringLiteral("falha ao gravar %1: %2").arg(outcome.localPath, file.errorString());
        return outcome;
    }
    // The final report uses the size on disk. For example, a server that sent no length reported
    // max 0; with 5000 bytes written, (5000, 5000) is reported here.
    const quint32 size = quint32(qMin<qint64>(QFileInfo(outcome.localPath).size(), std::numeric_limits<quint32>::max()));
    if (!reported || reportedPosition != size || reportedMax != size)
        progress_(job_.index, size, size);
    outcome.result = DownloadOutcome::Result::Fetched;
    return outcome;
}
