// Pausing the game's process while the guide is open over it, and resuming it.

#include "guide/GuidePause.h"

#include "guide/GameProcess.h"
#include "guide/GuideCapsule.h"
#include "guide/GuideContext.h"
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
#include <limits>

namespace quelm {

GuidePause::GuidePause(GuideContext& guide)
    : guide_(guide) {}

GuidePause::~GuidePause() {
    stopWatchingCloseRequests();
    thawAllOnExit();
    if (activeObserver_) WindowSystem::shared().removeActiveProcessObserver(*activeObserver_);
}

QString GuidePause::refusedText() {
    return localized(QStringLiteral("The game wasn't paused: Quelm couldn't write down that it paused it."));
}

bool GuidePause::freeze(const RunningApp& app) {
    if (frozenPID_ || !app || app->isTerminated()) return true;
    ProcessPause& pause = ProcessPause::shared();
    // Its helpers are not paused without it.
    if (!pause.pause(app->processIdentifier())) {
        placementLog(QStringLiteral("pause: %1 not stopped").arg(app->processIdentifier()));
        return app->isTerminated();
    }
    frozenPID_ = app->processIdentifier();
    placementLog(QStringLiteral("pause: %1 stopped").arg(*frozenPID_));
    if (LibraryStore* library = guide_.library()) library->launches().gameSeen(app);
    QList<qint64> helpers;
    for (std::int32_t helper : GameProcess::openEmuHelperPIDs(app))
        if (pause.pause(helper)) helpers.append(helper);
    frozenHelpers_ = helpers;
    installObservers();
    watchCloseRequests(*frozenPID_);
    return true;
}

void GuidePause::watchCloseRequests(qint64 pid) {
    stopWatchingCloseRequests();
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return;
    QPointer<GuidePause> self(this);
    closeObserver_ = WindowSystem::shared().addCloseRequestObserver(static_cast<std::int32_t>(pid), [self, pid] {
        if (self) self->closeRequested(pid);
    });
}

void GuidePause::stopWatchingCloseRequests() {
    if (closeObserver_) WindowSystem::shared().removeCloseRequestObserver(*closeObserver_);
    closeObserver_.reset();
}

void GuidePause::closeRequested(qint64 pid) {
    if (frozenPID_ != pid) return;
    placementLog(QStringLiteral("pause: %1 asked to close its window").arg(pid));
    const std::optional<GuideSession>& session = guide_.session();
    if (guide_.panelVisible() && session && session->app && session->app->processIdentifier() == pid)
        resumeGame(session->app);
    else
        thaw(true, [] {});
}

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

void GuidePause::appActivated(std::optional<qint64> pid) {
    if (guide_.returning()) return;
    if (frozenPID_ && pid == frozenPID_ && !guide_.panelVisible()) {
        placementLog(QStringLiteral("pause: %1 came forward without the guide").arg(*pid));
        thaw(false, [] {});
    }
}

void GuidePause::thawAllOnExit() {
    ProcessPause& pause = ProcessPause::shared();
    for (qint64 helper : std::as_const(frozenHelpers_)) pause.resume(helper);
    if (frozenPID_) pause.resume(*frozenPID_);
}

void GuidePause::resumeGame(const RunningApp& app, std::function<void()> then) {
    if (guide_.leaving()) return;
    guide_.setLeaving(true);
    if (ControllerInput* controller = guide_.controller()) controller->overlayHandler = [](PadEvent) {};
    QPointer<GuidePause> self(this);
    auto refocus = [self, app, then] {
        if (self) self->refocusGame(app, then);
    };
    if (!frozenPID_)
        refocus();
    else
        thawWhenReleased(true, quelm::now().addingSeconds(kHeldDeadline), *frozenPID_, refocus);
}

void GuidePause::thaw(bool waitForRelease, std::function<void()> then) {
    if (!frozenPID_) {
        if (then) then();
        return;
    }
    thawWhenReleased(waitForRelease, quelm::now().addingSeconds(kHeldDeadline), *frozenPID_, std::move(then));
}

void GuidePause::thawWhenReleased(bool waitForRelease, const Date& deadline, qint64 pid, std::function<void()> then) {
    QPointer<GuidePause> self(this);
    if (waitForRelease && GameProcess::anyInputHeld() && quelm::now() < deadline) {
        Scheduler::shared().after(kHeldPoll, [self, waitForRelease, deadline, pid, then] {
            if (self) self->thawWhenReleased(waitForRelease, deadline, pid, then);
        });
        return;
    }
    ProcessPause& pause = ProcessPause::shared();
    for (qint64 helper : std::as_const(frozenHelpers_)) pause.resume(helper);
    frozenHelpers_.clear();
    if (frozenPID_ == pid) {
        pause.resume(pid); // not when it ended meanwhile (its id may be reused)
        placementLog(QStringLiteral("pause: %1 runs again").arg(pid));
    }
    frozenPID_.reset();
    stopWatchingCloseRequests();
    briefRun_.reset();
    Scheduler::shared().after(kAfterSignalDelay, [self, then] {
        if (self && then) then();
    });
}

void GuidePause::refocusGame(const RunningApp& app, std::function<void()> then) {
    if (GuidePanel* panel = guide_.panel()) panel->letGo(); // the keyboard goes back to the game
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

void GuidePause::finishResume(std::function<void()> then) {
    guide_.hideMenu();
    guide_.setLeaving(false);
    guide_.restoreRegularPolicy(GuideContext::kPolicyRestoreDelay);
    guide_.capsule().hideCursorOverGame();
    if (then) then();
}

void GuidePause::appTerminated(qint64 pid) {
    if (frozenPID_ != pid) return;
    // The paused game ended: its helpers run on, and its id, free for reuse, is never signalled again.
    ProcessPause::shared().forget(pid);
    frozenPID_.reset();
    stopWatchingCloseRequests();
    briefRun_.reset();
    for (qint64 helper : std::as_const(frozenHelpers_)) ProcessPause::shared().resume(helper);
    frozenHelpers_.clear();
}

bool GuidePause::letRunBriefly(qint64 pid) {
    if (!frozenPID_ || *frozenPID_ != pid) return false;
    if (briefRun_ != pid && !ProcessPause::shared().resume(pid)) return false;
    briefRun_ = pid;
    return true;
}

void GuidePause::endBriefRun(qint64 pid) {
    if (briefRun_ != pid) return;
    briefRun_.reset();
    if (frozenPID_ == pid) ProcessPause::shared().pause(pid);
}

} // namespace quelm
