#pragma once

#include "utils/LocalTimeZone.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <type_traits>

// The benchmarks drive the program's own classes, some of which expect an application object
// (the program folder, for one, is found through it). Benchmarks that lay out or show windows
// pass QGuiApplication or QApplication; they run offscreen unless QT_QPA_PLATFORM says
// otherwise. `beforeRun` prepares shared data once the arguments are read.
template <typename App = QCoreApplication>
int RunQtBenchmarks(int argc, char** argv, const std::function<void()>& beforeRun = {}) {
    PinLocalTimeZone(); // as the program does
    if constexpr (!std::is_same_v<App, QCoreApplication>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (beforeRun)
        beforeRun();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
