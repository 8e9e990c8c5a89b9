/*
 * Tests the library's launch flow: the checks a launch passes before any request reaches the
 * launcher, what the launcher's completion does to the store and its sessions, and the watch that
 * ends the progress once a window shows or time runs out. Each test builds a store from GameEntry
 * values with makeStore, calls launches().launch, then drives the fixture's fakes (launcher, apps,
 * guide, screens, search) and a clock whose scheduler is advanced by hand. Completions arrive
 * either through the fixture's answerLaunch or by calling a stored launcher completion and
 * draining the main queue. Loops reset the launcher, store and UserDefaults keys between cases
 * because these outlive each iteration.
 */
#include "PlayingFixture.h"

#include "library/LibraryLaunch.h"
#include "platform/UserDefaults.h"

using namespace quelm;
using namespace quelm::test;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to PlayingTest; it only gives these tests their own suite name.
class LaunchTest : public PlayingTest {};

// ---- The order of the checks ---------------------------------------------------------------------------

// What one launch published.
struct Outcome {
    // requests counts what the fake launcher received; each bool records only whether the matching
    // optional had a value after the launch, so a case compares which outcome was published, not
    // its contents.
    int requests = 0;
    bool lastError = false;
    bool setupIssue = false;
    bool controllerNotice = false;
    bool pendingLaunch = false;
    bool launching = false;
    bool searched = false; // the missing-file recovery ran
};

// One launch scenario: setup edits a fresh FakeLauncher and game before the store is made, and
// resume and skipControllerNotice go straight to launch.
struct CheckCase {
    const char* name;
    std::function<void(LaunchTest&, GameEntry&)> setup; // may change the game before it is stored
    // nullopt leaves the resume choice open, which lets a save state turn the launch into a
    // pendingLaunch question; true or false answers it in advance.
    std::optional<bool> resume;
    bool skipControllerNotice;
    Outcome expected;
};

} // namespace

