#pragma once

#include <memory>
#include <optional>

class TDmGlobal;
class TfrmPrinc;

// What program entry builds before the message loop: the main window (whose creation makes the
// first use of the system context), then the global data module, then the support-menu wiring.
class ProgramStart {
public:
    ProgramStart();
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    // Nothing when the program can run. Otherwise the user has been shown why it cannot (a
    // missing [Paths] DB or an unusable station journal among the reasons) and the result is the
    // process's exit code: 0 after a connection-server failure ("Falha ao conectar.", as the
    // suite ends then) or after the company choice was cancelled, 1 for any other start-up error.
    std::optional<int> run();

    TfrmPrinc* mainWindow() const { return frmPrinc_.get(); }
    TDmGlobal* dmGlobal() const { return dmGlobal_.get(); }

private:
    // Declared in creation order, so the data module goes before the window.
    std::unique_ptr<TfrmPrinc> frmPrinc_;
    std::unique_ptr<TDmGlobal> dmGlobal_;
};
