// Placing a launched game's window: the log lines, the move, the full-screen ways, the curtain and a
// question at start, with the worker's waits recorded instead of slept.
#include "guide/GuidePlacement.h"
#include "guide/PlacementFixture.h"
#include "guide/WindowControl.h"

using namespace quelm;
using namespace quelm::test;

namespace {

// The program's screen in the two-screen tests. The curtain and the placement target are logged as
// this rectangle.
const QRectF kSecond(1440, 0, 1920, 1080);

TEST_F(PlacementTest, OneScreenWithFullScreenArgumentsPlacesNothingAndOnlyWatchesForAQuestion) {
    const RunningGame game = playPCSX2();
    guide.place(game.app, true, true, true);
    Background::waitUntilIdle();
    EXPECT_FALSE(guide.placement().placingApp);
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(curtainCalls.isEmpty());
    // Its windows are looked at for a while all the same (the emulator may ask or fail after it made
    // itself full screen), and nothing is moved.
    for (const double wait : waits.waits()) EXPECT_EQ(wait, GuidePlacement::kQuestionPoll);
    // The waits are recorded, not slept, so waitUntilIdle returns once the worker's virtual watch
    // is over. Their sum matches kQuestionWatch to within one poll.
    EXPECT_NEAR(waits.elapsed(), GuidePlacement::kQuestionWatch, GuidePlacement::kQuestionPoll);
    EXPECT_TRUE(capsules.isEmpty());
}

TEST_F(PlacementTest, AQuestionOfAFullScreenEmulatorIsRaisedAndHandedToThePlayer) {
    const RunningGame game = playPCSX2();
    const std::int32_t pid = std::int32_t(game.pid());
    std::optional<std::uint32_t> dialog;
    std::optional<std::uint32_t> gameWindow;
    // The hook runs at each recorded wait, with waits.elapsed() as the worker's virtual time. At
    // 10 s it notes the game's window and opens a dialog of the same process, and at 14 s it
    // closes that dialog.
    waits.hook = [&](double) {
        const double now = waits.elapsed();
        if (!dialog && now >= 10) {
            for (const auto& w : windows.windows)
                if (w.pid == pid) gameWindow = w.number;
            dialog = windows.addWindow(pid, QRectF(760, 440, 400, 200), 0, false, true);
        }
        if (dialog && now >= 14) windows.closeWindow(*dialog); // answered
    };
    guide.place(game.app, true, true, true);
    Background::waitUntilIdle();
    // This lets the main-thread work posted by the worker (capsule text, raise, focus) run.
    run(0.1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(log().contains(QStringLiteral("PCSX2 asks a question: handed over")));
    EXPECT_TRUE(capsules.contains(QStringLiteral("Answer PCSX2's question to start the game")));
    // Its window comes above the game's full-screen one, with the keyboard.
    EXPECT_TRUE(windows.operations.contains(QStringLiteral("raise %1").arg(*dialog)));
    EXPECT_TRUE(windows.operations.contains(QStringLiteral("focus %1").arg(*dialog)));
    // It names no owner: it becomes the game window's modal window, which keeps the keyboard when the
    // emulator brings its game forward.
    ASSERT_TRUE(gameWindow);
    EXPECT_TRUE(windows.operations.contains(QStringLiteral("keep %1 above %2").arg(*dialog).arg(*gameWindow)))
        << windows.operations.join(u", ").toStdString();
    // Closing the dialog clears the question's pid.
    EXPECT_FALSE(guide.placement().launchQuestionPID()) << "answered";
    EXPECT_TRUE(curtainCalls.isEmpty());
}

TEST_F(PlacementTest, OneScreenWithoutThemTriesOnlyFullScreenUnderNoCurtain) {
    const RunningGame game = playWindowed(QRectF(200, 100, 800, 600));
    guide.place(game.app, true, false, true);
    Background::waitUntilIdle();
    const QString pid = QString::number(game.pid());
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("start PCSX2 pid ") + pid + QStringLiteral(" target - wantFull true"));
    // A single screen means no move: the first full-screen try uses way 0 on the window as it
    // stands.
    EXPECT_EQ(lines[1], QStringLiteral("full screen (800.0, 600.0) try 1 way 0 (game active: true, moved: false)"));
    EXPECT_EQ(lines[2], QStringLiteral("PCSX2 look 1: placed"));
    // Looks 2 and 3 add no line when they find the window already placed.
    EXPECT_EQ(lines.size(), 3) << "looks 2 and 3 find it placed";
    EXPECT_TRUE(lines.filter(QStringLiteral("move window")).isEmpty());
    EXPECT_TRUE(curtainCalls.isEmpty());
    EXPECT_EQ(windows.window(windows.windows[0].number)->fullScreen, true);
    // One second of virtual time is enough for the placement to end and the game to come forward.
    run(1.0);
    EXPECT_FALSE(guide.placement().placingApp);
    EXPECT_TRUE(windows.pointerHidden) << "the game came forward";
}

TEST_F(PlacementTest, TwoScreensMoveTheWindowToTheProgramsScreenUnderTheCurtain) {
    sideBySide();
    programWindowOn(kSecond);
    const RunningGame game = playWindowed(QRectF(100, 100, 800, 600));
    guide.place(game.app, true, false, true);
    // The curtain is already shown when place() returns, before any background work has run.
    EXPECT_EQ(curtainCalls, QStringList{QStringLiteral("show (1440.0, 0.0, 1920.0, 1080.0)")});
    EXPECT_EQ(guide.placement().placingApp, game.app);
    Background::waitUntilIdle();
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              QStringLiteral("start PCSX2 pid %1 target (1440.0, 0.0, 1920.0, 1080.0) wantFull true").arg(game.pid()));
    // The move is logged before the full-screen try, which then reports moved: true.
    EXPECT_EQ(lines[1], QStringLiteral("move window (800.0, 600.0) to (1440.0, 0.0, 1920.0, 1080.0)"));
    EXPECT_EQ(lines[2], QStringLiteral("full screen (800.0, 600.0) try 1 way 0 (game active: true, moved: true)"));
    EXPECT_EQ(lines[3], QStringLiteral("PCSX2 look 1: placed"));
    EXPECT_TRUE(kSecond.contains(windows.windows[0].bounds.center()));
    // The game comes forward, then the curtain fades and goes.
    run(0.6);
    EXPECT_EQ(curtainCalls.mid(1), QStringList{QStringLiteral("fade 0.45")});
    run(0.5);
    EXPECT_EQ(curtainCalls.last(), QStringLiteral("out"));
    EXPECT_FALSE(guide.placement().curtainVisible());
}

