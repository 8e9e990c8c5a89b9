// Pausing the game's process while the guide is open over it, and resuming it.

#include "guide/GuidePause.h"

#include "guide/GameProcess.h"
#include "guide/GuideCapsule.h"
#include "guide/GuideShared.h"
#include "guide/PlacementLog.h"
#include "guide/WindowControl.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/ProcessPause.h"
#include "platform/Scheduler.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace quelm {

// Holds references only; the window-system observers are installed later, by installObservers on
// the first successful freeze.
GuidePause::GuidePause(GuideShared& shared, GuideCapsule& capsule)
    : shared_(shared),
      capsule_(capsule) {}

// thawAllOnExit runs first, so every paused game and helper gets its resume before the observers
// that watch them are removed.
GuidePause::~GuidePause() {
    thawAllOnExit();
    for (const Paused& game : std::as_const(paused_))
        if (game.closeObserver) WindowSystem::shared().removeCloseRequestObserver(*game.closeObserver);
    if (activeObserver_) WindowSystem::shared().removeActiveProcessObserver(*activeObserver_);
}

QString GuidePause::refusedText() {
    return localized(QStringLiteral("The game wasn't paused: Quelm couldn't write down that it paused it."));
}

// Same order as paused_, which freeze appends to, so this is the order the games were paused.
QList<qint64> GuidePause::pausedPIDs() const {
    QList<qint64> pids;
    for (const Paused& game : paused_) pids.append(game.pid);
    return pids;
}

bool GuidePause::isPaused(qint64 pid) const {
    return std::any_of(paused_.cbegin(), paused_.cend(), [pid](const Paused& game) { return game.pid == pid; });
}

// A null, ended or already paused app needs nothing and counts as success. When the main process
// can't be stopped, the result is true only if the app ended meanwhile. On success the helpers are
// paused too, close requests are watched, and the shared observers are set up.
bool GuidePause::freeze(const RunningApp& app) {
    if (!app || app->isTerminated() || isPaused(app->processIdentifier())) return true;
    const qint64 pid = app->processIdentifier();
    ProcessPause& pause = ProcessPause::shared();
    // Its helpers are not paused without it.
    if (!pause.pause(pid)) {
        placementLog(QStringLiteral("pause: %1 not stopped").arg(pid));
        // An app that ended during the attempt leaves nothing running, so this is not a refusal.
        return app->isTerminated();
    }
    placementLog(QStringLiteral("pause: %1 stopped").arg(pid));
    if (LibraryStore* library = shared_.library()) library->launches().gameSeen(app);
    Paused game;
    game.pid = pid;
    // A helper that fails to pause is left out of `helpers`, so drop never resumes a process this
    // object did not stop.
    for (std::int32_t helper : GameProcess::openEmuHelperPIDs(app))
        if (pause.pause(helper)) game.helpers.append(helper);
    game.closeObserver = watchCloseRequests(pid);
    paused_.append(game);
    installObservers();
    return true;
}

// The window system takes 32-bit ids: a pid outside 1..INT32_MAX gets no observer (nullopt) and
// stays paused without close watching. The QPointer makes the callback do nothing once this object
// is gone.
std::optional<int> GuidePause::watchCloseRequests(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    QPointer<GuidePause> self(this);
    return WindowSystem::shared().addCloseRequestObserver(static_cast<std::int32_t>(pid), [self, pid] {
        if (self) self->closeRequested(pid);
    });
}

// Resumes only the helpers, not the game itself; callers resume or forget the main process. Also
// removes the pid from briefRuns_, so a later endBriefRun won't stop it again.
void GuidePause::drop(qint64 pid) {
    for (qsizetype i = 0; i < paused_.size(); ++i) {
        if (paused_[i].pid != pid) continue;
        const Paused game = paused_.takeAt(i);
        if (game.closeObserver) WindowSystem::shared().removeCloseRequestObserver(*game.closeObserver);
        for (qint64 helper : game.helpers) ProcessPause::shared().resume(helper);
        break;
    }
    briefRuns_.removeAll(pid);
}

// When the shown panel belongs to this very game, the full Resume path runs (panel closes, focus
// returns). Otherwise the game is only thawed, after the pad and keys are let go.
void GuidePause::closeRequested(qint64 pid) {
    if (!isPaused(pid)) return;
    placementLog(QStringLiteral("pause: %1 asked to close its window").arg(pid));
    const std::optional<GuideSession>& session = shared_.session();
    if (shared_.panelVisible() && session && session->app && session->app->processIdentifier() == pid)
        resumeGame(session->app);
    else
        thaw(pid, true, [] {});
}

