#include "app/FPrincQuorvel.h"
#include "app/ProgramStart.h"
#include "app/TerminationSignals.h"
#include "core/Diagnose.h"
#include "kit/WidgetMessageService.h"
#include "utils/LocalTimeZone.h"
#include "utils/TerminationSignalMask.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstring>
#include <optional>

namespace {

bool hasArgument(int argc, char* argv[], const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// --version and --diagnose answer on the terminal: no window, so no display is needed.
std::optional<int> runCommandLine(int argc, char* argv[]) {
    const bool version = hasArgument(argc, argv, "--version");
    const bool diagnose = hasArgument(argc, argv, "--diagnose");
    if (!version && !diagnose)
        return std::nullopt;
    EndOnTerminationSignalsWithoutEventLoop();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (version) {
        out << "Quorvel " << QStringLiteral(QV_PROGRAM_VERSION) << '\n';
        return 0;
    }
    return RunDiagnose(out);
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything can start a thread: every thread, the database engine's included, inherits
    // the mask, so no signal is ever delivered to a thread as a handler call.
    BlockTerminationSignals();
    PinLocalTimeZone();
    if (const std::optional<int> answered = runCommandLine(argc, argv))
        return *answered;

    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
    TerminationSignals terminationSignals;
    InstallWidgetMessageService();

    ProgramStart program;
    if (const std::optional<int> failed = program.run())
        return terminationSignals.requested() ? 0 : *failed;
    program.mainWindow()->show(); // opens the lot window, whose start-up may show a box
    if (terminationSignals.requested())
        return 0;
    const int code = QApplication::exec();
    // Windows closed in the last events are freed while the modules they use still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
