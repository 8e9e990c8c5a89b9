#include "feedback/WelcomeTour.h"
#include "app/StartupSequence.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>
#include <memory>

using namespace quelm;

namespace {

// The tour over a real controller input fed by the fake service, finished by the window root's own
// end of the tour, on virtual time.
class WelcomeTourTest : public test::HomeTest {
protected:
    WelcomeTourTest() {
        pad = pads.plugIn(FakeControllerService::xboxPad());
        // The desktop window's own use of the controller: Menu switches to Big Picture.
        controller.onEvent = menuOpensBigPicture(appState);
        sequence.attach(RootStores{&appState, nullptr, nullptr, &controller});
        appState.setOnboarding(true);
    }

    std::unique_ptr<WelcomeTour> show() {
        auto tour = std::make_unique<WelcomeTour>([this] { sequence.tourFinished(); }, &appState, &controller);
        tour->appear();
        return tour;
    }
    void press(PadElement element) { pads.tap(pad, element); }
    bool finished() const { return UserDefaults::standard().boolValue(QStringLiteral("onboardingDone")); }

    ScopedManualScheduler time;
    FakeControllerService pads;
    test::ScopedService<ControllerService> padsInPlace{pads};
    FakeAppActivation activation;
    test::ScopedFoundEmulators found{{QStringLiteral("pcsx2"), QStringLiteral("dolphin")}};
    AppState appState;
    ControllerInput controller{pads, activation};
    StartupSequence sequence;
    int pad = -1;
};

TEST_F(WelcomeTourTest, NothingComesBeforeTheFirstPageAndStepsPastTheLastFinish) {
    auto tour = show();
    EXPECT_EQ(tour->emulatorCount(), 2);
    tour->move(-1);
    EXPECT_EQ(tour->step(), 0);
    for (int i = 1; i < WelcomeTour::kCount; ++i) {
        tour->move(+1);
        EXPECT_EQ(tour->step(), i);
    }
    EXPECT_FALSE(finished());
    tour->move(+1);
    EXPECT_TRUE(finished());
    EXPECT_FALSE(appState.onboarding());
    EXPECT_FALSE(controller.overlayHandler);
}

TEST_F(WelcomeTourTest, TheControllerDrivesItAndNothingElseSeesItsEvents) {
    auto tour = show();
    ASSERT_TRUE(tour->holdsController());
    struct Case {
        PadElement element;
        int step;
    };
    // From page 0: left and B do nothing; right and A go on; the rest is swallowed.
    const Case cases[] = {
        {PadElement::dpadLeft, 0},
        {PadElement::b, 0},
        {PadElement::dpadRight, 1},
        {PadElement::a, 2},
        {PadElement::dpadUp, 2},
        {PadElement::dpadDown, 2},
        {PadElement::menu, 2},
        {PadElement::leftShoulder, 2},
        {PadElement::rightTrigger, 2},
        {PadElement::x, 2},
        {PadElement::y, 2},
        {PadElement::b, 1},
    };
    for (const Case& c : cases) {
        press(c.element);
        EXPECT_EQ(tour->step(), c.step) << int(c.element);
    }
    // In particular the Menu button never switched the window to Big Picture.
    EXPECT_FALSE(appState.bigPicture());
    EXPECT_FALSE(finished());
}

TEST_F(WelcomeTourTest, HoldingRightPagesOnAndFinishesPastTheLastPage) {
    auto tour = show();
    pads.press(pad, PadElement::dpadRight);
    EXPECT_EQ(tour->step(), 1);
    time.scheduler.advance(ControllerInput::kRepeatDelay + ControllerInput::kRepeatInterval + 0.001);
    EXPECT_EQ(tour->step(), 2);
    time.scheduler.advance(3 * ControllerInput::kRepeatInterval);
    EXPECT_EQ(tour->step(), 5);
    EXPECT_FALSE(finished());
    time.scheduler.advance(ControllerInput::kRepeatInterval);
    EXPECT_TRUE(finished());
    pads.release(pad, PadElement::dpadRight);
}

TEST_F(WelcomeTourTest, TheTourTakesTheControllerBackAfterAControllerTest) {
    auto tour = show();
    // The window root's controller test holds the controller while it shows.
    appState.setControllerTest(true);
    controller.overlayHandler = [](PadEvent) {};
    press(PadElement::dpadRight);
    EXPECT_EQ(tour->step(), 0);
    // Leaving the test clears the handler; the tour takes the controller again.
    controller.overlayHandler = nullptr;
    appState.setControllerTest(false);
    EXPECT_TRUE(tour->holdsController());
    press(PadElement::dpadRight);
    EXPECT_EQ(tour->step(), 1);

    // Leaving the screen gives the controller back, but never another overlay's.
    tour->disappear();
    EXPECT_FALSE(controller.overlayHandler);
    auto again = show();
    controller.overlayHandler = [](PadEvent) {};
    again->disappear();
    EXPECT_TRUE(controller.overlayHandler);
}

TEST_F(WelcomeTourTest, TheTickRedrawsOnlyThePermissionAndControllerPages) {
    const std::size_t timersBefore = time.scheduler.pendingCount();
    auto tour = show();
    int redraws = 0;
    QObject::connect(tour.get(), &WelcomeTour::refreshed, [&] { ++redraws; });
    for (int step = 0; step < WelcomeTour::kCount; ++step) {
        const int before = tour->tick();
        time.scheduler.advance(WelcomeTour::kTickSeconds * 3);
        const bool live = step == WelcomeTour::kPermissionsPage || step == WelcomeTour::kControllerPage;
        EXPECT_EQ(tour->tick() - before, live ? 3 : 0) << step;
        // The other pages keep no timer, so an idle tour wakes nothing.
        EXPECT_EQ(time.scheduler.pendingCount(), timersBefore + (live ? 1 : 0)) << step;
        tour->move(+1);
        if (finished()) break;
    }
    EXPECT_EQ(redraws, 6);
    // Once the tour is gone its timer is too.
    tour.reset();
    EXPECT_EQ(time.scheduler.pendingCount(), timersBefore);
}

TEST_F(WelcomeTourTest, BecomingActiveCountsAgainAndAReplayStartsFreshAtPageZero) {
    auto tour = show();
    tour->move(+1);
    tour->move(+1);
    found.found.insert(QStringLiteral("ppsspp"));
    const int tick = tour->tick();
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    EXPECT_EQ(tour->emulatorCount(), 3);
    EXPECT_EQ(tour->tick(), tick + 1);
    tour->finish();
    EXPECT_TRUE(finished());
    tour.reset();

    // A replay (the guide sets onboarding again): a new tour on page 0 with a fresh count.
    UserDefaults::standard().remove(QStringLiteral("onboardingDone"));
    found.found = {QStringLiteral("xemu")};
    appState.setOnboarding(true);
    auto replay = show();
    EXPECT_EQ(replay->step(), 0);
    EXPECT_EQ(replay->emulatorCount(), 1);
    replay->finish();
    EXPECT_TRUE(finished());
}

} // namespace
