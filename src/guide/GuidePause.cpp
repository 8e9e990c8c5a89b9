// Opening the guide over a game: the panel, pausing the game's process, closing and resuming it.

#include "guide/GuideOverlay.h"

#include "guide/PlacementLog.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/ActivationPolicy.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/ProcessPause.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "switchbuild/BuildStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace quelm {

namespace {

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

bool appWindowFullScreen() {
    AppWindows::Window* window = AppWindows::shared().mainWindow();
    return window && window->isFullScreen();
}

} // namespace

void GuideOverlay::hotKeyPressed() {
    if (controller_) controller_->noteKeyboardInput(); // the guide's hints then show the keys too
    if (panelVisible() || (library_ && library_->currentGame())) toggle();
}

void GuideOverlay::toggle() {
    if (leaving_) {
        if (!handedOver_) return; // a resume or a quit is under way; the chord waits for it
        abandonQuit(); // the user answers the emulator's question in the guide instead
    }
    if (hintVisible()) {
        openControllerHelp();
        return;
    }
    if (panelVisible()) {
        if (session_)
            resumeGame(session_->app);
        else
            hideMenu();
        return;
    }
    if (library_) {
        if (const auto first = library_->currentGame()) {
            freeze(first->app);
            library_->tick();
            const LibraryStore::CurrentGame current = library_->currentGame().value_or(*first);
            showMenu(current.game, current.app, current.start);
            return;
        }
    }
    AppWindows& windows = AppWindows::shared();
    windows.activateIgnoringOtherApps();
    if (AppWindows::Window* window = windows.mainWindow()) window->makeKeyAndOrderFront();
    if (appState_) appState_->setBigPicture(true);
}

void GuideOverlay::freeze(const RunningApp& app) {
    if (frozenPID_ || !app || app->isTerminated()) return;
    ProcessPause& pause = ProcessPause::shared();
    if (!pause.pause(app->processIdentifier())) return; // its helpers are not paused without it
    frozenPID_ = app->processIdentifier();
    QList<qint64> helpers;
    for (std::int32_t helper : openEmuHelperPIDs(app))
        if (pause.pause(helper)) helpers.append(helper);
    frozenHelpers_ = helpers;
    installPauseObservers();
}

void GuideOverlay::installPauseObservers() {
    if (thawWatch_) return;
    thawWatch_ = true;
    QPointer<GuideOverlay> self(this);
    activeObserver_ = WindowSystem::shared().addActiveProcessObserver([self](std::optional<std::int32_t> pid) {
        if (self) self->appActivated(pid ? std::optional<qint64>(*pid) : std::nullopt);
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &GuideOverlay::thawAllOnExit);
}

void GuideOverlay::appActivated(std::optional<qint64> pid) {
    if (returning_) return;
    if (frozenPID_ && pid == frozenPID_ && !panelVisible()) thaw(false, [] {});
}

void GuideOverlay::thawAllOnExit() {
    ProcessPause& pause = ProcessPause::shared();
    for (qint64 helper : std::as_const(frozenHelpers_)) pause.resume(helper);
    if (frozenPID_) pause.resume(*frozenPID_);
}

void GuideOverlay::showMenu(const GameEntry& game, const RunningApp& app, const Date& start) {
    if (!library_ || !artwork_ || !appState_ || !store_ || !controller_) return;
    hideHUD();
    setSession(GuideSession{game, app, start});
    UserDefaults::standard().set(QStringLiteral("gettingStarted.menu"), true);
    setPage(GuidePage::menu);
    setSelection(0);
    setConfirmQuit(false);
    setToast(std::nullopt);

    if (!panel_ && panelFactory_) panel_ = panelFactory_(*this);
    const std::optional<qint64> pid = app ? std::optional<qint64>(app->processIdentifier()) : std::nullopt;
    const QRectF screen = screenForGame(pid).value_or(QRectF(0, 0, 800, 600));
    const bool fullScreen = appWindowFullScreen();
    if (!fullScreen) ActivationPolicyService::shared().setPolicy(ActivationPolicy::accessory);
    // The panel takes the keyboard in either case: over Big Picture (the program's own window in full
    // screen) the keys would otherwise go on to the paused game.
    if (panel_) panel_->open(screen, true);

    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kFrontAgainDelay, [self] {
        if (self && self->panel_ && self->panel_->isVisible()) self->panel_->orderFront();
    });
    const QString name = app && !app->localizedName().isEmpty() ? app->localizedName() : QStringLiteral("?");
    placementLog(QStringLiteral("menu: open over ") + name + QStringLiteral(", Quelm full screen: ") +
                 yesNo(fullScreen) + QStringLiteral(", policy kept: ") + yesNo(fullScreen));
    Scheduler::shared().after(kFrontLogDelay, [self] {
        if (!self) return;
        const bool active = AppWindows::shared().isActive();
        QString front = QStringLiteral("?");
        if (active)
            front = QStringLiteral("Quelm");
        else if (const RunningApp frontmost = RunningApplications::shared().frontmostApplication();
                 frontmost && !frontmost->localizedName().isEmpty())
            front = frontmost->localizedName();
        const bool onSpace = self->panel_ && self->panel_->isOnActiveSpace();
        placementLog(QStringLiteral("menu: 0.4 s later, front app: ") + front +
                     QStringLiteral(", panel on active space: ") + yesNo(onSpace) + QStringLiteral(", Quelm active: ") +
                     yesNo(active));
    });
    controller_->overlayHandler = [self](PadEvent event) {
        if (self) self->handlePad(event);
    };
}

