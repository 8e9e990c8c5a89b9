// Placing a launched game's window: on the screen of the program's window when there are several, in
// full screen, under the calibration curtain; a question the game asks at start is handed to the user.
// The worker runs in the background and blocks there between its looks; it asks the main thread for
// the placement's state and hands its changes to it.

#include "guide/GuidePlacement.h"

#include "emulators/Emulators.h"
#include "emulators/OpenEmuRoad.h"
#include "guide/EmulatorMenus.h"
#include "guide/GameWindows.h"
#include "guide/GuideCapsule.h"
#include "guide/GuideShared.h"
#include "guide/PlacementLog.h"
#include "guide/WindowControl.h"
#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/BlockingWaiter.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <algorithm>
#include <limits>
#include <utility>

namespace quelm {

namespace {

// Runs `fn` on the main thread later (from any thread); nothing once the guide is gone.
void onMain(const QPointer<GuidePlacement>& guide, std::function<void(GuidePlacement&)> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    postTo(app, [guide, fn = std::move(fn)] {
        if (guide) fn(*guide);
    });
}

// What a worker needs, taken on the main thread.
struct Placement {
    QPointer<GuidePlacement> guide;
    std::shared_ptr<std::atomic<bool>> gone;
    RunningApp app;
    std::int32_t pid = 0;
    std::optional<QRectF> target;
    bool wantFull = false;
    bool curtain = false;
    QString name; // "?" when the application has none
    QString questionName; // empty when it has none
    // The emulator's windows seen before its game window covered the screen (its own, no question);
    // read and written by the placement's background work only.
    std::shared_ptr<QSet<std::uint32_t>> known = std::make_shared<QSet<std::uint32_t>>();

    bool over() const { return app->isTerminated() || gone->load(); }

