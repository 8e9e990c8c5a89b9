// The guide's panel: opening it over a game (from the chord, the hot key or the controller hint) and
// closing it, the menu's pad handling, items and subtitles, going back to the program, and the
// controller page's actions.

#include "guide/GuideOverlay.h"

#include "emulators/Emulators.h"
#include "guide/EmulatorMenus.h"
#include "guide/GameProcess.h"
#include "guide/GameWindows.h"
#include "guide/GuidePause.h"
#include "guide/GuidePlacement.h"
#include "guide/GuideQuit.h"
#include "guide/GuideScreenshots.h"
#include "guide/GuideStates.h"
#include "guide/PlacementLog.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/BlockingWaiter.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "switchbuild/BuildStore.h"

#include <QPointer>
#include <limits>

namespace quelm {

namespace {

bool appWindowFullScreen() {
    AppWindows::Window* window = AppWindows::shared().mainWindow();
    // This is false when there is no main window.
    return window && window->isFullScreen();
}

} // namespace

void GuideOverlay::hotKeyPressed() {
    if (controller()) controller()->noteKeyboardInput(); // the guide's hints then show the keys too
    if (holdUntilLibraryRead(HeldPress::hotKey)) return;
    // Unlike toggle, the hot key does nothing when no panel is shown and no game runs.
    if (panelVisible() || (library() && library()->sessions().currentGame())) toggle();
}

void GuideOverlay::toggle() {
    // The order of these checks decides what a press does: a held press, a panel already opening,
    // a leave in progress, the controller hint, the launch question, closing the panel, opening it
    // over a game, and finally Big Picture.
    if (holdUntilLibraryRead(HeldPress::chord)) return;
    if (opening_) return;
    if (shared_->leaving()) {
        if (!quitting_->handedOver()) return; // a resume or a quit is under way; the chord waits for it
        quitting_->abandonQuit(); // the user answers the emulator's question in the guide instead
    }
    // While the controller hint shows, the chord opens the controller page instead of the menu.
    if (capsule_->hintVisible()) {
        openControllerHelp();
        return;
    }
    // While the emulator asks its start-up question, the chord switches to the question (raised, with
    // the keyboard) rather than pausing an emulator that waits for an answer.
    if (const std::optional<qint64> asking = placement_->launchQuestionPID(); asking && !panelVisible()) {
        placement_->showLaunchQuestion(*asking, placement_->launchQuestionName());
        return;
    }
    // A visible panel closes: the session's game resumes, or without a session the panel is only
    // hidden.
    if (panelVisible()) {
        if (session())
            pausing_->resumeGame(session()->app);
        else
            hideMenu();
        return;
    }
    if (library() && library()->sessions().currentGame()) {
        openOverGame(false);
        return;
    }
    // With no game running, the chord brings the program forward in Big Picture.
    AppWindows& windows = AppWindows::shared();
    windows.activateIgnoringOtherApps();
    if (AppWindows::Window* window = windows.mainWindow()) window->makeKeyAndOrderFront();
    if (appState_) appState_->setBigPicture(true);
}

bool GuideOverlay::holdUntilLibraryRead(HeldPress press) {
    // A press is held only while a library is still loading and no panel shows; a visible panel
    // can always be closed at once.
    if (!library() || !library()->loading() || panelVisible()) return false;
    heldPress_ = press; // presses made meanwhile count as one
    return true;
}

void GuideOverlay::releaseHeldPress() {
    // The queued signal fires on every change of loading, so the press is replayed only once
    // loading is false.
    if (!heldPress_ || !library() || library()->loading()) return;
    const HeldPress press = *heldPress_;
    heldPress_.reset();
    // The held press is replayed through its own entry point, so the hot key's keyboard note and
    // checks run again.
    if (press == HeldPress::hotKey)
        hotKeyPressed();
    else
        toggle();
}

void GuideOverlay::showMenu(const GameEntry& game, const RunningApp& app, const Date& start) {
    // Without any of the five stores, the menu is not shown and nothing changes.
    if (!library() || !artwork_ || !appState_ || !store_ || !controller()) return;
    capsule_->hideHUD();
    // The session is set first. Page, selection, confirmation and toast are reset, so every
    // opening starts on the first menu row.
    shared_->setSession(GuideSession{game, app, start});
    UserDefaults::standard().set(QStringLiteral("gettingStarted.menu"), true);
    setPage(GuidePage::menu);
    setSelection(0);
    setConfirmQuit(false);
    setToast(std::nullopt);

    // The panel is made on the first show once a factory is installed. Without a factory it stays
    // null and nothing opens.
    if (!shared_->panel() && panelFactory_) shared_->setPanel(panelFactory_(*this));
    const std::optional<qint64> pid = app ? std::optional<qint64>(app->processIdentifier()) : std::nullopt;
    // When the game's screen cannot be found, or there is no application, an 800 x 600 frame at
    // the origin is used.
    const QRectF screen = GameWindows::screenForGame(pid).value_or(QRectF(0, 0, 800, 600));
    const bool fullScreen = appWindowFullScreen();
    // The panel takes the keyboard in either case: over Big Picture (the program's own window in full
    // screen) the keys would otherwise go on to the paused game.
    if (GuidePanel* panel = shared_->panel()) panel->open(screen, true);

    QPointer<GuideOverlay> self(this);
    // After 0.05 s the panel is ordered to the front again if it is still visible.
    Scheduler::shared().after(kFrontAgainDelay, [self] {
        if (self && self->panelVisible()) self->panel()->orderFront();
    });
    const QString name = app && !app->localizedName().isEmpty() ? app->localizedName() : QStringLiteral("?");
    placementLog(QStringLiteral("menu: open over ") + name + QStringLiteral(", Quelm full screen: ") +
                 logFlag(fullScreen) + QStringLiteral(", policy kept: ") + logFlag(fullScreen));
    // This is logging only: 0.4 s later it records the frontmost application, whether the panel is
    // on the active space, and whether the program is active.
    Scheduler::shared().after(kFrontLogDelay, [self] {
        if (!self) return;
        const bool active = AppWindows::shared().isActive();
        QString front = QStringLiteral("?");
        if (active)
            front = QStringLiteral("Quelm");
        else if (const RunningApp frontmost = RunningApplications::shared().frontmostApplication();
                 frontmost && !frontmost->localizedName().isEmpty())
            front = frontmost->localizedName();
        const bool onSpace = self->panel() && self->panel()->isOnActiveSpace();
        placementLog(QStringLiteral("menu: 0.4 s later, front app: ") + front +
                     QStringLiteral(", panel on active space: ") + logFlag(onSpace) +
                     QStringLiteral(", Quelm active: ") + logFlag(active));
    });
    // While the menu is open, pad events go to handlePad; hideMenu clears the handler.
    controller()->overlayHandler = [self](PadEvent event) {
        if (self) self->handlePad(event);
    };
}

void GuideOverlay::openControllerHelp() {
    // Presses are ignored while an opening is pending. With a game running and no panel, the guide
    // opens over it on the controller page. Otherwise the hint is hidden and, if a game runs, the
    // page switches.
    if (opening_) return;
    if (!panelVisible() && library() && library()->sessions().currentGame()) {
        openOverGame(true);
        return;
    }
    capsule_->hideControllerHint();
    if (library() && library()->sessions().currentGame()) setPage(GuidePage::controller);
}

void GuideOverlay::openOverGame(bool controllerPage) {
    // Without a compositor, what the capsule and the hint covered is drawn again by the game's window
    // once they go: a game paused first would keep their pixels under the panel, and in the picture of
    // the screen the panel takes as it opens (the menu's screenshot). They go first, and the game runs
    // on for a moment.
    if (!capsule_->leaveScreen()) {
        // When the capsule had nothing to take off the screen, the panel opens at once.
        openOverGameNow(controllerPage);
        return;
    }
    // opening_ blocks toggle and openControllerHelp during the 0.1 s delay.
    opening_ = true;
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kCapsuleGoneDelay, [self, controllerPage] {
        if (!self) return;
        self->opening_ = false;
        self->openOverGameNow(controllerPage);
    });
}

