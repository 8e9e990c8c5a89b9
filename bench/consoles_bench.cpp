// The Consoles tab over a 10,000-game library: the grid's model (counts in one pass, visible consoles,
// sections, engine badges from the finder's cache) under 5 ms per build, the grid made anew, and a page
// whose console holds the 10,000 games opened under 16 ms. Drops: findGameFiles over a folder of 20,000
// entries under 200 ms, and an update matched against 10,000 PS4 games' PARAM.SFO, both off the main
// thread (the main thread's share of a drop is measured too).

#include "BenchSupport.h"
#include "desktop/ConsolePage.h"
#include "desktop/Consoles.h"
#include "desktop/views/ConsoleDetail.h"
#include "desktop/views/ConsolesView.h"
#include "emulators/Emulators.h"
#include "library/AppState.h"
#include "library/GameFiles.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/ProgramFolders.h"
#include "shell/Shell.h"
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

QList<GameEntry> manyGames(int count, const QStringList& consoles) {
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i)
        games << GameEntry::make(QStringLiteral("Game %1 %2").arg(QChar(u'A' + i % 26)).arg(i),
                                 consoles[i % consoles.size()], QStringLiteral("/games/%1.rom").arg(i));
    return games;
}

const QStringList kConsoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc"};

void BM_ConsoleGridModel(benchmark::State& state) {
    const QList<GameEntry> games = manyGames(10000, kConsoles);
    ProgramFolders::Folders noFolders; // the background search asks no "flatpak" program
    test::ScopedService<ProgramFolders::Folders> noFoldersInPlace{noFolders};
    for (const Console& c : Console::catalog()) engineBadge(c); // the finder's cache is warm
    for (auto _ : state) {
        const QHash<QString, int> counts = consoleGameCounts(games);
        const QList<Console> visible = visibleConsoles(ConsoleFilter{Era::all, QStringLiteral("a"), false}, counts);
        const QList<ConsoleSection> sections = consoleSections(visible, true);
        int badges = 0;
        for (const ConsoleSection& s : sections)
            for (const Console& c : s.consoles) badges += engineBadge(c).text.size();
        benchmark::DoNotOptimize(badges);
    }
}
BENCHMARK(BM_ConsoleGridModel)->Unit(benchmark::kMillisecond);

struct Stores {
    Stores()
        : library(LibraryStore::Environment{home(QStringLiteral("library.json")), {}}) {
        test::waitUntil([&] { return library.pendingTasks() == 0; });
        environment.applicationsFolder = home(QStringLiteral("Applications"));
        environment.checker.baseCandidates = {};
        environment.checker.pythonCandidates = {};
        store = std::make_unique<BuildStore>(environment);
        Background::waitUntilIdle();
    }
    RootStores roots() {
        RootStores s;
        s.appState = &appState;
        s.library = &library;
        s.buildStore = store.get();
        s.artwork = &artwork;
        return s;
    }
    test::TempHome home;
    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    LibraryStore library;
    AppState appState;
    ArtworkStore artwork;
    BuildStore::Environment environment;
    std::unique_ptr<BuildStore> store;
};

