// A launch and a quit against a real X server: a private Xvfb with two monitors and openbox, the test
// window started as the emulator through the real running applications, the guide and the library on
// the real clock. The program's own window is described to the guide on the second monitor; the
// curtain is a recording one. Skips when Xvfb or openbox is missing.
#include "emulators/Emulators.h"
#include "guide/EmulatorMenus.h"
#include "guide/FakeGuideCurtain.h"
#include "guide/GameWindows.h"
#include "guide/GuideOverlay.h"
#include "guide/GuidePlacement.h"
#include "guide/GuideQuit.h"
#include "guide/PlacementLog.h"
#include "guide/TwoMonitorServer.h"
#include "guide/WindowControl.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/EmulatorHooks.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Controllers.h"
#include "platform/HotKey.h"
#include "platform/ProcessPause.h"
#include "platform/WindowSystem.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHotKey.h"
#include "support/fakes/FakeProcessPause.h"
#include "support/fakes/FakeScreens.h"
#include "switchbuild/BuildStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace quelm;
using test::kLeft;
using test::kRight;

namespace {

// Every test shares one two-monitor server for the whole suite, while windows, library, guide and
// fakes are built fresh for each test. Members are constructed in declaration order and destroyed
// in reverse, so the fakes and services are in place before the guide and library exist and
// outlive them.
class X11LaunchTest : public test::HomeTest {
protected:
    // The server is made once, before the first test of the suite, and deleted after the last one.
    static void SetUpTestSuite() { server = new test::TwoMonitorServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static test::TwoMonitorServer* server;

    void SetUp() override {
        // An empty name means the server did not come up (for instance, Xvfb or openbox is
        // missing), so the test is skipped with the server's own reason instead of failing.
        if (server->name().isEmpty()) GTEST_SKIP() << server->why();
        // The window system talks to the private display; it is installed as the shared
        // WindowSystem only after the connection check passes.
        windows = std::make_unique<X11WindowSystem>(server->name());
        ASSERT_TRUE(windows->isConnected());
        windowsInPlace.emplace(*windows);
        // The monitors are faked, and the program's window is reported on kRight, so the guide
        // aims at the second monitor; the first test expects that target logged as (640.0, 0.0,
        // 800.0, 600.0).
        screens.setScreens({kLeft, kRight});
        AppWindowInfo program;
        program.screenBounds = kRight; // the program's window is on the second monitor
        screens.windows = {program};

        // An empty application folder gives the store nothing to scan; the wait lets its initial
        // tasks finish before the game list is set.
        QDir().mkpath(home(QStringLiteral("NoApps")));
        LibraryStore::Environment env;
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        library = std::make_unique<LibraryStore>(env);
        ASSERT_TRUE(test::waitUntil([&] { return library->pendingTasks() == 0; }));
        const QString path = test::writeFile(home(QStringLiteral("Games/Ico.iso")), "game");
        game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), path);
        library->setGames({game});
        // The hook ignores the request and starts the test window, handing the completion on, and
        // it returns an empty message.
        services.launch = [this](const EmulatorLaunchRequest&, EmulatorLaunchCompletion completion) {
            startEmulator(std::move(completion));
            return std::optional<QString>();
        };
        library->setEmulators(services);
        library->setGuide(&guide);
        // Every curtain the placement makes records into the fixture's `curtain` list, which the
        // tests search for entries such as "show (...)", "fade 0.45" and "out".
        guide.placement().setCurtainFactory(
            [this](GuidePlacement&) { return std::make_unique<test::FakeGuideCurtain>(curtain); });
        // It is called last, once the library has its games, its hooks and the guide.
        guide.start(library.get(), &artwork, &appState, &buildStore, &controller);
    }
    void TearDown() override {
        // Any emulator still running is forced to end, and teardown waits until none is left.
        // Background work is then given up to 60 s to finish, so the store is destroyed only after
        // that.
        for (const RunningApp& app : apps.runningApplications()) Emulators::forceTerminate(app);
        test::waitUntil([&] { return apps.runningApplications().isEmpty(); });
        guide.placement().placingApp.reset();
        Background::waitUntilIdle(60000);
        library.reset();
    }

