// The Switch build page's full log while a build talks: with the log unfolded and already holding 4,000
// lines, 1,000 more lines and the page's updates that follow (one refresh for the burst, the list view's
// layout and repaint) must cost under 16 ms of main-thread work.

#include "platform/Background.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/views/BuildSection.h"

#include <QApplication>
#include <QListView>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

void BM_FullLogBurst(benchmark::State& state) {
    ScopedManualScheduler clock;
    FakeCommandRunner shells; // the store's tool check starts no shell
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    BuildStore::Environment environment;
    environment.checker.baseCandidates = {};
    environment.checker.pythonCandidates = {};
    BuildStore store(environment);
    Background::waitUntilIdle();
    BuildSection section(store, {});
    section.resize(900, 600);
    section.show();
    for (int i = 0; i < BuildLog::kCapacity; ++i)
        store.appendLog(QStringLiteral("compiling shader %1 of 40000").arg(i));
    section.setLogOpen(true);
    QApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) store.appendLog(QStringLiteral("linking object %1 into the host").arg(next++));
        QApplication::processEvents();
        section.logView()->viewport()->repaint();
        benchmark::DoNotOptimize(section.logModel()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FullLogBurst)->Unit(benchmark::kMillisecond);

} // namespace