void BM_ConsoleGridBuild(benchmark::State& state) {
    bench::ensureApp();
    const test::ScopedMotion motionOff(false);
    ProgramFolders::Folders noFolders; // the background search asks no "flatpak" program
    test::ScopedService<ProgramFolders::Folders> noFoldersInPlace{noFolders};
    {
        Stores s;
        s.library.setGames(manyGames(10000, kConsoles));
        ConsolesView view(s.roots());
        view.resize(1600, 1000);
        view.show();
        QApplication::processEvents();
        bool byMaker = false;
        for (auto _ : state) {
            view.setByMaker(byMaker = !byMaker); // the sections are made anew
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        setConsolesGroupByMaker(false);
    }
    Background::waitUntilIdle();
}
BENCHMARK(BM_ConsoleGridBuild)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ConsolePageOpen(benchmark::State& state) {
    bench::ensureApp();
    const test::ScopedMotion motionOff(false);
    ProgramFolders::Folders noFolders; // the background search asks no "flatpak" program
    test::ScopedService<ProgramFolders::Folders> noFoldersInPlace{noFolders};
    {
        Stores s;
        s.library.setGames(manyGames(10000, {QStringLiteral("ps2")}));
        s.library.consoleGames(QStringLiteral("ps2")); // the title order is kept by the store
        const Console ps2 = *Console::find(QStringLiteral("ps2"));
        QWidget host;
        host.resize(1200, 900);
        host.show();
        for (auto _ : state) {
            auto* page = new ConsoleDetail(ps2, s.roots(), &host);
            page->resize(1000, 900);
            page->show();
            QApplication::processEvents();
            state.PauseTiming();
            delete page;
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    Background::waitUntilIdle();
}
BENCHMARK(BM_ConsolePageOpen)->Unit(benchmark::kMillisecond)->Iterations(30);

const QString& bigFolder() {
    static const QString folder = [] {
        const QString root = bench::benchHome() + QStringLiteral("/consoles-drop");
        QDir().mkpath(root);
        // 20,000 entries within two levels: 100 folders of 199 files, and the game among them.
        for (int f = 0; f < 100; ++f) {
            const QString sub = root + QStringLiteral("/part %1").arg(f);
            QDir().mkpath(sub);
            for (int i = 0; i < 199; ++i) bench::touch(sub + QStringLiteral("/file %1.dat").arg(i));
        }
        bench::touch(root + QStringLiteral("/part 50/Game.iso"));
        return root;
    }();
    return folder;
}

void BM_FindGameFilesTwentyThousand(benchmark::State& state) {
    const QString folder = bigFolder();
    const QStringList ps2 = Console::find(QStringLiteral("ps2"))->extensions;
    for (auto _ : state) benchmark::DoNotOptimize(findGameFiles(folder, ps2));
}
BENCHMARK(BM_FindGameFilesTwentyThousand)->Unit(benchmark::kMillisecond);

void BM_AddOnMatchTenThousand(benchmark::State& state) {
    const QString root = bench::benchHome() + QStringLiteral("/ps4-library");
    QList<PS4GameRef> games;
    for (int i = 0; i < 10000; ++i) {
        const QString folder = root + QStringLiteral("/CUSA%1").arg(i, 5, 10, QLatin1Char('0'));
        const QByteArray id = QStringLiteral("CUSA%1").arg(i, 5, 10, QLatin1Char('0')).toLatin1() + '\0';
        if (!QFile::exists(folder + QStringLiteral("/sce_sys/param.sfo")))
            test::writeFile(folder + QStringLiteral("/sce_sys/param.sfo"),
                            test::sfoBytes({{"CATEGORY", QByteArray("gd\0", 3)}, {"TITLE_ID", id}}));
        games << PS4GameRef{QUuid::createUuid(), folder + QStringLiteral("/eboot.bin")};
    }
    const QString update = root + QStringLiteral("/drop/Last-update");
    test::writeFile(update + QStringLiteral("/sce_sys/param.sfo"),
                    test::sfoBytes({{"CATEGORY", QByteArray("gp\0", 3)}, {"TITLE_ID", QByteArray("CUSA09999\0", 10)}}));
    const Console ps4 = *Console::find(QStringLiteral("ps4"));
    for (auto _ : state) {
        const DropPlan plan = planDrop(update, ps4, games);
        if (plan.kind != DropPlan::Kind::addOn) {
            state.SkipWithError("no match");
            break; // the timer may not be paused or resumed after an error
        }
    }
}
BENCHMARK(BM_AddOnMatchTenThousand)->Unit(benchmark::kMillisecond)->Iterations(5);

// The main thread's share of a folder drop: the call returns while the walk runs in the background.
void BM_DropMainThread(benchmark::State& state) {
    bench::ensureApp();
    Stores s;
    const Console ps2 = *Console::find(QStringLiteral("ps2"));
    ConsolePageModel page(ps2, s.library);
    const QString folder = bigFolder();
    for (auto _ : state) {
        page.handleDrop(folder);
        state.PauseTiming();
        Background::waitUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropMainThread)->Unit(benchmark::kMicrosecond)->Iterations(10);

} // namespace
