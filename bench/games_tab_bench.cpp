// The Games tab over 10,000 games. After a change of the library each of the grid's visible games
// (search and every sort), the chip counts, the offered consoles and the sidebar's sections must take
// under 16 ms, and under 1 ms when nothing changed; one painted frame of the grid while scrolling under
// 8 ms; 5,000 new games of a folder added to the library after the walk in under 1 s, with one write.

#include "ScratchLibrary.h"
#include "desktop/LibraryFilters.h"
#include "desktop/views/GamesView.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/RomScanner.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/Http.h"
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/DarkStyle.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace quelm;

namespace {

QList<GameEntry> manyGames(int count, const QString& root) {
    static const QStringList consoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc", "wii", "psp"};
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i) {
        GameEntry g = GameEntry::make(
            QStringLiteral("%1 Quest %2 – Édition %3").arg(QChar(u'A' + (i * 7) % 26)).arg(i % 97).arg(i),
            consoles[i % consoles.size()], root + QStringLiteral("/%1.rom").arg(i));
        if (i % 3 == 0) g.lastPlayed = Date::fromSecondsSinceReference(700000000 + (i % 500) * 3600);
        if (i % 4 == 0) g.playSeconds = double((i * 37) % 20000);
        if (i % 9 == 0) g.favorite = true;
        if (i % 5 == 0) g.status = GameStatus(i % 3);
        g.addedAt = Date::fromSecondsSinceReference(600000000 + i);
        games.append(g);
    }
    return games;
}

struct Library : bench::ScratchLibrary {
    Library()
        : ScratchLibrary([](const QString& folder) { return manyGames(10000, folder); }) {}
    // A change the screens see: a favourite toggled.
    void change() {
        GameEntry g = store->games()[5000];
        g.favorite = !g.isFavorite();
        store->setGame(5000, g);
    }
};

void BM_VisibleGames(benchmark::State& state) {
    Library lib;
    LibraryQueries queries(*lib.store);
    const bool changed = state.range(1) != 0;
    GridQuery query;
    query.sort = GameSort(state.range(0) % 5);
    if (state.range(0) >= 5) query.search = QStringLiteral("quest 4");
    queries.visible(query);
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            lib.change();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(queries.visible(query).size());
    }
}
BENCHMARK(BM_VisibleGames)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->ArgNames({"sort(5=search)", "changed"})
    ->Unit(benchmark::kMillisecond);

void BM_ChipsConsolesSections(benchmark::State& state) {
    Library lib;
    LibraryQueries queries(*lib.store);
    const bool changed = state.range(0) != 0;
    queries.chipCounts();
    // What the sidebar's kept sections hold per game (mapped blocks included).
    const auto heapInUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return double(heap.uordblks + heap.hblkhd);
    };
    const double before = heapInUse();
    queries.sections(SidebarFilter::all, {});
    state.counters["sectionBytesPerGame"] = (heapInUse() - before) / double(lib.store->games().size());
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            lib.change();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(queries.chipCounts().favorites);
        benchmark::DoNotOptimize(queries.offeredConsoles().size());
        benchmark::DoNotOptimize(queries.sections(SidebarFilter::all, {}).size());
    }
}
BENCHMARK(BM_ChipsConsolesSections)->Arg(0)->Arg(1)->ArgName("changed")->Unit(benchmark::kMillisecond);

void BM_GridFrameWhileScrolling(benchmark::State& state) {
    const test::ScopedMotion motionOff(false);
    // The frame as the program draws it: its own style's thin scroll bar, not the toolkit's default.
    QApplication::setStyle(new DarkStyle);
    Library lib;
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace(shells);
    FakeHttp http;
    test::ScopedService<Http> httpInPlace(http);
    FakeHttpClient client;
    test::ScopedService<HttpClient> clientInPlace(client);
    BuildStore store;
    AppState appState;
    ArtworkStore artwork;
    GamesView view(
        RootStores{.appState = &appState, .library = lib.store.get(), .buildStore = &store, .artwork = &artwork});
    view.resize(1310, 940);
    view.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    CoverGridView& grid = *view.grid();
    int step = 0;
    for (auto _ : state) {
        // One step of the scroll bar and the one frame the window paints for it (the covers coming
        // into sight are asked for on the way).
        grid.verticalScrollBar()->setValue((step++ * 37) % grid.verticalScrollBar()->maximum());
        QApplication::processEvents();
        benchmark::ClobberMemory();
    }
    Background::waitUntilIdle();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}
BENCHMARK(BM_GridFrameWhileScrolling)->Unit(benchmark::kMillisecond);

void BM_FolderImportAfterTheWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Library lib;
        QList<RomScanner::Hit> hits;
        for (int i = 0; i < 5000; ++i)
            hits.append({lib.home(QStringLiteral("New/%1.gba").arg(i)), QStringLiteral("New game %1").arg(i),
                         QStringLiteral("gba")});
        const qint64 saves = lib.store->saveCount();
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib.store->addHits(hits));
        state.PauseTiming();
        if (lib.store->saveCount() != saves + 1) {
            state.SkipWithError("more than one write of the library");
            break; // the timer may not be paused or resumed after an error
        }
        lib.store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FolderImportAfterTheWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
