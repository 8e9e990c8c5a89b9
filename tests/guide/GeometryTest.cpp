// Screens and game windows: which window is the game's, which screen shows it, where the pointer goes.
#include "GuideFixture.h"
#include "guide/GameWindows.h"

using namespace quelm;

namespace {

constexpr std::int32_t kGeometryGame = 4242;

// Each test gets fake window-system and screen services in a temporary home. kGeometryGame is the
// game process throughout, and kGeometryGame + 1 stands for any other process.
class GeometryTest : public test::GuideTest {};

TEST_F(GeometryTest, DisplayFillingWindowWinsOverALauncherInFront) {
    sideBySide();
    const auto launcher = windows.addWindow(kGeometryGame, QRectF(200, 200, 400, 300));
    // These bounds are exactly the right display from sideBySide, so this window covers it and
    // wins over the launcher, even though the launcher was added first and so stands in front.
    const auto game = windows.addWindow(kGeometryGame, QRectF(1440, 0, 1920, 1080));
    auto info = GameWindows::gameWindowInfo(kGeometryGame);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->number, game);
    EXPECT_EQ(info->bounds, QRectF(1440, 0, 1920, 1080));

    windows.windows.removeLast(); // no display-filling window: the first one in front
    info = GameWindows::gameWindowInfo(kGeometryGame);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->number, launcher);
}

TEST_F(GeometryTest, WhichWindowsCountAsTheGames) {
    sideBySide();
    struct Case {
        const char* what;
        std::int32_t pid;
        int layer;
        QRectF bounds;
        bool onScreen;
        // Each row is put alone in the window list, and counts says whether gameWindowInfo finds
        // it. The rows mark the limits: more than 100 points in both width and height, layer 0,
        // the game's process, and on screen.
        bool counts;
    } cases[] = {
        {"ordinary window", kGeometryGame, 0, QRectF(10, 10, 640, 480), true, true},
        {"exactly 100 wide", kGeometryGame, 0, QRectF(10, 10, 100, 480), true, false},
        {"exactly 100 high", kGeometryGame, 0, QRectF(10, 10, 480, 100), true, false},
        {"101 by 101", kGeometryGame, 0, QRectF(10, 10, 101, 101), true, true},
        {"another process", kGeometryGame + 1, 0, QRectF(10, 10, 640, 480), true, false},
        {"floating layer", kGeometryGame, 3, QRectF(10, 10, 640, 480), true, false},
        {"off screen", kGeometryGame, 0, QRectF(10, 10, 640, 480), false, false},
    };
    for (const Case& c : cases) {
        // Clearing keeps a window from an earlier row from making a later row count.
        windows.windows.clear();
        const auto n = windows.addWindow(c.pid, c.bounds, c.layer);
        // The on-screen flag is set after adding, so the off-screen row differs from the ordinary
        // row in that flag alone.
        windows.window(n)->onScreen = c.onScreen;
        EXPECT_EQ(GameWindows::gameWindowInfo(kGeometryGame).has_value(), c.counts) << c.what;
    }
}

TEST_F(GeometryTest, CoveringADisplayAllowsTwoPointsOfTolerance) {
    sideBySide();
    // This small window is added first so it stands in front. The nearly full window must still
    // win over it, and the small one is what remains once the nearly full one no longer covers.
    windows.addWindow(kGeometryGame, QRectF(100, 100, 300, 300));
    // One point off the display's left edge and one point narrower: still covers it.
    const auto nearlyFull = windows.addWindow(kGeometryGame, QRectF(1441, 0, 1919, 1080));
    EXPECT_EQ(GameWindows::gameWindowInfo(kGeometryGame)->number, nearlyFull);
    // Three points narrower does not.
    windows.window(nearlyFull)->bounds = QRectF(1441, 0, 1917, 1080);
    // With x 1441 and width 1917 the window ends at 3358, two short of the display's right edge at
    // 3360. It is three narrower than the display, and that no longer counts as covering.
    EXPECT_NE(GameWindows::gameWindowInfo(kGeometryGame)->number, nearlyFull);
}

TEST_F(GeometryTest, NothingWhenTheWindowListCannotBeRead) {
    sideBySide();
    windows.addWindow(kGeometryGame, QRectF(10, 10, 640, 480));
    // With an unreadable list, all three lookups give nothing rather than a guess.
    windows.listReadable = false;
    EXPECT_FALSE(GameWindows::gameWindowInfo(kGeometryGame));
    EXPECT_FALSE(GameWindows::gameScreen(kGeometryGame));
    EXPECT_TRUE(GameWindows::windowNumbers(kGeometryGame).isEmpty());
}