// Most cases expect a single outcome, so a check that fires must stop all later ones: "unknown
// console before missing file" sets both faults yet expects lastError alone and no search, which
// shows the console check comes first.
TEST_F(LaunchTest, ChecksRunInTheirOrderAndEachStopsTheLaunch) {
    // Installs PCSX2 for ps2, the console every case's game starts with, without changing the
    // game.
    const auto ps2 = [](LaunchTest& t, GameEntry&) {
        t.launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    };
    // Moves the game to psp with PPSSPP installed; the cases show this set-up raises the
    // controller notice unless it is hidden, configured, skipped or answered by a resume choice.
    const auto psp = [](LaunchTest& t, GameEntry& g) {
        g.consoleID = u"psp"_s;
        t.launcher.installed[u"psp"_s] = emulator(u"ppsspp"_s, u"PPSSPP"_s);
    };
    // Records a save state whose file is named after the game's id under the test home; with
    // fileThere false the path points at nothing, which is the stale case.
    const auto withState = [](LaunchTest& t, GameEntry& g, bool fileThere) {
        g.stateSavedAt = quelm::now();
        g.statePath = t.home(u"States/"_s + uuidText(g.id) + u".p2s"_s);
        if (fileThere) writeFile(g.statePath->toString(), "state");
    };
    const std::vector<CheckCase> cases = {
        {"unknown console",
         [](LaunchTest&, GameEntry& g) { g.consoleID = u"zx81"_s; },
         std::nullopt,
         false,
         {.lastError = true}},
        {"missing file",
         [](LaunchTest&, GameEntry& g) { g.path = g.path.toString() + u".gone"_s; },
         std::nullopt,
         false,
         {.searched = true}},
        {"unknown console before missing file",
         [](LaunchTest&, GameEntry& g) {
             g.consoleID = u"zx81"_s;
             g.path = g.path.toString() + u".gone"_s;
         },
         std::nullopt,
         false,
         {.lastError = true}},
        {"emulator not ready",
         [&](LaunchTest& t, GameEntry& g) {
             // Problems are keyed by emulator id and surface as setupIssue before any request is
             // made.
             ps2(t, g);
             t.launcher.problems[u"pcsx2"_s] = u"PCSX2 needs its BIOS."_s;
         },
         std::nullopt,
         false,
         {.setupIssue = true}},
        {"no emulator found: the launcher reports it",
         [](LaunchTest& t, GameEntry&) { t.launcher.error = u"No emulator"_s; },
         std::nullopt,
         false,
         {.requests = 1, .lastError = true}},
        {"manual mapping shows the notice", psp, std::nullopt, false, {.controllerNotice = true}},
        {"notice skipped from Big Picture", psp, std::nullopt, true, {.requests = 1, .launching = true}},
        {"no notice with a resume choice", psp, false, false, {.requests = 1, .launching = true}},
        {"no notice once hidden",
         [&](LaunchTest& t, GameEntry& g) {
             psp(t, g);
             // UserDefaults outlives the case, so the loop removes both keys after each run.
             UserDefaults::standard().set(u"hideControllerNotice.ppsspp"_s, true);
         },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
        {"no notice once configured",
         [&](LaunchTest& t, GameEntry& g) {
             psp(t, g);
             UserDefaults::standard().set(u"controllerConfigured.ppsspp"_s, true);
         },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
        {"no notice for an automatic set-up", ps2, std::nullopt, false, {.requests = 1, .launching = true}},
        {"no notice without an emulator",
         [](LaunchTest&, GameEntry& g) { g.consoleID = u"psp"_s; },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
        {"emulator problem before the notice",
         [&](LaunchTest& t, GameEntry& g) {
             psp(t, g);
             t.launcher.problems[u"ppsspp"_s] = u"not ready"_s;
         },
         std::nullopt,
         false,
         {.setupIssue = true}},
        {"save state asks first",
         [&](LaunchTest& t, GameEntry& g) {
             ps2(t, g);
             // Only an emulator listed in stateFolders has its save state questioned; the psp
             // cases list none, so a saved state there does not ask.
             t.launcher.stateFolders[u"pcsx2"_s] = {t.home(u"States"_s)};
             withState(t, g, true);
         },
         std::nullopt,
         false,
         {.pendingLaunch = true}},
        {"save state with resume chosen starts",
         [&](LaunchTest& t, GameEntry& g) {
             ps2(t, g);
             t.launcher.stateFolders[u"pcsx2"_s] = {t.home(u"States"_s)};
             withState(t, g, true);
         },
         true,
         false,
         {.requests = 1, .launching = true}},
        {"emulator without guide save states does not ask",
         [&](LaunchTest& t, GameEntry& g) {
             psp(t, g);
             UserDefaults::standard().set(u"controllerConfigured.ppsspp"_s, true);
             withState(t, g, true);
         },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
        {"stale save state is forgotten and the game starts",
         [&](LaunchTest& t, GameEntry& g) {
             ps2(t, g);
             t.launcher.stateFolders[u"pcsx2"_s] = {t.home(u"States"_s)};
             // The state is recorded but its file is never written, so the launch forgets it and
             // starts.
             withState(t, g, false);
         },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
        {"native game",
         [](LaunchTest&, GameEntry& g) { g.consoleID = u"switch"_s; },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
        {".app never shows the notice",
         [&](LaunchTest& t, GameEntry& g) {
             psp(t, g);
             // A path ending in .app makes this a native start even on psp; mkpath creates the
             // bundle so the missing-file check passes.
             g.path = t.home(u"Apps/Game.app"_s);
             QDir().mkpath(g.path.toString());
         },
         std::nullopt,
         false,
         {.requests = 1, .launching = true}},
    };
    // Numbers each case's game path (Case1/game.iso, Case2/...) so cases never share a file.
    int n = 0;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh launcher drops the previous case's installed emulators, problems, error and
        // requests.
        launcher = FakeLauncher();
        GameEntry g = game(u"Game"_s, u"ps2"_s, QStringLiteral("Case%1/game.iso").arg(++n));
        c.setup(*this, g);
        makeStore({g});
        // The search fake persists across cases, so a search is detected as a rise in its counter.
        const int searchesBefore = search.searches;
        store->launches().launch(g, c.resume, c.skipControllerNotice);
        if (c.expected.searched) {
            // The missing-file recovery finishes later than launch returns; waiting for
            // missingFile keeps the outcome from being read too early.
            EXPECT_TRUE(waitUntil([&] { return store->launches().missingFile().has_value(); }));
        }
        const Outcome got{int(launcher.requests.size()),
                          store->lastError().has_value(),
                          store->launches().setupIssue().has_value(),
                          store->launches().controllerNotice().has_value(),
                          store->launches().pendingLaunch().has_value(),
                          store->launches().launching().has_value(),
                          search.searches > searchesBefore};
        EXPECT_EQ(got.requests, c.expected.requests);
        EXPECT_EQ(got.lastError, c.expected.lastError);
        EXPECT_EQ(got.setupIssue, c.expected.setupIssue);
        EXPECT_EQ(got.controllerNotice, c.expected.controllerNotice);
        EXPECT_EQ(got.pendingLaunch, c.expected.pendingLaunch);
        EXPECT_EQ(got.launching, c.expected.launching);
        EXPECT_EQ(got.searched, c.expected.searched);
        // Resetting the store lets the next makeStore build one from only that case's game.
        store.reset();
        UserDefaults::standard().remove(u"hideControllerNotice.ppsspp"_s);
        UserDefaults::standard().remove(u"controllerConfigured.ppsspp"_s);
    }
}

// A second launch of a running game sends no request; it thaws that one process, activates its
// app, places its window again and raises the guide.
TEST_F(LaunchTest, RunningGameIsResumedAndBroughtForwardWithoutASecondInstance) {
    GameEntry g = game(u"Halo"_s, u"switch"_s, u"Games/Halo.app"_s);
    makeStore({g});
    store->launches().launch(g);
    const RunningApp app = answerLaunch();
    // Clearing the progress lets the checks below show that the second launch publishes no new
    // one.
    store->launches().setLaunching(std::nullopt);

    store->launches().launch(g);
    EXPECT_EQ(launcher.requests.size(), 1);
    // The thaw is of that game alone (another game the guide holds stays paused).
    EXPECT_EQ(guide.thaws, (QList<std::pair<qint64, bool>>{{app->processIdentifier(), true}}));
    ASSERT_EQ(apps.activated.size(), 1);
    EXPECT_EQ(apps.activated.first(), app);
    // One placement comes from answering the first launch, the second from bringing the running
    // game forward.
    ASSERT_EQ(guide.placements.size(), 2);
    EXPECT_TRUE(guide.placements.last().fullScreenWanted);
    EXPECT_FALSE(guide.placements.last().alreadyFullScreen);
    EXPECT_FALSE(guide.placements.last().curtain);
    // Raises are counted in an atomic and arrive later, so the test waits for the count instead of
    // reading it once.
    EXPECT_TRUE(waitUntil([&] { return guide.raises.load() == 1; }));
    EXPECT_FALSE(store->launches().launching().has_value());
    EXPECT_FALSE(store->launches().pendingLaunch().has_value());
}

// endQuietly ends the app without the store being told; the launch must notice it is gone, request
// again (two requests in all) and thaw nothing.
TEST_F(LaunchTest, GameWhoseApplicationEndedUnnoticedLaunchesAnew) {
    GameEntry g = game(u"Halo"_s, u"switch"_s, u"Games/Halo.app"_s);
    makeStore({g});
    store->launches().launch(g);
    apps.endQuietly(answerLaunch());
    store->launches().launch(g);
    EXPECT_EQ(launcher.requests.size(), 2);
    EXPECT_TRUE(guide.thaws.isEmpty());
}

// The state file gone.p2s is never written, so the launch starts without resume, clears both state
// fields on the entry and saves, which the rising saveCount shows.
TEST_F(LaunchTest, StaleStateIsForgottenSavedAndTheRestartSkipsTheNotice) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    launcher.stateFolders[u"pcsx2"_s] = {home(u"States"_s)};
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    g.stateSavedAt = quelm::now();
    g.statePath = home(u"States/gone.p2s"_s);
    makeStore({g});
    const qint64 saves = store->saveCount();
    store->launches().launch(g);
    ASSERT_EQ(launcher.requests.size(), 1);
    EXPECT_FALSE(launcher.requests.first().resume);
    EXPECT_FALSE(store->game(g.id)->stateSavedAt.has_value());
    EXPECT_FALSE(store->game(g.id)->statePath.has_value());
    EXPECT_GT(store->saveCount(), saves);
    EXPECT_FALSE(store->launches().pendingLaunch().has_value());
}

// The store holds no entry for this game, so there is nothing to clear; the launch still ends in
// exactly one request with no resume and no state path.
TEST_F(LaunchTest, StaleStateOfAGameOutsideTheLibraryDoesNotRecurse) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    launcher.stateFolders[u"pcsx2"_s] = {home(u"States"_s)};
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    g.stateSavedAt = quelm::now();
    makeStore({});
    store->launches().launch(g);
    ASSERT_EQ(launcher.requests.size(), 1);
    EXPECT_FALSE(launcher.requests.first().resume);
    EXPECT_FALSE(launcher.requests.first().statePath.has_value());
}

TEST_F(LaunchTest, ProgressNamesTheEmulatorAndTheEntryRecordsThePlay) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    GameSettings s;
    s.resolutionScale = 3;
    s.widescreen = true;
    s.quality = QualityPreset::maximum;
    g.settings = s;
    makeStore({g});
    // Moving the clock by five seconds makes now() differ from the store's creation time, so the
    // start and lastPlayed equalities below prove they were stamped at launch.
    clock.scheduler.advance(5);
    store->launches().launch(g, false, false);
    ASSERT_TRUE(store->launches().launching().has_value());
    EXPECT_EQ(store->launches().launching()->engine, u"PCSX2"_s);
    EXPECT_EQ(store->launches().launching()->gameID, g.id);
    EXPECT_EQ(store->launches().launching()->start, quelm::now());
    EXPECT_FALSE(store->launches().launching()->loading);
    EXPECT_FALSE(store->launches().launching()->note.has_value());
    ASSERT_EQ(launcher.requests.size(), 1);
    const EmulatorLaunchRequest& r = launcher.requests.first();
    EXPECT_EQ(r.path, g.path);
    EXPECT_EQ(r.console.id, u"ps2"_s);
    EXPECT_EQ(r.settings, s);
    EXPECT_EQ(r.title, g.title);
    // guide.windowsSeen is not set here, and the play is recorded as soon as the request goes out.
    EXPECT_EQ(store->game(g.id)->lastPlayed, quelm::now());
    EXPECT_EQ(store->game(g.id)->status, GameStatus::playing);
}

// Where the emulator's windows can be seen, a start changes the game's record (last played, status, a
// session and its play time) only once the game's window shows the game; a start that never gets there
// changes nothing and says why.
TEST_F(LaunchTest, AStartCountsOnlyOnceTheGameShows) {
    struct Case {
        const char* name;
        double loading; // seconds from the application's start to the game showing (< 0: never)
        bool reported; // the emulator said it could not load the game
        bool hidden; // the player hid the progress while it loaded
        double played; // seconds from the game showing to the end
        const char* error; // what the player is told; empty: nothing
    };
    // Worked case: loading 10 s, played 50 s; the session should come out near 50 plus one poll
    // interval, within one poll, since the start is taken when a poll notices the game.
    const Case cases[] = {
        {"the game shows after ten seconds", 10, false, false, 50, ""},
        {"it shows after the progress was hidden", 10, false, true, 50, ""},
        {"it shows after three minutes of a question", 180, false, false, 30, ""},
        {"the emulator ends on its own screen", -1, false, false, 40, "Emu closed before the game started."},
        {"the emulator cannot load it", -1, true, false, 5, "Okami could not start: Emu could not load the game."},
    };
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    // With windows visible, recording waits until the game shows, which is what this test checks.
    guide.windowsSeen = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
        // A nullopt status lets a failed start be checked as leaving status empty.
        g.status = std::nullopt;
        makeStore({g});
        // resume false and skipControllerNotice true keep any question or notice from holding the
        // launch.
        store->launches().launch(g, false, true);
        EXPECT_FALSE(store->game(g.id)->lastPlayed) << "recorded at the launch";
        const RunningApp app = answerLaunch();
        const qint64 pid = app->processIdentifier();
        // The emulator's own window comes up at once, the game later (or never).
        guide.windows.insert(pid);
        // emulatorAlone marks the process as showing only the emulator's own window; removing it
        // later means the game is on screen.
        guide.emulatorAlone.insert(pid);
        // Hiding the progress must not stop the start from being counted.
        if (c.hidden) store->launches().setLaunching(std::nullopt);
        // startFailed supplies the error text, which then wins over the generic
        // closed-before-start message.
        if (c.reported) store->sessions().startFailed(app, u"Okami could not start: Emu could not load the game."_s);
        Date shown;
        if (c.loading >= 0) {
            clock.scheduler.advance(c.loading);
            EXPECT_FALSE(store->game(g.id)->lastPlayed);
            EXPECT_FALSE(store->game(g.id)->playSeconds) << "loading is no play";
            guide.emulatorAlone.remove(pid);
            // Running the tasks due now before reading shown puts shown before the next poll,
            // which then sees the game within kShownWatchPoll.
            clock.scheduler.advance(0.0);
            shown = quelm::now();
            clock.scheduler.advance(LibraryLaunch::kShownWatchPoll);
        } else {
            // 130 s passes the watch's two-minute limit, so the game never counts as shown.
            clock.scheduler.advance(130);
        }
        clock.scheduler.advance(c.played);
        apps.end(app);
        const GameEntry after = *store->game(g.id);
        if (c.loading >= 0) {
            EXPECT_TRUE(store->lastError() == std::nullopt) << store->lastError()->toStdString();
            ASSERT_TRUE(after.lastPlayed);
            EXPECT_LE(after.lastPlayed->secondsSince(shown), LibraryLaunch::kShownWatchPoll);
            EXPECT_EQ(after.status, GameStatus::playing);
            EXPECT_EQ(after.sessionCount, 1);
            // The session runs from the poll that saw the game to the end: c.played plus the final
            // poll advance, less up to one poll of lag, hence the tolerance.
            EXPECT_NEAR(after.lastSessionSeconds.value_or(0), c.played + LibraryLaunch::kShownWatchPoll,
                        LibraryLaunch::kShownWatchPoll);
            EXPECT_NEAR(after.playSeconds.value_or(0), after.lastSessionSeconds.value_or(-1), 0.001);
        } else {
            // When the emulator ends alone, the message names the app returned by answerLaunch; a
            // reported failure uses the startFailed text.
            EXPECT_EQ(store->lastError(), QString::fromUtf8(c.error));
            EXPECT_FALSE(after.lastPlayed);
            EXPECT_FALSE(after.status);
            EXPECT_FALSE(after.sessionCount);
            EXPECT_FALSE(after.playSeconds);
            EXPECT_FALSE(store->sessions().running().contains(g.id));
        }
        // makeStore rebuilds the store each case, but the error and the guide's window sets must
        // be cleared by hand.
        store->setLastError(std::nullopt);
        guide.windows.clear();
        guide.emulatorAlone.clear();
    }
}

// The time an emulator's question waits for the player's answer is no play time.
TEST_F(LaunchTest, AQuestionsWaitIsNoPlayTime) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    guide.windowsSeen = true;
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    store->launches().launch(g, false, true);
    const RunningApp app = answerLaunch();
    guide.windows.insert(app->processIdentifier());
    // A poll within this second sees the window, so play is counted from here: about 1 + 10 + 5 =
    // 15 s once the 45 s hold is left out, hence the 1 s tolerance.
    clock.scheduler.advance(1.0); // the game shows
    clock.scheduler.advance(10);
    store->sessions().holdPlayTime(app, true);
    clock.scheduler.advance(45); // the emulator asks, the player answers 45 s later
    store->sessions().holdPlayTime(app, false);
    clock.scheduler.advance(5);
    apps.end(app);
    const GameEntry after = *store->game(g.id);
    EXPECT_NEAR(after.playSeconds.value_or(0), 15, 1.0);
    EXPECT_EQ(after.sessionCount, 1);
}

