#pragma once

#include "utils/LocalTimeZone.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The benchmarks drive the program's own classes, some of which expect an application object
// (the program folder, for one, is found through it).
inline int RunQtBenchmarks(int argc, char** argv) {
    PinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