    // Asks the main thread and waits for its answer; `fallback` once the guide is gone (also while
    // waiting: a program on its way out answers no more questions).
    template <class T>
    T ask(std::function<T(GuidePlacement&)> question, T fallback) const {
        QCoreApplication* application = QCoreApplication::instance();
        if (gone->load() || !application) return fallback;
        if (isMainThread()) return guide ? question(*guide) : fallback;
        auto answer = std::make_shared<T>(fallback);
        auto answered = std::make_shared<QSemaphore>();
        QPointer<GuidePlacement> g = guide;
        postTo(application, [g, question, answer, answered] {
            if (g) *answer = question(*g);
            answered->release();
        });
        while (!answered->tryAcquire(1, 100))
            if (gone->load()) return fallback;
        return *answer;
    }
    // Waits `seconds` in steps of at most a second, no longer once the guide is gone.
    void wait(double seconds) const {
        while (seconds > 0 && !gone->load()) {
            const double step = std::min(seconds, 1.0);
            blockingWait(step);
            seconds -= step;
        }
    }
    bool stillPlacing() const {
        const std::int32_t p = pid;
        return ask<bool>([p](GuidePlacement& g) { return g.placingApp && g.placingApp->processIdentifier() == p; },
                         false);
    }
};

bool windowSystemConnected() { return WindowSystem::shared().windowList(windowListAll).has_value(); }

// A question the game asks at start: watched until it is answered or the launch is cancelled. True
// when there was one.
bool handLaunchQuestion(const Placement& p) {
    if (!windowSystemConnected()) return false;
    EmulatorMenus::noteWindowsBeforeFullScreen(p.pid, *p.known);
    if (!EmulatorMenus::launchQuestionShowing(p.pid, *p.known)) return false;
    // The guide's quit presses the confirm button of its game's closing question, or hands it over, itself.
    const std::int32_t quitting = p.pid;
    if (p.ask<bool>([quitting](GuidePlacement& g) { return g.quitByGuide(quitting); }, false)) return false;
    // Its window, as the window list shows it (the accessibility interface names no window). One that
    // names no owner becomes the game window's modal window: the window manager keeps it above the game,
    // and when the emulator brings its game forward the keyboard stays with the question.
    const std::optional<EmulatorMenus::QuestionWindows> asked = EmulatorMenus::questionWindows(p.pid, *p.known);
    const std::optional<WindowListEntry> window = asked ? std::optional(asked->question) : std::nullopt;
    if (asked) WindowSystem::shared().keepAboveOwner(asked->question.number, asked->game.number);
    placementLog(p.questionName + QStringLiteral(" asks a question: handed over"));
    const qint64 pid = p.pid;
    const QString name = p.questionName;
    const std::optional<std::uint32_t> number = window ? std::optional(window->number) : std::nullopt;
    const QString title = window ? window->title : QString();
    onMain(p.guide, [pid, name, number, title](GuidePlacement& g) { g.showLaunchQuestion(pid, name, number, title); });
    int fronts = 0;
    while (!p.over()) {
        blockingWait(GuidePlacement::kQuestionPoll);
        if (!EmulatorMenus::launchQuestionShowing(p.pid, *p.known)) break;
        if (!p.ask<bool>([pid](GuidePlacement& g) { return g.launchQuestionPID() == pid; }, false)) break;
        // The emulator brings its own game window over its question as the game comes up: the question
        // is put back in front with the keyboard (not when the player went to another program).
        WindowSystem& windows = WindowSystem::shared();
        const std::optional<EmulatorMenus::QuestionWindows> now = EmulatorMenus::questionWindows(p.pid, *p.known);
        const std::optional<WindowListEntry> asking = now ? std::optional(now->question) : std::nullopt;
        if (now && (!window || now->question.number != window->number))
            windows.keepAboveOwner(now->question.number, now->game.number); // another question
        if (asking && fronts < GuidePlacement::kQuestionFronts && windows.activeProcess() == p.pid &&
            windows.hasKeyboard(asking->number) == false) {
            windows.raise(asking->number);
            windows.focus(asking->number);
            ++fronts;
        }
    }
    const std::optional<QRectF> target = p.target;
    const RunningApp app = p.app;
    p.ask<bool>(
        [pid, target, app](GuidePlacement& g) {
            g.endLaunchQuestion(pid, target, app);
            return true;
        },
        false);
    return true;
}

// The move tries of one look: true when the window was placed (three good checks in a row).
bool moveAndFullScreen(const Placement& p) {
    double deadline = blockingClock() + GuidePlacement::kMoveTriesLimit;
    double lastFullScreenTry = -std::numeric_limits<double>::infinity();
    int tries = 0;
    int goodChecks = 0;
    bool moved = false;
    while (blockingClock() < deadline) {
        // Moves, raises and full screen go through the window manager: they need its connection only.
        if (p.over() || !windowSystemConnected()) return false;
        if (handLaunchQuestion(p)) {
            deadline = blockingClock() + GuidePlacement::kMoveTriesLimit;
            goodChecks = 0;
            continue;
        }
        const auto state = WindowControl::gameWindowState(p.pid, p.target);
        if (!state || state->size.width() < 500 || state->size.height() < 300) {
            blockingWait(GuidePlacement::kSmallWindowPoll);
            goodChecks = 0;
            continue;
        }
        if (!state->onTarget) {
            placementLog(QStringLiteral("move window ") + describe(state->size) + QStringLiteral(" to ") +
                         describe(*p.target));
            WindowControl::moveWindowToScreen(p.pid, *p.target, false);
            blockingWait(GuidePlacement::kAfterMove);
            moved = true;
            goodChecks = 0;
            continue;
        }
        if (state->fullScreen || !p.wantFull) {
            if (++goodChecks >= GuidePlacement::kGoodChecks) return true;
            blockingWait(GuidePlacement::kGoodCheckPoll);
            continue;
        }
        if (blockingClock() - lastFullScreenTry > GuidePlacement::kFullScreenInterval) {
            if (tries > 0 || moved) WindowControl::activateAndRaise(p.pid);
            const std::int32_t pid = p.pid;
            const bool active = p.ask<bool>([pid](GuidePlacement&) { return handOverActivationChecked(pid); }, false);
            blockingWait(active ? 0.3 : 0.6);
            const int way = tries % 3;
            placementLog(QStringLiteral("full screen ") + describe(state->size) + QStringLiteral(" try ") +
                         QString::number(tries + 1) + QStringLiteral(" way ") + QString::number(way) +
                         QStringLiteral(" (game active: ") + logFlag(active) + QStringLiteral(", moved: ") +
                         logFlag(moved) + QStringLiteral(")"));
            // Way 1 looks for the emulator's full-screen menu item (through the accessibility bus) and falls
            // back to the request; way 2 sends the request once more rather than a key stroke that an
            // emulator may have bound to something else.
            if (way != 1 || !EmulatorMenus::pressFullScreenMenuItem(p.pid))
                WindowControl::enterFullScreenByAttribute(p.pid);
            lastFullScreenTry = blockingClock();
            ++tries;
        }
        blockingWait(GuidePlacement::kGoodCheckPoll);
        goodChecks = 0;
    }
    return false;
}

// Watches for a question of the emulator's own until `until` (a clock time), handing each to the user.
void watchForQuestions(const Placement& p, double until) {
    if (!windowSystemConnected()) return;
    while (blockingClock() < until && !p.over()) {
        if (handLaunchQuestion(p)) continue; // answered: another may follow
        blockingWait(GuidePlacement::kQuestionPoll);
    }
}

// Waits for the game's first window, handing a question asked meanwhile to the user; answers the clock
// time it came (or the wait gave up).
double waitForFirstWindow(const Placement& p) {
    double start = blockingClock();
    while (!WindowControl::gameWindowState(p.pid, p.target)) {
        // Without a window system there is no window to wait for.
        if (blockingClock() - start >= GuidePlacement::kFirstWindowLimit || p.over() || !windowSystemConnected()) break;
        if (handLaunchQuestion(p)) start = blockingClock();
        blockingWait(GuidePlacement::kFirstWindowPoll);
    }
    return blockingClock();
}

// A fresh launch whose window needs no placing (it made itself full screen): its questions and errors
// are still watched, from its start until a while after its first window.
void watchCloses(const Placement& p, bool on) {
    const qint64 pid = p.pid;
    onMain(p.guide, [pid, on](GuidePlacement& g) {
        if (on)
            g.watchCloseRequests(pid);
        else
            g.stopWatchingCloseRequests(pid);
    });
}

void questionWorker(const Placement& p) {
    const double firstWindow = waitForFirstWindow(p);
    watchCloses(p, true);
    watchForQuestions(p, firstWindow + GuidePlacement::kQuestionWatch);
    watchCloses(p, false);
}

void placementWorker(const Placement& p) {
    // The first window.
    const double firstWindow = waitForFirstWindow(p);
    watchCloses(p, true);
    // Three looks.
    bool worked = false;
    const double delays[] = {0, 5, 8};
    for (int look = 1; look <= 3; ++look) {
        if (look > 1 && !windowSystemConnected()) break; // nothing a later look could see
        p.wait(delays[look - 1]);
        if (p.over() || !p.stillPlacing()) break;
        if (look != 1 || !p.curtain) {
            const auto state = WindowControl::gameWindowState(p.pid, p.target);
            if (!state || (state->onTarget && (state->fullScreen || !p.wantFull))) continue;
            if (p.target) {
                const QRectF target = *p.target;
                onMain(p.guide, [target](GuidePlacement& g) { g.showCurtain(target); });
            }
        }
        const bool placed = moveAndFullScreen(p);
        placementLog(p.name + QStringLiteral(" look ") + QString::number(look) + QStringLiteral(": ") +
                     (placed ? QStringLiteral("placed") : QStringLiteral("gave up")));
        worked = true;
        blockingWait(GuidePlacement::kAfterLook);
        const RunningApp app = p.app;
        onMain(p.guide, [app](GuidePlacement& g) { g.bringGameForward(app, 1); });
    }
    // A question or an error the emulator shows a little later is still handed to the user.
    watchForQuestions(p, firstWindow + GuidePlacement::kQuestionWatch);
    watchCloses(p, false);
    const RunningApp app = p.app;
    onMain(p.guide, [app, worked](GuidePlacement& g) {
        if (app->isTerminated() && !worked && g.placingApp &&
            g.placingApp->processIdentifier() == app->processIdentifier())
            g.hideCurtain();
        g.forgetPlacingApp(app);
    });
}

} // namespace

GuideCurtain::~GuideCurtain() = default;

std::optional<qint64> GuidePlacement::launchQuestionPID() const { return shared_.launchQuestionPID(); }

QString GuidePlacement::launchQuestionName() const {
    return shared_.launchQuestionPID() ? launchQuestionName_ : QString();
}

GuidePlacement::GuidePlacement(GuideShared& shared, GuideCapsule& capsule)
    : shared_(shared),
      capsule_(capsule) {
    // Background placement steps stop asking the main thread once the program is on its way out.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [gone = gone_] { gone->store(true); });
}

GuidePlacement::~GuidePlacement() {
    gone_->store(true);
    for (const int token : std::as_const(closeWatches_)) WindowSystem::shared().removeCloseRequestObserver(token);
}

void GuidePlacement::place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain) {
    if (!app || app->processIdentifier() <= 0 || app->processIdentifier() > std::numeric_limits<std::int32_t>::max())
        return;
    const std::optional<QRectF> target =
        ScreenService::shared().screenCount() < 2 ? std::nullopt : GameWindows::appScreenBounds();
    const bool wantFull = fullScreenWanted && !alreadyFullScreen;
    Placement p;
    p.guide = this;
    p.gone = gone_;
    p.app = app;
    p.pid = static_cast<std::int32_t>(app->processIdentifier());
    p.target = target;
    p.wantFull = wantFull;
    p.curtain = curtain;
    p.questionName = app->localizedName();
    p.name = p.questionName.isEmpty() ? QStringLiteral("?") : p.questionName;
    if (!target && !wantFull) {
        // Nothing to place; a fresh launch still has its emulator's questions and errors watched.
        if (curtain) runInBackground(this, [p] { questionWorker(p); });
        return;
    }
    if (curtain && target) showCurtain(*target);
    placingApp = app;
    placementLog(QStringLiteral("start ") + p.name + QStringLiteral(" pid ") + QString::number(p.pid) +
                 QStringLiteral(" target ") + (target ? describe(*target) : QStringLiteral("-")) +
                 QStringLiteral(" wantFull ") + logFlag(wantFull));
    runInBackground(this, [p] { placementWorker(p); });
}

