// The guide menu's pad handling and items, going back to the program, and the controller page's
// actions.

#include "guide/GuideOverlay.h"

#include "emulators/Emulators.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/ActivationPolicy.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <limits>

namespace quelm {

// The title beginnings that mark the emulator's settings item, handed to pressMenuItemWithPrefix.
// They cover English and French wordings, each with either the ellipsis character or three dots,
// plus a bare "config". The static list is built on the first call, and a reference to it is
// returned.
const QStringList& GuideOverlay::settingsMenuPrefixes() {
    static const QStringList prefixes = {
        QStringLiteral("settings…"),    QStringLiteral("preferences…"), QStringLiteral("réglages…"),
        QStringLiteral("préférences…"), QStringLiteral("settings..."),  QStringLiteral("preferences..."),
        QStringLiteral("configure…"),   QStringLiteral("configure..."), QStringLiteral("config"),
    };
    return prefixes;
}

// Back and menu both count as back on every page. On the menu page, a back press while a quit is
// armed only disarms it, so it takes a second back to leave the menu.
void GuideOverlay::handlePad(PadEvent event) {
    const bool back = event == PadEvent::back || event == PadEvent::menu;
    // Without a session there is no game to resume, so the panel is only hidden.
    auto resumeOrHide = [this] {
        if (session_)
            resumeGame(session_->app);
        else
            hideMenu();
    };
    switch (page_) {
    case GuidePage::menu:
        if (event == PadEvent::up) {
            moveSelection(-1);
        } else if (event == PadEvent::down) {
            moveSelection(+1);
        } else if (event == PadEvent::confirm) {
            const QList<GuideItem>& rows = items();
            // The bounds check keeps an out-of-range selection from indexing the rows.
            if (selection_ >= 0 && selection_ < rows.size()) activate(rows[selection_]);
        } else if (back) {
            if (confirmQuit_)
                setConfirmQuit(false);
            else
                resumeOrHide();
        }
        return;
    case GuidePage::info:
        if (back) setPage(GuidePage::menu);
        return;
    case GuidePage::settings:
        if (back) {
            setPage(GuidePage::menu);
        } else {
            // On the settings page, every event other than back is folded into settingsPad_ by
            // nextPulse, and the signal is emitted each time.
            settingsPad_ = nextPulse(settingsPad_, event);
            Q_EMIT settingsPadChanged();
        }
        return;
    // Confirm records the controller setup and resumes. Details resumes and then opens the
    // emulator's settings. Back resumes without recording anything.
    case GuidePage::controller:
        if (event == PadEvent::confirm)
            confirmControllerSetup();
        else if (event == PadEvent::details)
            resumeToEmulatorSettings();
        else if (back)
            resumeOrHide();
        return;
    }
}

void GuideOverlay::moveSelection(int step) {
    const int count = int(items().size());
    // The extra + count keeps the result non-negative, because % can give a negative value in C++.
    // With 8 rows, selection 0 and step -1: -1 % 8 = -1, then -1 + 8 = 7, then 7 % 8 = 7, so the
    // selection wraps to the last row. With selection 7 and step +1, it wraps to 0.
    setSelection(((selection_ + step) % count + count) % count);
    setConfirmQuit(false);
    setToast(std::nullopt);
}

void GuideOverlay::activate(GuideItem item) {
    if (!session_) return;
    setSelection(int(items().indexOf(item)));
    // Only the quit row keeps its confirmation, so activating it a second time quits.
    if (item != GuideItem::quit) setConfirmQuit(false);
    switch (item) {
    case GuideItem::resume: resumeGame(session_->app); return;
    case GuideItem::saveState: saveOrLoadState(true); return;
    case GuideItem::loadState: saveOrLoadState(false); return;
    case GuideItem::screenshot: takeScreenshot(); return;
    case GuideItem::info: setPage(GuidePage::info); return;
    case GuideItem::settings: setPage(GuidePage::settings); return;
    case GuideItem::library: {
        // The game is copied before the menu hides. The library's current record for its id is
        // preferred, and the copy is the fallback.
        const GameEntry sessionGame = session_->game;
        returning_ = true;
        hideMenu();
        if (appState_) openGamePage(library_ ? library_->game(sessionGame.id).value_or(sessionGame) : sessionGame);
        returnToApp();
        return;
    }
    case GuideItem::quit:
        if (confirmQuit_)
            quitCurrentGame();
        else
            setConfirmQuit(true);
        return;
    }
}

void GuideOverlay::returnToApp() {
    showCursor();
    ActivationPolicyService::shared().setPolicy(ActivationPolicy::regular);
    QPointer<GuideOverlay> self(this);
    // The first attempt comes after kForwardDelay (0.15 s). The QPointer makes a callback that
    // fires after the guide is destroyed do nothing.
    Scheduler::shared().after(kForwardDelay, [self] {
        if (self) self->bringAppForward(1);
    });
}

void GuideOverlay::bringAppForward(int attempt) {
    AppWindows& windows = AppWindows::shared();
    windows.activateIgnoringOtherApps();
    if (AppWindows::Window* window = windows.mainWindow()) window->makeKeyAndOrderFront();
    // returning_ is cleared once the program is active or after the 10th attempt. Attempt 1 runs
    // at 0.15 s and attempt 10 at 0.15 + 9 × 0.25 = 2.4 s.
    if (windows.isActive() || attempt >= kForwardAttempts) {
        returning_ = false;
        return;
    }
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kForwardRetry, [self, attempt] {
        if (self) self->bringAppForward(attempt + 1);
    });
}

void GuideOverlay::confirmControllerSetup() {
    if (session_) {
        // The confirmation is stored per emulator. Without an emulator id nothing is stored, but
        // the game still resumes.
        if (const auto id = Emulators::emulatorID(session_->app))
            UserDefaults::standard().set(QStringLiteral("controllerConfigured.") + *id, true);
        resumeGame(session_->app);
    } else {
        hideMenu();
    }
}

void GuideOverlay::resumeToEmulatorSettings() {
    if (!session_ || !session_->app) return;
    // The pid is taken before the resume, so the callback does not read the session.
    const qint64 pid = session_->app->processIdentifier();
    QPointer<GuideOverlay> self(this);
    resumeGame(session_->app, [self, pid] {
        if (self) self->openEmulatorSettings(pid);
    });
}

void GuideOverlay::openEmulatorSettings(qint64 pid) {
    showCursor();
    // The pid must fit a positive 32-bit integer before it is narrowed; otherwise only the pointer
    // is shown.
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return;
    const auto p = static_cast<std::int32_t>(pid);
    // This runs in the background because the wait and the menu press block. It waits 0.4 s, tries
    // the settings menu item, and sends the shortcut only when no item was pressed.
    runInBackground(this, [p] {
        blockingWait(kSettingsMenuDelay);
        if (pressMenuItemWithPrefix(p, settingsMenuPrefixes())) return;
        // The settings shortcut (Control+comma on this system), typed only while the emulator is in front.
        postKey(p, Keys::comma, Keys::commandFlag);
    });
}

} // namespace quelm
