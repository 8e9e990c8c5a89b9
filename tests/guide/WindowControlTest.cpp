// Window state, moves to another screen, full screen, raising and the activation hand-over.
#include "GuideFixture.h"

#include "guide/WindowControl.h"
#include "platform/AppActivation.h"
#include "platform/BlockingWaiter.h"
#include "platform/Scheduler.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/ScopedWaitRecorder.h"

#include <QtConcurrent>

using namespace quelm;

namespace {

// The game's process id in these tests.
constexpr std::int32_t kWindowGame = 3131;
// The main display, 1440 x 900 at the origin.
const QRectF kMain(0, 0, 1440, 900);
// The target display sits right of the main one, starting at x = 1440.
const QRectF kWindowTarget(1440, 0, 1920, 1080);

class WindowControlTest : public test::GuideTest {
protected:
    ScopedWaitRecorder waits;
    void SetUp() override {
        GuideTest::SetUp();
        sideBySide();
        // Each wait is also written into the window operations as "wait N", so the tests can check
        // the order of waits against window calls.
        waits.hook = [this](double s) { windows.note(QStringLiteral("wait %1").arg(s)); };
    }
};

// gameWindowState reports on the game's largest window by area. Here that is the 800 x 600 one,
// which counts even though it is off screen. The 100 x 5000 window has a larger area but is
// skipped because it is only 100 wide. At x = 1500 the chosen window lies inside the target, so
// onTarget is true.
TEST_F(WindowControlTest, StateOfTheLargestWindow) {
    windows.addWindow(kWindowGame, QRectF(100, 100, 400, 300));
    const auto big = windows.addWindow(kWindowGame, QRectF(1500, 100, 800, 600));
    windows.window(big)->onScreen = false; // in another space: still counted
    windows.addWindow(kWindowGame, QRectF(0, 0, 100, 5000)); // not wider than 100
    auto state = WindowControl::gameWindowState(kWindowGame, kWindowTarget);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->onTarget);
    EXPECT_FALSE(state->fullScreen);
    EXPECT_EQ(state->size, QSizeF(800, 600));

    state = WindowControl::gameWindowState(kWindowGame, kMain);
    EXPECT_FALSE(state->onTarget);

    // Without a target: the main display, and always on target.
    state = WindowControl::gameWindowState(kWindowGame, std::nullopt);
    EXPECT_TRUE(state->onTarget);

    // A process with no window gives no state.
    EXPECT_FALSE(WindowControl::gameWindowState(kWindowGame + 1, kWindowTarget));
    // An unreadable window list also gives no state.
    windows.listReadable = false;
    EXPECT_FALSE(WindowControl::gameWindowState(kWindowGame, kWindowTarget));
}

// The 600 x 400 and 400 x 600 windows both cover 240000, and on a tie the first window listed
// wins. enterFullScreenByAttribute raises that window, focuses it and sets it full screen.
// raiseMainWindow and its closure each focus and then raise it.
TEST_F(WindowControlTest, EqualAreasKeepTheFirstWindow) {
    const auto first = windows.addWindow(kWindowGame, QRectF(100, 100, 600, 400));
    windows.addWindow(kWindowGame, QRectF(200, 200, 400, 600));
    EXPECT_EQ(WindowControl::largestWindowElement(kWindowGame), first);
    WindowControl::enterFullScreenByAttribute(kWindowGame);
    EXPECT_EQ(windows.operations,
              (QStringList{QStringLiteral("raise %1").arg(first), QStringLiteral("focus %1").arg(first),
                           QStringLiteral("fullscreen %1 true").arg(first)}));
    windows.operations.clear();
    raiseMainWindow(kWindowGame);
    raiseMainWindowAction(kWindowGame)();
    EXPECT_EQ(windows.operations,
              (QStringList{QStringLiteral("focus %1").arg(first), QStringLiteral("raise %1").arg(first),
                           QStringLiteral("focus %1").arg(first), QStringLiteral("raise %1").arg(first)}));
    windows.operations.clear();
    WindowControl::enterFullScreenByAttribute(kWindowGame + 1); // no window: nothing
    raiseMainWindow(kWindowGame + 1);
    EXPECT_TRUE(windows.operations.isEmpty());
}