// PPSSPP is installed for psp, yet the .app starts natively: the progress names no engine and a
// completed status stays as it was.
TEST_F(LaunchTest, NativeApplicationsShowNoEngineAndKeepTheirStatus) {
    launcher.installed[u"psp"_s] = emulator(u"ppsspp"_s, u"PPSSPP"_s);
    GameEntry app = game(u"Port"_s, u"psp"_s, u"Apps/Port.app"_s);
    app.status = GameStatus::completed;
    makeStore({app});
    store->launches().launch(app);
    ASSERT_TRUE(store->launches().launching().has_value());
    EXPECT_TRUE(store->launches().launching()->engine.isEmpty());
    EXPECT_EQ(store->game(app.id)->status, GameStatus::completed);
}

// An error from the launcher publishes the message and writes nothing to the entry, so saveCount
// does not move.
TEST_F(LaunchTest, LauncherErrorLeavesTheEntryUntouched) {
    launcher.error = u"File not found: x"_s;
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    const qint64 saves = store->saveCount();
    store->launches().launch(g);
    EXPECT_EQ(store->lastError(), u"File not found: x"_s);
    EXPECT_FALSE(store->launches().launching().has_value());
    EXPECT_FALSE(store->game(g.id)->lastPlayed.has_value());
    EXPECT_FALSE(store->game(g.id)->status.has_value());
    EXPECT_EQ(store->saveCount(), saves);
}

