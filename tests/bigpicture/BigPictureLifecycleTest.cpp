// Appearing and disappearing, the controller hooks, the update offer, background input, leaving Big
// Picture and the full-screen keeper.

#include "bigpicture/BigPictureFixture.h"

#include "library/PlaySessions.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

using BigPictureLifecycleTest = BigPictureTest;

// Appearing clears an overlay handler set beforehand, takes the controller's event and background
// hooks, hides the cursor and activates the app once; the update offer opens only after a delay.
TEST_F(BigPictureLifecycleTest, AppearingTakesTheControllerHooksAndOffersTheUpdateLater) {
    controller->overlayHandler = [](PadEvent) {};
    offered = QStringLiteral("2.0");
    BigPictureModel& bp = appear();
    // The app state records the active screen by the screen's own id.
    EXPECT_EQ(appState->bigPictureReturn().activeScreen, bp.state().me);
    EXPECT_TRUE(bp.state().focused);
    EXPECT_TRUE(bp.state().shown);
    EXPECT_FALSE(bp.state().topFocus);
    EXPECT_TRUE(controller->hidesCursor);
    EXPECT_EQ(activation.cursorHides, 1);
    EXPECT_FALSE(controller->overlayHandler);
    EXPECT_TRUE(controller->onEvent && controller->acceptsInBackground);
    EXPECT_EQ(activation.activations, 1);

    // At 1.1 seconds the offer is still closed; 0.1 more, 1.2 in all, opens it.
    clock.scheduler.advance(1.1);
    EXPECT_FALSE(bp.state().updateOpen);
    clock.scheduler.advance(0.1);
    EXPECT_TRUE(bp.state().updateOpen);
}

TEST_F(BigPictureLifecycleTest, TheSectionAndSettingsRowOutliveTheScreenAndNothingElseDoes) {
    addGames({{"Ico", "ps2"}});
    appear().selectSection(BPSection::favorites);
    // The row is set both in the state and through rememberSettingsIndex before the screen goes.
    model->mutableState().settingsIndex = 3;
    model->rememberSettingsIndex(3);
    model->mutableState().prelaunch = true;
    model->mutableState().topFocus = BPTopItem::power();
    model->onDisappear();

    // appear() builds a new model, so the kept section and row came through something that
    // outlived the old one, while prelaunch and topFocus start cleared.
    appear();
    EXPECT_EQ(state().section, BPSection::favorites);
    EXPECT_EQ(state().settingsIndex, 3);
    EXPECT_FALSE(state().topFocus);
    EXPECT_FALSE(state().prelaunch);
}

// After disappearing the cursor shows again and background input stops; with Big Picture off, only
// the Menu button turns it back on, while A, B and up do nothing.
TEST_F(BigPictureLifecycleTest, AfterDisappearingOnlyMenuReopensBigPicture) {
    appear();
    model->onDisappear();
    EXPECT_FALSE(controller->hidesCursor);
    EXPECT_FALSE(controller->acceptsInBackground);
    EXPECT_EQ(activation.cursorShows, 1);
    EXPECT_FALSE(state().shown);

    applyBigPicture(*appState, false);
    pressAll({PadElement::a, PadElement::b, PadElement::dpadUp});
    EXPECT_FALSE(appState->bigPicture());
    press(PadElement::menu);
    EXPECT_TRUE(appState->bigPicture());
}

// The old screen disappears after the fresh one appeared, and must not take the fresh screen's
// hooks with it.
TEST_F(BigPictureLifecycleTest, AnOldScreenLeavingLateLeavesTheNewOnesHooks) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    std::unique_ptr<BigPictureModel> old = make();
    old->onAppear();
    BigPictureModel& fresh = appear();
    old->onDisappear();
    old.reset();
    EXPECT_TRUE(controller->hidesCursor);
    EXPECT_TRUE(controller->acceptsInBackground);
    press(PadElement::dpadRight);
    // With two games, a right press moves the fresh screen's "games:all" index from 0 to 1.
    EXPECT_EQ(fresh.state().itemIndex.value(QStringLiteral("games:all")), 1);
}