// A window counts as full screen when all four edges lie within a small margin of the target. Take
// (1441, 1, 1918, 1077): its left edge is 1 in, its right edge is 3359 against 3360, and its
// bottom is 1078 against 1080, so it passes. A window that spills past the target on any side
// fails. A reported full-screen attribute makes a smaller window count, while an unreadable
// attribute does not.
TEST_F(WindowControlTest, FullScreenTestComparesAllFourEdges) {
    struct Case {
        const char* what;
        QRectF window;
        std::optional<bool> attribute;
        bool fullScreen;
    } cases[] = {
        {"exactly the target", kWindowTarget, false, true},
        {"one point in, two points short", QRectF(1441, 1, 1918, 1077), false, true},
        {"on the neighbouring screen, as large", QRectF(0, 0, 1920, 1080), false, false},
        {"larger than the target, from its corner", QRectF(1440, 0, 2500, 1400), false, false},
        {"starting left of the target, past it", QRectF(1000, 0, 3000, 1080), false, false},
        {"smaller, but reports full screen", QRectF(1500, 100, 800, 600), true, true},
        {"smaller, full screen unreadable", QRectF(1500, 100, 800, 600), std::nullopt, false},
    };
    for (const Case& c : cases) {
        windows.windows.clear();
        const auto n = windows.addWindow(kWindowGame, c.window);
        windows.window(n)->fullScreen = c.attribute;
        const auto state = WindowControl::gameWindowState(kWindowGame, kWindowTarget);
        ASSERT_TRUE(state) << c.what;
        EXPECT_EQ(state->fullScreen, c.fullScreen) << c.what;
    }
    // Without a target the main display is the reference.
    windows.windows.clear();
    windows.addWindow(kWindowGame, kMain);
    EXPECT_TRUE(WindowControl::gameWindowState(kWindowGame, std::nullopt)->fullScreen);
}

TEST_F(WindowControlTest, AWindowAlreadyOnTheTargetIsLeftAlone) {
    // The window already lies inside the target, so nothing is done, not even full screen or a
    // wait, although full screen is requested.
    windows.addWindow(kWindowGame, QRectF(2000, 200, 1200, 700));
    WindowControl::moveWindowToScreen(kWindowGame, kWindowTarget, true);
    EXPECT_TRUE(windows.operations.isEmpty());
    EXPECT_TRUE(waits.waits().isEmpty());
}

TEST_F(WindowControlTest, ALargeWindowGoesToTheCornerAndIsShrunk) {
    // The window is larger than the 1920 x 1080 target, so it goes to the target's top-left corner
    // and is resized to the target's size.
    const auto n = windows.addWindow(kWindowGame, QRectF(0, 0, 2560, 1300));
    WindowControl::moveWindowToScreen(kWindowGame, QRectF(1440, 0, 1920, 1080), false);
    EXPECT_EQ(windows.operations, (QStringList{QStringLiteral("position %1 (1440.0, 0.0)").arg(n),
                                               QStringLiteral("size %1 (1920.0, 1080.0)").arg(n)}));
}

TEST_F(WindowControlTest, ASmallWindowIsCentredAndNeverResized) {
    // Centring gives x = 1440 + (1920 - 800) / 2 = 2000 and y = (1080 - 600) / 2 = 240, and the
    // size is left as it is.
    const auto n = windows.addWindow(kWindowGame, QRectF(100, 100, 800, 600));
    WindowControl::moveWindowToScreen(kWindowGame, kWindowTarget, false);
    EXPECT_EQ(windows.operations, QStringList{QStringLiteral("position %1 (2000.0, 240.0)").arg(n)});

    windows.operations.clear();
    windows.window(n)->bounds = QRectF(100, 100, 800, 600);
    // When full screen is asked for, it comes after the move and a 0.6 wait.
    WindowControl::moveWindowToScreen(kWindowGame, kWindowTarget, true);
    EXPECT_EQ(windows.operations,
              (QStringList{QStringLiteral("position %1 (2000.0, 240.0)").arg(n), QStringLiteral("wait 0.6"),
                           QStringLiteral("fullscreen %1 true").arg(n)}));
}