// The console check answers with its own fixed message and sends no request.
TEST_F(LaunchTest, UnknownConsoleIsTranslated) {
    GameEntry g = game(u"Mystery"_s, u"zx81"_s, u"Games/m.tap"_s);
    makeStore({g});
    store->launches().launch(g);
    EXPECT_EQ(store->lastError(), u"Unknown console."_s);
    EXPECT_TRUE(launcher.requests.isEmpty());
}

// ---- The launch result and the watch ---------------------------------------------------------------------

TEST_F(LaunchTest, ApplicationStartsTheSessionAndTheWatch) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    store->launches().launch(g);
    // With answerLaunch(true), the answer starts a session, tells the guide which game launched,
    // keeps the progress in its loading form, places the window behind a curtain and asks the
    // guide to load the state for this app.
    const RunningApp app = answerLaunch(true);
    EXPECT_TRUE(store->sessions().running().contains(g.id));
    ASSERT_EQ(guide.launched.size(), 1);
    EXPECT_EQ(guide.launched.first().second, g.id);
    ASSERT_TRUE(store->launches().launching().has_value());
    EXPECT_TRUE(store->launches().launching()->loading);
    ASSERT_EQ(guide.placements.size(), 1);
    EXPECT_TRUE(guide.placements.first().curtain);
    EXPECT_EQ(guide.stateLoads, QList<RunningApp>{app});
}