void GuidePlacement::showLaunchQuestion(qint64 pid, const QString& name, std::optional<std::uint32_t> window,
                                        const QString& title) {
    const bool again = shared_.launchQuestionPID() == pid; // the chord brings a question handed over back
    shared_.setLaunchQuestionPID(pid);
    launchQuestionName_ = name;
    if (window)
        launchQuestionWindow_ = window;
    else if (!again)
        launchQuestionWindow_.reset();
    hideCurtain();
    RunningApp app;
    for (const RunningApp& running : RunningApplications::shared().runningApplications())
        if (running && running->processIdentifier() == pid) app = running;
    if (app) RunningApplications::shared().activate(app);
    if (!again) {
        launchQuestionAbout_ = closing_.contains(pid) ? QuestionAbout::quitting : QuestionAbout::starting;
        // Its emulator's report that it could not load the game, before the game showed: the start ends
        // once the report is answered.
        launchFailureReported_ = launchQuestionAbout_ == QuestionAbout::starting && app &&
                                 Emulators::isFailureReport(app, title) && !showsGame(app);
        // The time the question waits for its answer is no play time.
        if (LibraryStore* library = shared_.library(); library && app) library->sessions().holdPlayTime(app, true);
    }
    // The question's own window above everything (the emulator's full-screen window included), with
    // the keyboard: the window handed over, else the dialog the window list shows now.
    WindowSystem& windows = WindowSystem::shared();
    std::optional<std::uint32_t> question = launchQuestionWindow_;
    if (const auto p = EmulatorMenus::toolkitPid(pid); p && (!question || !windows.windowSize(*question)))
        if (const std::optional<WindowListEntry> entry = EmulatorMenus::questionWindow(*p)) question = entry->number;
    if (question) {
        windows.raise(*question);
        windows.focus(*question);
    }
    showQuestionCapsule(pid);
}