void GuideOverlay::openOverGameNow(bool controllerPage) {
    // The checks are repeated because the panel may have opened, or the game ended, during the
    // delay.
    if (!library() || panelVisible()) return;
    const auto first = library()->sessions().currentGame();
    if (!first) return; // it ended meanwhile
    // The game is frozen before the sessions are ticked. The current game is read again after the
    // tick, falling back to the one read before.
    const bool paused = pausing_->freeze(first->app);
    library()->sessions().tick();
    const PlaySessions::CurrentGame current = library()->sessions().currentGame().value_or(*first);
    showMenu(current.game, current.app, current.start);
    // A refused pause still opens the menu, with GuidePause's refusal text as the toast.
    if (!paused) setToast(GuidePause::refusedText());
    // The controller page is set after showMenu, because showMenu resets the page to the menu.
    if (controllerPage) setPage(GuidePage::controller);
}

void GuideOverlay::hideMenu() {
    // The session and selection are kept. Only the panel, the pad handler, the page and the quit
    // confirmation are reset.
    if (GuidePanel* panel = shared_->panel()) panel->orderOut();
    if (controller()) controller()->overlayHandler = nullptr;
    setPage(GuidePage::menu);
    setConfirmQuit(false);
}

QString GuideOverlay::itemSubtitle(GuideItem item) const {
    auto filled = [this](const char* text) {
        // Each text is localized first, then formatted with the session's application name.
        return format(localized(QString::fromUtf8(text)), shared_->sessionAppName());
    };
    switch (item) {
    case GuideItem::resume: return filled("Back to the game in %@");
    case GuideItem::screenshot: return filled("Saved in Pictures → Quelm");
    case GuideItem::info: return filled("Play time, file, emulator");
    case GuideItem::settings: return filled("Applied the next time you play");
    case GuideItem::library: return filled("The game stays paused until you go back to it");
    case GuideItem::quit: return filled("Closes %@");
    case GuideItem::saveState:
    case GuideItem::loadState: break;
    }
    // The save and load rows take their subtitle from the states part.
    return states_->stateSubtitle();
}

