
/*
 * Tests setBigPicture and keepBigPictureFullScreen against the fixture's fake windows and virtual
 * clock. Turning Big Picture on posts the close-window-menus notification once, bumps the
 * persisted "statsBigPicture" counter, sets the "gettingStarted.bigPicture" flag, applies the
 * presentation options and takes full screen, stamping switchedAt. Open settings, the controller
 * test, a sheet or a popover close first and the switch waits 0.35 seconds, ignoring other
 * requests meanwhile. Full screen is given back on leaving only when the switch took it, and the
 * keeper restores the options at any time but toggles full screen only two seconds after
 * switchedAt.
 */
#include "library/BigPictureSwitch.h"
#include "platform/NotificationCenter.h"

#include "app/AppFixture.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Counts every close-window-menus post in `posts`; `receiver` is the object the observation is
// tied to.
class BigPictureSwitchTest : public test::AppTest {
protected:
    BigPictureSwitchTest() {
        appState = std::make_unique<AppState>();
        NotificationCenter::defaultCenter().observe(closeWindowMenusName(), &receiver, [this] { ++posts; });
    }
    // Reads the persisted Big Picture counter, so each test sees how many switches were counted.
    qint64 count() const { return UserDefaults::standard().integer(QStringLiteral("statsBigPicture")); }
    QObject receiver;
    int posts = 0;
};

TEST_F(BigPictureSwitchTest, TurningOnWithNothingOpenSwitchesAtOnceAndTakesFullScreen) {
    setBigPicture(*appState, true);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(appState->bigPicture());
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("gettingStarted.bigPicture")));
    EXPECT_EQ(windows.options, kBigPicturePresentation);
    EXPECT_TRUE(windows.window.fullScreen);
    EXPECT_EQ(windows.activations, 1);
    EXPECT_TRUE(appState->bigPictureSwitch().ownsFullScreen);
    // switchedAt is the time the keeper measures its two-second wait from.
    EXPECT_EQ(appState->bigPictureSwitch().switchedAt, now());

    // Asking for what is shown does nothing.
    setBigPicture(*appState, true);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(count(), 1);

    setBigPicture(*appState, false);
    EXPECT_FALSE(appState->bigPicture());
    EXPECT_EQ(windows.options, 0);
    EXPECT_FALSE(windows.window.fullScreen);
    EXPECT_FALSE(appState->bigPictureSwitch().ownsFullScreen);
    EXPECT_EQ(posts, 1); // leaving posts nothing
}

// Settings and the controller test are closed at once, but the switch itself waits; later on and
// off requests are dropped while pending, so only one post is seen.
TEST_F(BigPictureSwitchTest, OpenSettingsMakeTheSwitchWaitAndIgnoreOtherRequests) {
    appState->setSettings(SettingsSection::folder);
    appState->setControllerTest(true);
    setBigPicture(*appState, true);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(appState->settings());
    EXPECT_FALSE(appState->controllerTest());
    EXPECT_FALSE(appState->bigPicture());
    EXPECT_TRUE(appState->bigPictureSwitch().pending);

    setBigPicture(*appState, false); // ignored while pending
    setBigPicture(*appState, true);
    EXPECT_EQ(posts, 1);

    // 0.34 seconds is still inside the wait, and 0.01 more (0.35 in all) completes it.
    clock.scheduler.advance(0.34);
    EXPECT_FALSE(appState->bigPicture());
    clock.scheduler.advance(0.01);
    EXPECT_TRUE(appState->bigPicture());
    EXPECT_FALSE(appState->bigPictureSwitch().pending);
    EXPECT_EQ(count(), 1);
}

// Pass 0 opens a sheet and pass 1 a popover, each on a fresh AppState, and switches back off so
// the next pass starts out of Big Picture.
TEST_F(BigPictureSwitchTest, ASheetOrPopoverAlsoMakesItWait) {
    for (int which = 0; which < 2; ++which) {
        AppState state;
        windows.window.sheet = which == 0;
        windows.popover = which == 1;
        setBigPicture(state, true);
        EXPECT_FALSE(state.bigPicture()) << which;
        clock.scheduler.advance(0.35);
        EXPECT_TRUE(state.bigPicture()) << which;
        setBigPicture(state, false);
    }
}

// Full screen was the user's, so the switch never toggles it: ownsFullScreen stays false and
// leaving keeps the window full screen.
TEST_F(BigPictureSwitchTest, AWindowAlreadyInFullScreenStaysThereAfterLeaving) {
    windows.window.fullScreen = true;
    setBigPicture(*appState, true);
    EXPECT_EQ(count(), 1); // counted also when already in full screen
    EXPECT_EQ(windows.window.toggles, 0);
    EXPECT_FALSE(appState->bigPictureSwitch().ownsFullScreen);
    setBigPicture(*appState, false);
    EXPECT_TRUE(windows.window.fullScreen);
    EXPECT_EQ(windows.window.toggles, 0);
}

// With no window there is nothing to make full screen, so ownsFullScreen stays false while the
// state, the counter and the options still change.
TEST_F(BigPictureSwitchTest, WithoutAWindowTheStateCountersAndOptionsStillChange) {
    windows.hasWindow = false;
    setBigPicture(*appState, true);
    EXPECT_TRUE(appState->bigPicture());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(windows.options, kBigPicturePresentation);
    EXPECT_FALSE(appState->bigPictureSwitch().ownsFullScreen);
}

TEST_F(BigPictureSwitchTest, TheKeeperForcesOptionsButTogglesOnlyAfterTwoSeconds) {
    setBigPicture(*appState, true);
    windows.window.fullScreen = false; // the user left full screen
    windows.options = 0;
    // Only 1.0 second after the switch: the options are forced back, but full screen is not yet
    // toggled.
    clock.scheduler.advance(1.0);
    keepBigPictureFullScreen(*appState);
    EXPECT_EQ(windows.options, kBigPicturePresentation);
    EXPECT_FALSE(windows.window.fullScreen);

    // 2.01 seconds in all is past the two-second wait, so full screen is taken again and
    // switchedAt is stamped anew.
    clock.scheduler.advance(1.01);
    keepBigPictureFullScreen(*appState);
    EXPECT_TRUE(windows.window.fullScreen);
    EXPECT_TRUE(appState->bigPictureSwitch().ownsFullScreen);
    EXPECT_EQ(appState->bigPictureSwitch().switchedAt, now());

    // Inactive, or out of Big Picture: nothing.
    windows.window.fullScreen = false;
    windows.active = false;
    clock.scheduler.advance(3);
    keepBigPictureFullScreen(*appState);
    EXPECT_FALSE(windows.window.fullScreen);
    windows.active = true;
    applyBigPicture(*appState, false);
    // The option write count taken before the call shows that out of Big Picture the keeper writes
    // nothing.
    const int writes = windows.optionWrites;
    keepBigPictureFullScreen(*appState);
    EXPECT_EQ(windows.optionWrites, writes);
}

} // namespace