    // The emulator: the test window on the first monitor, 520 x 320, as the application "Test Emulator".
    void startEmulator(EmulatorLaunchCompletion completion) {
        RunningApplications::OpenRequest request;
        request.executable = test::testWindowProgram();
        request.arguments = {QStringLiteral("40"), QStringLiteral("40"), QStringLiteral("520"), QStringLiteral("320")};
        // These flags make the test window add a dialog or a late question; the server's name as
        // DISPLAY puts the window on the private server.
        if (withDialog) request.arguments << QStringLiteral("dialog");
        if (lateQuestion) request.arguments << QStringLiteral("late-question");
        request.environment.insert(QStringLiteral("DISPLAY"), server->name());
        // Set only for the last test, which expects the window to survive the request to end until
        // it is forced.
        if (ignoresTerm) request.environment.insert(QStringLiteral("QUELM_TEST_IGNORE_TERM"), QStringLiteral("1"));
        request.name = QStringLiteral("Test Emulator");
        // The opened app is stored in `emulator`, which the tests poll for being non-null. The
        // completion is null when a test calls startEmulator directly, hence the check.
        apps.open(request, [this, completion](RunningApp app) {
            emulator = app;
            if (completion) completion(app, false);
        });
    }
    // Empty lines are dropped, and each line keeps everything after its first double space; for
    // example "x  start Test Emulator pid 5" gives "start Test Emulator pid 5".
    QStringList log() const {
        QStringList messages;
        for (const QString& line :
             QString::fromUtf8(test::readFile(placementLogPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            messages << line.section(QStringLiteral("  "), 1);
        return messages;
    }
    // It gives 0 before any emulator has opened, so the log and window lookups then match nothing.
    std::int32_t pid() const { return emulator ? std::int32_t(emulator->processIdentifier()) : 0; }
    // Whether the capsule over the game asks the player to answer the emulator's question (within `ms`).
    bool questionCapsuleShown(int ms) {
        // The wait returns true as soon as the capsule is visible with exactly this text, and
        // false once `ms` has passed.
        return test::waitUntil(
            [&] {
                return guide.capsule().hudVisible() &&
                       guide.capsule().hud().text ==
                           QStringLiteral("Answer Test Emulator's question to start the game");
            },
            ms);
    }

    std::unique_ptr<X11WindowSystem> windows;
    // Optional, so the scoped service is emplaced only after the connection is checked. Being
    // declared after `windows`, it is removed before the window system is destroyed.
    std::optional<test::ScopedService<WindowSystem>> windowsInPlace;
    FakeScreenService screens;
    ProcessRunningApplications apps;
    FakeProcessPause pause;
    FakeAppWindows appWindows;
    FakeControllerService controllers;
    FakeAppActivation activation;
    FakeHotKeyService hotKey;
    FakeCommandRunner shells;
    test::ScopedService<ScreenService> screensInPlace{screens};
    test::ScopedService<RunningApplications> appsInPlace{apps};
    test::ScopedService<ProcessPause> pauseInPlace{pause};
    test::ScopedService<AppWindows> appWindowsInPlace{appWindows};
    test::ScopedService<ControllerService> controllersInPlace{controllers};
    test::ScopedService<AppActivation> activationInPlace{activation};
    test::ScopedService<HotKeyService> hotKeyInPlace{hotKey};
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    AppState appState;
    ArtworkStore artwork;
    BuildStore buildStore;
    // Built from the fake controllers and activation declared above it, which must therefore
    // already exist.
    ControllerInput controller{controllers, activation};
    GuideOverlay guide;
    std::unique_ptr<LibraryStore> library;
    EmulatorHooks services;
    GameEntry game;
    RunningApp emulator;
    QStringList curtain;
    bool withDialog = false;
    bool lateQuestion = false;
    bool ignoresTerm = false;
};

// The static pointer is set by SetUpTestSuite; SetUp reads it for each test.
test::TwoMonitorServer* X11LaunchTest::server = nullptr;

TEST_F(X11LaunchTest, TheGameEndsFullScreenOnTheProgramsMonitorUnderTheCurtain) {
    // Placement is complete once the log says "placed"; the 40 s bound covers a slow machine.
    library->launches().launch(game, false, true);
    ASSERT_TRUE(test::waitUntil([&] { return emulator != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return curtain.contains(QStringLiteral("show (640.0, 0.0, 800.0, 600.0)")); }));
    ASSERT_TRUE(test::waitUntil([&] { return log().contains(QStringLiteral("Test Emulator look 1: placed")); }, 40000))
        << log().join(QLatin1Char('\n')).toStdString();
    const auto info = GameWindows::gameWindowInfo(pid());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bounds, kRight);
    // The game must be both on the second monitor and full screen, as the placement logs and the
    // curtain order below confirm.
    const auto state = WindowControl::gameWindowState(pid(), kRight);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->onTarget);
    EXPECT_TRUE(state->fullScreen);
    EXPECT_TRUE(test::waitUntil([&] { return curtain.contains(QStringLiteral("out")); }))
        << curtain.join(QLatin1Char(',')).toStdString();
    EXPECT_LT(curtain.indexOf(QStringLiteral("fade 0.45")), curtain.indexOf(QStringLiteral("out")));

    const QStringList lines = log();
    // The first log line records the target and that full screen was wanted, with the live pid in
    // it.
    EXPECT_EQ(lines.first(),
              QStringLiteral("start Test Emulator pid %1 target (640.0, 0.0, 800.0, 600.0) wantFull true").arg(pid()));
    EXPECT_FALSE(lines
                     .filter(QRegularExpression(
                         QStringLiteral("^move window \\(.*\\) to \\(640\\.0, 0\\.0, 800\\.0, 600\\.0\\)$")))
                     .isEmpty());
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^full screen \\(.*\\) try 1 way 0 "))).isEmpty());
    EXPECT_TRUE(library->sessions().isRunning(game.id));
}

TEST_F(X11LaunchTest, ADialogAtLaunchLowersTheCurtainAndShowsTheQuestionCapsule) {
    withDialog = true;
    library->launches().launch(game, false, true);
    // The dialog option makes the test window raise a question at launch, so the placement hands
    // over to the player instead of finishing.
    ASSERT_TRUE(questionCapsuleShown(30000)) << log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(guide.capsule().hud().detail, QStringLiteral("B: cancel the launch"));
    EXPECT_EQ(guide.placement().launchQuestionPID(), pid());
    EXPECT_TRUE(log().contains(QStringLiteral("Test Emulator asks a question: handed over")));
    EXPECT_TRUE(!curtain.filter(QStringLiteral("fade")).isEmpty());

    // B calls the launch off: the emulator is asked to end, and does.
    EXPECT_TRUE(controller.onCancelLaunch());
    // Cancelling clears the question's pid at once, before the emulator has actually ended.
    EXPECT_FALSE(guide.placement().launchQuestionPID());
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Launch cancelled"));
    EXPECT_TRUE(test::waitUntil([&] { return emulator->isTerminated(); }));
}

// A question box that names no owner, shown over the full-screen game (as a toolkit shows a modal box
// without a parent), and then the emulator brings its game window forward as its game comes up: the
// question stays above the game with the keyboard, and the game never has the keyboard meanwhile, so
// the player's answer reaches the question.
TEST_F(X11LaunchTest, AQuestionNamingNoOwnerKeepsTheKeyboardWhenTheFullScreenGameComesForward) {
    lateQuestion = true;
    library->launches().launch(game, false, true);
    ASSERT_TRUE(questionCapsuleShown(40000)) << log().join(QLatin1Char('\n')).toStdString();
    // The lookup is repeated until the question window exists and holds the keyboard. An unknown
    // keyboard answer counts as not having it.
    std::optional<EmulatorMenus::QuestionWindows> asked;
    ASSERT_TRUE(test::waitUntil([&] {
        asked = EmulatorMenus::questionWindows(pid());
        return asked && windows->hasKeyboard(asked->question.number) == true;
    })) << "the question did not get the keyboard";
    ASSERT_EQ(asked->question.title, QStringLiteral("Quelm test question"));
    ASSERT_TRUE(windows->isFullScreen(asked->game.number).value_or(false));

    // Focusing the game window stands in for the emulator bringing its game forward.
    ASSERT_TRUE(windows->focus(asked->game.number)); // the game comes forward
    bool gameHadTheKeyboard = false;
    // Any moment at which the game held the keyboard is latched. The wait ends early only if that
    // happens; otherwise it runs the full 300 ms.
    test::waitUntil(
        [&] {
            gameHadTheKeyboard = gameHadTheKeyboard || windows->hasKeyboard(asked->game.number) == true;
            return gameHadTheKeyboard;
        },
        300);
    EXPECT_FALSE(gameHadTheKeyboard) << "the game took the keyboard from its question";
    EXPECT_EQ(windows->hasKeyboard(asked->question.number), true);
    const std::optional<QList<WindowListEntry>> list = windows->windowList(windowListOnScreenOnly);
    ASSERT_TRUE(list);
    // A window missing from the list keeps -1. A missing game would then fail the second check,
    // since the question's place is at least 0.
    qsizetype questionPlace = -1, gamePlace = -1;
    for (qsizetype i = 0; i < list->size(); ++i) {
        if (list->at(i).number == asked->question.number) questionPlace = i;
        if (list->at(i).number == asked->game.number) gamePlace = i;
    }
    EXPECT_GE(questionPlace, 0);
    EXPECT_LT(questionPlace, gamePlace) << "the question is not above the game (the list is front to back)";
}

TEST_F(X11LaunchTest, AGameThatIgnoresTheRequestToEndIsForcedAfterFourSecondsAndItsSessionCloses) {
    ignoresTerm = true;
    // The library launch is bypassed: the emulator is started directly and its session is opened
    // by hand, so only the quit path is exercised.
    startEmulator(nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return emulator != nullptr && GameWindows::gameWindowInfo(pid()).has_value(); }));
    library->sessions().startSession(game.id, emulator);
    ASSERT_TRUE(library->sessions().isRunning(game.id));

    QElapsedTimer timer;
    timer.start();
    // `leaving` is already true when quitGame returns, before the emulator has ended.
    guide.quitting().quitGame(game.id);
    EXPECT_TRUE(guide.leaving());
    // The 20 s bound leaves room beyond the expected forced end at about 4.8 s.
    ASSERT_TRUE(test::waitUntil([&] { return emulator->isTerminated(); }, 20000));
    const double seconds = timer.elapsed() / 1000.0;
    EXPECT_GT(seconds, 0.8 + 4.0) << "the request after 0.8 s, the force 4 s later";
    EXPECT_LT(seconds, 0.8 + 10.0);
    // Once the quit finishes, the guide stops leaving and no session remains, not just none for
    // this game.
    EXPECT_TRUE(test::waitUntil([&] { return !guide.leaving(); }));
    EXPECT_FALSE(library->sessions().isRunning(game.id));
    EXPECT_TRUE(library->sessions().all().isEmpty());
}

} // namespace