TEST_F(LaunchTest, FirstWindowEndsTheProgressAfterSixTenths) {
    launcher.installed[u"ps2"_s] = emulator(u"pcsx2"_s, u"PCSX2"_s);
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    store->launches().launch(g);
    const RunningApp app = answerLaunch();
    // After this advance the clock is at 1.0 s.
    clock.scheduler.advance(1.0); // polls at 0, 0.3, 0.6, 0.9 see no window
    guide.windows.insert(app->processIdentifier());
    // The window is seen at 1.2 s, so the end step is due at 1.8 s.
    clock.scheduler.advance(0.2); // the poll at 1.2 sees it
    EXPECT_TRUE(store->launches().launching().has_value());
    // Now at 1.79 s, just before the end step.
    clock.scheduler.advance(0.59);
    EXPECT_TRUE(store->launches().launching().has_value());
    // Now at 1.81 s, just past it; the progress ends while the session keeps running.
    clock.scheduler.advance(0.02);
    EXPECT_FALSE(store->launches().launching().has_value());
    EXPECT_TRUE(store->sessions().running().contains(g.id)); // the game plays on
}

TEST_F(LaunchTest, WatchGivesUpJustAfterTwoMinutes) {
    GameEntry g = game(u"Port"_s, u"switch"_s, u"Apps/Port.app"_s);
    makeStore({g});
    store->launches().launch(g);
    answerLaunch();
    // Polls every 0.3 s; the one at 120 s still waits and the next one, at 120.3 s, gives up.
    clock.scheduler.advance(120.0); // the poll at 120 s still waits
    EXPECT_TRUE(store->launches().launching().has_value());
    clock.scheduler.advance(0.3);
    EXPECT_FALSE(store->launches().launching().has_value());
    // An unchanged poll count after five more seconds shows the watch stopped polling instead of
    // only hiding the progress.
    const int polls = guide.windowPolls;
    clock.scheduler.advance(5);
    EXPECT_EQ(guide.windowPolls, polls);
}

