// A Big Picture game page over a shelf of 10,000 games: LT/RT to the neighbouring game with the page
// drawn again at 1920 x 1080, its banner's blurred cover already made (under 4 ms of main-thread work),
// on the Play tab and on Info & files (whose slow readers run off the main thread once per shown game,
// never while drawing).

#include "BenchSupport.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BigPictureView.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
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

struct PageScreen {
    test::ScopedMotion motionOff{false};
    test::TempHome home;
    FakeAppWindows windows;
    test::ScopedService<AppWindows> windowsInPlace{windows};
    FakeAppActivation activation;
    test::ScopedService<AppActivation> activationInPlace{activation};
    FakeControllerService pads;
    std::unique_ptr<LibraryStore> library;
    AppState appState;
    ControllerInput controller{pads, activation};
    std::unique_ptr<ArtworkStore> artwork;
    std::unique_ptr<BigPictureView> view;

    explicit PageScreen(BPTab tab) {
        library = bench::storeWithShuffledGames(home.path(), 10000);
        applyBigPicture(appState, true);
        artwork = std::make_unique<ArtworkStore>();
        const QList<GameEntry> shelf = library->titleSortedGames();
        for (int i = 0; i < 3; ++i) {
            QImage cover(300, 400, QImage::Format_ARGB32_Premultiplied);
            cover.fill(QColor::fromHsv(i * 80, 200, 220));
            artwork->storeCover(cover, shelf[i].id);
        }
        view = std::make_unique<BigPictureView>(RootStores{
            .appState = &appState, .library = library.get(), .controller = &controller, .artwork = artwork.get()});
        view->resize(1920, 1080);
        view->show();
        view->model().handle(PadEvent::confirm);
        view->model().mutableState().tab = tab;
        view->model().notify();
        // Every neighbour shown once: their blurred covers and readers are made, then kept.
        for (PadEvent e : {PadEvent::nextGame, PadEvent::nextGame, PadEvent::prevGame, PadEvent::prevGame}) {
            view->model().handle(e);
            settle();
        }
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    ~PageScreen() { view.reset(); }
};

void flipAndDraw(benchmark::State& state, BPTab tab) {
    PageScreen screen(tab);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Between the first game and its next, back and forth, as LT and RT do.
        screen.view->model().handle(step++ % 2 == 0 ? PadEvent::nextGame : PadEvent::prevGame);
        QPainter p(&image);
        screen.view->render(&p);
        p.end();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_GamePageFlipPlayTab1080p10k(benchmark::State& state) { flipAndDraw(state, BPTab::play); }
BENCHMARK(BM_GamePageFlipPlayTab1080p10k)->Unit(benchmark::kMillisecond);

void BM_GamePageFlipInfoTab1080p10k(benchmark::State& state) { flipAndDraw(state, BPTab::info); }
BENCHMARK(BM_GamePageFlipInfoTab1080p10k)->Unit(benchmark::kMillisecond);

void BM_GamePageRedrawPlayTab1080p10k(benchmark::State& state) {
    PageScreen screen(BPTab::play);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        screen.view->model().handle(PadEvent::down); // a row's focus: the page draws again, same body
        QPainter p(&image);
        screen.view->render(&p);
    }
}
BENCHMARK(BM_GamePageRedrawPlayTab1080p10k)->Unit(benchmark::kMillisecond);

} // namespace
