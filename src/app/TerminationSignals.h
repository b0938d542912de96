#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop (and any modal box's) on SIGTERM, SIGINT or SIGHUP, so a session logout
// or `kill` closes the program as its close button would. Installed before the first database
// connection: the Firebird client keeps its own handlers off signals the program already handles.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // True once a signal arrived; a signal during start-up (before the main loop runs) must
    // still end the program.
    bool requested() const { return requested_; }

private:
    void onSignal();

    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
};