// Each case breaks one guard on a newly appeared screen, and offerUpdate must then leave the offer
// closed.
TEST_F(BigPictureLifecycleTest, TheUpdateIsOfferedOnlyWhenEveryGuardHolds) {
    addGames({{"Ico", "ps2"}});
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"not shown", [this] { model->mutableState().shown = false; }},
        {"no release", [this] { offered.reset(); }},
        {"dismissed", [this] { dismissed = QStringLiteral("2.0"); }},
        {"game running", [this] { play(library->games().first(), false); }},
        {"help open", [this] { model->mutableState().guideOpen = true; }},
        {"controller test", [this] { model->mutableState().controllerTest = true; }},
        {"power question", [this] { model->mutableState().confirmPowerOff = true; }},
        {"quit question", [this] { model->mutableState().confirmQuitID = QUuid::createUuid(); }},
        {"screenshot viewer", [this] { model->mutableState().profileViewer = true; }},
        {"delete question", [this] { model->mutableState().profileDelete = true; }},
    };
    // offered and dismissed are reset for every case, so each one fails only on its own change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offered = QStringLiteral("2.0");
        dismissed.reset();
        appear();
        c.set();
        model->offerUpdate();
        EXPECT_FALSE(state().updateOpen);
        // Clears the sessions so the running game of one case does not block the cases after it.
        library->sessions().setRunning({});
    }
    // A dismissed 1.9 does not hold back 2.0, so with every guard holding the offer opens.
    offered = QStringLiteral("2.0");
    dismissed = QStringLiteral("1.9");
    appear().offerUpdate();
    EXPECT_TRUE(state().updateOpen);
}

TEST_F(BigPictureLifecycleTest, BOnTheOfferRecordsItsVersionAndOnlyANewerReleaseComesBack) {
    offered = QStringLiteral("2.0");
    appear();
    clock.scheduler.advance(1.2);
    ASSERT_TRUE(state().updateOpen);
    // While the offer is open these presses leave the section at games and the offer open.
    pressAll({PadElement::rightShoulder, PadElement::dpadDown, PadElement::x});
    EXPECT_EQ(state().section, BPSection::games);
    EXPECT_TRUE(state().updateOpen);
    // B closes the offer and stores its version through the setDismissedVersion hook.
    press(PadElement::b);
    EXPECT_FALSE(state().updateOpen);
    EXPECT_EQ(dismissed, QStringLiteral("2.0"));

    // With 2.0 dismissed the delayed offer stays closed; a change to 2.1 opens it at once, and a
    // change to no release closes it.
    appear();
    clock.scheduler.advance(1.2);
    EXPECT_FALSE(state().updateOpen);
    offered = QStringLiteral("2.1");
    model->releaseChanged(offered);
    EXPECT_TRUE(state().updateOpen);
    offered.reset();
    model->releaseChanged(std::nullopt);
    EXPECT_FALSE(state().updateOpen);
}