TEST_F(LaunchTest, ApplicationEndingFirstEndsTheProgress) {
    GameEntry g = game(u"Port"_s, u"switch"_s, u"Apps/Port.app"_s);
    makeStore({g});
    store->launches().launch(g);
    const RunningApp app = answerLaunch();
    clock.scheduler.advance(0.5);
    apps.end(app);
    // The app ends at 0.5 s; the poll at 0.6 s ends the progress, checked at 0.8 s.
    EXPECT_TRUE(store->sessions().running().isEmpty()); // the termination ticked the session closed
    clock.scheduler.advance(0.3);
    EXPECT_FALSE(store->launches().launching().has_value());
}

TEST_F(LaunchTest, NewerLaunchMakesOlderStepsStale) {
    GameEntry a = game(u"A"_s, u"switch"_s, u"Apps/A.app"_s);
    GameEntry b = game(u"B"_s, u"switch"_s, u"Apps/B.app"_s);
    makeStore({a, b});
    store->launches().launch(a);
    const RunningApp appA = answerLaunch();
    guide.windows.insert(appA->processIdentifier());
    // A's window was seen at once: its end step is due in 0.6 s. B's launch begins before that.
    clock.scheduler.advance(0.3);
    store->launches().launch(b);
    // At 1.3 s A's end step has run, yet B's progress must remain, so an older launch's steps
    // cannot end a newer one.
    clock.scheduler.advance(1.0);
    ASSERT_TRUE(store->launches().launching().has_value());
    EXPECT_EQ(store->launches().launching()->gameID, b.id);
    const RunningApp appB = answerLaunch();
    EXPECT_TRUE(store->launches().launching()->loading);
    guide.windows.insert(appB->processIdentifier()); // seen at the poll at 0.3 s
    // B's window is seen 0.3 s after its answer and its end step follows 0.6 s later, so 0.9 s
    // clears the progress.
    clock.scheduler.advance(0.3 + 0.6);
    EXPECT_FALSE(store->launches().launching().has_value());
}

