// Debian's RetroArch with its NES core (installed by `scripts/setup.sh --with-test-emulators`; skipped
// without them), played from the library under a private Xvfb with openbox, on the real clock: the NES
// console is ready, the game starts in RetroArch with its core and opens no network port, the guide
// pauses and resumes it, saves a state through RetroArch's commands where RetroArch writes it, takes
// RetroArch's own picture of the game into the screenshots folder, quits RetroArch, the session is
// counted, and the next launch offers to continue from that state, which is loaded once the game shows;
// a file RetroArch cannot load leaves the game unplayed.
// Every wait is for a condition, with bounds generous enough for a loaded machine.

#include "desktop/ConsolePage.h"
#include "desktop/Consoles.h"
#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "emulators/RetroArch.h"
#include "guide/GameWindows.h"
#include "guide/GuideOverlay.h"
#include "guide/GuidePause.h"
#include "guide/GuideQuit.h"
#include "guide/GuideScreenshots.h"
#include "guide/GuideStates.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/Controllers.h"
#include "platform/Files.h"
#include "platform/HotKey.h"
#include "platform/Keyboard.h"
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
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace quelm;

namespace {

constexpr int kRetroArchLongWait = 60000; // a start or an end of RetroArch on a loaded machine
constexpr int kRetroArchWait = 30000;

// A NES cartridge (iNES, one 16 KB program bank and one 8 KB picture bank) whose program jumps to itself.
QByteArray loopingNESGame() {
    QByteArray header("NES\x1a", 4);
    header += QByteArray::fromHex("0101000000000000000000000000");
    QByteArray program(16384, '\0');
    program.replace(0, 3, QByteArray::fromHex("4c00c0")); // JMP $C000
    for (int vector : {0x3FFA, 0x3FFC, 0x3FFE}) program.replace(vector, 2, QByteArray::fromHex("00c0"));
    return header + program + QByteArray(8192, '\0');
}

bool isStopped(qint64 pid) {
    const char s = test::processState(pid);
    return s == 'T' || s == 't';
}

// The inodes of the network sockets (TCP and UDP, IPv4 and IPv6) open on this machine.
QSet<QString> networkSocketInodes() {
    QSet<QString> inodes;
    for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
        const QList<QByteArray> lines = test::readFile(QStringLiteral("/proc/net/") + QLatin1String(table)).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() > 9) inodes.insert(QString::fromLatin1(fields[9]));
        }
    }
    return inodes;
}

// The network sockets a process holds ("socket:[inode]" links of its descriptors that are TCP or UDP).
QStringList networkSocketsOf(qint64 pid) {
    const QSet<QString> network = networkSocketInodes();
    QStringList out;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        if (!target.startsWith(QLatin1String("socket:["))) continue;
        const QString inode = target.mid(8).chopped(1);
        if (network.contains(inode)) out << target;
    }
    return out;
}

// The guide's panel without a window: it is shown and hidden as the real one is.
class RetroArchTestPanel final : public GuidePanel {
public:
    void open(const QRectF&, bool) override { visible = true; }
    void orderFront() override {}
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool isOnActiveSpace() const override { return visible; }
    bool visible = false;
};

