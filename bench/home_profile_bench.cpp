// The Home and Profile tabs over 10,000 games, each played on every one of the last 30 days. After a
// change of the library (the play tick changes it every 20 s) the Home tab's hero list, shelves and
// totals must be worked out in under 16 ms, and so must the Profile tab's header and highlight figures;
// the whole Home column redrawn from the library (carousel, totals, shelves) is measured too.

#include "ScratchLibrary.h"
#include "desktop/HomeModel.h"
#include "desktop/views/HomeView.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/ProfileModel.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

QList<GameEntry> playedGames(int count, const QString& root) {
    static const QStringList consoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc", "wii", "psp", "zx81"};
    const QList<Date> days = recentDays(30);
    QStringList keys;
    for (const Date& d : days) keys << dayKey(d);
    QList<GameEntry> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i) {
        GameEntry g = GameEntry::make(
            QStringLiteral("%1 Quest %2 – Édition %3").arg(QChar(u'A' + (i * 7) % 26)).arg(i % 97).arg(i),
            consoles[i % consoles.size()], root + QStringLiteral("/%1.rom").arg(i));
        DailyPlay daily;
        double total = 0;
        for (int d = 0; d < keys.size(); ++d) {
            const double seconds = double((i * 13 + d * 7) % 600);
            daily.insert(keys[d], seconds);
            total += seconds;
        }
        g.daily = daily;
        g.playSeconds = total;
        g.lastPlayed = quelm::now().addingSeconds(-double((i * 37) % 100000));
        if (i % 9 == 0) g.favorite = true;
        if (i % 5 == 0) g.status = GameStatus(i % 3);
        g.addedAt = Date::fromSecondsSinceReference(600000000 + i);
        games.append(g);
    }
    return games;
}

struct Library : bench::ScratchLibrary {
    Library()
        : ScratchLibrary([](const QString& folder) { return playedGames(10000, folder); }) {}
    // What a play tick does: a running game gets 20 s more, today.
    void tick() {
        GameEntry g = store->games()[5000];
        g.playSeconds = g.playSeconds.value_or(0) + 20;
        g.daily->add(dayKey(quelm::now()), 20);
        g.lastPlayed = quelm::now();
        store->setGame(5000, g);
    }
};

void BM_HomeFiguresAfterAChange(benchmark::State& state) {
    Library lib;
    for (auto _ : state) {
        state.PauseTiming();
        lib.tick();
        state.ResumeTiming();
        benchmark::DoNotOptimize(homeLists(*lib.store));
    }
}
BENCHMARK(BM_HomeFiguresAfterAChange)->Unit(benchmark::kMillisecond);

void BM_ProfileFiguresAfterAChange(benchmark::State& state) {
    Library lib;
    for (auto _ : state) {
        state.PauseTiming();
        lib.tick();
        state.ResumeTiming();
        const QList<GameEntry>& games = lib.store->games();
        benchmark::DoNotOptimize(memberSinceText(games));
        benchmark::DoNotOptimize(consoleCount(games));
        benchmark::DoNotOptimize(lib.store->sessions().totalPlaySeconds());
        benchmark::DoNotOptimize(lib.store->sessions().weekPlaySeconds());
        benchmark::DoNotOptimize(lib.store->sessions().mostPlayed());
        benchmark::DoNotOptimize(favoriteConsole(games));
        benchmark::DoNotOptimize(profileActivity(games));
    }
}
BENCHMARK(BM_ProfileFiguresAfterAChange)->Unit(benchmark::kMillisecond);

// The Home column brought up to date after a change, as the event loop runs it: the carousel's pages,
// the totals row, the shelves' rows (the change itself is in the time, a setGame).
void BM_HomeViewRefreshAfterAChange(benchmark::State& state) {
    Library lib;
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    AppState appState;
    ArtworkStore artwork;
    BuildStore builds;
    RootStores stores{.appState = &appState, .library = lib.store.get(), .buildStore = &builds, .artwork = &artwork};
    HomeView view(stores, nullptr);
    view.resize(1600, 1000);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        lib.tick();
        // The view's own refresh, queued by the change, run by the event loop.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_HomeViewRefreshAfterAChange)->Unit(benchmark::kMillisecond);

} // namespace
