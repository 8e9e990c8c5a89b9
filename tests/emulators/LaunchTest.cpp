/*
 * Tests Emulators::launch and the pieces it is built from: the argument plan for each emulator,
 * the environment variables that come from game settings, the opening of native bundles, the error
 * texts, handing a game over as a document, the library copy with its deferred open, and quitting
 * a running instance before launching again. Each test runs inside EmulatorTest, whose `workspace`
 * collects every open request in `opens`, and whose running applications and screens the test can
 * shape. launch() returns an error text or nullopt, and it reports the started application later
 * through a completion that fills Outcome. Delayed steps run on a ScopedManualScheduler, so
 * advance() moves time in exact steps and the tests check what has been opened at each point.
 */
#include "EmulatorFixture.h"

#include "l10n/Localization.h"
#include "platform/Scheduler.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeWindowSystem.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>

using namespace quelm;
using namespace quelm::test;

namespace {

// What the launch completion last reported: how many times it ran (the tests expect one call per
// launch), the application it got (null when nothing started), and whether the caller should load
// a state afterwards. Tests reset it with `outcome = {}` between launches.
struct Outcome {
    int calls = 0;
    RunningApp app;
    bool loadState = false;
};

// Running applications that take their time to quit: asked to end, they go on until `end`.
class SlowToQuit final : public RunningApplications {
public:
    // Appends a live entry at the given bundle path, with the fixed identifier and name that this
    // test uses and a fresh pid counting up from 50000.
    RunningApp add(const QString& bundlePath) {
        apps.append(std::make_shared<RunningApplication>(nextPid++, QStringLiteral("info.cemu.Cemu"), bundlePath,
                                                         QStringLiteral("Cemu")));
        return apps.last();
    }
    // The only way an entry stops: once it is marked terminated, runningApplications() leaves it
    // out.
    void end(const RunningApp& app) { app->markTerminated(); }
    // Reports no application, at once.
    void open(OpenRequest, OpenCompletion completion) override { completion(nullptr); }
    QList<RunningApp> runningApplications() const override {
        QList<RunningApp> out;
        for (const RunningApp& a : apps)
            if (!a->isTerminated()) out.append(a);
        return out;
    }
    RunningApp frontmostApplication() const override { return nullptr; }
    bool activate(const RunningApp&) override { return false; }
    // Only records the request and claims success. The entry stays in runningApplications() until
    // end() is called, and that delay is what makes the quit slow.
    bool terminate(const RunningApp& app) override {
        asked.append(app);
        return true;
    }
    QList<RunningApp> apps;
    QList<RunningApp> asked;
    qint64 nextPid = 50000;
};

class LaunchTest : public EmulatorTest {
protected:
    // Passes std::nullopt for the further option and a completion that counts its calls and stores
    // the app and the load flag in `outcome`. The returned optional is the error text, and nullopt
    // when the launch was accepted.
    std::optional<QString> launch(const QString& path, const Console& c, const GameSettings& s = {},
                                  bool resume = false, const std::optional<QString>& state = std::nullopt) {
        return Emulators::launch(path, c, s, resume, state, std::nullopt, [this](RunningApp app, bool loadState) {
            ++outcome.calls;
            outcome.app = std::move(app);
            outcome.loadState = loadState;
        });
    }
    // waitUntil polls until the completion has run at least once. It returns false if that never
    // happens within its limit.
    bool finished() {
        return waitUntil([this] { return outcome.calls > 0; });
    }
    // Creates a small file under Games in the home and returns its path, so the launch finds an
    // existing game.
    QString game(const QString& name) { return writeFile(home(QStringLiteral("Games/") + name), "game"); }
    // Lays out n screens of 1920x1080 side by side. For example, n=2 gives frames at x=0 and
    // x=1920, and the screen count changes arguments such as the fullscreen switch.
    void setScreens(int n) {
        QList<QRectF> frames;
        for (int i = 0; i < n; ++i) frames.append(QRectF(i * 1920, 0, 1920, 1080));
        screens.setScreens(frames);
    }

    Outcome outcome;
};

} // namespace

