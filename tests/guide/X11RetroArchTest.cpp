// Debian's RetroArch with its NES core (installed by `scripts/setup.sh --with-test-emulators`; skipped
// without them), played from the library under a private Xvfb with openbox, on the real clock: the NES
// console is ready, the game starts in RetroArch with its core, the guide pauses and resumes it, saves a
// state through RetroArch's command interface where RetroArch writes it, quits RetroArch, and the next
// launch offers to continue from that state, which is loaded once the game shows.

#include "desktop/ConsolePage.h"
#include "desktop/Consoles.h"
#include "emulators/EmulatorServices.h"
#include "emulators/Emulators.h"
#include "emulators/RetroArch.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/ActivationPolicy.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/Controllers.h"
#include "platform/HotKey.h"
#include "platform/ProgramFolders.h"
#include "platform/RunningApplications.h"
#include "platform/WindowSystem.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHotKey.h"
#include "support/fakes/FakeScreens.h"
#include "switchbuild/BuildStore.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

using namespace quelm;

namespace {

// A NES cartridge (iNES, one 16 KB program bank and one 8 KB picture bank) whose program jumps to itself.
QByteArray loopingNESGame() {
    QByteArray header("NES\x1a", 4);
    header += QByteArray::fromHex("0101000000000000000000000000");
    QByteArray program(16384, '\0');
    program.replace(0, 3, QByteArray::fromHex("4c00c0")); // JMP $C000
    for (int vector : {0x3FFA, 0x3FFC, 0x3FFE}) program.replace(vector, 2, QByteArray::fromHex("00c0"));
    return header + program + QByteArray(8192, '\0');
}

// The state letter of a process ("S" sleeping, "R" running, "T" stopped).
QByteArray processState(qint64 pid) {
    const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.mid(stat.lastIndexOf(')') + 2, 1);
}

class X11RetroArchTest : public test::HomeTest {
protected:
    void SetUp() override {
        // The window list the guide reads is the window manager's.
        if (!server.name().isEmpty())
            server.startWindowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (server.name().isEmpty()) GTEST_SKIP() << server.why();
        ProgramFolders::reset(); // the system's own folders: Debian's RetroArch and cores
        Emulators::resetFinder();
        retroArch = Emulators::find(QStringLiteral("retroarch"));
        if (!Emulators::foundInstall(*retroArch))
            GTEST_SKIP() << "retroarch is not installed (scripts/setup.sh --with-test-emulators)";
        if (!Emulators::RetroArch::installedCore(QStringLiteral("nes"), Emulators::foundInstall(*retroArch)))
            GTEST_SKIP() << "libretro-nestopia is not installed (scripts/setup.sh --with-test-emulators)";
        // RetroArch shows its window on the private server.
        if (qEnvironmentVariableIsSet("DISPLAY")) oldDisplay = qgetenv("DISPLAY");
        environmentSet = true;
        qputenv("DISPLAY", server.name().toLocal8Bit());

        windows = std::make_unique<X11WindowSystem>(server.name());
        ASSERT_TRUE(windows->isConnected());
        windowsInPlace.emplace(*windows);
        screens.setScreens({QRectF(0, 0, 800, 600)});

        QDir().mkpath(home(QStringLiteral("NoApps")));
        LibraryStore::Environment env;
        env.libraryPath = home(QStringLiteral("library.json"));
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        library = std::make_unique<LibraryStore>(env);
        ASSERT_TRUE(test::waitUntil([&] { return library->pendingTasks() == 0; }));
        game = GameEntry::make(QStringLiteral("Loop Test"), QStringLiteral("nes"),
                               test::writeFile(home(QStringLiteral("Games/Loop Test.nes")), loopingNESGame()));
        library->setGames({game});
        library->setEmulators(Emulators::libraryServices());
        library->setGuide(&guide);
        guide.start(library.get(), &artwork, &appState, &buildStore, &controller);
    }
    void TearDown() override {
        if (running && !running->isTerminated()) {
            guide.thawAllOnExit();
            apps.terminate(running);
            test::waitUntil([&] { return running->isTerminated(); }, 20000);
        }
        guide.placingApp.reset();
        Background::waitUntilIdle(60000);
        library.reset();
        if (environmentSet) {
            if (oldDisplay)
                qputenv("DISPLAY", *oldDisplay);
            else
                qunsetenv("DISPLAY");
        }
        ProgramFolders::set({});
        Emulators::resetFinder();
    }

    // Launches the game and waits for RetroArch's window.
    void launch(std::optional<bool> resume) {
        library->launch(game, resume, true);
        ASSERT_FALSE(library->lastError()) << library->lastError().value_or(QString()).toStdString();
        ASSERT_FALSE(library->setupIssue());
        ASSERT_TRUE(test::waitUntil([&] { return library->isRunning(game.id) != nullptr; }, 60000));
        running = library->isRunning(game.id);
        ASSERT_TRUE(test::waitUntil(
            [&] { return GuideOverlay::gameWindowInfo(std::int32_t(running->processIdentifier())).has_value(); },
            60000))
            << "RetroArch showed no window";
    }