TEST_F(LaunchTest, RelaunchOfTheSameGameIsNotEndedByTheOlderWatch) {
    GameEntry a = game(u"A"_s, u"switch"_s, u"Apps/A.app"_s);
    makeStore({a});
    store->launches().launch(a);
    const RunningApp first = answerLaunch();
    // The window is seen at once, so the first launch's end step is due at 0.6 s.
    guide.windows.insert(first->processIdentifier()); // end step of the first launch due at 0.6
    apps.end(first); // ...but the game quits and is started again
    store->launches().launch(a);
    ASSERT_TRUE(store->launches().launching().has_value());
    // At 0.7 s that step has passed without ending the relaunch, whose progress is still
    // unanswered and so not in its loading form.
    clock.scheduler.advance(0.7);
    EXPECT_TRUE(store->launches().launching().has_value());
    EXPECT_FALSE(store->launches().launching()->loading);
}

TEST_F(LaunchTest, NoApplicationClearsTheProgressSilently) {
    GameEntry g = game(u"Port"_s, u"switch"_s, u"Apps/Port.app"_s);
    makeStore({g});
    store->launches().launch(g);
    // A completion with no app clears the progress without an error or session; lastPlayed was
    // already stamped when the request went out.
    launcher.completions.takeLast()(nullptr, false);
    drainMainQueue();
    EXPECT_FALSE(store->launches().launching().has_value());
    EXPECT_FALSE(store->lastError().has_value());
    EXPECT_TRUE(store->sessions().running().isEmpty());
    EXPECT_TRUE(store->game(g.id)->lastPlayed.has_value());
}