// The argument lists over emulator x resume x state file x screens.
TEST_F(LaunchTest, ArgumentTable) {
    // `gone` is a state path that is never created, so rows with statePresent false see a state
    // that no longer exists on disk.
    const QString P = game(QStringLiteral("Zelda.gba"));
    const QString S = writeFile(home(QStringLiteral("States/slot.state")), "s");
    const QString gone = home(QStringLiteral("States/deleted.state"));
    GameSettings medium;
    // Medium quality gives the InternalResolution=2 switch expected in the table's rows that use
    // -C switches.
    medium.quality = QualityPreset::medium;
    struct Case {
        const char* emulator;
        bool resume;
        bool statePresent;
        int screens;
        QStringList arguments; // "P" and "S" stand for the game and the state; empty: opened as a document
        bool loadState;
    };
    // Each row is checked on its own. The emulator found by its id, the game, these settings, the
    // resume flag, the existing or the missing state, and the row's screen count all go into
    // emulatorLaunchPlan.
    const QList<Case> cases = {
        // The worked examples.
        {"pcsx2", true, true, 1, {"-state", "1", "-fullscreen", "-batch", "--", "P"}, false},
        {"dolphin",
         true,
         true,
         1,
         {"-C", "Graphics.Settings.InternalResolution=2", "-C", "Graphics.Settings.wideScreenHack=False", "-s", "S",
          "-C", "Dolphin.Display.Fullscreen=True", "-b", "-e", "P"},
         false},
        {"mgba", false, false, 1, {"-f", "P"}, false},
        // PCSX2 / DuckStation: a deleted state starts without "-state" and without a later load.
        {"pcsx2", true, false, 1, {"-fullscreen", "-batch", "--", "P"}, false},
        {"duckstation", true, true, 2, {"-state", "1", "-batch", "--", "P"}, false},
        {"pcsx2", false, true, 2, {"-batch", "--", "P"}, false},
        // Dolphin without a state file starts normally and loads later; switches always first.
        {"dolphin",
         true,
         false,
         2,
         {"-C", "Graphics.Settings.InternalResolution=2", "-C", "Graphics.Settings.wideScreenHack=False", "-b", "-e",
          "P"},
         true},
        // mGBA: with two screens and nothing to add, the game is handed over as a document.
        {"mgba", false, false, 2, {}, false},
        {"mgba", true, true, 2, {"-t", "S", "P"}, false},
        {"mgba", true, false, 2, {}, true},
        {"mgba", true, false, 1, {"-f", "P"}, false},
        // Others: resume always loads after the start.
        {"rpcs3", true, true, 1, {"--no-gui", "P"}, true},
        {"shadps4", true, false, 1, {"-f", "true", "-g", "P"}, true},
        {"ppsspp", false, false, 1, {"--fullscreen", "P"}, false},
        {"xemu", false, false, 1, {"-full-screen", "-dvd_path", "P"}, false},
        {"xemu", false, false, 3, {"-dvd_path", "P"}, false},
        {"flycast", true, true, 1, {"P"}, true},
        {"azahar", false, false, 1, {"-f", "P"}, false},
        {"melonds", false, false, 2, {"P"}, false},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.emulator);
        SCOPED_TRACE(QStringLiteral("%1 resume=%2 state=%3 screens=%4")
                         .arg(id)
                         .arg(int(c.resume))
                         .arg(int(c.statePresent))
                         .arg(c.screens)
                         .toStdString());
        const EmulatorDescriptor& def = *Emulators::find(id);
        // statePresent picks between S, which exists, and `gone`, which does not. This is how one
        // emulator shows different plans, e.g. with "-state 1" and without it.
        const auto plan = Emulators::emulatorLaunchPlan(def, P, medium, c.resume, c.statePresent ? S : gone, c.screens);
        QStringList expected;
        // Turns the row's literal "P" and "S" entries into the real game and state paths, so
        // {"-t","S","P"} becomes {"-t", S, P}.
        for (const QString& a : c.arguments) expected << (a == u"P" ? P : a == u"S" ? S : a);
        EXPECT_EQ(plan.arguments, expected);
        // An empty argument list in a row means the game is handed over as a document. Otherwise a
        // new instance gets the arguments, so asDocument and newInstance are opposite in every
        // row.
        EXPECT_EQ(plan.asDocument, c.arguments.isEmpty());
        EXPECT_EQ(plan.newInstance, !c.arguments.isEmpty());
        EXPECT_EQ(plan.loadStateAfterLaunch, c.loadState);
    }
}

