// Big Picture's sections over large libraries: a held step in a 10,000-game grid rendered at 1920 x 1080
// with the covers made (under 4 ms; no cover scaled on the main thread), resident memory while stepping
// once through every game (under 300 MB), the first show of the games section (under 16 ms), the console picker's entries
// with their counts (under 1 ms) and a step in a profile of 30,000 screenshots in 500 groups (under 4 ms).

#include "BenchSupport.h"
#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BPGamesSection.h"
#include "bigpicture/views/BigPictureView.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/CoverBackdrops.h"
#include "media/Images.h"
#include "media/ScreenshotStore.h"
#include "media/Thumbnails.h"
#include "media/views/CoverArt.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/ResidentMemory.h"
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHttp.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <malloc.h>
#include <memory>

using namespace quelm;

namespace {

const char* kConsoles[] = {"ps2", "gc", "dc", "psx", "n64", "snes", "gba", "ps3"};

// 10,000 games of eight consoles in a temporary home, on fakes of the controller, activation, windows.
struct Library10k {
    test::TempHome home;
    FakeAppWindows windows;
    test::ScopedService<AppWindows> windowsInPlace{windows};
    FakeAppActivation activation;
    test::ScopedService<AppActivation> activationInPlace{activation};
    FakeControllerService pads;
    // Cover look-ups answered by nobody: nothing leaves the machine.
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    FakeHttpClient httpClient;
    test::ScopedService<HttpClient> httpClientInPlace{httpClient};
    std::unique_ptr<LibraryStore> library;
    AppState appState;
    ControllerInput controller{pads, activation};

    Library10k() {
        library = bench::storeWithShuffledGames(home.path(), 10000,
                                                [](int i) { return QString::fromLatin1(kConsoles[i % 8]); });
        applyBigPicture(appState, true);
    }
};

using test::peakResidentKilobytes;
using test::resetPeakResident;
using test::residentKilobytes;

// Big Picture shown at 1920 x 1080 over the library and covers given, without motion, counting the
// covers scaled on the main thread while it lives.
struct ShownGrid {
    test::ScopedMotion motionOff{false}; // before the view is made
    CoverBackdrops backdrops;
    BigPictureView view;
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    std::atomic<int> mainThreadScales = 0;

