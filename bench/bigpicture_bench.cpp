// Big Picture over a library of 10,000 games: a held direction through the pad handler with shelves,
// selection and hints (under 1 ms); the shelves after a change that keeps every title (under 0.5 ms);
// X on the grid, favourite and save (under 2 ms on the main thread once saves leave it); a step to
// another game drawn at 1920 x 1080 with the blurred covers made (under 4 ms).

#include "BenchSupport.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BigPictureView.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/CoverBackdrops.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeControllers.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quelm;

namespace {

// One Big Picture screen over 10,000 games in a temporary home, on fakes of the controller, the
// activation and the windows.
struct Screen {
    test::TempHome home;
    FakeAppWindows windows;
    test::ScopedService<AppWindows> windowsInPlace{windows};
    FakeAppActivation activation;
    test::ScopedService<AppActivation> activationInPlace{activation};
    FakeControllerService pads;
    std::unique_ptr<LibraryStore> library;
    AppState appState;
    ControllerInput controller{pads, activation};
    std::unique_ptr<BigPictureModel> model;

    Screen() {
        library = bench::storeWithShuffledGames(home.path(), 10000);
        applyBigPicture(appState, true);
        model = std::make_unique<BigPictureModel>(*library, appState, controller);
        model->onAppear();
    }
    ~Screen() { model.reset(); }
};

void BM_BigPictureHeldDirection10k(benchmark::State& state) {
    Screen screen;
    BigPictureModel& bp = *screen.model;
    for (auto _ : state) {
        bp.handle(PadEvent::right);
        const QList<Shelf> shelves = bp.shelves();
        const std::optional<Selection> selection = bp.selection(shelves);
        benchmark::DoNotOptimize(bp.hints(selection));
    }
}
BENCHMARK(BM_BigPictureHeldDirection10k)->Unit(benchmark::kMicrosecond);

void BM_BigPictureShelvesAfterPlayTimeChange10k(benchmark::State& state) {
    Screen screen;
    BigPictureModel& bp = *screen.model;
    LibraryStore& library = *screen.library;
    benchmark::DoNotOptimize(bp.shelves());
    for (auto _ : state) {
        state.PauseTiming();
        GameEntry g = library.games()[5];
        g.playSeconds = g.playSeconds.value_or(0) + 1;
        library.setGame(5, g);
        state.ResumeTiming();
        const QList<Shelf> shelves = bp.shelves();
        benchmark::DoNotOptimize(bp.selection(shelves));
    }
}
BENCHMARK(BM_BigPictureShelvesAfterPlayTimeChange10k)->Unit(benchmark::kMicrosecond);

void BM_BigPictureFavoriteOnGrid10k(benchmark::State& state) {
    Screen screen;
    BigPictureModel& bp = *screen.model;
    for (auto _ : state) {
        bp.handle(PadEvent::details);
        const QList<Shelf> shelves = bp.shelves();
        benchmark::DoNotOptimize(bp.hints(bp.selection(shelves)));
    }
}
BENCHMARK(BM_BigPictureFavoriteOnGrid10k)->Unit(benchmark::kMillisecond);

void BM_BigPictureStepRendered1080p(benchmark::State& state) {
    Screen screen;
    ArtworkStore artwork;
    const QList<GameEntry> shelf = screen.library->titleSortedGames();
    for (int i = 0; i < 4; ++i) {
        QImage cover(300, 400, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor::fromHsv(i * 80, 200, 220));
        artwork.storeCover(cover, shelf[i].id);
    }
    const test::ScopedMotion motionOff(false);
    BigPictureView view(RootStores{.appState = &screen.appState,
                                   .library = screen.library.get(),
                                   .controller = &screen.controller,
                                   .artwork = &artwork});
    view.resize(1920, 1080);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Make every blurred cover once, off the main thread.
    for (int i = 0; i < 4; ++i) {
        view.model().handle(PadEvent::right);
        Background::waitUntilIdle();
    }
    view.model().mutableState().itemIndex.clear();
    int step = 0;
    for (auto _ : state) {
        view.model().handle((step++ / 3) % 2 == 0 ? PadEvent::right : PadEvent::left); // over the four covers
        QPainter p(&image);
        view.render(&p);
    }
}
BENCHMARK(BM_BigPictureStepRendered1080p)->Unit(benchmark::kMillisecond);

} // namespace
