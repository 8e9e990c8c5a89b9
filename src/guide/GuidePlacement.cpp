// Placing a launched game's window: on the screen of the program's window when there are several, in
// full screen, under the calibration curtain; a question the game asks at start is handed to the user.
// The worker runs in the background and blocks there between its looks; it asks the main thread for
// the guide's state and hands its changes to it.

#include "guide/GuideOverlay.h"

#include "guide/PlacementLog.h"
#include "l10n/Localization.h"
#include "platform/ActivationPolicy.h"
#include "platform/Background.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <algorithm>
#include <limits>

namespace quelm {

namespace {

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Runs `fn` on the main thread later (from any thread); nothing once the guide is gone.
void onMain(const QPointer<GuideOverlay>& guide, std::function<void(GuideOverlay&)> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [guide, fn = std::move(fn)] {
            if (guide) fn(*guide);
        },
        Qt::QueuedConnection);
}

// What a worker needs, taken on the main thread.
struct Placement {
    QPointer<GuideOverlay> guide;
    std::shared_ptr<std::atomic<bool>> gone;
    RunningApp app;
    std::int32_t pid = 0;
    std::optional<QRectF> target;
    bool wantFull = false;
    bool curtain = false;
    QString name; // "?" when the application has none
    QString questionName; // empty when it has none

    bool over() const { return app->isTerminated() || gone->load(); }

