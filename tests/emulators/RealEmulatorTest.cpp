// Debian's own emulators (installed by `scripts/setup.sh --with-test-emulators`; skipped without them),
// found through the search path and the games folders, started on a tiny generated game under a
// private Xvfb with the arguments the launcher gives them, followed to their end, with their files
// where the program writes and reads them. Dolphin is played from the library, paused by the guide and
// counted as a session.

#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "emulators/LibraryHooks.h"
#include "guide/GuideOverlay.h"
#include "guide/GuidePause.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/ProgramFolders.h"
#include "platform/RunningApplications.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/FakeWindowSystem.h"
#include "support/fakes/ManualScheduler.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMap>

using namespace quelm;
using namespace quelm::test;

namespace {

class RealEmulatorTest : public HomeTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    void SetUp() override {
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"})
            if (qEnvironmentVariableIsSet(name)) oldEnvironment_.insert(QByteArray(name), qgetenv(name));
        if (xvfb.name().isEmpty()) GTEST_SKIP() << xvfb.why();
        screens.setScreens({QRectF(0, 0, 800, 600)});
        // The emulators inherit the environment: they show their windows on the private server.
        qputenv("DISPLAY", xvfb.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    void TearDown() override {
        if (started && !started->isTerminated()) {
            guide.pausing().thawAllOnExit();
            processes.terminate(started);
            waitUntil([&] { return started->isTerminated(); }, 20000);
        }
        store.reset();
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"}) {
            if (oldEnvironment_.contains(QByteArray(name)))
                qputenv(name, oldEnvironment_.value(QByteArray(name)));
            else
                qunsetenv(name);
        }
    }

    // The command line of a running process: its program, then its arguments.
    static QStringList commandLine(qint64 pid) {
        const QByteArray raw = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QStringList out;
        for (const QByteArray& part : raw.split('\0'))
            if (!part.isEmpty()) out << QString::fromLocal8Bit(part);
        return out;
    }
    // The arguments the started emulator runs with, one a line. Until the new process has replaced
    // itself with the emulator it still shows this program's command line, so this waits for that.
    std::string arguments(const EmulatorInstall& install) const {
        const qint64 pid = started->processIdentifier();
        EXPECT_TRUE(waitUntil([&] { return commandLine(pid).value(0) == install.path; }, 30000))
            << "the emulator's program never ran";
        return commandLine(pid).mid(1).join(u'\n').toStdString();
    }
    static std::string lines(const QStringList& list) { return list.join(u'\n').toStdString(); }
    // The state letter of a process ("S" sleeping, "R" running, "T" stopped).
    static QByteArray processState(qint64 pid) {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.mid(stat.lastIndexOf(')') + 2, 1);
    }

    // The library store as the app object wires it, over a library file in the temporary home.
    void makeStore() {
        LibraryStore::Environment env;
        env.libraryPath = home(QStringLiteral("library.json"));
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        store = std::make_unique<LibraryStore>(env);
        store->setEmulators(Emulators::libraryHooks());
        store->setGuide(&guide);
        ASSERT_TRUE(waitUntil([&] { return store->pendingTasks() == 0; }));
    }

    // Starts a console's game through the launcher and waits for the running emulator.
    void start(const QString& gamePath, const Console& console) {
        bool called = false;
        ASSERT_EQ(Emulators::launch(gamePath, console, {}, false, std::nullopt, std::nullopt,
                                    [&](RunningApp app, bool) {
                                        called = true;
                                        started = std::move(app);
                                    }),
                  std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return called; }));
        ASSERT_TRUE(started) << "the emulator did not start";
    }

    // Ends the emulator as quitting a game does and follows it to its end.
    void endAndFollow() {
        bool told = false;
        QObject::connect(&processes, &RunningApplications::didTerminate, &processes,
                         [&](const RunningApp& app) { told = told || app == started; });
        ASSERT_TRUE(processes.terminate(started));
        ASSERT_TRUE(waitUntil([&] { return told; }, 30000)) << "the emulator did not end";
        EXPECT_TRUE(started->isTerminated());
    }

    static Console console(const QString& id, const QString& emulator) {
        Console c;
        c.id = id;
        c.name = id;
        c.engine = Engine::emulator;
        c.emulators = {emulator};
        return c;
    }

    ProgramFolders::Folders systemFolders = ProgramFolders::systemFolders(); // where Debian puts the emulators
    ScopedService<ProgramFolders::Folders> systemFoldersInPlace{systemFolders};
    ScopedManualScheduler clock;
    XvfbServer xvfb{"800x600x24"};
    ProcessRunningApplications processes;
    SystemWorkspace workspace;
    FakeScreenService screens;
    ScopedService<RunningApplications> processesInPlace{processes};
    ScopedService<Workspace> workspaceInPlace{workspace};
    ScopedService<ScreenService> screensInPlace{screens};
    FakeControllerService pads; // no controller connected
    ScopedService<ControllerService> padsInPlace{pads};
    // The guide watches the active window through this; the private server goes before the program ends.
    FakeWindowSystem windows;
    ScopedService<WindowSystem> windowsInPlace{windows};
    RunningApp started;
    GuideOverlay guide;
    std::unique_ptr<LibraryStore> store;

private:
    QMap<QByteArray, QByteArray> oldEnvironment_;
};

// A GameCube program of one text section that branches to itself for ever.
QByteArray tinyGameCubeProgram() {
    QByteArray header(0x100, '\0');
    QDataStream out(&header, QIODevice::WriteOnly); // big-endian
    const auto put = [&](int offset, quint32 value) {
        out.device()->seek(offset);
        out << value;
    };
    put(0x00, 0x100); // text section 0: its place in the file,
    put(0x48, 0x80003100); // its address
    put(0x90, 0x20); // and its size
    put(0xE0, 0x80003100); // the entry point
    QByteArray body;
    QDataStream code(&body, QIODevice::WriteOnly);
    for (int i = 0; i < 8; ++i) code << quint32(0x48000000); // "b ."
    return header + body;
}

} // namespace

