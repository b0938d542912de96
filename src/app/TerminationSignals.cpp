#include "app/TerminationSignals.h"

#include "utils/TerminationSignalMask.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <pthread.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // A parent may hand the signals down unblocked (main() blocks them first; this keeps the
    // class safe should it be created elsewhere).
    BlockTerminationSignals();
    const sigset_t set = TerminationSignalSet();
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
}

TerminationSignals::~TerminationSignals() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

bool TerminationSignals::requested() {
    return requested_ || readPending();
}

bool TerminationSignals::readPending() {
    if (fd_ < 0)
        return false;
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t got = ::read(fd_, &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info)) {
            requested_ = true;
            continue; // several signals end the program once
        }
        if (got < 0 && errno == EINTR)
            continue;
        return requested_;
    }
}

void TerminationSignals::onReadable() {
    if (!readPending())
        return;
    // Unsaved lot data is not asked about on close either; every event loop ends, modal boxes too.
    QCoreApplication::exit(0);
}

void EndOnTerminationSignalsWithoutEventLoop() {
    std::thread([] {
        const sigset_t set = TerminationSignalSet();
        int signal = 0;
        while (::sigwait(&set, &signal) != 0) {
        }
        // Whatever handler a library installed meanwhile, the default action ends the process.
        ::signal(signal, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(signal);
    }).detach();
}
