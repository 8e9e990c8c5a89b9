// Big libraries: what one change costs the main thread, placing many new games into an organised
// library, reading the library at start (time and memory), and a rescan that finds nothing new.
#include "BenchSupport.h"
#include "library/LibraryFile.h"
#include "library/LibraryStore.h"
#include "library/LibraryWriter.h"
#include "library/RomScanner.h"
#include "platform/UserDefaults.h"
#include "settings/FolderOrganizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <malloc.h>
#include <memory>

// The library writer came with the background saves; without it every save writes at once.
#if __has_include("library/LibraryWriter.h")
#define QUELM_BENCH_WRITER 1
#endif

using namespace quelm;
using namespace quelm::bench;

namespace {

QString libraryFile() { return benchHome() + QStringLiteral("/Library/Application Support/VuzedEza/library.json"); }

// library.json of `count` sample games (made once per count).
void writeLibraryOf(int count) {
    // Other benchmarks write libraries of their own to the same place: the file is written again unless
    // it is still the one written here last.
    static int written = -1;
    static qint64 writtenSize = -1;
    if (written == count && QFileInfo(libraryFile()).size() == writtenSize) return;
    QDir().mkpath(QFileInfo(libraryFile()).path());
    QFile f(libraryFile());
    f.open(QIODevice::WriteOnly);
    writtenSize = f.write(*encodeGames(sampleLibrary(count)));
    written = count;
}

std::unique_ptr<LibraryStore> loadedStore(int count) {
    ensureApp();
    writeLibraryOf(count);
    UserDefaults::standard().remove(QStringLiteral("romFolders"));
    auto store = std::make_unique<LibraryStore>(LibraryStore::Environment{});
    waitIdle(*store);
    return store;
}

// The whole library written out (so that the next benchmark starts from the file it expects).
void finish(std::unique_ptr<LibraryStore>& store) {
    store.reset();
    QFile::remove(libraryFile());
}

// The ids of the store's games, without holding a share of its list (which would make the next change
// copy the whole list: what BM_LibraryChangeWhileWriting measures).
QList<QUuid> idsOf(const LibraryStore& store) {
    QList<QUuid> ids;
    ids.reserve(store.games().size());
    for (const GameEntry& g : store.games()) ids.append(g.id);
    return ids;
}

// One change of one game as a screen makes it (a favourite toggled, which saves), main thread only. The
// store's id index, built once by the first lookup after the library is read, is made before the
// changes are timed.
void BM_LibraryChangeMainThread(benchmark::State& state) {
    auto store = loadedStore(int(state.range(0)));
    const QList<QUuid> ids = idsOf(*store);
    benchmark::DoNotOptimize(store->game(ids.first()));
    qsizetype i = 0;
    for (auto _ : state) {
        store->toggleFavorite(ids[i]);
        i = (i + 7919) % ids.size();
    }
    finish(store);
}
BENCHMARK(BM_LibraryChangeMainThread)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same while a write holds a share of the list: the change copies the list once for itself.
void BM_LibraryChangeWhileWriting(benchmark::State& state) {
    auto store = loadedStore(int(state.range(0)));
    const QList<QUuid> ids = idsOf(*store);
    benchmark::DoNotOptimize(store->game(ids.first()));
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<GameEntry> writersShare = store->games();
        state.ResumeTiming();
        store->toggleFavorite(ids[i]);
        i = (i + 7919) % ids.size();
        state.PauseTiming();
        writersShare = {};
        state.ResumeTiming();
    }
    finish(store);
}
BENCHMARK(BM_LibraryChangeWhileWriting)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

