/*
 * Checks how StartupSequence orders the start-up screens: the logo splash, then the banner, then
 * after a short delay either the onboarding tour on a first run or the setup reminder. The skip
 * flags read at construction decide which screens show. windowAppeared starts the chain,
 * splashDone and closeXboxBanner move it on, and tourFinished records that the tour is done.
 * Delayed steps run on the fixture's scheduler, so time passes only through advance and every
 * boundary can be hit exactly.
 */
#include "app/StartupSequence.h"

#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "guide/GuideOverlay.h"

#include "AppFixture.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class StartupSequenceTest : public test::AppTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    // The stores are built before any test body runs, so make() always has something to attach to.
    StartupSequenceTest() { makeStores(); }
    // Sequences from make() are attached to the shared stores; the flag test builds bare ones
    // because it reads only what the constructor decides.
    std::unique_ptr<StartupSequence> make() {
        auto sequence = std::make_unique<StartupSequence>();
        sequence->attach(stores());
        return sequence;
    }
    // Seconds on the fixture clock; a pending step fires only when this moves time past its delay.
    void advance(double s) { clock.scheduler.advance(s); }
};

// One row of the flag table: the two skip settings in, then the expected splash and banner
// visibility.
struct FlagCase {
    bool skipLogo;
    bool skipBanner;
    bool splash;
    bool banner;
};

TEST_F(StartupSequenceTest, TheTwoBannerFlagsFollowTheStartUpSettings) {
    // The splash shows unless the logo is skipped; the banner shows from construction only when
    // the logo is skipped and the banner is not, e.g. {true, false} gives splash false and banner
    // true. With neither skipped the banner waits for splashDone, so it starts false.
    const FlagCase cases[] = {{false, false, true, false},
                              {false, true, true, false},
                              {true, false, false, true},
                              {true, true, false, false}};
    for (const FlagCase& c : cases) {
        setFlag("skipLogoIntro", c.skipLogo);
        setFlag("skipXboxBanner", c.skipBanner);
        StartupSequence sequence;
        EXPECT_EQ(sequence.showSplash(), c.splash) << c.skipLogo << c.skipBanner;
        EXPECT_EQ(sequence.showXboxBanner(), c.banner) << c.skipLogo << c.skipBanner;
        // Before windowAppeared no reminder is shown in any combination.
        EXPECT_FALSE(sequence.showSetupReminder());
    }
}

TEST_F(StartupSequenceTest, WithoutSplashAndBannerTheTourFollowsHalfASecondAfterAppearing) {
    setFlag("skipLogoIntro");
    setFlag("skipXboxBanner");
    auto sequence = make();
    sequence->windowAppeared();
    // 0.49 and then 0.01 bracket the delay, showing the tour starts at exactly half a second and
    // not before.
    advance(0.49);
    EXPECT_FALSE(appState->onboarding());
    advance(0.01);
    EXPECT_TRUE(appState->onboarding());
    EXPECT_FALSE(sequence->showSetupReminder()); // a first run shows no reminder
}

TEST_F(StartupSequenceTest, WithoutSplashAndBannerTheReminderFollowsOnceTheTourIsDone) {
    setFlag("skipLogoIntro");
    setFlag("skipXboxBanner");
    // With the tour already done, the same half-second step shows the reminder instead of the
    // tour.
    setFlag("onboardingDone");
    auto sequence = make();
    sequence->windowAppeared();
    advance(0.5);
    EXPECT_FALSE(appState->onboarding());
    EXPECT_TRUE(sequence->showSetupReminder());
}

TEST_F(StartupSequenceTest, SplashThenBannerThenTheLastStepAThirdOfASecondLater) {
    setFlag("onboardingDone");
    auto sequence = make();
    sequence->windowAppeared();
    // Even five seconds do not move the chain while the splash is up; only splashDone releases it.
    advance(5);
    EXPECT_FALSE(sequence->showSetupReminder()); // the splash holds the chain

    sequence->splashDone();
    EXPECT_FALSE(sequence->showSplash());
    EXPECT_TRUE(sequence->showXboxBanner());
    sequence->splashDone(); // a second call does nothing
    EXPECT_TRUE(sequence->showXboxBanner());

    sequence->closeXboxBanner();
    EXPECT_FALSE(sequence->showXboxBanner());
    // After the banner closes the delay is 0.3 seconds, shorter than the half second used when
    // both screens are skipped.
    advance(0.29);
    EXPECT_FALSE(sequence->showSetupReminder());
    advance(0.01);
    EXPECT_TRUE(sequence->showSetupReminder());
}

TEST_F(StartupSequenceTest, ASkippedBannerIsNeverShownAndTheChainGoesOn) {
    setFlag("skipXboxBanner");
    setFlag("onboardingDone");
    auto sequence = make();
    QList<bool> bannerChanges;
    // Every change signal is recorded, so an empty list proves the skipped banner was never
    // switched on, even for a moment.
    QObject::connect(sequence.get(), &StartupSequence::showXboxBannerChanged, [&](bool on) { bannerChanges << on; });
    sequence->windowAppeared();
    sequence->splashDone();
    EXPECT_TRUE(bannerChanges.isEmpty());
    // With the banner skipped, the 0.3-second delay runs from splashDone.
    advance(0.3);
    EXPECT_TRUE(sequence->showSetupReminder());
}