// Worked example for the straddling rows: x 1240 to 2040 overlaps the left display by 200 and the
// right by 600, so index 1. x 1000 to 1800 overlaps them by 440 and 360, so index 0. x 1040 to
// 1840 overlaps each by 400 at equal height, and the first listed wins.
TEST_F(GeometryTest, GameScreenSideBySideAndStacked) {
    struct Case {
        const char* what;
        QList<QRectF> displays;
        QRectF window;
        // The stacked rows work the same on y. A window from -400 to 200 overlaps the upper
        // display by 400 and the lower by 200, so the upper one, index 1, is chosen. With one
        // screen, that screen is given even when the window lies outside it.
        int expected; // index of the screen
    } cases[] = {
        {"on the main screen", {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)}, QRectF(100, 100, 800, 600), 0},
        {"on the right screen", {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)}, QRectF(1600, 100, 800, 600), 1},
        {"straddling, more on the right",
         {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)},
         QRectF(1240, 100, 800, 600),
         1},
        {"straddling, more on the left",
         {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)},
         QRectF(1000, 100, 800, 600),
         0},
        {"exact tie: the screen listed first",
         {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1440, 900)},
         QRectF(1040, 100, 800, 600),
         0},
        {"stacked, on the upper screen",
         {QRectF(0, 0, 1440, 900), QRectF(0, -1080, 1920, 1080)},
         QRectF(100, -1000, 800, 600),
         1},
        {"stacked, on the lower screen",
         {QRectF(0, 0, 1440, 900), QRectF(0, -1080, 1920, 1080)},
         QRectF(100, 200, 800, 600),
         0},
        {"stacked, straddling, more above",
         {QRectF(0, 0, 1440, 900), QRectF(0, -1080, 1920, 1080)},
         QRectF(100, -400, 800, 600),
         1},
        {"one screen", {QRectF(0, 0, 1440, 900)}, QRectF(3000, 3000, 800, 600), 0},
    };
    for (const Case& c : cases) {
        windows.windows.clear();
        // Both fakes get the same displays so that the window system and the screen service agree.
        windows.displays = c.displays;
        screens.setScreens(c.displays);
        windows.addWindow(kGeometryGame, c.window);
        const auto screen = GameWindows::gameScreen(kGeometryGame);
        ASSERT_TRUE(screen) << c.what;
        EXPECT_EQ(screen->bounds, c.displays[c.expected]) << c.what;
    }
}