QString GuidePlacement::questionText(QuestionAbout about, const QString& name) {
    return format(localized(about == QuestionAbout::quitting
                                ? QStringLiteral("Answer %@'s question to finish quitting")
                                : QStringLiteral("Answer %@'s question to start the game")),
                  name);
}

void GuidePlacement::showQuestionCapsule(qint64 pid) {
    GuideHUD capsule;
    capsule.text = questionText(launchQuestionAbout_, launchQuestionName_);
    capsule.icon = QStringLiteral("questionmark.circle.fill");
    capsule.busy = true;
    // B calls off a launch only: a game being closed has no launch to cancel.
    if (launchQuestionAbout_ == QuestionAbout::starting)
        capsule.detail = localized(QStringLiteral("B: cancel the launch"));
    capsule_.showHUD(capsule, pid);
}

void GuidePlacement::gameClosing(qint64 pid, bool byGuide) {
    closing_.insert(pid, closing_.value(pid, false) || byGuide);
    if (shared_.launchQuestionPID() != pid || launchQuestionAbout_ == QuestionAbout::quitting) return;
    // A question handed over as the game's start-up question is, from now on, the question to quit.
    launchQuestionAbout_ = QuestionAbout::quitting;
    launchFailureReported_ = false;
    if (!byGuide) showQuestionCapsule(pid); // the guide's quit shows its own capsule
}