TEST_F(WindowControlTest, AFullScreenWindowLeavesMovesAndReturns) {
    // A full-screen window first leaves full screen and waits 1.2. It is then centred at 1440 +
    // (1920 - 1440) / 2 = 1680 and (1080 - 900) / 2 = 90, and after a 0.6 wait it enters full
    // screen again.
    const auto n = windows.addWindow(kWindowGame, kMain);
    windows.window(n)->fullScreen = true;
    WindowControl::moveWindowToScreen(kWindowGame, kWindowTarget, false); // full screen again whatever the flag
    EXPECT_EQ(windows.operations,
              (QStringList{QStringLiteral("fullscreen %1 false").arg(n), QStringLiteral("wait 1.2"),
                           QStringLiteral("position %1 (1680.0, 90.0)").arg(n), QStringLiteral("wait 0.6"),
                           QStringLiteral("fullscreen %1 true").arg(n)}));
}

TEST_F(WindowControlTest, AWindowWiderThanItsListEntryIsNotResized) {
    // The largest window (by its own size) is larger than the window-list entry plus 2: no resize.
    const auto listed = windows.addWindow(kWindowGame, QRectF(0, 0, 1200, 800));
    // Layer 3 keeps this window out of the list of layer-0 windows. It is still the largest
    // window, so it is the one moved, and being wider than the target it goes to the corner.
    const auto hidden = windows.addWindow(kWindowGame, QRectF(0, 0, 2000, 1200), 3); // not in the layer-0 list
    WindowControl::moveWindowToScreen(kWindowGame, kWindowTarget, false);
    EXPECT_EQ(windows.operations, QStringList{QStringLiteral("position %1 (1440.0, 0.0)").arg(hidden)});
    (void)listed;
}

// activateAndRaise does nothing on the main thread. From a worker thread it waits 0.35, activates
// the process, waits 0.35, raises and focuses the game's window, and waits 0.3, after which the
// game's process is the active one.
TEST_F(WindowControlTest, ActivationHandOverFromABackgroundThread) {
    FakeAppActivation activation;
    activation.active = false;
    test::ScopedService<AppActivation> activationInPlace(activation);
    const auto n = windows.addWindow(kWindowGame, QRectF(100, 100, 800, 600));
    windows.addWindow(kWindowGame + 5, QRectF(100, 100, 800, 600), 0, true);
    windows.activeWindow = windows.windows.first().number;
    WindowControl::activateAndRaise(kWindowGame); // on the main thread: not allowed, nothing happens
    EXPECT_EQ(activation.activations, 0);

    auto future = QtConcurrent::run([] { WindowControl::activateAndRaise(kWindowGame); });
    ASSERT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
    EXPECT_EQ(activation.activations, 1);
    EXPECT_EQ(waits.waits(), (QList<double>{0.35, 0.35, 0.3}));
    EXPECT_EQ(windows.operations,
              (QStringList{QStringLiteral("wait 0.35"), QStringLiteral("activate %1").arg(kWindowGame),
                           QStringLiteral("wait 0.35"), QStringLiteral("raise %1").arg(n),
                           QStringLiteral("focus %1").arg(n), QStringLiteral("wait 0.3")}));
    EXPECT_EQ(windows.activeProcess(), kWindowGame);
}

// handOverActivationChecked returns true only when the app ends up active. A pid with no window,
// or a pid of 0, gives false.
TEST_F(WindowControlTest, CheckedHandOverSaysWhetherTheAppIsActive) {
    windows.addWindow(kWindowGame, QRectF(100, 100, 800, 600));
    EXPECT_TRUE(handOverActivationChecked(kWindowGame));
    EXPECT_FALSE(handOverActivationChecked(kWindowGame + 9)); // no window to activate
    EXPECT_FALSE(handOverActivationChecked(0));
}

} // namespace
