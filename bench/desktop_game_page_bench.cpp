// The desktop game page in a library of 10,000 games: opening a page (made, laid out at 1310 x 940 and
// shown, up to its first paint) must take under 16 ms of main-thread work; a play tick while the page
// shows (the running game's new play time reaching the page, which updates in place) under 2 ms.

#include "desktop/views/GameDetailView.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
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
#include "ui/views/Theme.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

struct PageBench {
    test::ScopedMotion motionOff{false};
    test::TempHome home;
    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    FakeHttpClient client;
    test::ScopedService<HttpClient> clientInPlace{client};
    std::unique_ptr<LibraryStore> library;
    BuildStore store;
    AppState appState;
    ArtworkStore artwork;
    QList<GameEntry> games;

    PageBench() {
        library = std::make_unique<LibraryStore>(LibraryStore::Environment{home(QStringLiteral("library.json")), {}});
        test::waitUntil([&] { return library->pendingTasks() == 0; });
        const QStringList consoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc", "wii", "psp"};
        for (int i = 0; i < 10000; ++i) {
            GameEntry g = GameEntry::make(QStringLiteral("Quest %1").arg(i), consoles[i % consoles.size()],
                                          home(QStringLiteral("Games/%1.rom").arg(i)));
            g.playSeconds = double(i * 13 % 20000);
            g.sessionCount = i % 40;
            g.lastPlayed = Date::fromSecondsSinceReference(700000000 + i);
            games.append(g);
        }
        library->setGames(games);
        // A cover in memory for the shown games, its blur made once.
        for (int i = 0; i < 8; ++i) {
            QImage cover(300, 400, QImage::Format_ARGB32_Premultiplied);
            cover.fill(QColor::fromHsv(i * 40, 200, 220));
            artwork.storeCover(cover, games[i * 1000].id);
        }
    }
    ~PageBench() { Background::waitUntilIdle(); }
    RootStores stores() {
        return RootStores{.appState = &appState, .library = library.get(), .buildStore = &store, .artwork = &artwork};
    }
};

void BM_OpenGamePage(benchmark::State& state) {
    PageBench bench;
    QWidget window;
    window.resize(1310, 940);
    window.show();
    // Every page once: their blurs and the views' kept measures are made.
    for (int i = 0; i < 8; ++i) {
        auto* page = new GameDetailView(bench.games[i * 1000].id, bench.stores(), &window);
        page->resize(window.size());
        page->show();
        QApplication::processEvents();
        Background::waitUntilIdle();
        QApplication::processEvents();
        delete page;
    }
    int n = 0;
    for (auto _ : state) {
        // Made, laid out and shown: what runs before the page's first paint.
        auto* page = new GameDetailView(bench.games[(n++ % 8) * 1000].id, bench.stores(), &window);
        page->resize(window.size());
        page->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page);
        state.PauseTiming();
        QApplication::processEvents();
        delete page;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGamePage)->Unit(benchmark::kMillisecond);

void BM_OpenGamePageWithFirstPaint(benchmark::State& state) {
    PageBench bench;
    QWidget window;
    window.resize(1310, 940);
    window.show();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        auto* page = new GameDetailView(bench.games[(n++ % 8) * 1000].id, bench.stores(), &window);
        page->resize(window.size());
        page->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page->render(&frame);
        state.PauseTiming();
        QApplication::processEvents();
        delete page;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGamePageWithFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PlayTickWhilePageShows(benchmark::State& state) {
    PageBench bench;
    const QUuid id = bench.games[3000].id;
    bench.library->sessions().setRunning({id});
    GameDetailView page(id, bench.stores());
    page.resize(1310, 940);
    page.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Background::waitUntilIdle();
    QApplication::processEvents();
    const qsizetype index = *bench.library->index(id);
    for (auto _ : state) {
        // What the session tick does: 20 more seconds for the running game, the library told.
        GameEntry game = bench.library->games().at(index);
        game.playSeconds = game.playSeconds.value_or(0) + 20;
        bench.library->setGame(index, game);
        benchmark::DoNotOptimize(page.game());
    }
}
BENCHMARK(BM_PlayTickWhilePageShows)->Unit(benchmark::kMicrosecond);

} // namespace