TEST_F(RealEmulatorTest, DolphinFromTheGamesFolderPlaysALibraryGamePausedByTheGuide) {
    const EmulatorDescriptor& dolphin = *Emulators::find(QStringLiteral("dolphin"));
    const auto install = Emulators::foundInstall(dolphin);
    if (!install) GTEST_SKIP() << "dolphin-emu is not installed (scripts/setup.sh --with-test-emulators)";
    EXPECT_EQ(install->kind, InstallKind::program);
    // No video, no sound and no first-start question, so it runs without a screen of its own.
    writeFile(dolphin.pathInFolder(QStringLiteral("Config/Dolphin.ini")),
              "[Analytics]\nPermissionAsked = True\nEnabled = False\n[Core]\nGFXBackend = Null\n"
              "[DSP]\nBackend = No Audio Output\n[Interface]\nConfirmStop = False\n");
    const GameEntry game = GameEntry::make(QStringLiteral("Tiny"), QStringLiteral("gc"),
                                           writeFile(home(QStringLiteral("Games/Tiny.dol")), tinyGameCubeProgram()));

    UserDefaults::standard().set(QStringLiteral("controllerConfigured.dolphin"), true); // mapped by the user

    makeStore();
    store->setGames({game});
    store->launches().launch(game);
    ASSERT_FALSE(store->lastError()) << store->lastError().value_or(QString()).toStdString();
    ASSERT_FALSE(store->launches().controllerNotice());
    ASSERT_FALSE(store->launches().setupIssue());
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().contains(game.id); }, 30000));
    started = store->sessions().isRunning(game.id);
    ASSERT_TRUE(started);
    EXPECT_EQ(Emulators::emulatorID(started), u"dolphin");
    // Its window, as the window system lists it once the game shows (a start without one is no session).
    const std::uint32_t shown =
        windows.addWindow(std::int32_t(started->processIdentifier()), QRectF(0, 0, 1440, 900), 0, true);
    windows.window(shown)->title = QStringLiteral("Dolphin 5.0 | JIT64 DC | Null | HLE | Tiny");
    EXPECT_EQ(arguments(*install),
              lines({QStringLiteral("-C"), QStringLiteral("Graphics.Settings.InternalResolution=2"),
                     QStringLiteral("-C"), QStringLiteral("Graphics.Settings.wideScreenHack=False"),
                     QStringLiteral("-C"), QStringLiteral("Dolphin.Display.Fullscreen=True"), QStringLiteral("-b"),
                     QStringLiteral("-e"), game.path.toString()}));
    // Dolphin makes its folders where the program looks for its save states.
    const QString states = Emulators::saveStateFolders(QStringLiteral("dolphin"), game.path.toString()).value(0);
    EXPECT_EQ(states.toStdString(), home(QStringLiteral(".local/share/dolphin-emu/StateSaves")).toStdString());
    EXPECT_TRUE(waitUntil([&] { return QDir(states).exists(); }, 30000));
    // It reads the settings written for it: it keeps them where the program wrote them.
    EXPECT_TRUE(readFile(home(QStringLiteral(".config/dolphin-emu/Dolphin.ini"))).contains("GFXBackend = Null"));

    // The guide's pause stops it, and going back lets it run again.
    const qint64 pid = started->processIdentifier();
    guide.pausing().freeze(started);
    EXPECT_TRUE(waitUntil([&] { return processState(pid) == "T"; })) << processState(pid).toStdString();
    EXPECT_EQ(guide.pausing().pausedPIDs(), QList<qint64>{pid});
    guide.pausing().thawWhenReleased(false, quelm::now(), pid, nullptr);
    EXPECT_TRUE(guide.pausing().pausedPIDs().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return processState(pid) != "T"; })) << processState(pid).toStdString();

    // The launch looks for the window on the test's clock.
    ASSERT_TRUE(waitUntil(
        [&] {
            clock.scheduler.advance(LibraryLaunch::kLaunchWatchPoll);
            return !store->launches().launching();
        },
        30000))
        << "the launch never saw the game's window";
    endAndFollow();
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().isEmpty(); }));
    EXPECT_EQ(store->game(game.id)->sessionCount, 1);
}

TEST_F(RealEmulatorTest, MgbaFromTheGamesFolderRunsAGameAndIsFollowedToItsEnd) {
    const EmulatorDescriptor& mgba = *Emulators::find(QStringLiteral("mgba"));
    const auto install = Emulators::foundInstall(mgba);
    if (!install) GTEST_SKIP() << "mgba-qt is not installed (scripts/setup.sh --with-test-emulators)";
    EXPECT_EQ(install->kind, InstallKind::program);
    // A Game Boy Advance cartridge whose first instruction branches to itself ("b .").
    QByteArray cartridge(0x200, '\0');
    cartridge.replace(0, 4, QByteArray::fromHex("feffffea"));
    cartridge[0xB2] = char(0x96); // the header's fixed value
    const QString game = writeFile(home(QStringLiteral("Games/Tiny.gba")), cartridge);

    start(game, console(QStringLiteral("gba"), QStringLiteral("mgba")));
    EXPECT_EQ(Emulators::emulatorID(started), u"mgba");
    EXPECT_EQ(arguments(*install), lines({QStringLiteral("-f"), game}));
    // mGBA keeps its settings under the XDG config folder of the home it was started with.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(home(QStringLiteral(".config/mgba/config.ini"))); }, 30000));
    endAndFollow();
}