TEST_F(PlacementTest, AFullScreenRefusedIsTriedEveryWayUntilTheDeadline) {
    const RunningGame game = playWindowed(QRectF(200, 100, 800, 600));
    // With changes refused, full screen never takes, so the tries run until the deadline.
    windows.windows[0].refusesChanges = true;
    guide.place(game.app, true, false, false);
    Background::waitUntilIdle();
    const QStringList tries = log().filter(QStringLiteral("full screen"));
    ASSERT_GE(tries.size(), 6);
    // Try n uses way (n − 1) % 3, so tries 1 to 6 cycle through ways 0, 1, 2, 0, 1, 2.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(tries[i].contains(QStringLiteral(" try %1 way %2 ").arg(i + 1).arg(i % 3)))
            << tries[i].toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("PCSX2 look 1: gave up")));
}

TEST_F(PlacementTest, AQuestionAtStartLowersTheCurtainAndRestartsTheDeadline) {
    sideBySide();
    programWindowOn(kSecond);
    // x = 1600 already lies within kSecond, which spans 1440 to 3360, so no move is needed.
    const RunningGame game = playWindowed(QRectF(1600, 100, 800, 600)); // already on the program's screen
    windows.windows[0].refusesChanges = true; // and never full screen
    const std::int32_t pid = std::int32_t(game.pid());
    std::optional<std::uint32_t> dialog;
    double lookOneEnded = -1;
    waits.hook = [&](double seconds) {
        const double now = waits.elapsed();
        if (!dialog && now >= 20) dialog = windows.addWindow(pid, QRectF(1800, 300, 400, 200), 0, true, true);
        if (dialog && now >= 22) windows.closeWindow(*dialog); // answered
        // This records the worker's time at the first kAfterLook wait, which is the end of look 1.
        if (seconds == GuidePlacement::kAfterLook && lookOneEnded < 0) lookOneEnded = now;
    };
    guide.place(game.app, true, false, true);
    Background::waitUntilIdle();
    run(0.1);
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("PCSX2 asks a question: handed over")));
    EXPECT_TRUE(capsules.contains(QStringLiteral("Answer PCSX2's question to start the game")));
    // The curtain fades while the question is shown and is shown again once it is answered.
    EXPECT_EQ(curtainCalls.mid(0, 3),
              (QStringList{QStringLiteral("show (1440.0, 0.0, 1920.0, 1080.0)"), QStringLiteral("fade 0.45"),
                           QStringLiteral("show (1440.0, 0.0, 1920.0, 1080.0)")}))
        << "down for the question, up again after it";
    // The question is answered at 22 s, and a deadline restarted from then ends look 1 past 50 s.
    EXPECT_GT(lookOneEnded, 50.0) << "30 s more after the answer";
    EXPECT_FALSE(guide.placement().launchQuestionPID());
}