class X11RetroArchTest : public test::HomeTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    void SetUp() override {
        // The window list the guide reads is the window manager's.
        if (!server.name().isEmpty())
            server.startWindowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (server.name().isEmpty()) GTEST_SKIP() << server.why();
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
        // Keys go to this test's own server: the shared keyboard keeps the connection it opened first,
        // to a server an earlier test has closed.
        keyboard = std::make_unique<X11KeyboardService>(server.name());
        keyboardInPlace.emplace(*keyboard);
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
        library->setEmulators(Emulators::libraryHooks());
        library->setGuide(&guide);
        guide.setPanelFactory([this](GuideOverlay&) {
            auto made = std::make_unique<RetroArchTestPanel>();
            panel = made.get();
            return made;
        });
        guide.start(library.get(), &artwork, &appState, &buildStore, &controller);
    }
    void TearDown() override {
        if (running && !running->isTerminated()) {
            guide.pausing().thawAllOnExit();
            apps.terminate(running);
            test::waitUntil([&] { return running->isTerminated(); }, kRetroArchWait);
        }
        Background::waitUntilIdle(kRetroArchLongWait);
        library.reset();
        if (environmentSet) {
            if (oldDisplay)
                qputenv("DISPLAY", *oldDisplay);
            else
                qunsetenv("DISPLAY");
        }
    }

    // Launches the game and waits for RetroArch's window.
    void launch(std::optional<bool> resume) {
        library->launches().launch(game, resume, true);
        ASSERT_FALSE(library->lastError()) << library->lastError().value_or(QString()).toStdString();
        ASSERT_FALSE(library->launches().setupIssue());
        ASSERT_TRUE(
            test::waitUntil([&] { return library->sessions().isRunning(game.id) != nullptr; }, kRetroArchLongWait));
        running = library->sessions().isRunning(game.id);
        ASSERT_TRUE(test::waitUntil(
            [&] { return GameWindows::gameWindowInfo(std::int32_t(running->processIdentifier())).has_value(); },
            kRetroArchLongWait))
            << "RetroArch showed no window";
    }

    // Control+Escape over the game: the guide opens and pauses it.
    void openGuide() {
        guide.hotKeyPressed();
        // A capsule over the game goes first: the panel comes a moment later.
        ASSERT_TRUE(test::waitUntil([&] { return panel && panel->visible; }, kRetroArchWait));
        ASSERT_TRUE(guide.hasSession());
        ASSERT_TRUE(test::waitUntil([&] { return isStopped(running->processIdentifier()); }, kRetroArchWait))
            << test::processState(running->processIdentifier());
    }

    // Quits the game from the guide and waits for the end of RetroArch and of the quit.
    void quitFromTheGuide() {
        openGuide();
        guide.activate(GuideItem::quit); // asks first
        ASSERT_TRUE(guide.confirmQuit());
        guide.activate(GuideItem::quit);
        ASSERT_TRUE(test::waitUntil([&] { return running->isTerminated(); }, kRetroArchLongWait))
            << "RetroArch did not end";
        ASSERT_TRUE(test::waitUntil([&] { return !guide.leaving(); }, kRetroArchWait));
    }

    // The system's own folders: Debian's RetroArch and cores.
    ProgramFolders::Folders systemFolders = ProgramFolders::systemFolders();
    test::ScopedService<ProgramFolders::Folders> systemFoldersInPlace{systemFolders};
    test::XvfbServer server{"800x600x24"};
    const EmulatorDescriptor* retroArch = nullptr;
    std::optional<QByteArray> oldDisplay;
    bool environmentSet = false;
    std::unique_ptr<X11WindowSystem> windows;
    std::optional<test::ScopedService<WindowSystem>> windowsInPlace;
    std::unique_ptr<X11KeyboardService> keyboard;
    std::optional<test::ScopedService<KeyboardService>> keyboardInPlace;
    FakeScreenService screens;
    ProcessRunningApplications apps;
    FakeAppWindows appWindows;
    FakeControllerService controllers;
    FakeAppActivation activation;
    FakeHotKeyService hotKey;
    test::ScopedService<ScreenService> screensInPlace{screens};
    test::ScopedService<RunningApplications> appsInPlace{apps};
    test::ScopedService<AppWindows> appWindowsInPlace{appWindows};
    test::ScopedService<ControllerService> controllersInPlace{controllers};
    test::ScopedService<AppActivation> activationInPlace{activation};
    test::ScopedService<HotKeyService> hotKeyInPlace{hotKey};
    AppState appState;
    ArtworkStore artwork;
    BuildStore buildStore;
    ControllerInput controller{controllers, activation};
    GuideOverlay guide;
    RetroArchTestPanel* panel = nullptr;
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
    // It takes commands from us alone: no port of its own on the network.
    EXPECT_EQ(networkSocketsOf(pid), QStringList());

    // The guide's pause stops it, and going back lets it run again.
    openGuide();
    guide.activate(GuideItem::resume);
    EXPECT_TRUE(test::waitUntil([&] { return !isStopped(pid) && !guide.leaving(); }, kRetroArchWait))
        << test::processState(pid);
    EXPECT_FALSE(panel->visible);

    // Save state from the guide's menu: RetroArch writes it where its configuration says, and the game
    // records it.
    openGuide();
    EXPECT_TRUE(guide.states().canReachSaveStates());
    guide.activate(GuideItem::saveState);
    const QString states = home(QStringLiteral(".config/retroarch/states"));
    ASSERT_TRUE(test::waitUntil([&] { return library->game(game.id)->statePath.has_value(); }, kRetroArchLongWait))
        << "no state recorded; RetroArch's folder holds: "
        << QDir(home(QStringLiteral(".config/retroarch"))).entryList().join(u' ').toStdString() << " / "
        << QDir(states).entryList().join(u' ').toStdString()
        << "; capsule: " << guide.capsule().hud().text.toStdString();
    EXPECT_EQ(*library->game(game.id)->statePath, states + QStringLiteral("/Loop Test.state"));
    EXPECT_TRUE(QFileInfo(states + QStringLiteral("/Loop Test.state")).size() > 0);
    EXPECT_FALSE(isStopped(pid));

    // A screenshot from the menu is RetroArch's own picture of the game, put into the screenshots folder
    // under the game's name; the game is paused again afterwards.
    openGuide();
    guide.activate(GuideItem::screenshot);
    ASSERT_TRUE(test::waitUntil(
        [&] { return guide.toastText() != u"Taking a screenshot…" && !guide.toastText().isEmpty(); }, kRetroArchWait));
    EXPECT_EQ(guide.toastText(), u"Screenshot saved in Pictures → Quelm");
    const QString shots = Files::picturesFolder() + QStringLiteral("/Quelm");
    const QStringList taken = QDir(shots).entryList(QDir::Files);
    ASSERT_EQ(taken.size(), 1) << taken.join(u' ').toStdString();
    EXPECT_TRUE(taken.first().startsWith(QStringLiteral("Loop Test 20")));
    // The console's frame (256 pixels wide), not the 800-pixel window with RetroArch's notice of the save.
    EXPECT_EQ(QImage(shots + QLatin1Char('/') + taken.first()).width(), 256);
    EXPECT_TRUE(Emulators::RetroArch::screenshotsOfGame(game.path.toString()).isEmpty()); // moved, not copied
    EXPECT_TRUE(test::waitUntil([&] { return isStopped(pid); }, kRetroArchWait)) << test::processState(pid);
    guide.activate(GuideItem::resume);
    EXPECT_TRUE(test::waitUntil([&] { return !isStopped(pid) && !guide.leaving(); }, kRetroArchWait));

    // RetroArch's own configuration never took our settings, and still no port was opened.
    EXPECT_FALSE(test::readFile(home(QStringLiteral(".config/retroarch/retroarch.cfg"))).contains("cmd_enable"));
    EXPECT_EQ(networkSocketsOf(pid), QStringList());

    // Quit from the guide ends RetroArch, and the session is counted.
    quitFromTheGuide();
    EXPECT_FALSE(library->sessions().isRunning(game.id));
    EXPECT_EQ(library->game(game.id)->sessionCount, 1);

    // The next launch offers to continue, and continuing loads the state once the game shows.
    library->launches().launch(game, std::nullopt, true);
    ASSERT_TRUE(library->launches().pendingLaunch());
    EXPECT_EQ(library->launches().pendingLaunch()->id, game.id);
    library->launches().setPendingLaunch(std::nullopt);
    launch(true);
    EXPECT_TRUE(
        test::readFile(home(QStringLiteral(".config/retroarch/quelm-launch.cfg"))).contains("state_slot = \"0\""));
    EXPECT_TRUE(test::waitUntil(
        [&] { return guide.capsule().hudVisible() && guide.capsule().hud().text == u"Save state loaded"; },
        kRetroArchLongWait))
        << guide.capsule().hud().text.toStdString();
    quitFromTheGuide();
    EXPECT_EQ(library->game(game.id)->sessionCount, 2);
}