// Runs once per object (thawWatch_): one active-process observer and one aboutToQuit connection
// serve all paused games until destruction.
void GuidePause::installObservers() {
    if (thawWatch_) return;
    thawWatch_ = true;
    QPointer<GuidePause> self(this);
    activeObserver_ = WindowSystem::shared().addActiveProcessObserver([self](std::optional<std::int32_t> pid) {
        if (self) self->appActivated(pid ? std::optional<qint64>(*pid) : std::nullopt);
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &GuidePause::thawAllOnExit);
}

// This is ignored while the guide is returning, while the panel is shown, or for a process that
// isn't paused. Otherwise the game is thawed without waiting for input to be released.
void GuidePause::appActivated(std::optional<qint64> pid) {
    if (shared_.returning() || shared_.panelVisible() || !pid || !isPaused(*pid)) return;
    placementLog(QStringLiteral("pause: %1 came forward without the guide").arg(*pid));
    thaw(*pid, false, [] {});
}

// Entries stay in paused_, so isPaused still reports these games after the resume.
void GuidePause::thawAllOnExit() {
    ProcessPause& pause = ProcessPause::shared();
    for (const Paused& game : std::as_const(paused_)) {
        for (qint64 helper : game.helpers) pause.resume(helper);
        pause.resume(game.pid);
    }
}

// The leaving flag blocks re-entry until finishResume clears it. Pad events go to a no-op handler
// meanwhile. A null app gives pid 0, which is never paused, so refocusing starts at once.
void GuidePause::resumeGame(const RunningApp& app, std::function<void()> then) {
    if (shared_.leaving()) return;
    shared_.setLeaving(true);
    if (ControllerInput* controller = shared_.controller()) controller->overlayHandler = [](PadEvent) {};
    QPointer<GuidePause> self(this);
    auto refocus = [self, app, then] {
        if (self) self->refocusGame(app, then);
    };
    const qint64 pid = app ? app->processIdentifier() : 0;
    if (!isPaused(pid))
        refocus();
    else
        thawWhenReleased(true, quelm::now().addingSeconds(kHeldDeadline), pid, refocus);
}

void GuidePause::thaw(qint64 pid, bool waitForRelease, std::function<void()> then) {
    if (!isPaused(pid)) {
        if (then) then();
        return;
    }
    thawWhenReleased(waitForRelease, quelm::now().addingSeconds(kHeldDeadline), pid, std::move(then));
}

// While any input is held, this polls every kHeldPoll (0.04 s) up to the deadline fixed by the
// first call. With the 2 s deadline that is about 50 polls; after that the game resumes even with
// keys still down.
void GuidePause::thawWhenReleased(bool waitForRelease, const Date& deadline, qint64 pid, std::function<void()> then) {
    QPointer<GuidePause> self(this);
    if (waitForRelease && GameProcess::anyInputHeld() && quelm::now() < deadline) {
        Scheduler::shared().after(kHeldPoll, [self, waitForRelease, deadline, pid, then] {
            if (self) self->thawWhenReleased(waitForRelease, deadline, pid, then);
        });
        return;
    }
    // The game is checked again here because it may have been resumed or ended during the polls.
    // `then` still runs kAfterSignalDelay later either way.
    if (isPaused(pid)) {
        drop(pid); // its helpers first
        ProcessPause::shared().resume(pid); // not when it ended meanwhile (its id may be reused)
        placementLog(QStringLiteral("pause: %1 runs again").arg(pid));
    }
    Scheduler::shared().after(kAfterSignalDelay, [self, then] {
        if (self && then) then();
    });
}

// The raise goes to a background task and needs a pid that fits 32 bits. finishResume follows
// kFinishResumeDelay (0.15 s) later.
void GuidePause::refocusGame(const RunningApp& app, std::function<void()> then) {
    if (GuidePanel* panel = shared_.panel()) panel->letGo(); // the keyboard goes back to the game
    if (app) {
        RunningApplications::shared().activate(app);
        const qint64 pid = app->processIdentifier();
        runInBackground(this, [pid] {
            if (pid > 0 && pid <= std::numeric_limits<std::int32_t>::max())
                quelm::raiseMainWindow(static_cast<std::int32_t>(pid));
        });
    }
    QPointer<GuidePause> self(this);
    Scheduler::shared().after(kFinishResumeDelay, [self, then] {
        if (self) self->finishResume(then);
    });
}

// Clearing leaving here lets the next resumeGame run; the caller's continuation comes last.
void GuidePause::finishResume(std::function<void()> then) {
    shared_.moves().hideMenu();
    shared_.setLeaving(false);
    capsule_.hideCursorOverGame();
    if (then) then();
}

// forget comes before drop because drop resumes only the helpers.
void GuidePause::appTerminated(qint64 pid) {
    if (!isPaused(pid)) return;
    // The paused game ended: its helpers run on, and its id, free for reuse, is never signalled again.
    ProcessPause::shared().forget(pid);
    drop(pid);
}

// Resumes the process but keeps it in paused_, so isPaused stays true. A repeat call for a pid
// already running briefly sends no second resume and still returns true.
bool GuidePause::letRunBriefly(qint64 pid) {
    if (!isPaused(pid)) return false;
    if (!briefRuns_.contains(pid) && !ProcessPause::shared().resume(pid)) return false;
    if (!briefRuns_.contains(pid)) briefRuns_.append(pid);
    return true;
}

// A pid never passed to letRunBriefly is left alone. A pid that was thawed or ended meanwhile is
// no longer paused, so it is not stopped again.
void GuidePause::endBriefRun(qint64 pid) {
    if (!briefRuns_.removeAll(pid)) return;
    if (isPaused(pid)) ProcessPause::shared().pause(pid);
}

} // namespace quelm