TEST_F(StartupSequenceTest, OnlyTheLogoSkippedShowsTheBannerFromTheStart) {
    setFlag("skipLogoIntro");
    setFlag("onboardingDone");
    auto sequence = make();
    // The banner is already on at construction, before the window appears.
    EXPECT_TRUE(sequence->showXboxBanner());
    sequence->windowAppeared();
    advance(1);
    EXPECT_FALSE(sequence->showSetupReminder()); // the banner holds the chain
    sequence->closeXboxBanner();
    // A second close does no harm; the reminder still follows 0.3 seconds later.
    sequence->closeXboxBanner();
    advance(0.3);
    EXPECT_TRUE(sequence->showSetupReminder());
}

TEST_F(StartupSequenceTest, AFinishedTourSetsItsFlagsAndNoReminderFollowsInThisRun) {
    setFlag("skipLogoIntro");
    setFlag("skipXboxBanner");
    auto sequence = make();
    // A non-empty overlay handler is installed so the test can see tourFinished clear it.
    controller->overlayHandler = [](PadEvent) {};
    sequence->windowAppeared();
    advance(0.5);
    ASSERT_TRUE(appState->onboarding());

    // Finishing the tour sets onboardingDone in the defaults, marks the reminder as shown, clears
    // the overlay handler and ends onboarding, all in one call.
    sequence->tourFinished();
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("onboardingDone")));
    EXPECT_TRUE(appState->setupReminderShown());
    EXPECT_FALSE(controller->overlayHandler);
    EXPECT_FALSE(appState->onboarding());

    // The content appears again (a language change): still no reminder in this run.
    sequence->windowAppeared();
    // setupReminderShown keeps both the reminder and the tour away for the rest of this run.
    advance(0.5);
    EXPECT_FALSE(sequence->showSetupReminder());
    EXPECT_FALSE(appState->onboarding());

    // The next start shows it, unless hidden.
    appState->setSetupReminderShown(false);
    auto next = make();
    next->windowAppeared();
    advance(0.5);
    EXPECT_TRUE(next->showSetupReminder());
    setFlag("hideSetupReminder");
    auto hidden = make();
    hidden->windowAppeared();
    advance(0.5);
    EXPECT_FALSE(hidden->showSetupReminder());
}

TEST_F(StartupSequenceTest, AReappearanceWhileTheTourIsPendingShowsItAgain) {
    setFlag("skipLogoIntro");
    setFlag("skipXboxBanner");
    auto sequence = make();
    sequence->windowAppeared();
    advance(0.5);
    // Onboarding is switched off from outside while the tour is unfinished; because onboardingDone
    // is still unset, the next appearance schedules the tour again.
    appState->setOnboarding(false);
    sequence->windowAppeared();
    advance(0.5);
    EXPECT_TRUE(appState->onboarding());
}

TEST_F(StartupSequenceTest, AppearingSetsThePathsReferencesGuideAndMenuHandler) {
    setFlag("skipLogoIntro");
    setFlag("skipXboxBanner");
    setFlag("onboardingDone");
    UserDefaults::standard().set(QStringLiteral("keysPath"), QStringLiteral("/keys/prod.keys"));
    // The setting is removed after the store path is set, so windowAppeared has no value to copy
    // over and keeps the store's path, while keysPath is taken from the defaults.
    store->setNxnativePath(QStringLiteral("/chosen/by/store"));
    UserDefaults::standard().remove(QStringLiteral("nxnativePath"));
    // The search counter is shared across tests, so only its rise from this snapshot is checked.
    const int searches = Emulators::findMissingAppsCalls();

    auto sequence = make();
    sequence->windowAppeared();
    EXPECT_EQ(store->nxnativePath(), QStringLiteral("/chosen/by/store")); // absent setting: kept
    EXPECT_EQ(store->keysPath(), QStringLiteral("/keys/prod.keys"));
    EXPECT_EQ(guide.startCount(), 1);
    EXPECT_EQ(guide.library(), library.get());
    EXPECT_EQ(Emulators::findMissingAppsCalls(), searches + 1);
    EXPECT_EQ(quit.appState(), appState.get());
    EXPECT_EQ(quit.buildStore(), store.get());
    ASSERT_TRUE(controller->onEvent);

    // Only the Menu button switches to Big Picture.
    for (PadEvent e : kAllPadEvents) {
        // Every pad event except menu is sent first, and none of them turns on bigPicture.
        if (e != PadEvent::menu) controller->onEvent(e);
    }
    EXPECT_FALSE(appState->bigPicture());
    controller->onEvent(PadEvent::menu);
    EXPECT_TRUE(appState->bigPicture());
}

} // namespace