// A file RetroArch cannot load: it ends at once, before any game shows. The game's record stays as it
// was (never played, no status, no session) and the player is told the game did not start.
TEST_F(X11RetroArchTest, AFileRetroArchCannotLoadLeavesTheGamesRecordAsItWas) {
    const GameEntry broken = GameEntry::make(QStringLiteral("Broken"), QStringLiteral("nes"),
                                             test::writeFile(home(QStringLiteral("Games/Broken.nes")),
                                                             QByteArray("this is no cartridge at all ").repeated(4)));
    library->setGames({broken});
    library->launches().launch(broken, false, true);
    ASSERT_FALSE(library->launches().setupIssue());
    ASSERT_TRUE(test::waitUntil([&] { return library->lastError().has_value(); }, kRetroArchLongWait))
        << "nothing said; running: " << (library->sessions().isRunning(broken.id) != nullptr);
    EXPECT_TRUE(library->lastError()->endsWith(QStringLiteral(" closed before the game started.")))
        << library->lastError()->toStdString();
    EXPECT_FALSE(library->sessions().isRunning(broken.id));
    const GameEntry after = *library->game(broken.id);
    EXPECT_FALSE(after.lastPlayed);
    EXPECT_FALSE(after.status);
    EXPECT_FALSE(after.sessionCount);
    EXPECT_FALSE(after.playSeconds);
}

