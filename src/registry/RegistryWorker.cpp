/*
 * Runs the given job on the worker thread and reports the outcome through completed, turning any
 * exception into error text.
 */
#include "registry/RegistryWorker.h"

#include "utils/QvError.h"

RegistryWorker::RegistryWorker(std::function<void()> job, QObject* parent) : QThread(parent), job_(std::move(job)) {}

void RegistryWorker::run() {
    bool ok = false;
    QString error;
    try {
        job_();
        ok = true;
    } catch (const QvError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("Erro desconhecido na consulta.");
    }
    // Emitted once from the worker thread; ok is true only when no exception escaped the job.
    emit completed(ok, error);
}