    ShownGrid(Library10k& screen, ArtworkStore& artwork)
        : view(RootStores{.appState = &screen.appState,
                          .library = screen.library.get(),
                          .controller = &screen.controller,
                          .artwork = &artwork,
                          .coverBackdrops = &backdrops}) {
        view.resize(1920, 1080);
        view.show();
        view.gamesSection()->images().setScaleHook([this] {
            if (QThread::currentThread() == qApp->thread()) ++mainThreadScales;
        });
    }
};

void BM_BPGridHeldStep10k(benchmark::State& state) {
    Library10k screen;
    ArtworkStore artwork;
    const QList<GameEntry> shelf = screen.library->titleSortedGames();
    for (int i = 0; i < 60; ++i) {
        QImage cover(480, 640, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor::fromHsv(i * 37 % 360, 200, 220));
        artwork.storeCover(cover, shelf[i].id);
    }
    ShownGrid shown(screen, artwork);
    BigPictureView& view = shown.view;
    QImage& image = shown.image;
    // Every cover in sight made once, off the main thread.
    for (int i = 0; i < 3; ++i) {
        QPainter p(&image);
        view.render(&p);
        p.end();
        Background::waitUntilIdle();
        QApplication::processEvents();
    }
    int step = 0;
    for (auto _ : state) {
        view.model().handle((step++ / 6) % 2 == 0 ? PadEvent::right : PadEvent::left);
        QPainter p(&image);
        view.render(&p);
    }
    state.counters["mainThreadScales"] = shown.mainThreadScales.load();
}
BENCHMARK(BM_BPGridHeldStep10k)->Unit(benchmark::kMillisecond);

// Resident memory while stepping once through every game of a 10,000-game grid at 1920 x 1080, every
// game with a box-art file in the temporary home (480 x 640 pictures, decoded off the main thread as
// their rows come in sight, as a real library's covers are). One run: caches and the heap's high-water
// mark of benchmarks run before it in the same process stay, so run it alone
// (--benchmark_filter=BM_BPGridWalkMemory10k) for the figure.
void BM_BPGridWalkMemory10k(benchmark::State& state) {
    Library10k screen;
    ArtworkStore artwork;
    const QList<GameEntry> shelf = screen.library->titleSortedGames();
    {
        QList<QByteArray> files;
        for (int i = 0; i < 8; ++i) {
            QImage cover(480, 640, QImage::Format_RGB32);
            cover.fill(QColor::fromHsv(i * 45, 200, 220));
            QPainter p(&cover);
            p.fillRect(QRect(40, 40, 400, 200), QColor::fromHsv(i * 45 + 90, 160, 120));
            p.end();
            files.append(pngBytes(cover));
        }
        for (int i = 0; i < shelf.size(); ++i) {
            QFile file(ArtworkStore::boxartFilePath(shelf[i].id));
            if (file.open(QIODevice::WriteOnly)) file.write(files[i % 8]);
        }
    }
    ShownGrid shown(screen, artwork);
    BigPictureView& view = shown.view;
    QImage& image = shown.image;
    const auto settle = [] {
        Background::waitUntilIdle();
        QApplication::processEvents();
    };
    for (int i = 0; i < 3; ++i) {
        QPainter p(&image);
        view.render(&p);
        p.end();
        settle();
    }
    state.counters["residentBeforeMB"] = double(residentKilobytes()) / 1024;
    resetPeakResident();
    for (auto _ : state) {
        // Down a row at a time through every game, as a held stick repeats (every 0.11 s): the covers of
        // the row that came in sight are decoded and handed back before the next step.
        const int columns = std::max(1, view.model().state().gridColumns);
        for (int i = 0; i < shelf.size(); i += columns) {
            view.model().handle(PadEvent::down);
            QPainter p(&image);
            view.render(&p);
            p.end();
            settle();
        }
        settle();
    }
    state.counters["residentMB"] = double(residentKilobytes()) / 1024;
    state.counters["peakMB"] = double(peakResidentKilobytes()) / 1024;
    state.counters["mainThreadScales"] = shown.mainThreadScales.load();
    // What the caches hold after the walk.
    state.counters["coversKept"] = artwork.covers().size();
    qint64 coverBytes = 0;
    for (const QImage& cover : artwork.covers()) coverBytes += cover.sizeInBytes();
    state.counters["coversMB"] = double(coverBytes) / (1024 * 1024);
    state.counters["shapesMB"] = double(keptShapeBytes()) / (1024 * 1024);
    state.counters["placeholdersMB"] = double(CoverArt::keptPlaceholderBytes()) / (1024 * 1024);
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heapFreeMB"] = double(heap.fordblks) / (1024 * 1024);
    state.counters["heapUsedMB"] = double(heap.uordblks) / (1024 * 1024);
    malloc_trim(0);
    state.counters["trimmedMB"] = double(residentKilobytes()) / 1024;
    state.counters["backdropsMB"] = shown.backdrops.keptMegabytes();
    state.counters["picturesMB"] =
        double(view.gamesSection()->images().pictureBytes() + view.gamesSection()->images().bytes()) / (1024 * 1024);
}
BENCHMARK(BM_BPGridWalkMemory10k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

void BM_BPGamesSectionFirstShow10k(benchmark::State& state) {
    Library10k screen;
    const test::ScopedMotion motionOff(false);
    // The backdrops the app object keeps for the run, handed to each Big Picture view it makes.
    CoverBackdrops backdrops;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<BigPictureView>(RootStores{.appState = &screen.appState,
                                                                .library = screen.library.get(),
                                                                .controller = &screen.controller,
                                                                .coverBackdrops = &backdrops});
        view->resize(1920, 1080);
        view->model().selectSection(BPSection::settings);
        QPainter warm(&image);
        view->render(&warm);
        warm.end();
        state.ResumeTiming();
        view->model().selectSection(BPSection::games);
        QPainter p(&image);
        view->render(&p);
        p.end();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BPGamesSectionFirstShow10k)->Unit(benchmark::kMillisecond);

void BM_BPPickerEntries10k(benchmark::State& state) {
    Library10k screen;
    BigPictureModel model(*screen.library, screen.appState, screen.controller);
    for (auto _ : state) benchmark::DoNotOptimize(model.sections().pickerEntriesWithCounts());
}
BENCHMARK(BM_BPPickerEntries10k)->Unit(benchmark::kMicrosecond);

// 30,000 screenshots of 500 games (60 each, a second apart) in the profile section at 1920 x 1080.
struct Profile30k {
    Library10k screen;
    ScreenshotStore shots;
    std::unique_ptr<BigPictureView> view;

    Profile30k() {
        QList<Screenshot> all;
        all.reserve(30000);
        for (int i = 0; i < 30000; ++i) {
            const QString title = QStringLiteral("Game %1").arg(i % 500);
            all.append(Screenshot{QUrl::fromLocalFile(QStringLiteral("/nowhere/%1 %2.png").arg(title).arg(i)), title,
                                  Date::fromSecondsSinceReference(800000000.0 - i)});
        }
        ScreenshotStore::Listing listing;
        listing.byTitle = ScreenshotStore::groupByTitle(all);
        listing.shots = std::move(all);
        shots.publish(std::move(listing));
        view = std::make_unique<BigPictureView>(RootStores{.appState = &screen.appState,
                                                           .library = screen.library.get(),
                                                           .controller = &screen.controller,
                                                           .screenshots = &shots});
        view->resize(1920, 1080);
        view->model().selectSection(BPSection::profile);
    }
};

// Steps through the groups (20 down, 20 up); the screenshot files are not there, so the tiles show their
// empty fill (and each unreadable file is asked for once).
void BM_BPProfileStep30kShots(benchmark::State& state) {
    const test::ScopedMotion motionOff(false);
    Profile30k profile;
    BigPictureView& view = *profile.view;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        view.model().handle((step++ / 20) % 2 == 0 ? PadEvent::down : PadEvent::up);
        QPainter p(&image);
        view.render(&p);
    }
}
BENCHMARK(BM_BPProfileStep30kShots)->Unit(benchmark::kMillisecond);

// The same with the screenshots' thumbnails decoded (640 px for the grid, 200 px for the list) among
// nine groups already seen once: each step draws a group of real pictures.
void BM_BPProfileStep30kShotsWithThumbnails(benchmark::State& state) {
    const test::ScopedMotion motionOff(false);
    Profile30k profile;
    BigPictureView& view = *profile.view;
    const QList<ScreenshotGroup> groups = view.model().sections().profileGroups();
    ThumbnailCache& thumbnails = profile.shots.thumbnails();
    for (int g = 0; g < groups.size(); ++g) {
        const QColor colour = QColor::fromHsv(g * 47 % 360, 160, 200);
        QImage small(200, 113, QImage::Format_ARGB32_Premultiplied);
        small.fill(colour);
        thumbnails.insert(200, groups[g].shots.first().url.toLocalFile(), small);
        if (g >= 9) continue;
        for (int i = 0; i < std::min<int>(12, int(groups[g].shots.size())); ++i) {
            QImage shot(640, 360, QImage::Format_ARGB32_Premultiplied);
            shot.fill(colour.lighter(100 + i * 5));
            thumbnails.insert(640, groups[g].shots[i].url.toLocalFile(), shot);
        }
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const auto stepAndRender = [&view, &image](int step) {
        view.model().handle((step / 8) % 2 == 0 ? PadEvent::down : PadEvent::up);
        QPainter p(&image);
        view.render(&p);
    };
    // Every group seen once: its pictures are made at their drawn size off the main thread.
    for (int step = 0; step < 16; ++step) {
        stepAndRender(step);
        Background::waitUntilIdle();
        QApplication::processEvents();
    }
    int step = 0;
    for (auto _ : state) stepAndRender(step++);
}
BENCHMARK(BM_BPProfileStep30kShotsWithThumbnails)->Unit(benchmark::kMillisecond);

} // namespace