    // Asks the main thread and waits for its answer; `fallback` once the guide is gone (also while
    // waiting: a program on its way out answers no more questions).
    template <class T>
    T ask(std::function<T(GuideOverlay&)> question, T fallback) const {
        QCoreApplication* application = QCoreApplication::instance();
        if (gone->load() || !application) return fallback;
        if (isMainThread()) return guide ? question(*guide) : fallback;
        auto answer = std::make_shared<T>(fallback);
        auto answered = std::make_shared<QSemaphore>();
        QPointer<GuideOverlay> g = guide;
        QMetaObject::invokeMethod(
            application,
            [g, question, answer, answered] {
                if (g) *answer = question(*g);
                answered->release();
            },
            Qt::QueuedConnection);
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
        return ask<bool>([p](GuideOverlay& g) { return g.placingApp && g.placingApp->processIdentifier() == p; },
                         false);
    }
};

bool windowSystemConnected() { return WindowSystem::shared().windowList(windowListAll).has_value(); }

// A question the game asks at start: watched until it is answered or the launch is cancelled. True
// when there was one.
bool handLaunchQuestion(const Placement& p) {
    if (!windowSystemConnected() || !GuideOverlay::launchQuestionShowing(p.pid)) return false;
    placementLog(p.questionName + QStringLiteral(" asks a question: handed over"));
    const qint64 pid = p.pid;
    const QString name = p.questionName;
    onMain(p.guide, [pid, name](GuideOverlay& g) { g.showLaunchQuestion(pid, name); });
    while (!p.over()) {
        blockingWait(GuideOverlay::kQuestionPoll);
        if (!GuideOverlay::launchQuestionShowing(p.pid)) break;
        if (!p.ask<bool>([pid](GuideOverlay& g) { return g.launchQuestionPID() == pid; }, false)) break;
    }
    const std::optional<QRectF> target = p.target;
    const RunningApp app = p.app;
    p.ask<bool>(
        [pid, target, app](GuideOverlay& g) {
            g.endLaunchQuestion(pid, target, app);
            return true;
        },
        false);
    return true;
}

// The move tries of one look: true when the window was placed (three good checks in a row).
bool moveAndFullScreen(const Placement& p) {
    double deadline = blockingClock() + GuideOverlay::kMoveTriesLimit;
    double lastFullScreenTry = -std::numeric_limits<double>::infinity();
    int tries = 0;
    int goodChecks = 0;
    bool moved = false;
    while (blockingClock() < deadline) {
        // Moves, raises and full screen go through the window manager: they need its connection only.
        if (p.over() || !windowSystemConnected()) return false;
        if (handLaunchQuestion(p)) {
            deadline = blockingClock() + GuideOverlay::kMoveTriesLimit;
            goodChecks = 0;
            continue;
        }
        const auto state = GuideOverlay::gameWindowState(p.pid, p.target);
        if (!state || state->size.width() < 500 || state->size.height() < 300) {
            blockingWait(GuideOverlay::kSmallWindowPoll);
            goodChecks = 0;
            continue;
        }
        if (!state->onTarget) {
            placementLog(QStringLiteral("move window ") + describe(state->size) + QStringLiteral(" to ") +
                         describe(*p.target));
            GuideOverlay::moveWindowToScreen(p.pid, *p.target, false);
            blockingWait(GuideOverlay::kAfterMove);
            moved = true;
            goodChecks = 0;
            continue;
        }
        if (state->fullScreen || !p.wantFull) {
            if (++goodChecks >= GuideOverlay::kGoodChecks) return true;
            blockingWait(GuideOverlay::kGoodCheckPoll);
            continue;
        }
        if (blockingClock() - lastFullScreenTry > GuideOverlay::kFullScreenInterval) {
            if (tries > 0 || moved) GuideOverlay::activateAndRaise(p.pid);
            const std::int32_t pid = p.pid;
            const bool active = p.ask<bool>([pid](GuideOverlay&) { return handOverActivationChecked(pid); }, false);
            blockingWait(active ? 0.3 : 0.6);
            const int way = tries % 3;
            placementLog(QStringLiteral("full screen ") + describe(state->size) + QStringLiteral(" try ") +
                         QString::number(tries + 1) + QStringLiteral(" way ") + QString::number(way) +
                         QStringLiteral(" (game active: ") + yesNo(active) + QStringLiteral(", moved: ") +
                         yesNo(moved) + QStringLiteral(")"));
            // Way 1 looks for the emulator's full-screen menu item (none is reachable here) and falls
            // back to the request; way 2 sends the request once more rather than a key stroke that an
            // emulator may have bound to something else.
            if (way != 1 || !GuideOverlay::pressFullScreenMenuItem(p.pid))
                GuideOverlay::enterFullScreenByAttribute(p.pid);
            lastFullScreenTry = blockingClock();
            ++tries;
        }
        blockingWait(GuideOverlay::kGoodCheckPoll);
        goodChecks = 0;
    }
    return false;
}

// Watches for a question of the emulator's own until `until` (a clock time), handing each to the user.
void watchForQuestions(const Placement& p, double until) {
    if (!windowSystemConnected()) return;
    while (blockingClock() < until && !p.over()) {
        if (handLaunchQuestion(p)) continue; // answered: another may follow
        blockingWait(GuideOverlay::kQuestionPoll);
    }
}

void placementWorker(const Placement& p) {
    // The first window.
    const double launched = blockingClock();
    double start = launched;
    while (!GuideOverlay::gameWindowState(p.pid, p.target)) {
        // Without a window system there is no window to wait for.
        if (blockingClock() - start >= GuideOverlay::kFirstWindowLimit || p.over() || !windowSystemConnected()) break;
        if (handLaunchQuestion(p)) start = blockingClock();
        blockingWait(GuideOverlay::kFirstWindowPoll);
    }
    // Three looks.
    bool worked = false;
    const double delays[] = {0, 5, 8};
    for (int look = 1; look <= 3; ++look) {
        if (look > 1 && !windowSystemConnected()) break; // nothing a later look could see
        p.wait(delays[look - 1]);
        if (p.over() || !p.stillPlacing()) break;
        if (look != 1 || !p.curtain) {
            const auto state = GuideOverlay::gameWindowState(p.pid, p.target);
            if (!state || (state->onTarget && (state->fullScreen || !p.wantFull))) continue;
            if (p.target) {
                const QRectF target = *p.target;
                onMain(p.guide, [target](GuideOverlay& g) { g.showCurtain(target); });
            }
        }
        const bool placed = moveAndFullScreen(p);
        placementLog(p.name + QStringLiteral(" look ") + QString::number(look) + QStringLiteral(": ") +
                     (placed ? QStringLiteral("placed") : QStringLiteral("gave up")));
        worked = true;
        blockingWait(GuideOverlay::kAfterLook);
        const RunningApp app = p.app;
        onMain(p.guide, [app](GuideOverlay& g) { g.bringGameForward(app, 1); });
    }
    // A question or an error the emulator shows a little later is still handed to the user.
    watchForQuestions(p, launched + GuideOverlay::kQuestionWatch);
    const RunningApp app = p.app;
    onMain(p.guide, [app, worked](GuideOverlay& g) {
        if (app->isTerminated() && !worked && g.placingApp &&
            g.placingApp->processIdentifier() == app->processIdentifier())
            g.hideCurtain();
        g.forgetPlacingApp(app);
    });
}

} // namespace

