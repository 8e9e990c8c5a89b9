/*
 * Drives the window root's start-up. The constructor sets the splash and banner flags from the
 * settings. windowAppeared does the work that needs the stores each time the content is shown.
 * splashDone, closeXboxBanner and the scheduled afterIntro move through the chain splash, banner,
 * then tour or reminder. Each flag setter emits its signal only on a real change.
 */
#include "app/StartupSequence.h"

#include "app/AppQuit.h"
#include "emulators/Emulators.h"
#include "feedback/SetupReminder.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryStore.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/FolderOrganizer.h"
#include "switchbuild/BuildStore.h"

namespace quelm {

StartupSequence::StartupSequence(QObject* parent)
    : QObject(parent) {
    const auto& defaults = UserDefaults::standard();
    const bool skipLogo = defaults.boolValue(QStringLiteral("skipLogoIntro"));
    showSplash_ = !skipLogo;
    // With the logo shown, the banner starts hidden and splashDone turns it on later. With the
    // logo skipped, it shows at once unless it is also skipped.
    showXboxBanner_ = skipLogo && !defaults.boolValue(QStringLiteral("skipXboxBanner"));
}

void StartupSequence::setShowSplash(bool on) {
    if (showSplash_ == on) return;
    showSplash_ = on;
    Q_EMIT showSplashChanged(on);
}

void StartupSequence::setShowXboxBanner(bool on) {
    if (showXboxBanner_ == on) return;
    showXboxBanner_ = on;
    Q_EMIT showXboxBannerChanged(on);
}

void StartupSequence::setShowSetupReminder(bool on) {
    if (showSetupReminder_ == on) return;
    showSetupReminder_ = on;
    Q_EMIT showSetupReminderChanged(on);
}

void StartupSequence::readBuildPaths() {
    auto& defaults = UserDefaults::standard();
    if (BuildStore* store = stores_.buildStore) {
        // A path is written only when the setting exists and differs from the store's value.
        if (auto path = defaults.string(QStringLiteral("nxnativePath")); path && *path != store->nxnativePath())
            store->setNxnativePath(*path);
        if (auto keys = defaults.string(QStringLiteral("keysPath")); keys && *keys != store->keysPath())
            store->setKeysPath(*keys);
    }
}

void StartupSequence::windowAppeared() {
    if (stores_.library && stores_.organizer) {
        // A rename put off while the organiser was busy (the start-up recovery) happens when it is done.
        connect(stores_.organizer, &FolderOrganizer::legacyFolderRenamed, this, &StartupSequence::readBuildPaths,
                Qt::UniqueConnection);
        stores_.organizer->renameLegacy(*stores_.library);
    }
    readBuildPaths();
    Emulators::findMissingApps();
    if (stores_.guide)
        stores_.guide->start(stores_.library, stores_.artwork, stores_.appState, stores_.buildStore,
                             stores_.controller);
    if (stores_.quit) {
        stores_.quit->setStores(stores_.appState, stores_.buildStore);
        stores_.quit->setLibrary(stores_.library);
    }
    // While Big Picture is shown (the content is built again on a language change) its screen keeps
    // the controller.
    if (stores_.controller && stores_.appState && !stores_.appState->bigPicture())
        stores_.controller->onEvent = menuOpensBigPicture(*stores_.appState);
    // With neither splash nor banner there is no close event to start the chain, so the last step
    // is scheduled from here.
    if (!showSplash_ && !showXboxBanner_) afterIntroIn(kAfterIntroWithoutBanners);
}

void StartupSequence::afterIntroIn(double seconds) {
    // The delay is never cancelled. The weak pointer turns a step that fires after the sequence is
    // destroyed into a no-op.
    QPointer<StartupSequence> self(this);
    Scheduler::shared().after(seconds, [self] {
        if (self) self->afterIntro();
    });
}

void StartupSequence::splashDone() {
    // This ignores a second or late `done` once the splash is already hidden.
    if (!showSplash_) return;
    setShowSplash(false);
    if (UserDefaults::standard().boolValue(QStringLiteral("skipXboxBanner"))) {
        // The banner is never drawn; the chain goes on as if it had closed.
        afterIntroIn(kAfterIntroAfterBanner);
    } else {
        setShowXboxBanner(true);
    }
}

void StartupSequence::closeXboxBanner() {
    if (!showXboxBanner_) return;
    setShowXboxBanner(false);
    afterIntroIn(kAfterIntroAfterBanner);
}

void StartupSequence::afterIntro() {
    const auto& defaults = UserDefaults::standard();
    // An unfinished onboarding starts the tour. Otherwise the reminder shows unless AppState
    // already marks it shown or the setting hides it.
    if (!defaults.boolValue(QStringLiteral("onboardingDone"))) {
        if (stores_.appState) stores_.appState->setOnboarding(true);
    } else if (!(stores_.appState && stores_.appState->setupReminderShown()) &&
               !defaults.boolValue(QStringLiteral("hideSetupReminder"))) {
        setShowSetupReminder(true);
    }
}

void StartupSequence::tourFinished() {
    UserDefaults::standard().set(QStringLiteral("onboardingDone"), true);
    // Marking the reminder as shown keeps a later afterIntro from showing it right after the tour.
    if (stores_.appState) stores_.appState->setSetupReminderShown(true);
    if (stores_.controller) stores_.controller->overlayHandler = nullptr;
    if (stores_.appState) stores_.appState->setOnboarding(false);
}

} // namespace quelm
