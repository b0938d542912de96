#pragma once

#include "download/DownloadOutcome.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TThreadUpdate;

enum TMDDownloadType {
    tdSempreBaixar,      // fetched on every run
    tdBaixarInexistente, // fetched only when the local file does not exist
};

// One file of the list.
struct TMDDownloadItem {
    QString Arquivo;   // file name relative to UrlServidor
    QString Destino;   // destination folder; "%APP%" stands for the program folder
    TMDDownloadType Tipo = tdBaixarInexistente;
    bool Enabled = false;

    // "Novo arquivo" while Arquivo is empty.
    QString DisplayName() const;
};

// A list of files published in one web folder, fetched one after another, each on a worker
// thread, into local folders. Progress, the move to the next item and the completion run on the
// list's own thread (the GUI thread), in this order per item: progress reports, then the next
// item starts; after the last item the completion is raised, once per run, whatever happened.
//
// A run never replaces a good local file with a broken one, reports per item what became of it
// (LastRun), gives up on a server that sends nothing for StallTimeoutSeconds, and ends with the
// list: destroying it during a run cancels the transfer and waits for the worker; no handler is
// called afterwards.
class TMDDownloadList : public QObject {
    Q_OBJECT

public:
    using ProgressHandler = std::function<void(const TMDDownloadItem& item, int max, int position)>;
    using CompleteHandler = std::function<void(TMDDownloadList* sender)>;
    using ItemDoneHandler = std::function<void(const TMDDownloadItem& item, const DownloadOutcome& outcome)>;

    explicit TMDDownloadList(QObject* owner = nullptr);
    ~TMDDownloadList() override;

    QList<TMDDownloadItem>& Arquivos() { return arquivos_; }
    const QList<TMDDownloadItem>& Arquivos() const { return arquivos_; }
    TMDDownloadItem& Add(const QString& arquivo, const QString& destino, TMDDownloadType tipo, bool enabled = true);

    // The folder's URL; an item's URL is this followed directly by its Arquivo.
    const QString& UrlServidor() const { return urlServidor_; }
    void setUrlServidor(const QString& url) { urlServidor_ = url; }
    // The folder "%APP%" stands for (the program folder unless set).
    QString AppFolder() const;
    void setAppFolder(const QString& folder) { appFolder_ = folder; }

    int ConnectTimeoutSeconds() const { return connectTimeoutSeconds_; }
    void setConnectTimeoutSeconds(int seconds) { connectTimeoutSeconds_ = seconds; }
    int StallTimeoutSeconds() const { return stallTimeoutSeconds_; }
    void setStallTimeoutSeconds(int seconds) { stallTimeoutSeconds_ = seconds; }
    // Progress of one file reaches the handler at most once per interval (and at its end).
    int ProgressIntervalMs() const { return progressIntervalMs_; }
    void setProgressIntervalMs(int ms) { progressIntervalMs_ = ms; }

    ProgressHandler OnProgress;
    CompleteHandler OnDownloadComplete;
    // After each enabled item, before the next one starts.
    ItemDoneHandler OnItemDone;

    // Starts a run and returns at once (after the completion when no item is enabled). Refused
    // (false, nothing happens) while a run is going on.
    bool DownloadAll();
    bool Running() const { return running_; }
    // The outcome of every enabled item of the current or last run, in list order.
    const QList<DownloadOutcome>& LastRun() const { return lastRun_; }
    bool LastRunFailed() const;
    // The local file an item writes.
    QString LocalPath(const TMDDownloadItem& item) const;

private:
    void moveToNext();
    void startWorker();
    void workerProgress(int index, quint32 max, quint32 position);
    void workerFinished(const DownloadOutcome& outcome);

    QList<TMDDownloadItem> arquivos_;
    QString urlServidor_;
    QString appFolder_;
    int connectTimeoutSeconds_ = 15;
    int stallTimeoutSeconds_ = 30;
    int progressIntervalMs_ = 100;
    int current_ = -1;
    bool running_ = false;
    QList<DownloadOutcome> lastRun_;
    std::unique_ptr<TThreadUpdate> worker_;
};
