/*
 * Waits on a local event loop that ignores user input while a worker thread runs the work. It then
 * joins the worker and restores the cursor before raising any stored exception.
 */
#include "tracker/OffGui.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

void RunOffGui(const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: reaches the loop even when the work ends before the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop only ends after the worker has posted quit, so join waits just for the thread to
    // finish.
    worker.join();
    QApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
}