TEST_F(LaunchTest, CancelledLaunchEndsTheApplicationInsteadOfPlaying) {
    GameEntry g = game(u"Port"_s, u"switch"_s, u"Apps/Port.app"_s);
    makeStore({g});
    store->launches().launch(g);
    // Cancelling before the answer clears the progress at once; the app that arrives afterwards is
    // terminated and never becomes a session or reaches the guide.
    store->launches().cancelLaunch();
    EXPECT_FALSE(store->launches().launching().has_value());
    const RunningApp app = answerLaunch();
    EXPECT_EQ(apps.terminated, QList<RunningApp>{app});
    EXPECT_TRUE(store->sessions().running().isEmpty());
    EXPECT_TRUE(store->sessions().all().isEmpty());
    EXPECT_TRUE(guide.launched.isEmpty());
}

TEST_F(LaunchTest, HiddenProgressStillStartsTheSession) {
    GameEntry g = game(u"Port"_s, u"switch"_s, u"Apps/Port.app"_s);
    makeStore({g});
    store->launches().launch(g);
    // Hiding the progress is not a cancel: the answered app becomes a session and is not
    // terminated.
    store->launches().setLaunching(std::nullopt);
    answerLaunch();
    EXPECT_TRUE(store->sessions().running().contains(g.id));
    EXPECT_TRUE(apps.terminated.isEmpty());
    EXPECT_FALSE(store->launches().launching().has_value());
}

// On one screen the window counts as already full screen when the emulator has full-screen
// arguments or the game is native; with two screens it never does, and the mouse is moved once.
TEST_F(LaunchTest, FullScreenDecisionFollowsTheScreens) {
    struct Row {
        const char* name;
        int screens;
        std::optional<QString> emulatorID;
        QStringList fullScreenArgs;
        bool alreadyFullScreen;
        int mouseMoves;
    };
    const std::vector<Row> rows = {
        {"one screen, emulator with full-screen arguments", 1, u"pcsx2"_s, {u"-fullscreen"_s}, true, 0},
        {"one screen, emulator without them", 1, u"mgba"_s, {}, false, 0},
        {"one screen, native game", 1, std::nullopt, {}, true, 0},
        {"two screens", 2, u"pcsx2"_s, {u"-fullscreen"_s}, false, 1},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        guide.placements.clear();
        guide.mouseMoves = 0;
        // A second 1920x1080 frame is placed directly to the right of the first.
        QList<QRectF> frames{QRectF(0, 0, 1920, 1080)};
        if (r.screens == 2) frames.append(QRectF(1920, 0, 1920, 1080));
        screens.setScreens(frames);
        // Each row gets its own app path, and the store is reset at the end of the row.
        GameEntry g = game(u"G"_s, u"switch"_s, QStringLiteral("Apps/G%1.app").arg(++n));
        makeStore({g});
        store->launches().launch(g);
        ASSERT_FALSE(launcher.completions.isEmpty());
        RunningApp app = apps.makeApp(u"Emu"_s);
        if (r.emulatorID) {
            // Native rows leave the pid unmapped, so no emulator or full-screen arguments apply to
            // them.
            launcher.emulatorOfPid[app->processIdentifier()] = *r.emulatorID;
            launcher.fullScreenArgs[*r.emulatorID] = r.fullScreenArgs;
        }
        // Calling the stored completion by hand and then draining the main queue lets the row set
        // the app's pid mappings before the answer arrives.
        launcher.completions.takeLast()(app, false);
        drainMainQueue();
        ASSERT_EQ(guide.placements.size(), 1);
        EXPECT_EQ(guide.placements.first().alreadyFullScreen, r.alreadyFullScreen);
        EXPECT_EQ(guide.mouseMoves, r.mouseMoves);
        store.reset();
    }
}

TEST_F(LaunchTest, CompletionFromAnotherThreadReachesTheStoreOnTheMainThread) {
    GameEntry g = game(u"Port"_s, u"switch"_s, u"Apps/Port.app"_s);
    makeStore({g});
    store->launches().launch(g);
    RunningApp app = apps.makeApp(u"Emu"_s);
    EmulatorLaunchCompletion done = launcher.completions.takeLast();
    // The join makes sure the completion has returned, but the store's work is posted to the main
    // thread, so the session appears only while waitUntil runs.
    std::thread([&] { done(app, false); }).join();
    EXPECT_TRUE(waitUntil([&] { return store->sessions().running().contains(g.id); }));
}
