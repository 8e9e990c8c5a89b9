// What the guide shows over a running game: the capsule, the launch hints, the controller hint (when it
// is offered, showing and hiding it) and the pointer hidden over the game.

#include "guide/GuideCapsule.h"

#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "guide/GameWindows.h"
#include "guide/GuideShared.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/RunningApplications.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/WindowSystem.h"

#include <QPointer>
#include <QThread>
#include <utility>

namespace quelm {

GuideCapsule::GuideCapsule(GuideShared& shared)
    : shared_(shared) {}

// Restores the pointer and removes the mouse monitor, whose closure holds this object, before the
// object is destroyed.
GuideCapsule::~GuideCapsule() { showCursor(); }

// ---- the capsule ----

void GuideCapsule::setHudVisible(bool visible) {
    // Emits only on a change, so repeated calls do not notify again.
    if (hudVisible_ == visible) return;
    hudVisible_ = visible;
    Q_EMIT hudChanged();
}

// Each new capsule gets a fresh token, so a timer set for an earlier capsule finds a different
// token in expireToast and leaves this one up. The capsule is placed on the game's screen, or gets
// a null rectangle when no screen is known.
void GuideCapsule::showHUD(GuideHUD content, std::optional<qint64> pid) {
    content.screen = GameWindows::screenForGame(pid).value_or(QRectF());
    hud_ = std::move(content);
    ++hudToken_;
    hudVisible_ = true;
    Q_EMIT hudChanged();
}

void GuideCapsule::hideHUD() {
    // Bumping the token also cancels any pending expiry.
    ++hudToken_;
    setHudVisible(false);
}

void GuideCapsule::expireToast(int token) {
    // Hides only the capsule the timer was set for. showHUD(A) sets token 1 and showHUD(B) sets 2,
    // so A's timer passing 1 does nothing.
    if (hudToken_ == token) setHudVisible(false);
}

void GuideCapsule::showPlainCapsule(const QString& text, const QString& icon, double seconds,
                                    std::optional<qint64> pid) {
    GuideHUD capsule;
    capsule.text = text;
    capsule.icon = icon;
    showHUD(capsule, pid);
    // Read after showHUD, so it is this capsule's own token.
    const int token = hudToken_;
    QPointer<GuideCapsule> self(this);
    Scheduler::shared().after(seconds, [self, token] {
        if (self) self->expireToast(token);
    });
}

bool GuideCapsule::leaveScreen() {
    // Reports whether anything was on screen, read before either part is hidden.
    const bool shown = hudVisible_ || hintVisible();
    if (hudVisible_) hideHUD();
    if (hintVisible()) {
        ++hintToken_; // a fade under way ends here
        setHintPhase(HintPhase::hidden);
    }
    return shown;
}

// ---- the launch hints ----

void GuideCapsule::gameLaunched(const RunningApp& app) {
    if (!app) return;
    QPointer<GuideCapsule> self(this);
    // The hint waits kLaunchHintDelay after launch; the weak pointer drops the call if this object
    // is gone by then.
    Scheduler::shared().after(kLaunchHintDelay, [self, app] {
        if (self) self->showLaunchHint(app);
    });
}

bool GuideCapsule::guideOpenedOver(const RunningApp& app) const {
    const std::optional<GuideSession>& session = shared_.session();
    // Compared by process id, so a different handle to the same process still matches.
    return session && session->app && session->app->processIdentifier() == app->processIdentifier();
}

// The game counts as in front when the guide's panel is hidden and this program is not the active
// one.
bool GuideCapsule::gameInFront() const { return !shared_.panelVisible() && !AppWindows::shared().isActive(); }

void GuideCapsule::showLaunchHint(const RunningApp& app) {
    // The poll count is what remains of kHeldHintLimit after the initial delay, divided into
    // kHeldHintPoll steps.
    offerLaunchHint(app, int((kHeldHintLimit - kLaunchHintDelay) / kHeldHintPoll));
}

void GuideCapsule::offerLaunchHint(const RunningApp& app, int waits) {
    if (!app || app->isTerminated()) return;
    // While the game's launch question is up, the hint is held back; launchQuestionAnswered starts
    // it again.
    if (shared_.launchQuestionPID() == app->processIdentifier()) {
        heldLaunchHint_ = app;
        return;
    }
    if (guideOpenedOver(app)) return;
    QPointer<GuideCapsule> self(this);
    if (!gameInFront()) {
        // When the game is not in front, the check retries after kHeldHintPoll until the waits run
        // out, then gives up without showing anything.
        if (waits > 0)
            Scheduler::shared().after(kHeldHintPoll, [self, app, waits] {
                if (self) self->offerLaunchHint(app, waits - 1);
            });
        return;
    }
    GuideHUD hint;
    hint.text = localized(QStringLiteral("Hold View, press Menu: Quelm menu"));
    hint.combo = true;
    showHUD(hint, app->processIdentifier());
    const int token = hudToken_;
    // The hint lasts five seconds. The share hint follows 0.4 seconds after it expires, but only
    // if its own checks pass at that time.
    Scheduler::shared().after(5.0, [self, token] {
        if (self) self->expireToast(token);
    });
    Scheduler::shared().after(5.4, [self, app] {
        if (self) self->showShareHint(app);
    });
    // The pointer is hidden only when the game's process is the active one.
    if (WindowSystem::shared().activeProcess() == app->processIdentifier()) hideCursorOverGame();
}

void GuideCapsule::showShareHint(const RunningApp& app) {
    if (!app || app->isTerminated()) return;
    if (shared_.launchQuestionPID() == app->processIdentifier()) return; // its question's capsule stays
    if (guideOpenedOver(app) || !gameInFront()) return;
    showPlainCapsule(localized(QStringLiteral("Share button: take a screenshot")), QStringLiteral("camera.fill"), 4.0,
                     app->processIdentifier());
}

void GuideCapsule::launchQuestionAnswered(qint64 pid) {
    if (!heldLaunchHint_ || heldLaunchHint_->processIdentifier() != pid) return;
    // Cleared before the delay restarts, so a second answer for the same pid finds nothing held.
    const RunningApp app = std::exchange(heldLaunchHint_, nullptr);
    gameLaunched(app);
}

// ---- the controller hint ----

void GuideCapsule::setHintPhase(HintPhase phase) {
    if (hint_.phase == phase) return;
    hint_.phase = phase;
    Q_EMIT hintChanged();
}

void GuideCapsule::padInputSeen() {
    if (shared_.panelVisible() || shared_.leaving()) return;
    LibraryStore* library = shared_.library();
    if (!library) return;
    const auto current = library->sessions().currentGame();
    if (!current || !current->app) return;
    const qint64 pid = current->app->processIdentifier();
    // Each game is considered once: every exit that settles the matter records the pid in
    // hintDone_.
    if (hintDone_.contains(pid)) return;
    const RunningApp front = RunningApplications::shared().frontmostApplication();
    if (!front || front->processIdentifier() != pid) return;
    const double elapsed = quelm::now().secondsSince(current->start);
    // Presses before kHintEarliest are ignored without settling anything; after kHintLatest the
    // game is settled with no hint.
    if (elapsed <= kHintEarliest) return;
    if (elapsed >= kHintLatest) {
        hintDone_.insert(pid);
        return;
    }
    const std::optional<QString> emulator = Emulators::emulatorID(current->app);
    // Only an emulator with one manual mapping that has not been confirmed as set up gets the hint.
    if (!emulator || ControllerSetup::automaticSetup(*emulator).has_value() ||
        UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.") + *emulator)) {
        hintDone_.insert(pid);
        return;
    }
    // The hint needs kHintPresses counted presses, and the counter resets once the hint is shown.
    if (++hintPresses_ < kHintPresses) return;
    hintPresses_ = 0;
    hintDone_.insert(pid);
    QString name;
    // Uses the emulator table's name, or else the application's own name.
    if (const EmulatorDescriptor* row = Emulators::find(*emulator))
        name = row->name;
    else
        name = current->app->localizedName();
    showControllerHint(current->app, *emulator, name);
}

void GuideCapsule::showControllerHint(const RunningApp& app, const QString& emulatorID, const QString& name) {
    Q_UNUSED(emulatorID);
    const std::optional<qint64> pid = app ? std::optional<qint64>(app->processIdentifier()) : std::nullopt;
    hint_.emulator = name;
    hint_.screen = GameWindows::screenForGame(pid).value_or(QRectF());
    hint_.phase = HintPhase::shown;
    // A new token cancels the hide timer of any hint shown earlier.
    const int token = ++hintToken_;
    Q_EMIT hintChanged();
    QPointer<GuideCapsule> self(this);
    Scheduler::shared().after(kHintShown, [self, token] {
        if (self && self->hintToken_ == token) self->hideControllerHint();
    });
}

void GuideCapsule::hideControllerHint() {
    // Only a shown hint fades; a hidden or already fading hint is left as it is.
    if (hint_.phase != HintPhase::shown) return;
    const int token = ++hintToken_;
    setHintPhase(HintPhase::fadingOut);
    // The banner leaves the screen when its fade ends, unless it was shown again meanwhile.
    QPointer<GuideCapsule> self(this);
    Scheduler::shared().after(kHintFadeOut, [self, token] {
        if (self && self->hintToken_ == token) self->setHintPhase(HintPhase::hidden);
    });
}

// ---- the pointer ----

void GuideCapsule::hideCursorOverGame() {
    // Repeat calls do nothing, so at most one monitor is added.
    if (cursorHiddenOverGame_) return;
    WindowSystem& windows = WindowSystem::shared();
    windows.hidePointer();
    cursorHiddenOverGame_ = true;
    // The monitor is removed before this part goes (showCursor), so it never outlives it.
    cursorMonitor_ = windows.addMouseMonitor([this] { showCursorFromMonitor(); });
}

void GuideCapsule::showCursor() {
    if (!cursorHiddenOverGame_) return;
    // Does nothing unless the pointer was hidden here, so showPointer is never called without a
    // matching hide.
    cursorHiddenOverGame_ = false;
    WindowSystem& windows = WindowSystem::shared();
    windows.showPointer();
    if (cursorMonitor_) {
        windows.removeMouseMonitor(*cursorMonitor_);
        cursorMonitor_.reset();
    }
}

void GuideCapsule::showCursorFromMonitor() {
    // The monitor may call from another thread. In that case the show is posted to this object's
    // thread, where the flag and the monitor are handled.
    if (QThread::currentThread() == thread())
        showCursor();
    else
        postTo(this, [this] { showCursor(); });
}

} // namespace quelm