void GuideOverlay::hideMenu() {
    if (panel_) panel_->orderOut();
    if (controller_) controller_->overlayHandler = nullptr;
    setPage(GuidePage::menu);
    setConfirmQuit(false);
}

void GuideOverlay::resumeGame(const RunningApp& app, std::function<void()> then) {
    if (leaving_) return;
    leaving_ = true;
    if (controller_) controller_->overlayHandler = [](PadEvent) {};
    QPointer<GuideOverlay> self(this);
    auto refocus = [self, app, then] {
        if (self) self->refocusGame(app, then);
    };
    if (!frozenPID_)
        refocus();
    else
        thawWhenReleased(true, quelm::now().addingSeconds(kHeldDeadline), *frozenPID_, refocus);
}

void GuideOverlay::thaw(bool waitForRelease, std::function<void()> then) {
    if (!frozenPID_) {
        if (then) then();
        return;
    }
    thawWhenReleased(waitForRelease, quelm::now().addingSeconds(kHeldDeadline), *frozenPID_, std::move(then));
}

void GuideOverlay::thawWhenReleased(bool waitForRelease, const Date& deadline, qint64 pid, std::function<void()> then) {
    QPointer<GuideOverlay> self(this);
    if (waitForRelease && anyControllerInputHeld() && quelm::now() < deadline) {
        Scheduler::shared().after(kHeldPoll, [self, waitForRelease, deadline, pid, then] {
            if (self) self->thawWhenReleased(waitForRelease, deadline, pid, then);
        });
        return;
    }
    ProcessPause& pause = ProcessPause::shared();
    for (qint64 helper : std::as_const(frozenHelpers_)) pause.resume(helper);
    frozenHelpers_.clear();
    if (frozenPID_ == pid) pause.resume(pid); // not when it ended meanwhile (its id may be reused)
    frozenPID_.reset();
    Scheduler::shared().after(kAfterSignalDelay, [self, then] {
        if (self && then) then();
    });
}

void GuideOverlay::refocusGame(const RunningApp& app, std::function<void()> then) {
    if (panel_) panel_->letGo(); // the keyboard goes back to the game
    if (app) {
        RunningApplications::shared().activate(app);
        const qint64 pid = app->processIdentifier();
        runInBackground(this, [pid] {
            if (pid > 0 && pid <= std::numeric_limits<std::int32_t>::max())
                quelm::raiseMainWindow(static_cast<std::int32_t>(pid));
        });
    }
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kFinishResumeDelay, [self, then] {
        if (self) self->finishResume(then);
    });
}

void GuideOverlay::finishResume(std::function<void()> then) {
    hideMenu();
    leaving_ = false;
    restoreRegularPolicy(kPolicyRestoreDelay);
    hideCursorOverGame();
    if (then) then();
}

} // namespace quelm
