/*
 * Builds the set of SIGTERM, SIGINT and SIGHUP and uses it in three ways: blocking it in the
 * calling thread, checking that the calling thread's mask holds all three, and unblocking the
 * three in a QProcess child before exec. The child's lambda builds the same set itself with
 * sigemptyset and sigaddset instead of calling TerminationSignalSet.
 */
#include "utils/TerminationSignalMask.h"

#include <QProcess>

#include <pthread.h>

sigset_t TerminationSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

void BlockTerminationSignals() {
    const sigset_t set = TerminationSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool TerminationSignalsBlocked() {
    sigset_t current;
    sigemptyset(&current);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &current);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        if (sigismember(&current, signal) != 1)
            return false;
    return true;
}

void UnblockTerminationSignalsInChild(QProcess& process) {
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGHUP);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    });
}
