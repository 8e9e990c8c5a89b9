// Opening the guide over a game of a 10,000-game library, on fakes of the platform services: the pause,
// the play-time tick with its save of the library, and the panel's opening.
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeProcessPause.h"
#include "support/fakes/FakeRunningApplications.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/FakeWindowSystem.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

class NoPanel final : public GuidePanel {
public:
    void open(const QRectF&, bool) override { visible = true; }
    void orderFront() override {}
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool isOnActiveSpace() const override { return visible; }
    bool visible = false;
};

void BM_OpenGuideOverALargeLibrary(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "quelm_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    test::TempHome home;
    {
        ScopedManualScheduler clock;
        FakeRunningApplications apps;
        FakeProcessPause pause;
        FakeAppWindows appWindows;
        FakeControllerService controllers;
        FakeAppActivation activation;
        FakeWindowSystem windows;
        FakeScreenService screens;
        FakeCommandRunner shells;
        test::ScopedService<CommandRunner> sh{shells};
        test::ScopedService<RunningApplications> a{apps};
        test::ScopedService<ProcessPause> p{pause};
        test::ScopedService<AppWindows> w{appWindows};
        test::ScopedService<ControllerService> c{controllers};
        test::ScopedService<WindowSystem> ws{windows};
        test::ScopedService<ScreenService> s{screens};
        windows.displays = {QRectF(0, 0, 1920, 1080)};
        screens.setScreens(windows.displays);

        QDir().mkpath(home.path() + QStringLiteral("/NoApps"));
        LibraryStore::Environment env;
        env.applicationFolders = {home.path() + QStringLiteral("/NoApps")};
        LibraryStore library(env);
        // The (empty) library file is read first: the guide holds a press while the library is read.
        while (library.loading()) {
            Background::waitUntilIdle();
            QCoreApplication::processEvents();
        }
        QList<GameEntry> games;
        games.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            games.append(GameEntry::make(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"),
                                         home.path() + QStringLiteral("/Games/Game %1.iso").arg(i)));
        library.setGames(games);
        AppState appState;
        ArtworkStore artwork;
        BuildStore buildStore;
        ControllerInput controller(controllers, activation);
        GuideOverlay guide;
        library.setGuide(&guide);
        guide.setPanelFactory([](GuideOverlay&) { return std::make_unique<NoPanel>(); });
        guide.start(&library, &artwork, &appState, &buildStore, &controller);
        RunningApp app = apps.makeApp(QStringLiteral("PCSX2"), QStringLiteral("net.pcsx2.pcsx2"));
        apps.frontmost = app;
        library.sessions().startSession(games[5000].id, app);
        // The launch's hints come and go first: the guide is opened over a game that has been running a
        // while (a capsule still on the screen would hold the opening back while it leaves).
        clock.scheduler.advance(GuideCapsule::kLaunchHintDelay + 15.0);

        for (auto _ : state) {
            guide.toggle();
            if (guide.opening()) clock.scheduler.advance(GuideOverlay::kCapsuleGoneDelay);
            state.PauseTiming();
            if (!guide.panelVisible()) {
                state.SkipWithError("the guide did not open");
                break; // the timer may not be paused or resumed after an error
            }
            guide.hideMenu();
            guide.thaw(app->processIdentifier(), false, nullptr);
            clock.scheduler.advance(1.0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_OpenGuideOverALargeLibrary)->Unit(benchmark::kMillisecond);

} // namespace
