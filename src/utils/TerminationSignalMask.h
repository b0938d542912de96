#pragma once

#include <csignal>

class QProcess;

// SIGTERM, SIGINT and SIGHUP never run a handler in this program: they stay blocked in every
// thread and are read from a descriptor. A handler that interrupts one of the embedded
// database engine's threads in a wait leaves the engine spinning at detach, and the client
// library's own handler unloads the engine under the program's feet.

// The three signals.
sigset_t TerminationSignalSet();

// Blocks them in the calling thread. Called first thing in main(), before any thread exists,
// so every thread started later (Qt's, the engine's) inherits the mask. A signal sent after
// this call stays pending until it is read: it is never lost, nor acted on by a thread.
void BlockTerminationSignals();

// True when the calling thread has all three blocked.
bool TerminationSignalsBlocked();

// A blocked mask survives exec: programs this one starts (the desktop's mail client, a file
// opener) would otherwise ignore a logout. Every QProcess the program starts goes through this.
void UnblockTerminationSignalsInChild(QProcess& process);
