#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop (and any modal box's) on SIGTERM, SIGINT or SIGHUP, so a session logout
// or `kill` closes the program as its close button would: the connections are closed in order
// on the way out. The signals must already be blocked (BlockTerminationSignals, first thing in
// main); they are read here from a signalfd in the event loop, so no thread ever runs a
// handler. One that arrived before this object existed is pending and is read at once.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // True once a signal was read; a signal during start-up (before the main loop runs) must
    // still end the program. Start-up steps that run outside the event loop ask pending()
    // too, so a signal is seen even while no event is being processed.
    bool requested();

private:
    void onReadable();
    bool readPending();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
};

// For the command-line answers, which run no event loop: a thread waits for the signals and
// ends the process by the signal's default action, as it would have ended without the mask.
void EndOnTerminationSignalsWithoutEventLoop();