void GuideOverlay::place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain) {
    if (!app || app->processIdentifier() <= 0 || app->processIdentifier() > std::numeric_limits<std::int32_t>::max())
        return;
    const std::optional<QRectF> target = ScreenService::shared().screenCount() < 2 ? std::nullopt : appScreenBounds();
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
        if (curtain) {
            runInBackground(this, [p] { watchForQuestions(p, blockingClock() + GuideOverlay::kQuestionWatch); });
        }
        return;
    }
    if (curtain && target) showCurtain(*target);
    placingApp = app;
    placementLog(QStringLiteral("start ") + p.name + QStringLiteral(" pid ") + QString::number(p.pid) +
                 QStringLiteral(" target ") + (target ? describe(*target) : QStringLiteral("-")) +
                 QStringLiteral(" wantFull ") + yesNo(wantFull));
    runInBackground(this, [p] { placementWorker(p); });
}

void GuideOverlay::showLaunchQuestion(qint64 pid, const QString& name) {
    launchQuestionPID_ = pid;
    hideCurtain();
    for (const RunningApp& app : RunningApplications::shared().runningApplications())
        if (app && app->processIdentifier() == pid) RunningApplications::shared().activate(app);
    // The question's own window above everything (the emulator's full-screen window included), with
    // the keyboard.
    WindowSystem& windows = WindowSystem::shared();
    if (const auto list = windows.windowList(windowListOnScreenOnly | windowListExcludeDesktopElements))
        for (const WindowListEntry& entry : *list)
            if (entry.ownerPid == pid && entry.dialog) {
                windows.raise(entry.number);
                windows.focus(entry.number);
                break;
            }
    GuideHUD capsule;
    capsule.text = format(localized(QStringLiteral("Answer %@'s question to start the game")), name);
    capsule.icon = QStringLiteral("questionmark.circle.fill");
    capsule.busy = true;
    capsule.detail = localized(QStringLiteral("B: cancel the launch"));
    showHUD(capsule, pid);
}

void GuideOverlay::endLaunchQuestion(qint64 pid, std::optional<QRectF> target, const RunningApp& app) {
    if (launchQuestionPID_ != pid) return;
    launchQuestionPID_.reset();
    hideHUD();
    if (target && !app->isTerminated()) showCurtain(*target);
}

// ---- the curtain ----

void GuideOverlay::showCurtain(const QRectF& screen) {
    if (ScreenService::shared().screens().isEmpty()) return;
    if (!curtain_ && curtainFactory_) curtain_ = curtainFactory_(*this);
    ++curtainToken_;
    if (curtain_) curtain_->show(screen);
}

void GuideOverlay::hideCurtain() {
    if (!curtainVisible()) return;
    curtain_->fade(kCurtainFade);
    const int token = curtainToken_;
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kCurtainFade, [self, token] {
        // A showing since the fade began keeps it up.
        if (self && self->curtain_ && self->curtainToken_ == token) self->curtain_->orderOut();
    });
}

void GuideOverlay::bringGameForward(const RunningApp& app, int attempt) {
    if (!app) return;
    if (app->isTerminated()) {
        hideCurtain();
        return;
    }
    const qint64 pid = app->processIdentifier();
    RunningApplications::shared().activate(app);
    handOverActivation(static_cast<std::int32_t>(pid));
    runInBackground(this, [pid] { quelm::raiseMainWindow(static_cast<std::int32_t>(pid)); });
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kForwardPoll, [self, app, attempt, pid] {
        if (!self) return;
        const bool active = WindowSystem::shared().activeProcess() == pid;
        if (!active && attempt < kForwardTries) {
            self->bringGameForward(app, attempt + 1);
            return;
        }
        self->hideCurtain();
        if (active) self->hideCursorOverGame();
    });
}

} // namespace quelm
