// The controller hint over a game: when it is offered, showing and hiding it, and opening the guide on
// its controller page from it.

#include "guide/GuideOverlay.h"

#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "guide/GameWindows.h"
#include "guide/GuidePause.h"
#include "library/LibraryStore.h"
#include "platform/RunningApplications.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace quelm {

// Emits hintChanged only when the phase really changes, so asking for the current phase again does
// not make the views refresh.
void GuideOverlay::setHintPhase(HintPhase phase) {
    if (hint_.phase == phase) return;
    hint_.phase = phase;
    Q_EMIT hintChanged();
}

// Counts a press only when all of these hold: the panel is hidden, the guide is not leaving, the
// library's current game is the frontmost application, and its session is past kHintEarliest. A
// game that is past kHintLatest (120 s), ruled out, or already hinted is put in hintDone_ and is
// never counted again.
void GuideOverlay::padInputSeen() {
    if (panelVisible() || leaving_) return;
    if (!library_) return;
    const auto current = library_->currentGame();
    if (!current || !current->app) return;
    const qint64 pid = current->app->processIdentifier();
    if (hintDone_.contains(pid)) return;
    const RunningApp front = RunningApplications::shared().frontmostApplication();
    if (!front || front->processIdentifier() != pid) return;
    const double elapsed = quelm::now().secondsSince(current->start);
    if (elapsed <= kHintEarliest) return;
    // For example, a press 125 s into the session closes the hint for that process without showing
    // it.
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
    // The count is shared by all games and is not reset when the game changes. Presses one and two
    // return here; the third (kHintPresses) resets the count and shows the hint.
    if (++hintPresses_ < kHintPresses) return;
    hintPresses_ = 0;
    hintDone_.insert(pid);
    QString name;
    // Prefers the emulator's own name from its descriptor; without one, the application's name is
    // used.
    if (const EmulatorDescriptor* row = Emulators::find(*emulator))
        name = row->name;
    else
        name = current->app->localizedName();
    showControllerHint(current->app, *emulator, name);
}

// Sets the phase directly and bumps hintToken_, so a timer left by an earlier showing or fade
// finds a stale token and does nothing. After kHintShown (9 s) the fade starts, unless the hint
// was shown again or hidden meanwhile. With no game window found, the screen is an empty rect.
void GuideOverlay::showControllerHint(const RunningApp& app, const QString& emulatorID, const QString& name) {
    Q_UNUSED(emulatorID);
    const std::optional<qint64> pid = app ? std::optional<qint64>(app->processIdentifier()) : std::nullopt;
    hint_.emulator = name;
    hint_.screen = GameWindows::screenForGame(pid).value_or(QRectF());
    hint_.phase = HintPhase::shown;
    const int token = ++hintToken_;
    Q_EMIT hintChanged();
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kHintShown, [self, token] {
        if (self && self->hintToken_ == token) self->hideControllerHint();
    });
}

void GuideOverlay::hideControllerHint() {
    // Only a shown hint starts fading, so a second call during the fade does not restart it.
    if (hint_.phase != HintPhase::shown) return;
    // Bumping the token cancels the pending kHintShown timer set in showControllerHint.
    const int token = ++hintToken_;
    setHintPhase(HintPhase::fadingOut);
    // The banner leaves the screen when its fade ends, unless it was shown again meanwhile.
    QPointer<GuideOverlay> self(this);
    Scheduler::shared().after(kHintFadeOut, [self, token] {
        if (self && self->hintToken_ == token) self->setHintPhase(HintPhase::hidden);
    });
}

// With the panel already open, this only switches to the controller page. Otherwise it first
// freezes the game, refreshes the library, and opens the menu over the refreshed current game. If
// the freeze was refused, the menu still opens and the status line says so.
void GuideOverlay::openControllerHelp() {
    hideControllerHint();
    if (!library_) return;
    const auto first = library_->currentGame();
    if (!first) return;
    if (!panelVisible()) {
        const bool paused = pausing_->freeze(first->app);
        library_->tick();
        // Falls back to the game read before the tick if the library no longer reports one.
        const LibraryStore::CurrentGame current = library_->currentGame().value_or(*first);
        showMenu(current.game, current.app, current.start);
        if (!paused) setToast(GuidePause::refusedText());
    }
    setPage(GuidePage::controller);
}

} // namespace quelm
