// The benchmarks' entry point: an application with widgets on the offscreen platform, so painting and
// view benchmarks have fonts and windows, the emulator finder's memory the app object keeps, and the
// benchmark runner.

#include "emulators/AppFinder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quelm::Emulators::AppFinder finder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
