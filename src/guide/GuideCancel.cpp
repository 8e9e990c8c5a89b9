// Calling a launch off: with the controller's B, the curtain's button or the progress sheet's cancel.

#include "guide/GuideOverlay.h"

#include "emulators/Emulators.h"
#include "emulators/OpenEmuRoad.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "platform/ActivationPolicy.h"
#include "platform/Background.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <limits>

namespace quelm {

bool GuideOverlay::cancelLaunch() {
    if (!library_) return false;
    const std::optional<LibraryStore::Launching> launching = library_->launching();
    if (!curtainVisible() && !launching && !launchQuestionPID_) return false; // B keeps its other meanings

    RunningApp target = placingApp;
    if (!target && launching) target = library_->isRunning(launching->gameID);
    // Through the library, so that an application that comes up after this is ended, not played.
    library_->cancelLaunch();
    launchQuestionPID_.reset();
    placingApp.reset(); // the placement stops at its next look, a question watch at its next poll
    hideCurtain();
    hideHUD();
    if (target && !target->isTerminated()) stopLaunchingApp(target);
    returnToApp();

    GuideHUD capsule;
    capsule.text = localized(QStringLiteral("Launch cancelled"));
    capsule.icon = QStringLiteral("xmark.circle.fill");
    const std::optional<qint64> pid =
        session_ && session_->app ? std::optional<qint64>(session_->app->processIdentifier()) : std::nullopt;
    showHUD(capsule, pid);
    const int token = hudToken_;
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kCancelledToast, [self, token] {
        if (self) self->expireToast(token);
    });
    return true;
}

void GuideOverlay::stopLaunchingApp(const RunningApp& app) {
    const qint64 pid = app->processIdentifier();
    const std::optional<QString> emulator = Emulators::emulatorID(app);
    const bool openEmu = emulator == QString(EmulatorID::openemu);
    if (emulator == QString(EmulatorID::rpcs3)) Emulators::forceTerminate(app); // killed at once
    QPointer<GuideOverlay> self(this);
    runInBackground(
        this,
        [pid, openEmu] {
            if (openEmu && pid > 0 && pid <= std::numeric_limits<std::int32_t>::max() &&
                Emulators::closeWindows(static_cast<std::int32_t>(pid)))
                blockingWait(kOpenEmuStopWait);
        },
        [self, app] {
            if (!self || app->isTerminated()) return;
            RunningApplications::shared().terminate(app);
            runInBackground(
                self.data(), [] { blockingWait(kStopForceAfter); },
                [app] {
                    if (!app->isTerminated()) Emulators::forceTerminate(app);
                });
        });
}

} // namespace quelm
