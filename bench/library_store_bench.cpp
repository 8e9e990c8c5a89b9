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

namespace {

// The store hands background results back through the event loop: one application object for all.
void ensureApp() {
    static int argc = 1;
    static char name[] = "quelm_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A temporary home folder for the whole run, so no benchmark touches the real one.
const QString& benchHome() {
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("HOME", QFile::encodeName(dir.path()));
        UserDefaults::resetStandard();
        return true;
    }();
    (void)set;
    static const QString path = dir.path();
    return path;
}

void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// A watched folder of 20,000 files: 5,000 games (GBA, NDS, PS2 by folder hint, PS1 cue sheets with
// their tracks) among saves, covers and notes, spread over nested console folders.
QString romTree() {
    static const QString root = [] {
        const QString r = benchHome() + QStringLiteral("/Roms");
        const char* consoles[] = {"GBA", "NDS", "PS2", "PS1"};
        int files = 0;
        for (int c = 0; c < 4; ++c) {
            for (int sub = 0; sub < 25; ++sub) {
                const QString folder = QStringLiteral("%1/%2/Set %3").arg(r, QString::fromLatin1(consoles[c])).arg(sub);
                QDir().mkpath(folder);
                for (int i = 0; i < 50; ++i) {
                    const QString base =
                        QStringLiteral("%1/Game %2-%3 (Europe) [v1.%4]").arg(folder).arg(sub).arg(i).arg(c);
                    switch (c) {
                    case 0: touch(base + QStringLiteral(".gba")); break;
                    case 1: touch(base + QStringLiteral(".nds")); break;
                    case 2: touch(base + QStringLiteral(".iso")); break;
                    case 3:
                        touch(base + QStringLiteral(".cue"));
                        touch(base + QStringLiteral(".bin"));
                        ++files;
                        break;
                    }
                    touch(base + QStringLiteral(".sav"));
                    touch(base + QStringLiteral(".png"));
                    files += 3;
                    if (c != 3) {
                        touch(base + QStringLiteral(".txt"));
                        ++files;
                    }
                }
            }
        }
        return r;
    }();
    return root;
}

bool waitIdle(const LibraryStore& store) {
    QDeadlineTimer deadline(60000);
    while (store.pendingTasks() > 0 || store.scanning()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::unique_ptr<LibraryStore> emptyStore() {
    QFile::remove(benchHome() + QStringLiteral("/Library/Application Support/VuzedEza/library.json"));
    UserDefaults::standard().remove(QStringLiteral("romFolders"));
    auto store = std::make_unique<LibraryStore>(LibraryStore::Environment{});
    waitIdle(*store);
    return store;
}

// A first rescan of the watched folder, end to end: walk, add every game, save.
void BM_FirstRescanOf20000Files(benchmark::State& state) {
    ensureApp();
    const QString root = romTree();
    qint64 games = 0, saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = emptyStore();
        store->setRomFolders({root});
        state.ResumeTiming();
        store->rescan(false);
        if (!waitIdle(*store)) state.SkipWithError("rescan did not finish");
        games = store->games().size();
        saves = store->saveCount();
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["games"] = double(games);
    state.counters["saves"] = double(saves);
}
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
        GameEntry g = GameEntry::make(QStringLiteral("Game %1").arg((i * 7919) % count), QStringLiteral("ps2"),
                                      QStringLiteral("/g/%1.iso").arg(i));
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
        i = (i + 7) % games.size();
    }
}
BENCHMARK(BM_LookupById)->Arg(100)->Arg(10000);

// Reading a derived list again when nothing changed.
void BM_FavoritesRead(benchmark::State& state) {
    ensureApp();
    auto store = storeOf(10000);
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
        store->setGame(5, g);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->favorites());
    }
}
BENCHMARK(BM_FavoritesAfterChange)->Unit(benchmark::kMillisecond);

} // namespace