// With no state path given, resuming finds a state beside the game with the same base name
// (Zelda.ss1 for Zelda.gba) and passes it with -t, so no load after launch is asked for.
TEST_F(LaunchTest, MgbaFindsTheStateBesideTheGame) {
    const QString P = game(QStringLiteral("Zelda.gba"));
    const QString beside = writeFile(home(QStringLiteral("Games/Zelda.ss1")), "state");
    const auto plan =
        Emulators::emulatorLaunchPlan(*Emulators::find(QStringLiteral("mgba")), P, {}, true, std::nullopt, 2);
    EXPECT_EQ(plan.arguments, (QStringList{QStringLiteral("-t"), beside, P}));
    EXPECT_FALSE(plan.loadStateAfterLaunch);
}

TEST_F(LaunchTest, DolphinSwitchesFollowQualityAndWidescreen) {
    const QString P = game(QStringLiteral("Game.iso"));
    // The stored default quality "maximum" gives InternalResolution=4 while the settings leave
    // quality alone. Setting minimum in the settings then gives 1, so the game's own value wins
    // over the default.
    UserDefaults::standard().set(QStringLiteral("defaultQuality"), QStringLiteral("maximum"));
    GameSettings s;
    s.widescreen = true;
    auto plan =
        Emulators::emulatorLaunchPlan(*Emulators::find(QStringLiteral("dolphin")), P, s, false, std::nullopt, 2);
    EXPECT_EQ(plan.arguments.mid(0, 4),
              (QStringList{QStringLiteral("-C"), QStringLiteral("Graphics.Settings.InternalResolution=4"),
                           QStringLiteral("-C"), QStringLiteral("Graphics.Settings.wideScreenHack=True")}));
    s.quality = QualityPreset::minimum;
    plan = Emulators::emulatorLaunchPlan(*Emulators::find(QStringLiteral("dolphin")), P, s, false, std::nullopt, 2);
    EXPECT_EQ(plan.arguments[1], u"Graphics.Settings.InternalResolution=1");
}

TEST_F(LaunchTest, EnvironmentVariables) {
    GameSettings s;
    // Default settings produce no variables. showFPS adds the two HUD variables, and fps60 adds
    // the frame target and present interval only when the second argument is true.
    EXPECT_TRUE(Emulators::launchEnvironment(s, true).isEmpty());
    s.showFPS = true;
    s.fps60 = true;
    const QMap<QString, QString> hud = {{QStringLiteral("MTL_HUD_ENABLED"), QStringLiteral("1")},
                                        {QStringLiteral("DM_METAL_HUD"), QStringLiteral("1")}};
    EXPECT_EQ(Emulators::launchEnvironment(s, false), hud) << "60 FPS pacing is for native games only";
    QMap<QString, QString> native = hud;
    native.insert(QStringLiteral("DM_FPS_TARGET"), QStringLiteral("60"));
    native.insert(QStringLiteral("DM_PRESENT_INTERVAL"), QStringLiteral("display"));
    EXPECT_EQ(Emulators::launchEnvironment(s, true), native);
}

