// Organising 2,000 games of one disk into the Quelm folder while the folder page of the settings follows
// the move: every move is a rename, so the whole must end within a few seconds (goal: under 10 s), and
// the page must not be repainted for every game.

#include "BenchSupport.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "settings/FolderOrganizer.h"
#include "settings/views/SettingsFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quelm;
using namespace quelm::bench;

namespace {

constexpr int kGames = 2000;

// Runs the event loop until `done` holds, or ten minutes passed (false then).
bool runUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(600000);
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_Organise2000GamesOnOneDisk(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A home of its own for each run: 2,000 game files in one folder, their library, the Quelm folder
        // beside them.
        const QString home = benchHome() + QStringLiteral("/organise-%1").arg(run++);
        QDir(home).removeRecursively();
        QDir().mkpath(home + QStringLiteral("/Roms"));
        QList<GameEntry> games;
        games.reserve(kGames);
        for (int i = 0; i < kGames; ++i) {
            const QString path = home + QStringLiteral("/Roms/Game %1.iso").arg(i, 4, 10, QLatin1Char('0'));
            touch(path);
            games.append(GameEntry::make(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"), path));
        }
        UserDefaults::standard().set(QStringLiteral("quelmFolder"), home + QStringLiteral("/Quelm"));
        UserDefaults::standard().set(QStringLiteral("folderOrganized"), false);
        UserDefaults::standard().remove(QStringLiteral("romFolders"));
        auto library = storeWithGames(home, games);
        library->save();
        // The real services (the running applications are read as the program reads them), without the
        // emulators of this machine.
        auto organizer = std::make_unique<FolderOrganizer>();
        organizer->services().emulators = [] { return QList<FolderServices::EmulatorRow>(); };
        organizer->makePlan(*library);
        if (!runUntil([&] { return organizer->plan().has_value(); })) {
            state.SkipWithError("no plan");
            break;
        }
        SettingsContext context;
        context.library = library.get();
        context.organizer = organizer.get();
        auto page = std::make_unique<SettingsFolder>(context);
        page->resize(760, 900);
        page->show();
        QApplication::processEvents();
        state.ResumeTiming();

        organizer->applyPlan(*library, false);
        const bool ended = runUntil([&] { return !organizer->progress() && !organizer->busy(); });

        state.PauseTiming();
        const bool allMoved =
            ended && organizer->report() == QStringLiteral("Done: 2000 items are now in the Quelm folder.");
        page.reset();
        organizer.reset();
        library.reset();
        QDir(home).removeRecursively();
        state.ResumeTiming();
        if (!allMoved) {
            state.SkipWithError("the move did not end with every game in the folder");
            break;
        }
    }
}
BENCHMARK(BM_Organise2000GamesOnOneDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