void GuidePlacement::watchCloseRequests(qint64 pid) {
    if (closeWatches_.contains(pid) || pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return;
    QPointer<GuidePlacement> self(this);
    const std::optional<int> token =
        WindowSystem::shared().addCloseRequestObserver(static_cast<std::int32_t>(pid), [self, pid] {
            if (self) self->gameClosing(pid, false);
        });
    if (token) closeWatches_.insert(pid, *token);
}

void GuidePlacement::stopWatchingCloseRequests(qint64 pid) {
    if (const auto it = closeWatches_.constFind(pid); it != closeWatches_.constEnd()) {
        WindowSystem::shared().removeCloseRequestObserver(*it);
        closeWatches_.erase(it);
    }
}

void GuidePlacement::endLaunchQuestion(qint64 pid, std::optional<QRectF> target, const RunningApp& app) {
    if (shared_.launchQuestionPID() != pid) return;
    shared_.setLaunchQuestionPID(std::nullopt);
    launchQuestionWindow_.reset();
    launchQuestionAbout_ = QuestionAbout::starting;
    const bool failed = std::exchange(launchFailureReported_, false);
    capsule_.hideHUD();
    LibraryStore* library = shared_.library();
    if (library) library->sessions().holdPlayTime(app, false);
    if (failed && !app->isTerminated() && !showsGame(app)) {
        // The emulator could not load the game and sits on its own screen: the start is over. It is
        // ended, and the program says why.
        if (library) {
            const QString emulator = app->localizedName();
            QString title;
            if (const std::optional<GameEntry> game = library->game(shared_.launchedGame(pid).value_or(QUuid())))
                title = game->title.toString();
            library->sessions().startFailed(
                app, format(localized(QStringLiteral("%@ could not start: %@ could not load the game.")),
                            title.isEmpty() ? localized(QStringLiteral("The game")) : title,
                            emulator.isEmpty() ? localized(QStringLiteral("The emulator")) : emulator));
        }
        placementLog(app->localizedName() + QStringLiteral(" could not load the game: ended"));
        if (placingApp && placingApp->processIdentifier() == pid) placingApp.reset();
        stopLaunchingApp(app);
        shared_.moves().returnToApp();
        return;
    }
    capsule_.launchQuestionAnswered(pid);
    if (target && !app->isTerminated()) showCurtain(*target);
}

// ---- the curtain ----

void GuidePlacement::showCurtain(const QRectF& screen) {
    if (ScreenService::shared().screens().isEmpty()) return;
    if (!curtain_ && curtainFactory_) curtain_ = curtainFactory_(*this);
    ++curtainToken_;
    if (curtain_) curtain_->show(screen);
}

void GuidePlacement::hideCurtain() {
    if (!curtainVisible()) return;
    curtain_->fade(kCurtainFade);
    const int token = curtainToken_;
    QPointer<GuidePlacement> self(this);
    Scheduler::shared().after(kCurtainFade, [self, token] {
        // A showing since the fade began keeps it up.
        if (self && self->curtain_ && self->curtainToken_ == token) self->curtain_->orderOut();
    });
}

void GuidePlacement::bringGameForward(const RunningApp& app, int attempt) {
    if (!app) return;
    if (app->isTerminated()) {
        hideCurtain();
        return;
    }
    const qint64 pid = app->processIdentifier();
    RunningApplications::shared().activate(app);
    handOverActivation(static_cast<std::int32_t>(pid));
    runInBackground(this, [pid] { quelm::raiseMainWindow(static_cast<std::int32_t>(pid)); });
    QPointer<GuidePlacement> self(this);
    Scheduler::shared().after(kForwardPoll, [self, app, attempt, pid] {
        if (!self) return;
        const bool active = WindowSystem::shared().activeProcess() == pid;
        if (!active && attempt < kForwardTries) {
            self->bringGameForward(app, attempt + 1);
            return;
        }
        self->hideCurtain();
        if (active) self->capsule_.hideCursorOverGame();
    });
}

bool GuidePlacement::showsGame(const RunningApp& app) {
    const auto p = EmulatorMenus::toolkitPid(app);
    if (!p) return false;
    const std::optional<GameWindowInfo> window = GameWindows::gameWindowInfo(*p);
    return window && Emulators::titleShowsGame(app, window->title);
}

void GuidePlacement::forgetPlacingApp(const RunningApp& app) {
    if (placingApp && app && placingApp->processIdentifier() == app->processIdentifier()) placingApp.reset();
}

// ---- cancelling a launch (the controller's B, the curtain's button or the progress sheet's cancel) ----

bool GuidePlacement::cancelLaunch() {
    LibraryStore* library = shared_.library();
    if (!library) return false;
    const std::optional<LibraryLaunch::Launching> launching = library->launches().launching();
    // A question asked while the game is being closed is no launch to call off.
    const bool startQuestion = shared_.launchQuestionPID() && launchQuestionAbout_ == QuestionAbout::starting;
    if (!curtainVisible() && !launching && !startQuestion) return false; // B keeps its other meanings

    RunningApp target = placingApp;
    if (!target && launching) target = library->sessions().isRunning(launching->gameID);
    // Through the library, so that an application that comes up after this is ended, not played.
    library->launches().cancelLaunch();
    shared_.setLaunchQuestionPID(std::nullopt);
    launchQuestionAbout_ = QuestionAbout::starting;
    placingApp.reset(); // the placement stops at its next look, a question watch at its next poll
    hideCurtain();
    capsule_.hideHUD();
    if (target && !target->isTerminated()) stopLaunchingApp(target);
    shared_.moves().returnToApp();

    GuideHUD capsule;
    capsule.text = localized(QStringLiteral("Launch cancelled"));
    capsule.icon = QStringLiteral("xmark.circle.fill");
    const std::optional<GuideSession>& session = shared_.session();
    const std::optional<qint64> pid =
        session && session->app ? std::optional<qint64>(session->app->processIdentifier()) : std::nullopt;
    capsule_.showHUD(capsule, pid);
    const int token = capsule_.hudToken();
    QPointer<GuideCapsule> shown(&capsule_);
    Scheduler::shared().after(kCancelledToast, [shown, token] {
        if (shown) shown->expireToast(token);
    });
    return true;
}

void GuidePlacement::stopLaunchingApp(const RunningApp& app) {
    const qint64 pid = app->processIdentifier();
    const std::optional<QString> emulator = Emulators::emulatorID(app);
    const bool openEmu = emulator == QString(EmulatorID::openemu);
    if (emulator == QString(EmulatorID::rpcs3)) Emulators::forceTerminate(app); // killed at once
    QPointer<GuidePlacement> self(this);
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