// Background input needs an existing window that is visible on the desktop, and no running game in
// front.
TEST_F(BigPictureLifecycleTest, BackgroundInputIsTakenOnlyWhileTheWindowShowsAndNoGameIsInFront) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    appear();
    EXPECT_TRUE(model->acceptsInBackground()); // no game runs
    windows.window.visibleOnDesktop = false;
    EXPECT_FALSE(model->acceptsInBackground());
    windows.window.visibleOnDesktop = true;
    windows.hasWindow = false;
    EXPECT_FALSE(model->acceptsInBackground());
    windows.hasWindow = true;

    RunningApp ico = play(gameTitled(QStringLiteral("Ico")), true);
    EXPECT_FALSE(model->acceptsInBackground()); // the running game is in front
    apps.frontmost = nullptr;
    EXPECT_TRUE(model->acceptsInBackground());
    // A program other than a running game in front does not stop background input.
    apps.frontmost = apps.makeApp(QStringLiteral("Other"));
    EXPECT_TRUE(model->acceptsInBackground());

    // Through the controller: a press while another program is in front.
    activation.active = false;
    // With the app inactive and the running game in front, the press is dropped and no "games:all"
    // index is recorded.
    apps.frontmost = ico;
    press(PadElement::dpadRight);
    EXPECT_FALSE(state().itemIndex.contains(QStringLiteral("games:all")));
    apps.frontmost = nullptr;
    // Still inactive, but nothing in front: the press now moves the index to 1.
    activation.active = false;
    press(PadElement::dpadRight);
    EXPECT_EQ(state().itemIndex.value(QStringLiteral("games:all")), 1);
}

// A pending switch keeps exitBigPicture from leaving; once it clears, leaving resets the options
// to 0 and gives up the full screen Big Picture took.
TEST_F(BigPictureLifecycleTest, LeavingTurnsFullScreenOffOnlyWhenBigPictureTookIt) {
    appear();
    ASSERT_TRUE(windows.window.fullScreen);
    appState->bigPictureSwitch().pending = true;
    model->exitBigPicture();
    EXPECT_TRUE(appState->bigPicture());
    appState->bigPictureSwitch().pending = false;
    model->exitBigPicture();
    EXPECT_FALSE(appState->bigPicture());
    EXPECT_EQ(windows.options, 0);
    EXPECT_FALSE(windows.window.fullScreen);

    // A window the user had put in full screen stays there.
    appState->bigPictureSwitch() = {};
    // The switch record is reset, so ownsFullScreen is false and the user's full screen is left
    // alone.
    windows.window.fullScreen = true;
    applyBigPicture(*appState, true);
    appear().exitBigPicture();
    EXPECT_FALSE(appState->bigPicture());
    EXPECT_TRUE(windows.window.fullScreen);
    model->exitBigPicture(); // already off: nothing
    EXPECT_TRUE(windows.window.fullScreen);
}

// Each wait of 3 seconds puts the switch past the keeper's two-second rule, so only the
// notification's own delay is measured: 0.6 seconds after activation, 1.0 second after a screen
// change.
TEST_F(BigPictureLifecycleTest, FullScreenIsReassertedAfterActivationAndScreenChanges) {
    appear();
    windows.window.fullScreen = false;
    windows.options = 0;
    clock.scheduler.advance(3);
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    clock.scheduler.advance(0.5);
    EXPECT_FALSE(windows.window.fullScreen);
    clock.scheduler.advance(0.1);
    EXPECT_TRUE(windows.window.fullScreen);
    EXPECT_EQ(windows.options, kBigPicturePresentation);

    windows.window.fullScreen = false;
    clock.scheduler.advance(3);
    NotificationCenter::defaultCenter().post(screenParametersChangedName());
    clock.scheduler.advance(0.9);
    EXPECT_FALSE(windows.window.fullScreen);
    clock.scheduler.advance(0.1);
    EXPECT_TRUE(windows.window.fullScreen);
}

// Ticks come at 30 and 60 seconds: 29 gives none, 31 more makes 60 and two; after disappearing no
// more ticks come.
TEST_F(BigPictureLifecycleTest, TheClockTicksEveryThirtySecondsWhileShown) {
    appear();
    int ticks = 0;
    QObject::connect(model.get(), &BigPictureModel::clockTick, [&] { ++ticks; });
    clock.scheduler.advance(29);
    EXPECT_EQ(ticks, 0);
    clock.scheduler.advance(31);
    EXPECT_EQ(ticks, 2);
    model->onDisappear();
    clock.scheduler.advance(60);
    EXPECT_EQ(ticks, 2);
}

} // namespace
