/*
 * Drives the list on its own thread. DownloadAll() resets the run and calls moveToNext(), which
 * skips disabled items and either starts a TThreadUpdate for the next one or ends the run and
 * raises OnDownloadComplete. The worker's two callbacks are queued back to this object, so
 * workerProgress() and workerFinished() run here. workerFinished() joins and frees the worker,
 * records the outcome, raises OnItemDone and moves on. At most one worker exists at a time, held
 * in worker_.
 */
#include "download/UMDDownloadList.h"

#include "download/DownloadPaths.h"
#include "download/TThreadUpdate.h"
#include "utils/ProgramFolder.h"

#include <QPointer>

QString TMDDownloadItem::DisplayName() const {
    return Arquivo.isEmpty() ? QStringLiteral("Novo arquivo") : Arquivo;
}

TMDDownloadList::TMDDownloadList(QObject* owner) : QObject(owner) {}

TMDDownloadList::~TMDDownloadList() {
    // The transfer ends at its next tick and the worker is joined here; what it posted before
    // is dropped with this object, so no handler runs after destruction.
    if (worker_) {
        worker_->cancel();
        worker_->wait();
    }
}

TMDDownloadItem& TMDDownloadList::Add(const QString& arquivo, const QString& destino, TMDDownloadType tipo,
                                      bool enabled) {
    // The returned reference points into arquivos_ and is valid only until the list is next
    // changed.
    arquivos_.append({arquivo, destino, tipo, enabled});
    return arquivos_.last();
}

QString TMDDownloadList::AppFolder() const {
    // An empty appFolder_ means the program folder.
    return appFolder_.isEmpty() ? ProgramFolder() : appFolder_;
}

QString TMDDownloadList::LocalPath(const TMDDownloadItem& item) const {
    return download::LocalFolder(item.Destino, AppFolder()) + download::LocalFileName(item.Arquivo);
}

bool TMDDownloadList::LastRunFailed() const {
    for (const DownloadOutcome& outcome : lastRun_)
        if (outcome.failed())
            return true;
    return false;
}

bool TMDDownloadList::DownloadAll() {
    // A run in progress owns current_ and worker_; a second run would overwrite them.
    if (running_)
        return false;
    running_ = true;
    lastRun_.clear();
    current_ = -1;
    moveToNext();
    return true;
}

void TMDDownloadList::moveToNext() {
    int next = current_ + 1;
    // Disabled items leave no outcome, so lastRun_ holds only enabled items. With none enabled,
    // the run ends inside DownloadAll().
    while (next < arquivos_.size() && !arquivos_.at(next).Enabled)
        ++next;
    current_ = next;
    if (current_ < arquivos_.size()) {
        startWorker();
        return;
    }
    // running_ is cleared before the handler, so the handler may call DownloadAll() again.
    running_ = false;
    if (OnDownloadComplete)
        OnDownloadComplete(this);
}

void TMDDownloadList::startWorker() {
    const TMDDownloadItem& item = arquivos_.at(current_);
    if (item.Arquivo.isEmpty() || item.Destino.isEmpty()) {
        // Nothing to fetch: passed over like an item that is not needed.
        DownloadOutcome outcome;
        outcome.index = current_;
        outcome.arquivo = item.Arquivo;
        outcome.result = DownloadOutcome::Result::Kept;
        // Handled synchronously and recursively through moveToNext(); worker_ is null here, so
        // nothing is joined.
        workerFinished(outcome);
        return;
    }
    TThreadUpdate::Job job;
    job.index = current_;
    job.url = urlServidor_ + item.Arquivo;
    job.arquivo = item.Arquivo;
    job.localFolder = download::LocalFolder(item.Destino, AppFolder());
    job.localName = download::LocalFileName(item.Arquivo);
    job.onlyWhenMissing = item.Tipo == tdBaixarInexistente;
    job.connectTimeoutSeconds = connectTimeoutSeconds_;
    job.stallTimeoutSeconds = stallTimeoutSeconds_;
    job.progressIntervalMs = progressIntervalMs_;
    // Both calls come from the worker and run here as queued calls; they die with this object.
    worker_ = std::make_unique<TThreadUpdate>(
        std::move(job),
        [this](int index, quint32 max, quint32 position) {
            QMetaObject::invokeMethod(
                this, [this, index, max, position] { workerProgress(index, max, position); }, Qt::QueuedConnection);
        },
        [this](const DownloadOutcome& outcome) {
            QMetaObject::invokeMethod(this, [this, outcome] { workerFinished(outcome); }, Qt::QueuedConnection);
        });
    worker_->start();
}

void TMDDownloadList::workerProgress(int index, quint32 max, quint32 position) {
    // Guards an index from a stale report and clamps quint32 values to the int the handler takes.
    if (OnProgress && index >= 0 && index < arquivos_.size())
        OnProgress(arquivos_.at(index), int(qMin<quint32>(max, INT_MAX)), int(qMin<quint32>(position, INT_MAX)));
}

void TMDDownloadList::workerFinished(const DownloadOutcome& outcome) {
    if (worker_) {
        // The queued call can arrive before the worker's run() has returned. Waiting first means
        // the reset destroys a finished thread.
        worker_->wait();
        worker_.reset();
    }
    lastRun_.append(outcome);
    // OnItemDone may destroy the list. The QPointer is then null and moveToNext() is skipped, so
    // no freed member is touched.
    const QPointer<TMDDownloadList> self(this);
    if (OnItemDone && outcome.index >= 0 && outcome.index < arquivos_.size())
        OnItemDone(arquivos_.at(outcome.index), outcome);
    if (self)
        moveToNext();
}
