#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The benchmarks drive Qt SQL, which needs an application object for its drivers.
inline int RunQtBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