// From making the store to the library being usable (read, decoded, handed over), with the heap the
// games take.
void BM_LibraryUsable(benchmark::State& state) {
    const int count = int(state.range(0));
    ensureApp();
    writeLibraryOf(count);
    UserDefaults::standard().remove(QStringLiteral("romFolders"));
    double heapPerGame = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto store = std::make_unique<LibraryStore>(LibraryStore::Environment{});
        waitIdle(*store);
        if (store->games().size() != count) {
            state.SkipWithError("the library did not load");
            break;
        }
        heapPerGame = double(mallinfo2().uordblks - before) / count;
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["heapBytesPerGame"] = heapPerGame;
    state.counters["fileBytesPerGame"] = double(QFileInfo(libraryFile()).size()) / count;
}
BENCHMARK(BM_LibraryUsable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading the file alone (read and decoded on the calling thread), for the usable time's share.
void BM_LibraryFileLoad(benchmark::State& state) {
    const int count = int(state.range(0));
    ensureApp();
    writeLibraryOf(count);
    for (auto _ : state) {
        LibraryFile file(libraryFile());
        LibraryFile::LoadResult result = file.load();
        if (result.games.size() != count) {
            state.SkipWithError("the library did not load");
            break;
        }
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryFileLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// New games found by a rescan and placed into an organised library of 10,000 games, end to end (with
// the placement's 1.5 s wait), until their new paths are on disk.
void BM_PlaceNewGamesIntoOrganisedLibrary(benchmark::State& state) {
    const int count = int(state.range(0));
    auto store = loadedStore(10000);
    const QString root = benchHome() + QStringLiteral("/Quelm");
    const QString incoming = benchHome() + QStringLiteral("/Incoming/PS2");
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), root);
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    FolderOrganizer organizer;
    organizer.placeAdditionsOf(*store);
    qint64 writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/Games"));
        QDir().mkpath(incoming);
        for (int i = 0; i < count; ++i) touch(incoming + QStringLiteral("/New Game %1.iso").arg(i));
        store->setRomFolders({incoming});
#ifdef QUELM_BENCH_WRITER
        const qint64 writesBefore = store->writer().writeCount();
#else
        const qint64 writesBefore = store->saveCount();
#endif
        state.ResumeTiming();
        store->rescan(true);
        QDeadlineTimer deadline(600000);
        const auto placed = [&] {
            if (store->scanning() || store->games().size() < 10000 + count) return false;
            for (qsizetype i = 10000; i < store->games().size(); ++i) {
                if (!store->games()[i].path.startsWith(root)) return false;
            }
            return !organizer.busy();
        };
        while (!placed() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Asked before the flush: once the library is on disk the organiser drops its placement records.
        const bool done = placed();
#ifdef QUELM_BENCH_WRITER
        store->flush();
#endif
        state.PauseTiming();
#ifdef QUELM_BENCH_WRITER
        writes = store->writer().writeCount() - writesBefore;
#else
        writes = store->saveCount() - writesBefore;
#endif
        if (!done) {
            state.SkipWithError("the games were not placed in time");
            break;
        }
        QList<GameEntry> kept = store->games().mid(0, 10000);
        store->setGames(kept);
        state.ResumeTiming();
    }
    state.counters["writes"] = double(writes);
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), false);
    QDir(root).removeRecursively();
    finish(store);
}
BENCHMARK(BM_PlaceNewGamesIntoOrganisedLibrary)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// ---- Rescans ------------------------------------------------------------------------------------------

// A bare walk of the tree: every folder listed, every entry's type looked at, nothing else.
qint64 bareWalk(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return 0;
    qint64 files = 0;
    std::vector<QByteArray> folders;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        if (e->d_type == DT_DIR)
            folders.push_back(folder + '/' + e->d_name);
        else
            ++files;
    }
    ::closedir(dir);
    for (const QByteArray& f : folders) files += bareWalk(f);
    return files;
}

void BM_BareWalkOf20000Files(benchmark::State& state) {
    ensureApp();
    const QByteArray root = QFile::encodeName(romTree());
    qint64 files = 0;
    for (auto _ : state) files = bareWalk(root);
    state.counters["files"] = double(files);
}
BENCHMARK(BM_BareWalkOf20000Files)->Unit(benchmark::kMillisecond);

// A rescan of the unchanged tree whose games are all in the library already, end to end.
void BM_SecondRescanOf20000Files(benchmark::State& state) {
    ensureApp();
    QFile::remove(libraryFile());
    UserDefaults::standard().remove(QStringLiteral("romFolders"));
    auto store = std::make_unique<LibraryStore>(LibraryStore::Environment{});
    waitIdle(*store);
    store->setRomFolders({romTree()});
    store->rescan(true);
    waitIdle(*store);
    const qsizetype games = store->games().size();
    for (auto _ : state) {
        store->rescan(true);
        waitIdle(*store);
    }
    if (store->games().size() != games) state.SkipWithError("a rescan of an unchanged tree added games");
    state.counters["games"] = double(games);
    finish(store);
}
BENCHMARK(BM_SecondRescanOf20000Files)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The scanner's own part of that rescan, on the calling thread like the bare walk: the tree is listed
// and found as it was.
void BM_SecondScanOf20000FilesWithMemory(benchmark::State& state) {
    ensureApp();
    RomScanner::Memory memory;
    const qsizetype games = RomScanner::scan({romTree()}, &memory).hits.size();
    for (auto _ : state) {
        if (RomScanner::scan({romTree()}, &memory).hits.size() != games) state.SkipWithError("the tree changed");
    }
}
BENCHMARK(BM_SecondScanOf20000FilesWithMemory)->Unit(benchmark::kMillisecond);

} // namespace
