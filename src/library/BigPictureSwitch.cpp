/*
 * Carries out entering and leaving Big Picture. setBigPicture is the request path: it closes
 * floating windows and then calls applyBigPicture, either at once or after a delay, marking the
 * switch pending in between. applyBigPicture writes the counters, the AppState field, the
 * presentation options and full screen. keepBigPictureFullScreen reasserts these later, and
 * menuOpensBigPicture wraps the request for the pad's Menu button.
 */
#include "library/BigPictureSwitch.h"

#include "library/AppState.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <limits>

namespace quelm {

AppWindows::Window* mainWindow() { return AppWindows::shared().mainWindow(); }

void setBigPicture(AppState& appState, bool on) {
    // A request for the current mode, or any request while a delayed switch is pending, does
    // nothing; leaving skips the closing steps.
    if (on == appState.bigPicture() || appState.bigPictureSwitch().pending) return;
    if (!on) {
        applyBigPicture(appState, false);
        return;
    }
    AppWindows& windows = AppWindows::shared();
    bool wait = false;
    // The need to wait is decided before the closing steps below, because those steps clear the
    // settings this check reads.
    if (AppWindows::Window* window = windows.mainWindow(); window && window->hasAttachedSheet())
        wait = true;
    else if (appState.settings().has_value())
        wait = true;
    else if (windows.anyPopoverVisible())
        wait = true;

    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    appState.setSettings(std::nullopt);
    appState.setControllerTest(false);

    if (!wait) {
        applyBigPicture(appState, true);
        return;
    }
    appState.bigPictureSwitch().pending = true;
    // The guard lets the delayed call do nothing if the state is destroyed within the 0.35 s;
    // pending is cleared before the switch is applied.
    QPointer<AppState> guard(&appState);
    Scheduler::shared().after(kBigPictureCloseDelay, [guard] {
        if (!guard) return;
        guard->bigPictureSwitch().pending = false;
        applyBigPicture(*guard, true);
    });
}

void applyBigPicture(AppState& appState, bool on) {
    // Repeated calls return here, so the counter grows only on a real entry.
    if (on == appState.bigPicture()) return;
    if (on) {
        auto& defaults = UserDefaults::standard();
        defaults.set(QStringLiteral("gettingStarted.bigPicture"), true);
        const qint64 count = defaults.integer(QStringLiteral("statsBigPicture"));
        defaults.set(QStringLiteral("statsBigPicture"), count + 1);
    }
    appState.setBigPicture(on);

    AppWindows& windows = AppWindows::shared();
    windows.setPresentationOptions(on ? kBigPicturePresentation : 0);
    AppWindows::Window* window = windows.mainWindow();
    if (!window) return;
    if (on) {
        // When the window is already full screen, ownsFullScreen stays as it was, so leaving Big
        // Picture will not end a full screen it did not make.
        if (window->isFullScreen()) return;
        windows.activateIgnoringOtherApps();
        window->makeKeyAndOrderFront();
        window->toggleFullScreen();
        appState.bigPictureSwitch().ownsFullScreen = true;
        appState.bigPictureSwitch().switchedAt = now();
    } else if (window->isFullScreen() && appState.bigPictureSwitch().ownsFullScreen) {
        window->toggleFullScreen();
        appState.bigPictureSwitch().ownsFullScreen = false;
        appState.bigPictureSwitch().switchedAt = now();
    }
}

void keepBigPictureFullScreen(AppState& appState) {
    AppWindows& windows = AppWindows::shared();
    if (!appState.bigPicture() || !windows.isActive()) return;
    AppWindows::Window* window = windows.mainWindow();
    if (!window) return;
    if (windows.presentationOptions() != kBigPicturePresentation)
        windows.setPresentationOptions(kBigPicturePresentation);
    // Toggling happens only more than 2 s after switchedAt, which is updated before the toggle.
    if (!window->isFullScreen() &&
        now().secondsSince(appState.bigPictureSwitch().switchedAt) > kBigPictureToggleGuard) {
        appState.bigPictureSwitch().switchedAt = now();
        window->toggleFullScreen();
        appState.bigPictureSwitch().ownsFullScreen = true;
    }
}

std::function<void(PadEvent)> menuOpensBigPicture(AppState& appState) {
    QPointer<AppState> state(&appState);
    return [state](PadEvent event) {
        // Other pad events, and a state that no longer exists, are ignored.
        if (event == PadEvent::menu && state) setBigPicture(*state, true);
    };
}

} // namespace quelm
