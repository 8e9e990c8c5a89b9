// The build tool's output through the progress protocol: 100,000 lines, half of them events, with the log
// already at its cap, so every line also drops the oldest one.

#include "switchbuild/BuildOutput.h"

#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

// Builds `count` lines that cycle by i % 4, so half are JSON events and half are plain text. Case
// 0 gives progress, case 2 gives stage when i % 8 == 2 (i=2, 10) and stage_end otherwise (i=6,
// 14).
QStringList toolOutput(int count) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0:
            lines << QStringLiteral("{\"ev\": \"progress\", \"frac\": 0.%1, \"eta\": %2}").arg(i % 10).arg(i % 500);
            break;
        case 1: lines << QStringLiteral("compiling shader %1 of 100000").arg(i); break;
        case 2:
            lines << (i % 8 == 2 ? QStringLiteral("{\"ev\": \"stage\", \"k\": 3, \"n\": 12, \"name\": \"shaders\"}")
                                 : QStringLiteral("{\"ev\": \"stage_end\", \"ok\": true, \"summary\": \"ok\", "
                                                  "\"elapsed\": 1.5}"));
            break;
        default:
            // Only the case-3 lines with i % 7 == 0 carry the "[RED]" prefix, e.g. i=7 and i=35.
            lines << (i % 7 == 0 ? QStringLiteral("[RED] warning %1").arg(i)
                                 : QStringLiteral("linking object %1").arg(i));
            break;
        }
    }
    return lines;
}

void BM_HandleOutputLines(benchmark::State& state) {
    const QStringList lines = toolOutput(100000);
    for (auto _ : state) {
        // The fresh output and its full log are built with the timer paused, so each timed pass
        // covers only the 100,000 lines.
        state.PauseTiming();
        BuildOutput output;
        for (int i = 0; i < BuildLog::kCapacity; ++i) output.appendLog(QStringLiteral("earlier line"));
        state.ResumeTiming();
        for (const QString& line : lines) output.handleOutputLine(line);
        benchmark::DoNotOptimize(output.log().size());
    }
    // Reports each handled line as one item.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_HandleOutputLines)->Unit(benchmark::kMillisecond);

} // namespace
