/*
 * Benchmarks LibraryStore work on generated data: a first rescan of a ROM folder tree timed end to
 * end, the folder walk alone, lookups by id, and reading the favorites list with and without a
 * change in between. emptyStore clears the saved library file and the ROM folder setting before it
 * builds a store, so every measured store starts with nothing loaded. storeOf then fills a store
 * directly, without any scan.
 */
#include "BenchSupport.h"
#include "library/LibraryStore.h"

#include "library/RomScanner.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quelm;
using namespace quelm::bench;

namespace {

std::unique_ptr<LibraryStore> emptyStore() {
    // Deleting the library file under benchHome keeps the new store from loading games saved by an
    // earlier run.
    QFile::remove(benchHome() + QStringLiteral("/Library/Application Support/VuzedEza/library.json"));
    UserDefaults::standard().remove(QStringLiteral("romFolders"));
    auto store = std::make_unique<LibraryStore>(LibraryStore::Environment{});
    // Waits for the store to go idle, so work left over from construction is not counted in the
    // caller's timing.
    waitIdle(*store);
    return store;
}

// A first rescan of the watched folder, end to end: walk, add every game, save.
void BM_FirstRescanOf20000Files(benchmark::State& state) {
    ensureApp();
    const QString root = romTree();
    qint64 games = 0, saves = 0;
    for (auto _ : state) {
        // Building the store and setting its folders is untimed; only the rescan and the wait for
        // it to finish are measured.
        state.PauseTiming();
        auto store = emptyStore();
        store->setRomFolders({root});
        state.ResumeTiming();
        store->rescan(false);
        if (!waitIdle(*store)) {
            state.SkipWithError("rescan did not finish");
            break; // the timer may not be paused or resumed after an error
        }
        // The counters keep the values from the last iteration.
        games = store->games().size();
        saves = store->saveCount();
        // Destroying the store is left out of the timing.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["games"] = double(games);
    state.counters["saves"] = double(saves);
}
// Each iteration is a whole rescan, so the run is held to three iterations.
BENCHMARK(BM_FirstRescanOf20000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

// The walk alone.
void BM_RomScannerWalk(benchmark::State& state) {
    const QString root = romTree();
    for (auto _ : state) benchmark::DoNotOptimize(RomScanner::scan({root}));
}
BENCHMARK(BM_RomScannerWalk)->Unit(benchmark::kMillisecond);

std::unique_ptr<LibraryStore> storeOf(int count) {
    auto store = emptyStore();
    QList<GameEntry> games;
    for (int i = 0; i < count; ++i) {
        // Multiplying by 7919 scatters the titles against insertion order: for count 100, i = 1
        // gives "Game 19" and i = 2 gives "Game 38".
        GameEntry g = GameEntry::make(QStringLiteral("Game %1").arg((i * 7919) % count), QStringLiteral("ps2"),
                                      QStringLiteral("/g/%1.iso").arg(i));
        // Every tenth game is a favorite, 1,000 of 10,000.
        g.favorite = i % 10 == 0;
        games.append(g);
    }
    store->setGames(games);
    return store;
}

// game(id) and index(id) over a library of 10,000 games.
void BM_LookupById(benchmark::State& state) {
    ensureApp();
    auto store = storeOf(int(state.range(0)));
    const QList<GameEntry> games = store->games();
    qsizetype i = 0;
    for (auto _ : state) {
        const QUuid& id = games[i].id;
        benchmark::DoNotOptimize(store->index(id));
        benchmark::DoNotOptimize(store->game(id));
        // A step of 7 has no common factor with 100 or 10,000, so the loop cycles through every
        // id.
        i = (i + 7) % games.size();
    }
}
BENCHMARK(BM_LookupById)->Arg(100)->Arg(10000);

// Reading a derived list again when nothing changed.
void BM_FavoritesRead(benchmark::State& state) {
    ensureApp();
    auto store = storeOf(10000);
    // The first read happens before the loop, so the loop measures only repeated reads.
    benchmark::DoNotOptimize(store->favorites());
    for (auto _ : state) benchmark::DoNotOptimize(store->favorites());
}
BENCHMARK(BM_FavoritesRead);

// ... and after a change (one re-sort of the whole library).
void BM_FavoritesAfterChange(benchmark::State& state) {
    ensureApp();
    auto store = storeOf(10000);
    const QUuid id = store->games()[5].id;
    for (auto _ : state) {
        state.PauseTiming();
        GameEntry g = *store->game(id);
        g.playSeconds = g.playSeconds.value_or(0) + 1;
        // The change is made with the timer paused, so only the favorites read that follows it is
        // measured.
        store->setGame(5, g);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->favorites());
    }
}
BENCHMARK(BM_FavoritesAfterChange)->Unit(benchmark::kMillisecond);

} // namespace