// A game held paused by "Back to Quelm" (mGBA) while a second one starts (the NES game in RetroArch):
// the guide opened over the second pauses it, its Resume wakes it alone, and the held game runs again
// only when it is started again.
TEST_F(X11RetroArchTest, TheGuidePausesAndResumesTheGameItNamesWhileAnotherIsHeld) {
    const EmulatorDescriptor* mgba = Emulators::find(QStringLiteral("mgba"));
    if (!mgba || !Emulators::foundInstall(*mgba))
        GTEST_SKIP() << "mgba-qt is not installed (scripts/setup.sh --with-test-emulators)";
    // A Game Boy Advance cartridge whose first instruction branches to itself ("b .").
    QByteArray cartridge(0x200, '\0');
    cartridge.replace(0, 4, QByteArray::fromHex("feffffea"));
    cartridge[0xB2] = char(0x96); // the header's fixed value
    const GameEntry tiny = GameEntry::make(QStringLiteral("Tiny"), QStringLiteral("gba"),
                                           test::writeFile(home(QStringLiteral("Games/Tiny.gba")), cartridge));
    library->setGames({game, tiny});
    const auto inFront = [&](const RunningApp& app) {
        return test::waitUntil(
            [&] { return WindowSystem::shared().activeProcess() == std::int32_t(app->processIdentifier()); },
            kRetroArchLongWait);
    };

    // mGBA, a Qt program, shows its window on the private server too (the tests run offscreen).
    const std::optional<QByteArray> platform =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;
    qputenv("QT_QPA_PLATFORM", "xcb");
    library->launches().launch(tiny, false, true);
    ASSERT_TRUE(test::waitUntil([&] { return library->sessions().isRunning(tiny.id) != nullptr; }, kRetroArchLongWait));
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    const RunningApp held = library->sessions().isRunning(tiny.id);
    running = held;
    // Ended whatever happens (the fixture ends the last game started).
    const std::shared_ptr<void> endHeld(nullptr, [&](void*) {
        guide.pausing().thawAllOnExit();
        if (!held->isTerminated()) apps.terminate(held);
        test::waitUntil([&] { return held->isTerminated(); }, kRetroArchWait);
    });
    ASSERT_TRUE(test::waitUntil(
        [&] { return GameWindows::gameWindowInfo(std::int32_t(held->processIdentifier())).has_value(); },
        kRetroArchLongWait))
        << "mGBA showed no window";
    ASSERT_TRUE(inFront(held)) << "mGBA did not come in front";
    openGuide();
    guide.activate(GuideItem::library); // "Back to Quelm": mGBA stays paused
    ASSERT_TRUE(test::waitUntil([&] { return !panel->visible; }, kRetroArchWait));
    ASSERT_TRUE(isStopped(held->processIdentifier()));

    launch(false);
    const qint64 nes = running->processIdentifier();
    ASSERT_NE(running, held);
    ASSERT_TRUE(inFront(running)) << "RetroArch did not come in front";
    openGuide(); // RetroArch is paused under it
    EXPECT_EQ(guide.session()->app, running);
    EXPECT_EQ(guide.itemSubtitle(GuideItem::resume), QStringLiteral("Back to the game in RetroArch"));
    EXPECT_TRUE(isStopped(held->processIdentifier()));

    guide.activate(GuideItem::resume);
    EXPECT_TRUE(test::waitUntil([&] { return !isStopped(nes) && !guide.leaving(); }, kRetroArchWait))
        << test::processState(nes);
    EXPECT_TRUE(isStopped(held->processIdentifier())) << "Resume woke the held game too";

    // Started again, the held game runs again; RetroArch runs on.
    library->launches().launch(tiny);
    EXPECT_TRUE(test::waitUntil([&] { return !isStopped(held->processIdentifier()); }, kRetroArchWait));
    EXPECT_FALSE(isStopped(nes));
}
