// Quitting a game from the guide, Big Picture or the game page: the polite request, the watcher that
// presses the emulator's confirm button or hands its question to the user, the forced end, and the
// restart from the settings page.

#include "guide/GuideQuit.h"

#include "emulators/Emulators.h"
#include "emulators/OpenEmuRoad.h"
#include "guide/EmulatorMenus.h"
#include "guide/GameWindows.h"
#include "guide/GuideCapsule.h"
#include "guide/GuidePause.h"
#include "guide/GuideShared.h"
#include "guide/GuideStates.h"
#include "guide/PlacementLog.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/Accessibility.h"
#include "platform/Background.h"
#include "platform/BlockingWaiter.h"
#include "platform/ProcessPause.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"

#include <QPointer>
#include <cmath>
#include <limits>

namespace quelm {

namespace {

// Symbol name for the icon of the capsule that asks the user to answer the emulator's question
// (see showQuestionCapsule).
const QString kQuestionIcon = QStringLiteral("questionmark.circle.fill");

// False when the app's emulator cannot be identified, so an unknown application never matches any
// emulator ID.
bool isEmulator(const RunningApp& app, QLatin1StringView id) {
    const std::optional<QString> found = Emulators::emulatorID(app);
    return found && *found == id;
}

// SIGCONT to the application's process group, as the resume sends it; only while it still runs.
void continueProcess(const RunningApp& app) {
    if (app && !app->isTerminated()) ProcessPause::shared().resume(app->processIdentifier());
}

// The polite end request; skipped for a null or already ended application, so calling it twice is
// harmless.
void requestEnd(const RunningApp& app) {
    if (app && !app->isTerminated()) RunningApplications::shared().terminate(app);
}

// Whether the window list can be read: the questions of a closing emulator are seen through it.
bool windowListReadable() {
    // Only whether the list could be read matters: an empty list still counts as readable.
    return WindowSystem::shared().windowList(windowListOnScreenOnly | windowListExcludeDesktopElements).has_value();
}

// What one background probe of a quit reports to the main thread: whether it pressed the
// emulator's confirm button, whether a question appears to be showing, and whether the window list
// could be read at all.
struct Probe {
    bool pressed = false;
    bool questionShowing = false;
    bool seeing = false;
};

} // namespace

GuideQuit::GuideQuit(GuideShared& shared, GuideCapsule& capsule, GuidePause& pausing, GuideStates& states)
    : shared_(shared),
      capsule_(capsule),
      pausing_(pausing),
      states_(states) {}

// Emits only on a real change; nullopt marks no quit under way.
void GuideQuit::setQuitStarted(std::optional<Date> when) {
    if (quitStarted_ == when) return;
    quitStarted_ = when;
    Q_EMIT quitStartedChanged();
}

// Ignored while another quit is running (leaving is set), so a second request cannot start a
// parallel watch; leaving is cleared again only by finishQuit or abandonQuit.
void GuideQuit::quit(const RunningApp& app, const GameEntry& game, std::function<void()> then) {
    if (shared_.leaving() || !app) return;
    shared_.setLeaving(true);
    if (ControllerInput* controller = shared_.controller())
        controller->overlayHandler = [](PadEvent) {}; // pad input is swallowed meanwhile
    shared_.setToast(format(localized(QStringLiteral("Closing %@…")), game.title.toString()));
    quittingTitle_ = game.title.toString();
    setQuitStarted(quelm::now());
    QPointer<GuideQuit> self(this);
    // The termination is requested only after kQuitRequestDelay; self is checked at both stages
    // because the guide may be gone by then.
    auto request = [self, app, then] {
        if (!self) return;
        Scheduler::shared().after(kQuitRequestDelay, [self, app, then] {
            if (self) self->requestTermination(app, then);
        });
    };
    GuidePause& pausing = pausing_;
    // A paused game is first handed to the pause's thaw, with a deadline kHeldDeadline seconds
    // from now and the request to run after it; an unpaused game gets the request at once.
    if (pausing.isPaused(app->processIdentifier()))
        pausing.thawWhenReleased(true, quelm::now().addingSeconds(GuidePause::kHeldDeadline), app->processIdentifier(),
                                 request);
    else
        request();
}

void GuideQuit::requestTermination(const RunningApp& app, std::function<void()> then) {
    // With no toolkit process the ID is 0: no window snapshot is taken, and the watch later
    // neither presses a confirm button nor looks for a question.
    const std::int32_t pid = EmulatorMenus::toolkitPid(app).value_or(0);
    // The windows open before the request, so the watch can tell a question that appears
    // afterwards from the game's own windows.
    quitWindowsBefore_ = pid ? GameWindows::windowNumbers(pid) : QSet<std::uint32_t>();
    QPointer<GuideQuit> self(this);
    // RPCS3 gets no polite request: it is continued and force-ended at once, and the watch below
    // only waits for it to go.
    if (isEmulator(app, EmulatorID::rpcs3)) {
        continueProcess(app);
        Emulators::forceTerminate(app);
    } else if (isEmulator(app, EmulatorID::openemu)) {
        Emulators::prepareOpenEmuDefaults(); // OpenEmu then stops its game without asking
        // Closing OpenEmu's windows and waiting kOpenEmuCloseWait block, so they run off the main
        // thread; the wait happens only when closeWindows reports success, then the end request
        // and the watch follow on the main thread.
        runInBackground(
            this,
            [pid] {
                if (pid && Emulators::closeWindows(pid)) blockingWait(kOpenEmuCloseWait);
            },
            [self, app, then] {
                if (!self) return;
                requestEnd(app);
                self->quitWatchStep(app, quelm::now(), then, 0, true);
            });
        // The watch for OpenEmu starts from the completion above, not from the shared call below.
        return;
    } else if (!Emulators::sendCommand(app, Emulators::EmulatorCommand::quit)) {
        // Its own quit command (RetroArch's) where it takes commands, else the polite request.
        requestEnd(app);
    }
    quitWatchStep(app, quelm::now(), then, 0, true);
}

// One step of the quit watch loop: step, background probe, evaluateQuitStep, then another step
// after kQuitStep. The first step takes a new token and resets the hand-over state; any later step
// whose token is stale stops, which is how a finished or abandoned quit's loop ends.
void GuideQuit::quitWatchStep(const RunningApp& app, const Date& requested, std::function<void()> then, int token,
                              bool first) {
    if (first) {
        token = ++quitToken_;
        handedOver_ = false;
        confirmTries_ = 0;
        questionGoneSince_.reset();
        confirmPressed_ = false;
        // The capsule counts down toward kForceAfter from the request.
        showClosingCapsule(requested, kForceAfter, app);
        scheduleQuitChecks(app, requested, then, token);
    } else if (token != quitToken_) {
        return;
    }
    if (app->isTerminated()) {
        finishQuit(then);
        return;
    }
    const double elapsed = quelm::now().secondsSince(requested);
    // The confirm button is pressed only before the hand-over, once kConfirmAfter seconds have
    // passed, and at most kConfirmTries times; the count rises here on the main thread, before the
    // probe runs.
    const bool mayPress = !handedOver_ && elapsed > kConfirmAfter && confirmTries_ < kConfirmTries;
    if (mayPress) ++confirmTries_;
    const bool openEmu = isEmulator(app, EmulatorID::openemu);
    const std::int32_t pid = EmulatorMenus::toolkitPid(app).value_or(0);
    const QSet<std::uint32_t> before = quitWindowsBefore_;
    QPointer<GuideQuit> self(this);
    runInBackground(
        this,
        [pid, mayPress, openEmu, before] {
            Probe probe;
            // Pressing needs the accessibility permission; without it the probe still looks for a
            // question.
            if (mayPress && pid && AccessibilityService::shared().isProcessTrusted(false))
                probe.pressed = EmulatorMenus::pressQuestionConfirm(pid);
            probe.seeing = windowListReadable();
            // OpenEmu is never treated as asking, since its defaults were set so it stops without
            // a question.
            if (openEmu)
                probe.questionShowing = false;
            else if (!probe.seeing)
                probe.questionShowing = true; // it cannot see: assume the emulator asks
            else
                probe.questionShowing = pid && EmulatorMenus::questionShowing(pid, before);
            return probe;
        },
        [self, app, requested, then, token](Probe probe) {
            if (!self) return;
            // A press is recorded only for the current quit, so a late probe of an older quit
            // cannot shorten a newer quit's force limit.
            if (probe.pressed && token == self->quitToken_) self->confirmPressed_ = true;
            self->evaluateQuitStep(app, requested, then, token, probe.questionShowing, probe.seeing);
        });
}

void GuideQuit::evaluateQuitStep(const RunningApp& app, const Date& requested, std::function<void()> then, int token,
                                 bool questionShowing, bool seeing) {
    if (token != quitToken_) return;
    const double elapsed = quelm::now().secondsSince(requested);
    if (!app->isTerminated()) {
        if (!handedOver_) {
            // A confirmed press shortens the wait before forcing to kForceAfterConfirm. Forcing
            // happens only while no question shows; a question showing past kHandOverAfter is
            // instead handed to the user, once, as handedOver_ then stays set.
            const double limit = confirmPressed_ ? kForceAfterConfirm : kForceAfter;
            if (elapsed > limit && !questionShowing) Emulators::forceTerminate(app);
            if (elapsed > kHandOverAfter && questionShowing) {
                handedOver_ = true;
                // The emulator is brought to the front so its question can take input, and the
                // hand-over itself follows kHandOverDelay later.
                RunningApplications::shared().activate(app);
                QPointer<GuideQuit> self(this);
                Scheduler::shared().after(kHandOverDelay, [self, app, token] {
                    if (self) self->handQuitToUser(app, token);
                });
            }
        } else if (!seeing) {
            // After the hand-over, with the window list unreadable, the quit is given up once
            // kUnseenQuestionLimit seconds have passed since the request.
            if (elapsed > kUnseenQuestionLimit) {
                abandonQuit();
                return;
            }
        } else if (!questionShowing) {
            // The first step without the question starts a timer and swaps to a closing capsule
            // without a countdown; if the game still runs kKeptGameLimit seconds later, the user
            // is taken to have kept it.
            if (!questionGoneSince_) {
                questionGoneSince_ = quelm::now();
                showClosingCapsule(*questionGoneSince_, std::nullopt, app);
            } else if (quelm::now().secondsSince(*questionGoneSince_) > kKeptGameLimit) {
                abandonQuit(); // the user kept the game
                return;
            }
        } else if (questionGoneSince_) {
            questionGoneSince_.reset(); // the question came back
            showQuestionCapsule(app);
        }
    }
    // Rescheduled after every evaluation that did not give up; an ended game is caught at the
    // start of the next step.
    QPointer<GuideQuit> self(this);
    Scheduler::shared().after(kQuitStep, [self, app, requested, then, token] {
        if (self) self->quitWatchStep(app, requested, then, token, false);
    });
}

void GuideQuit::handQuitToUser(const RunningApp& app, int token) {
    if (token != quitToken_) return; // the quit ended within the hand-over's pause
    // The guide's panel goes away so the emulator's question is what the user sees.
    if (GuidePanel* panel = shared_.panel()) panel->orderOut();
    if (ControllerInput* controller = shared_.controller())
        controller->overlayHandler = nullptr; // the pad drives the emulator again
    showQuestionCapsule(app);
}

void GuideQuit::showClosingCapsule(const Date& since, std::optional<double> forceAfter, const RunningApp& app) {
    GuideHUD capsule;
    // quittingTitle_ is the one set by quit, not the application's name.
    capsule.text = format(localized(QStringLiteral("Closing %@…")), quittingTitle_);
    capsule.busy = true;
    capsule.since = since;
    capsule.forceAfter = forceAfter;
    capsule_.showHUD(capsule, app->processIdentifier());
}

void GuideQuit::showQuestionCapsule(const RunningApp& app) {
    GuideHUD capsule;
    capsule.text = format(localized(QStringLiteral("Answer %@'s question to finish quitting")), app->localizedName());
    capsule.icon = kQuestionIcon;
    capsule.busy = true;
    capsule_.showHUD(capsule, app->processIdentifier());
}

void GuideQuit::scheduleQuitChecks(const RunningApp& app, const Date& requested, std::function<void()> then,
                                   int token) {
    QPointer<GuideQuit> self(this);
    const double elapsed = quelm::now().secondsSince(requested);
    for (const double at : {kFirstQuitCheck, kLastQuitCheck}) {
        const bool last = at == kLastQuitCheck;
        Scheduler::shared().after(std::max(0.0, at - elapsed), [self, app, requested, then, token, last] {
            if (self) self->quitCheck(app, requested, then, token, last);
        });
    }
}

void GuideQuit::quitCheck(const RunningApp& app, const Date& requested, std::function<void()> then, int token,
                          bool last) {
    // A hand-over cancels both checks: the user's answer decides, not a kill.
    if (token != quitToken_ || handedOver_) return;
    if (!app->isTerminated()) {
        const QString name = app->localizedName().isEmpty() ? QStringLiteral("?") : app->localizedName();
        const qint64 seconds = qRound64(quelm::now().secondsSince(requested));
        placementLog(QStringLiteral("quit: ") + name + QStringLiteral(" still there after ") +
                     QString::number(seconds) + QStringLiteral(" s, killed"));
        continueProcess(app);
        Emulators::forceTerminate(app); // SIGKILL
    }
    // The first check finishes the quit only once the game has ended; the last finishes it
    // regardless.
    if (last || app->isTerminated()) finishQuit(then);
}

void GuideQuit::finishQuit(std::function<void()> then) {
    // Bumping the token stops every pending step, check and hand-over of this quit.
    ++quitToken_;
    capsule_.hideHUD();
    shared_.moves().hideMenu();
    shared_.setLeaving(false);
    handedOver_ = false;
    shared_.setToast(std::nullopt);
    setQuitStarted(std::nullopt);
    // The library's sessions are ticked before the caller's continuation runs.
    if (LibraryStore* library = shared_.library()) library->sessions().tick();
    if (then) then();
}

// Resets the same state as finishQuit, but the game stays: the menu is left alone, sessions are
// not ticked and the continuation is dropped.
void GuideQuit::abandonQuit() {
    ++quitToken_;
    shared_.setLeaving(false);
    handedOver_ = false;
    shared_.setToast(std::nullopt);
    setQuitStarted(std::nullopt);
    capsule_.hideHUD();
}

void GuideQuit::quitCurrentGame() {
    if (!shared_.session()) return;
    // Copied, since the session may be replaced while the quit runs.
    const GuideSession session = *shared_.session();
    QPointer<GuideQuit> self(this);
    quit(session.app, session.game, [self, session] {
        if (!self) return;
        LibraryStore* library = self->shared_.library();
        // The library's current entry for the game is preferred, falling back to the session's
        // copy when the library is gone or has no such entry.
        const GameEntry game = library ? library->game(session.game.id).value_or(session.game) : session.game;
        self->shared_.moves().openGamePage(game);
        self->shared_.moves().returnToApp();
    });
}

// Does nothing unless the library has the game and it is running; a quit already under way blocks
// it too.
void GuideQuit::quitGame(const QUuid& gameID) {
    LibraryStore* library = shared_.library();
    if (shared_.leaving() || !library) return;
    const RunningApp app = library->sessions().isRunning(gameID);
    const std::optional<GameEntry> game = library->game(gameID);
    if (!app || !game) return;
    if (shared_.panelVisible()) shared_.moves().hideMenu();
    // The quit is the session's: its toast, capsule and the end of the session follow this game.
    shared_.setSession(GuideSession{*game, app, quelm::now()});
    QPointer<GuideQuit> self(this);
    quit(app, *game, [self] {
        if (!self) return;
        if (LibraryStore* library = self->shared_.library()) library->sessions().tick();
        self->shared_.moves().returnToApp();
    });
}

void GuideQuit::restartGame() {
    if (!shared_.session()) return;
    const GuideSession session = *shared_.session();
    QPointer<GuideQuit> self(this);
    // Quits, then relaunches, passing whether a state was saved on to the relaunch.
    auto quitAndRelaunch = [self, session](bool saved) {
        if (!self) return;
        self->quit(session.app, session.game, [self, game = session.game, saved] {
            if (self) self->relaunchAfterQuit(game, saved);
        });
    };
    // A state is saved first when the guide can reach the emulator's save states (its shortcut, or its
    // menu through the accessibility interface).
    GuideStates& states = states_;
    if (!states.canReachSaveStates()) {
        quitAndRelaunch(false);
        return;
    }
    states.saveOrLoadState(true, [self, session, quitAndRelaunch](bool saved) {
        if (!self) return;
        // After the save and kRestartDelay, the restart goes on only if the same game is still the
        // current one; the session is refreshed from the current app and start before quitting.
        Scheduler::shared().after(kRestartDelay, [self, session, quitAndRelaunch, saved] {
            if (!self || !self->shared_.library()) return;
            const auto current = self->shared_.library()->sessions().currentGame();
            if (!current || current->game.id != session.game.id) return; // another game, or none, is in front
            self->shared_.setSession(GuideSession{current->game, current->app, current->start});
            quitAndRelaunch(saved);
        });
    });
}

void GuideQuit::relaunchAfterQuit(const GameEntry& game, bool saved) {
    LibraryStore* library = shared_.library();
    if (!library) return;
    // Relaunches the library's latest entry for the game, falling back to the copy taken before
    // the quit.
    library->launches().launch(library->game(game.id).value_or(game), saved, false);
}

} // namespace quelm