    // Quits the game from the guide and waits for the end of RetroArch and of the quit.
    void quitFromTheGuide() {
        guide.quitGame(game.id);
        ASSERT_TRUE(test::waitUntil([&] { return running->isTerminated(); }, 60000)) << "RetroArch did not end";
        ASSERT_TRUE(test::waitUntil([&] { return !guide.leaving(); }, 30000));
    }

    test::XvfbServer server{"800x600x24"};
    const EmulatorDescriptor* retroArch = nullptr;
    std::optional<QByteArray> oldDisplay;
    bool environmentSet = false;
    std::unique_ptr<X11WindowSystem> windows;
    std::optional<test::ScopedService<WindowSystem>> windowsInPlace;
    FakeScreenService screens;
    ProcessRunningApplications apps;
    FakeAppWindows appWindows;
    FakeControllerService controllers;
    FakeAppActivation activation;
    ActivationPolicyService policy;
    FakeHotKeyService hotKey;
    test::ScopedService<ScreenService> screensInPlace{screens};
    test::ScopedService<RunningApplications> appsInPlace{apps};
    test::ScopedService<AppWindows> appWindowsInPlace{appWindows};
    test::ScopedService<ControllerService> controllersInPlace{controllers};
    test::ScopedService<AppActivation> activationInPlace{activation};
    test::ScopedService<ActivationPolicyService> policyInPlace{policy};
    test::ScopedService<HotKeyService> hotKeyInPlace{hotKey};
    AppState appState;
    ArtworkStore artwork;
    BuildStore buildStore;
    ControllerInput controller{controllers, activation};
    GuideOverlay guide;
    std::unique_ptr<LibraryStore> library;
    GameEntry game;
    RunningApp running;
};

} // namespace

TEST_F(X11RetroArchTest, PlaysANESGamePausedSavedQuitAndContinuedByTheGuide) {
    // Ready on the NES console's page.
    const Console nes = *Console::find(QStringLiteral("nes"));
    const std::optional<ConsoleEmulator> served = effectiveEmulator(nes);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->id, u"retroarch");
    EXPECT_EQ(engineStatus(nes, served).text, u"Emulator: RetroArch ✓");

    launch(false);
    EXPECT_EQ(Emulators::emulatorID(running), u"retroarch");
    ASSERT_TRUE(Emulators::takesCommands(running));
    const qint64 pid = running->processIdentifier();

    // The guide's pause stops it, and going back lets it run again.
    guide.freeze(running);
    EXPECT_TRUE(test::waitUntil([&] { return processState(pid) == "T"; })) << processState(pid).toStdString();
    guide.thawWhenReleased(false, quelm::now(), pid, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return processState(pid) != "T"; })) << processState(pid).toStdString();

    // Save state from the guide's menu: RetroArch writes it where its configuration says, and the game
    // records it.
    guide.showMenu(game, running, quelm::now());
    ASSERT_TRUE(guide.hasSession());
    EXPECT_TRUE(guide.canReachSaveStates());
    guide.activate(GuideItem::saveState);
    const QString states = home(QStringLiteral(".config/retroarch/states"));
    ASSERT_TRUE(test::waitUntil([&] { return library->game(game.id)->statePath.has_value(); }, 60000))
        << "no state recorded; RetroArch's folder holds: "
        << QDir(home(QStringLiteral(".config/retroarch"))).entryList().join(u' ').toStdString() << " / "
        << QDir(states).entryList().join(u' ').toStdString();
    EXPECT_EQ(*library->game(game.id)->statePath, states + QStringLiteral("/Loop Test.state"));
    EXPECT_TRUE(QFileInfo(states + QStringLiteral("/Loop Test.state")).size() > 0);
    // RetroArch's own configuration never took our settings.
    EXPECT_FALSE(test::readFile(home(QStringLiteral(".config/retroarch/retroarch.cfg"))).contains("network_cmd"));

    // Quit from the guide ends RetroArch, and the session is counted.
    quitFromTheGuide();
    EXPECT_FALSE(library->isRunning(game.id));
    EXPECT_EQ(library->game(game.id)->sessionCount, 1);

    // The next launch offers to continue, and continuing loads the state once the game shows.
    library->launch(game, std::nullopt, true);
    ASSERT_TRUE(library->pendingLaunch());
    EXPECT_EQ(library->pendingLaunch()->id, game.id);
    launch(true);
    EXPECT_TRUE(
        test::readFile(home(QStringLiteral(".config/retroarch/quelm-launch.cfg"))).contains("state_slot = \"0\""));
    EXPECT_TRUE(test::waitUntil([&] { return guide.hudVisible() && guide.hud().text == u"Save state loaded"; }, 60000))
        << guide.hud().text.toStdString();
    quitFromTheGuide();
    EXPECT_EQ(library->game(game.id)->sessionCount, 2);
}