void GuideOverlay::handlePad(PadEvent event) {
    const bool back = event == PadEvent::back || event == PadEvent::menu;
    // Without a session nothing can resume, so the panel only hides.
    auto resumeOrHide = [this] {
        if (session())
            pausing_->resumeGame(session()->app);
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
            // The range check keeps a stray selection from indexing past the rows.
            if (selection_ >= 0 && selection_ < rows.size()) activate(rows[selection_]);
        } else if (back) {
            // Back while a quit is armed disarms it and stays on the menu.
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
            // Every event other than back on the settings page goes through nextPulse into
            // settingsPad_.
            settingsPad_ = nextPulse(settingsPad_, event);
            Q_EMIT settingsPadChanged();
        }
        return;
    case GuidePage::controller:
        // Confirm records the setup and resumes, details resumes and then opens the emulator's
        // settings, and back resumes.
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
    // With 8 rows, selection 0 and step -1: -1 % 8 = -1, -1 + 8 = 7, and 7 % 8 = 7, so the
    // selection wraps to the last row. Moving also disarms the quit and clears the toast.
    setSelection(((selection_ + step) % count + count) % count);
    setConfirmQuit(false);
    setToast(std::nullopt);
}

void GuideOverlay::activate(GuideItem item) {
    if (!session()) return;
    // The activated row becomes the selection, whichever way it was activated.
    setSelection(int(items().indexOf(item)));
    // Only quit keeps its confirmation, so its second activation quits.
    if (item != GuideItem::quit) setConfirmQuit(false);
    switch (item) {
    case GuideItem::resume: pausing_->resumeGame(session()->app); return;
    case GuideItem::saveState: states_->saveOrLoadState(true); return;
    case GuideItem::loadState: states_->saveOrLoadState(false); return;
    case GuideItem::screenshot: screenshots_->takeScreenshot(); return;
    case GuideItem::info: setPage(GuidePage::info); return;
    case GuideItem::settings: setPage(GuidePage::settings); return;
    case GuideItem::library: {
        // The game is copied before hiding. The library's record for its id is preferred, and the
        // copy is the fallback.
        const GameEntry sessionGame = session()->game;
        // Returning stays set until bringAppForward stops.
        shared_->setReturning(true);
        hideMenu();
        if (appState_) openGamePage(library() ? library()->game(sessionGame.id).value_or(sessionGame) : sessionGame);
        returnToApp();
        return;
    }
    case GuideItem::quit:
        if (confirmQuit_)
            quitting_->quitCurrentGame();
        else
            setConfirmQuit(true);
        return;
    }
}

void GuideOverlay::returnToApp() {
    // The pointer is shown at once, and the first attempt to come forward follows after 0.15 s.
    capsule_->showCursor();
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kForwardDelay, [self] {
        if (self) self->bringAppForward(1);
    });
}

void GuideOverlay::bringAppForward(int attempt) {
    AppWindows& windows = AppWindows::shared();
    windows.activateIgnoringOtherApps();
    if (AppWindows::Window* window = windows.mainWindow()) window->makeKeyAndOrderFront();
    // It stops once the program is active or at the 10th attempt; attempts are 0.25 s apart, so
    // the last one comes at 2.4 s.
    if (windows.isActive() || attempt >= kForwardAttempts) {
        shared_->setReturning(false);
        return;
    }
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kForwardRetry, [self, attempt] {
        if (self) self->bringAppForward(attempt + 1);
    });
}

void GuideOverlay::confirmControllerSetup() {
    if (session()) {
        // The confirmation is stored under the emulator's id. Without an id nothing is stored, but
        // the game still resumes.
        if (const auto id = Emulators::emulatorID(session()->app))
            UserDefaults::standard().set(QStringLiteral("controllerConfigured.") + *id, true);
        pausing_->resumeGame(session()->app);
    } else {
        hideMenu();
    }
}

void GuideOverlay::resumeToEmulatorSettings() {
    if (!session() || !session()->app) return;
    // The pid is taken before the resume, so the callback does not depend on the session.
    const qint64 pid = session()->app->processIdentifier();
    QPointer<GuideOverlay> self(this);
    pausing_->resumeGame(session()->app, [self, pid] {
        if (self) self->openEmulatorSettings(pid);
    });
}

void GuideOverlay::openEmulatorSettings(qint64 pid) {
    capsule_->showCursor();
    // The pid must fit a positive 32-bit integer; otherwise only the pointer is shown.
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return;
    const auto p = static_cast<std::int32_t>(pid);
    // This runs off the main thread because the 0.4 s wait and the menu press block. The shortcut
    // is sent only when no menu item was pressed.
    runInBackground(this, [p] {
        blockingWait(kSettingsMenuDelay);
        if (EmulatorMenus::pressMenuItemWithPrefix(p, EmulatorMenus::settingsMenuPrefixes())) return;
        // The settings shortcut (Control+comma on this system), typed only while the emulator is in front.
        GameProcess::postKey(p, Keys::comma, Keys::commandFlag);
    });
}

} // namespace quelm