TEST_F(LaunchTest, NativeGamesAreOpenedThemselves) {
    // A ".app" on an emulator console, and an nxnative game without the extension.
    const QString app = makeBundle(home(QStringLiteral("Games/Native.app")));
    const QString built = makeBundle(home(QStringLiteral("Games/SwitchBuild")));
    GameSettings s;
    s.fps60 = true;
    ASSERT_EQ(launch(app, console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")}), s), std::nullopt);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(outcome.app);
    EXPECT_FALSE(outcome.loadState);
    // The second launch asks to resume, yet its open still carries an environment map, only an
    // empty one rather than none.
    ASSERT_EQ(launch(built, console(QStringLiteral("switch"), {}, Engine::nxnative), {}, true), std::nullopt);
    ASSERT_EQ(workspace.opens.size(), 2);
    EXPECT_EQ(workspace.opens[0].appPath, app);
    EXPECT_FALSE(workspace.opens[0].documentPath);
    EXPECT_TRUE(workspace.opens[0].configuration.createsNewInstance);
    EXPECT_TRUE(workspace.opens[0].configuration.arguments.isEmpty());
    EXPECT_EQ(workspace.opens[0].configuration.environment->value(QStringLiteral("DM_FPS_TARGET")), u"60");
    EXPECT_EQ(workspace.opens[1].appPath, built);
    EXPECT_EQ(workspace.opens[1].configuration.environment, (QMap<QString, QString>())) << "given even when empty";
}

TEST_F(LaunchTest, ErrorTextsAndNoCompletion) {
    setCurrentLanguage(AppLanguage::english);
    const QString gone = home(QStringLiteral("Games/Deleted.iso"));
    // Errors come back as text in the current language. In these cases nothing is opened and the
    // completion never runs, and processEvents flushes anything queued before calls is checked to
    // be 0.
    EXPECT_EQ(launch(gone, console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")})),
              QStringLiteral("File not found: ") + gone);
    const QString P = game(QStringLiteral("Game.iso"));
    // None of the listed ids has been installed in this home, so the message names the console and
    // asks for the first id's emulator.
    EXPECT_EQ(launch(P, console(QStringLiteral("gc"),
                                {QStringLiteral("dolphin"), QStringLiteral("unknown"), QStringLiteral("openemu")})),
              u"No emulator installed for GC. Install Dolphin (Essentials tab)."); // OpenEmu is not for here
    EXPECT_TRUE(workspace.opens.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.calls, 0);

    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(launch(gone, console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")})),
              QStringLiteral("Fichier introuvable : ") + gone);
    // Restores English so that later tests do not get French texts.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(LaunchTest, EmulatorOpenedAsNewInstanceWithEnvironment) {
    const QString app = installByPath(QStringLiteral("pcsx2"));
    const QString P = game(QStringLiteral("Game.iso"));
    GameSettings s;
    s.showFPS = true;
    ASSERT_EQ(launch(P, console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")}), s), std::nullopt);
    ASSERT_EQ(workspace.opens.size(), 1);
    const auto& open = workspace.opens.first();
    EXPECT_EQ(open.appPath, app);
    // With resume off and one screen, the plan matches the table's row without a state:
    // fullscreen, batch, then "--" before the game path.
    EXPECT_EQ(open.configuration.arguments,
              (QStringList{QStringLiteral("-fullscreen"), QStringLiteral("-batch"), QStringLiteral("--"), P}));
    EXPECT_TRUE(open.configuration.createsNewInstance);
    EXPECT_EQ(open.configuration.environment->value(QStringLiteral("DM_METAL_HUD")), u"1");
    // showFPS alone adds the HUD variable. fps60 is off and this is not a native game, so there is
    // no frame target.
    EXPECT_FALSE(open.configuration.environment->contains(QStringLiteral("DM_FPS_TARGET")));
    ASSERT_TRUE(finished());
    EXPECT_EQ(Emulators::emulatorID(outcome.app), u"pcsx2");

    // A failed open reaches the completion as no application.
    workspace.failOpens = true;
    outcome = {};
    ASSERT_EQ(launch(P, console(QStringLiteral("ps2"), {QStringLiteral("pcsx2")})), std::nullopt);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(outcome.app);
}

TEST_F(LaunchTest, MgbaWithTwoScreensIsHandedTheDocument) {
    const QString app = installByPath(QStringLiteral("mgba"));
    const QString P = game(QStringLiteral("Zelda.gba"));
    // Two screens and a resume without a state: as in the table, the game goes over as a document,
    // there is no new instance, and a load is asked for after the start.
    setScreens(2);
    ASSERT_EQ(launch(P, console(QStringLiteral("gba"), {QStringLiteral("mgba")}), {}, true), std::nullopt);
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens[0].documentPath, P);
    EXPECT_EQ(workspace.opens[0].appPath, app);
    EXPECT_FALSE(workspace.opens[0].configuration.createsNewInstance);
    // Only the accessibility bridge is asked for, so that the guide reaches the emulator's menus.
    ASSERT_TRUE(workspace.opens[0].configuration.environment);
    EXPECT_EQ(workspace.opens[0].configuration.environment->value(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")),
              QStringLiteral("1"));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(outcome.loadState);
}

TEST_F(LaunchTest, OpenEmuGetsItsOwnCopyAsADocument) {
    ScopedManualScheduler clock;
    const QString app = installByPath(QStringLiteral("openemu"));
    // The copy under B matches the game in both name and size (5 bytes), while the one under A
    // matches only in name. openEmuLibraryCopy returns B's path, and a path that is already inside
    // the library gets nullopt.
    const QString P = writeFile(home(QStringLiteral("Games/Mario.sfc")), "12345");
    writeFile(home(QStringLiteral("Library/Application Support/OpenEmu/Game Library/roms/A/Mario.sfc")), "other size");
    const QString copy =
        writeFile(home(QStringLiteral("Library/Application Support/OpenEmu/Game Library/roms/B/Mario.sfc")), "54321");
    EXPECT_EQ(Emulators::openEmuLibraryCopy(P), copy);
    EXPECT_EQ(Emulators::openEmuLibraryCopy(copy), std::nullopt) << "a file inside the library is opened itself";

    UserDefaults openEmuDomain(QStringLiteral("org.openemu.OpenEmu"));
    // The user's own 0 must survive the preparation, while loadAutosaveDialogChoice is written as
    // 1.
    openEmuDomain.set(QStringLiteral("stopEmulationWithoutConfirmation"), qint64(0));
    FakeWindowSystem windows; // OpenEmu runs, without a window open
    ScopedService<WindowSystem> windowsInPlace(windows);
    // The app is already running with no window, so launch prepares it first and opens the library
    // copy only later.
    running.makeApp(QStringLiteral("OpenEmu"), QStringLiteral("org.openemu.OpenEmu"));
    ASSERT_EQ(launch(P, console(QStringLiteral("snes"), {QStringLiteral("openemu")}), {}, true), std::nullopt);
    EXPECT_TRUE(workspace.opens.isEmpty()) << "OpenEmu is prepared first";
    // The open is due at 0.2 s: there is nothing at 0.19 s and one open at 0.20 s.
    clock.scheduler.advance(0.19);
    EXPECT_TRUE(workspace.opens.isEmpty());
    clock.scheduler.advance(0.01);
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens[0].documentPath, copy);
    EXPECT_EQ(workspace.opens[0].appPath, app);
    EXPECT_TRUE(workspace.opens[0].configuration.arguments.isEmpty());
    ASSERT_TRUE(finished());
    EXPECT_TRUE(outcome.loadState);
    const QVariantMap prefs = UserDefaults::readDomain(QStringLiteral("org.openemu.OpenEmu"));
    EXPECT_EQ(prefs.value(QStringLiteral("loadAutosaveDialogChoice")).toLongLong(), 1);
    EXPECT_EQ(prefs.value(QStringLiteral("stopEmulationWithoutConfirmation")).toLongLong(), 0)
        << "the user's value stays";
}

TEST_F(LaunchTest, DeferredRunsThatCannotStartStillComplete) {
    ScopedManualScheduler clock;
    installByPath(QStringLiteral("openemu"));
    const QString P = game(QStringLiteral("Mario.sfc"));
    FakeWindowSystem windows;
    ScopedService<WindowSystem> windowsInPlace(windows);
    running.makeApp(QStringLiteral("OpenEmu"), QStringLiteral("org.openemu.OpenEmu"));
    ASSERT_EQ(launch(P, console(QStringLiteral("snes"), {QStringLiteral("openemu")})), std::nullopt);
    // Removing the game before the deferred step means nothing is opened, but the completion still
    // runs once, with no app.
    QFile::remove(P); // gone before the second run
    clock.scheduler.advance(0.2);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.app);
    EXPECT_TRUE(workspace.opens.isEmpty());

    // OpenEmu that could not be made ready.
    outcome = {};
    // Calling the continuation directly with a false first argument completes at once, with no app
    // and no load, even though true is passed later in the list.
    Emulators::continueInOpenEmu(false, P, console(QStringLiteral("snes"), {QStringLiteral("openemu")}), {}, true,
                                 std::nullopt, std::nullopt, [this](RunningApp app, bool load) {
                                     ++outcome.calls;
                                     outcome.app = app;
                                     outcome.loadState = load;
                                 });
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.app);
    EXPECT_FALSE(outcome.loadState);
}

TEST_F(LaunchTest, RunningCemuQuitsFirst) {
    ScopedManualScheduler clock;
    const QString app = installByPath(QStringLiteral("cemu"));
    const QString P = game(QStringLiteral("Zelda.wua"));
    SlowToQuit slow;
    ScopedService<RunningApplications> slowInPlace(slow);
    // The forced quit put in place here records the app and ends it, so the test sees exactly when
    // the deadline hits.
    Emulators::ForceTerminate slowKiller{[&](const RunningApp& a) {
        forced.append(a);
        slow.end(a);
    }};
    ScopedService<Emulators::ForceTerminate> slowKillerInPlace{slowKiller};
    const RunningApp cemu = slow.add(app);
    const Console wiiu = console(QStringLiteral("wiiu"), {QStringLiteral("cemu")});

    ASSERT_EQ(launch(P, wiiu), std::nullopt);
    // Launch first asks the running instance to quit, and it opens nothing while that instance is
    // still listed.
    EXPECT_EQ(slow.asked, QList<RunningApp>{cemu});
    EXPECT_TRUE(workspace.opens.isEmpty());
    // The instance ends at 3 s. There is still no open at 3.15 s, the open has happened by 3.65 s,
    // and nothing was forced.
    clock.scheduler.advance(3.0);
    slow.end(cemu); // Cemu quits after 3 s
    clock.scheduler.advance(0.15);
    EXPECT_TRUE(workspace.opens.isEmpty()) << "0.5 s after Cemu is gone";
    clock.scheduler.advance(0.5);
    ASSERT_EQ(workspace.opens.size(), 1);
    // "-f -g" and then the game: the arguments this emulator gets with one screen.
    EXPECT_EQ(workspace.opens[0].configuration.arguments, (QStringList{QStringLiteral("-f"), QStringLiteral("-g"), P}));
    EXPECT_TRUE(forced.isEmpty());
    ASSERT_TRUE(finished());
    EXPECT_TRUE(outcome.app);

    // A Cemu that does not quit is forced after 8 s; the game opens 0.5 s later.
    workspace.opens.clear();
    outcome = {};
    const RunningApp stubborn = slow.add(app);
    ASSERT_EQ(launch(P, wiiu), std::nullopt);
    // Nothing is forced at 7.85 s, the forced quit has happened by 8.2 s, and the game opens 0.5 s
    // after that.
    clock.scheduler.advance(7.85);
    EXPECT_TRUE(forced.isEmpty());
    clock.scheduler.advance(0.35);
    EXPECT_EQ(forced, QList<RunningApp>{stubborn});
    EXPECT_TRUE(workspace.opens.isEmpty());
    clock.scheduler.advance(0.5);
    EXPECT_EQ(workspace.opens.size(), 1);

    // The game file vanishes while Cemu quits: the completion still hears that nothing started.
    workspace.opens.clear();
    outcome = {};
    slow.add(app);
    ASSERT_EQ(launch(P, wiiu), std::nullopt);
    QFile::remove(P);
    // 9 s covers the forced quit and the wait after it. With the file gone nothing opens, but the
    // completion runs once with no app.
    clock.scheduler.advance(9.0);
    EXPECT_TRUE(workspace.opens.isEmpty());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.app);
}

TEST_F(LaunchTest, ARelativeGamePathIsPassedAbsolute) {
    installByPath(QStringLiteral("flycast"));
    // The game's name starts with a dash and is given relative to the current folder. The only
    // argument must be the absolute path, so it no longer begins with a dash.
    const QString P = game(QStringLiteral("-fullscreen.gdi"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(home(QStringLiteral("Games")));
    const auto result =
        launch(QStringLiteral("-fullscreen.gdi"), console(QStringLiteral("dc"), {QStringLiteral("flycast")}));
    // Restores the working folder before any assertion, so that a failure does not leave it
    // changed for later tests.
    QDir::setCurrent(previous);
    ASSERT_EQ(result, std::nullopt);
    ASSERT_EQ(workspace.opens.size(), 1);
    EXPECT_EQ(workspace.opens[0].configuration.arguments, QStringList{QFileInfo(P).absoluteFilePath()});
}