// Frames flip y about the first screen's height of 900: frame y = 900 - (y + h). For the third
// screen that is 900 - (100 + 600) = 200, and for the second 900 - (-1080 + 1080) = 900.
TEST_F(GeometryTest, ScreenFramesAreUpsideDownFromTheFirstScreen) {
    screens.setScreens({QRectF(0, 0, 1440, 900), QRectF(0, -1080, 1920, 1080), QRectF(1440, 100, 800, 600)});
    const auto list = screens.screens();
    EXPECT_EQ(list[0].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(list[1].frame, QRectF(0, 900, 1920, 1080)); // above the first
    EXPECT_EQ(list[2].frame, QRectF(1440, 200, 800, 600));
}

// No game window gives no screen, and neither does an empty screen list, unlike the one-screen
// case above, where even a window outside the screen gets it.
TEST_F(GeometryTest, NoScreenWithoutWindowOrScreens) {
    sideBySide();
    EXPECT_FALSE(GameWindows::gameScreen(kGeometryGame));
    windows.addWindow(kGeometryGame, QRectF(10, 10, 640, 480));
    screens.screenList.clear();
    EXPECT_FALSE(GameWindows::gameScreen(kGeometryGame));
}

TEST_F(GeometryTest, WindowNumbersAreTheLayerZeroWindowsOnScreen) {
    sideBySide();
    // Unlike gameWindowInfo there is no size limit here, but the layer, process and on-screen
    // rules still apply.
    const auto a = windows.addWindow(kGeometryGame, QRectF(10, 10, 50, 50)); // small ones count here
    const auto b = windows.addWindow(kGeometryGame, QRectF(10, 10, 640, 480));
    windows.addWindow(kGeometryGame, QRectF(10, 10, 640, 480), 3);
    windows.addWindow(kGeometryGame + 1, QRectF(10, 10, 640, 480));
    const auto hidden = windows.addWindow(kGeometryGame, QRectF(10, 10, 640, 480));
    windows.window(hidden)->onScreen = false;
    EXPECT_EQ(GameWindows::windowNumbers(kGeometryGame), (QSet<std::uint32_t>{a, b}));
}

TEST_F(GeometryTest, NewWindowArea) {
    const QSet<std::uint32_t> before{7};
    struct Case {
        WindowListEntry entry;
        std::optional<double> area;
    } cases[] = {
        {{8, kGeometryGame, 0, QRectF(0, 0, 200, 100), true}, 20000.0},
        {{7, kGeometryGame, 0, QRectF(0, 0, 200, 100), true}, std::nullopt}, // there before
        {{8, kGeometryGame + 1, 0, QRectF(0, 0, 200, 100), true}, std::nullopt}, // another process
        {{8, kGeometryGame, 1, QRectF(0, 0, 200, 100), true}, std::nullopt}, // not layer 0
        {{8, kGeometryGame, 0, QRectF(0, 0, 100, 100), true}, std::nullopt}, // not wider than 100
        {{8, kGeometryGame, 0, QRectF(0, 0, 200, 60), true}, std::nullopt}, // not higher than 60
    };
    for (const Case& c : cases) EXPECT_EQ(GameWindows::newWindowArea(c.entry, kGeometryGame, before), c.area);
    // Empty bounds do not matter here; only the layer and the process decide.
    EXPECT_EQ(GameWindows::layerZeroWindowNumber({9, kGeometryGame, 0, QRectF(), true}, kGeometryGame), 9u);
    EXPECT_FALSE(GameWindows::layerZeroWindowNumber({9, kGeometryGame, 2, QRectF(), true}, kGeometryGame));
}

// appScreenBounds skips the panel, the hidden window and the one that cannot become main, and
// takes the next window's screen.
TEST_F(GeometryTest, AppScreenBoundsTakesTheFirstVisibleMainCapableWindow) {
    sideBySide();
    AppWindowInfo panel;
    panel.panel = true;
    panel.screenBounds = windows.displays[0];
    AppWindowInfo hidden;
    hidden.visible = false;
    hidden.screenBounds = windows.displays[0];
    AppWindowInfo tool;
    tool.canBecomeMain = false;
    tool.screenBounds = windows.displays[0];
    AppWindowInfo main;
    main.screenBounds = windows.displays[1];
    screens.windows = {panel, hidden, tool, main};
    EXPECT_EQ(GameWindows::appScreenBounds(), windows.displays[1]);
    // The main window need not be visible.
    ASSERT_TRUE(GameWindows::appMainWindow());
    EXPECT_FALSE(GameWindows::appMainWindow()->visible);

    // When no window qualifies, or the one that does has no screen bounds, there is no screen.
    screens.windows = {panel, hidden};
    EXPECT_FALSE(GameWindows::appScreenBounds());
    AppWindowInfo noScreen;
    screens.windows = {noScreen};
    EXPECT_FALSE(GameWindows::appScreenBounds());
}

TEST_F(GeometryTest, PointerMovesToTheProgramsScreenOnlyWithSeveralScreens) {
    sideBySide();
    programWindowOn(windows.displays[1]);
    windows.pointer = QPointF(100, 100);
    moveMouseToAppScreen();
    // The warp goes to the centre of the program's screen: 1440 + 1920 / 2 = 2400 and 1080 / 2 =
    // 540.
    EXPECT_EQ(windows.pointer, QPointF(2400, 540));
    EXPECT_EQ(windows.operations, QStringList{QStringLiteral("warp (2400.0, 540.0)")});

    windows.operations.clear();
    moveMouseToAppScreen(); // already there
    EXPECT_TRUE(windows.operations.isEmpty());

    windows.pointer = QPointF(100, 100);
    screens.setScreens({windows.displays[0]}); // one screen: never moved
    moveMouseToAppScreen();
    EXPECT_EQ(windows.pointer, QPointF(100, 100));

    // Two screens again, so the later no-warp checks come from the missing pointer or the missing
    // program window, not from the screen count. Operations were cleared before the one-screen
    // call, so the final check also covers that call.
    sideBySide();
    windows.pointer.reset(); // no pointer location
    moveMouseToAppScreen();
    screens.windows.clear(); // no program window
    windows.pointer = QPointF(100, 100);
    moveMouseToAppScreen();
    EXPECT_TRUE(windows.operations.isEmpty());
}

} // namespace