TEST_F(PlacementTest, ACancelStopsTheNextLook) {
    sideBySide();
    programWindowOn(kSecond);
    const RunningGame game = playWindowed(QRectF(100, 100, 800, 600));
    bool cancelled = false;
    // This acts only at the first kAfterLook wait, while the worker is held between look 1 and
    // look 2.
    waits.hook = [&](double seconds) {
        if (seconds != GuidePlacement::kAfterLook || cancelled) return;
        cancelled = true;
        // After look 1 the window wanders off, and the launch is called off.
        windows.setPosition(windows.windows[0].number, QPointF(100, 100));
        // cancelLaunch runs on the main thread while the worker's wait is blocked, so look 2 sees
        // the cancel.
        runOnMainAndWait([&] { guide.placement().cancelLaunch(); });
    };
    guide.place(game.app, true, false, true);
    Background::waitUntilIdle();
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("PCSX2 look 1: placed")));
    // The window moved away again is not brought back: there is just the one move from look 1.
    EXPECT_EQ(lines.filter(QStringLiteral("move window")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("look 2")).isEmpty());
    EXPECT_FALSE(guide.placement().placingApp);
}

TEST_F(PlacementTest, AnApplicationEndingBeforeItsWindowLowersTheCurtain) {
    sideBySide();
    programWindowOn(kSecond);
    const RunningGame game = playPCSX2();
    windows.windows.clear();
    // The application has ended and left no window before placement starts.
    apps.endQuietly(game.app);
    guide.place(game.app, true, false, true);
    Background::waitUntilIdle();
    run(0.5);
    // With no window to place, the curtain goes through its fade and out.
    EXPECT_EQ(curtainCalls, (QStringList{QStringLiteral("show (1440.0, 0.0, 1920.0, 1080.0)"),
                                         QStringLiteral("fade 0.45"), QStringLiteral("out")}));
    EXPECT_FALSE(guide.placement().placingApp);
}

TEST_F(PlacementTest, AFadeEndingAfterANewShowingLeavesTheCurtainUp) {
    // The curtain is shown, then hidden, so a 0.45 s fade starts; 0.2 s into it the curtain is
    // shown again.
    guide.placement().showCurtain(kSecond);
    guide.placement().hideCurtain();
    run(0.2);
    guide.placement().showCurtain(kSecond);
    // The first fade's end falls inside this run, yet it must not take down the new showing.
    run(0.5);
    EXPECT_TRUE(guide.placement().curtainVisible());
    EXPECT_FALSE(curtainCalls.contains(QStringLiteral("out")));
    guide.placement().hideCurtain();
    // 0.44 s is just short of the 0.45 s fade, and 0.02 s more passes it.
    run(0.44);
    EXPECT_TRUE(guide.placement().curtainVisible());
    run(0.02);
    EXPECT_FALSE(guide.placement().curtainVisible());
    // A hide while the curtain is down starts no fade, so exactly two fades are recorded.
    guide.placement().hideCurtain(); // nothing: it is not up
    EXPECT_EQ(curtainCalls.filter(QStringLiteral("fade")).size(), 2);
}

} // namespace
