#pragma once

#include "download/DownloadOutcome.h"

#include <QThread>
#include <atomic>
#include <functional>

// The worker that fetches one item of the download list. It touches nothing of the list: it
// reads the copies it was given and hands progress and its outcome over through the two
// callbacks, which the list makes queued calls to its own thread. Its outcome is handed over in
// every case (also after an unexpected error), exactly once, as the thread's last act.
class TThreadUpdate : public QThread {
    Q_OBJECT

public:
    struct Job {
        int index = -1;
        QString url;
        QString arquivo;
        QString localFolder;  // ends with "/"
        QString localName;    // empty: nothing usable to write
        bool onlyWhenMissing = false;
        int connectTimeoutSeconds = 15;
        int stallTimeoutSeconds = 30;
        int progressIntervalMs = 100;
    };
    using Progress = std::function<void(int index, quint32 max, quint32 position)>;
    using Finished = std::function<void(const DownloadOutcome& outcome)>;

    TThreadUpdate(Job job, Progress progress, Finished finished);
    ~TThreadUpdate() override;

    // Ends the transfer at its next progress tick; the outcome is then Failed ("cancelado").
    void cancel() { cancelled_ = true; }

protected:
    void run() override;

private:
    DownloadOutcome fetch();

    Job job_;
    Progress progress_;
    Finished finished_;
    std::atomic<bool> cancelled_{false};
};
