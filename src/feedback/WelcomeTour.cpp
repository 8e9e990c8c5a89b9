/*
 * Keeps the welcome tour's page, redraw tick and emulator count, and lends the tour the controller
 * while it is on screen. appear() takes the controller by installing a TourPadHandler as its
 * overlay handler, counts the emulators and starts the one-second timer when a live page shows.
 * disappear() stops the timer and removes the handler only while it is still the tour's own.
 * move() changes the page and re-evaluates the timer, and the view learns of each change through
 * stepChanged or refreshed.
 */
#include "feedback/WelcomeTour.h"

#include "feedback/GettingStarted.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "platform/NotificationCenter.h"

namespace quelm {

namespace {
// The tour's pad handler; its type tells the tour's own handler from another overlay's.
struct TourPadHandler {
    // Held weakly, so a pad event that arrives after the tour is destroyed does nothing.
    QPointer<WelcomeTour> tour;
    void operator()(PadEvent event) const {
        if (tour) tour->handlePad(event);
    }
};
} // namespace

WelcomeTour::WelcomeTour(std::function<void()> finish, AppState* appState, ControllerInput* controller, QObject* parent)
    : QObject(parent),
      finish_(std::move(finish)),
      appState_(appState),
      controller_(controller) {
    if (appState) {
        connect(appState, &AppState::controllerTestChanged, this, [this](bool on) {
            // The controller test gave the controller back: the tour takes it again.
            if (!on && shown_) takeController();
        });
    }
    // On app activation while shown, the emulators are counted again and the tick advances, so
    // refreshed is emitted even when the count did not change.
    NotificationCenter::defaultCenter().observe(appDidBecomeActiveName(), this, [this] {
        if (!shown_) return;
        countEmulators();
        ++tick_;
        Q_EMIT refreshed();
    });
}

// Destroying a tour that is still shown stops its timer and gives the controller back, exactly as
// disappear does.
WelcomeTour::~WelcomeTour() { disappear(); }

void WelcomeTour::move(int delta) {
    const int next = step_ + delta;
    // Example: on step 5 a delta of +1 gives 6, which reaches kCount, so the tour finishes and
    // step_ stays 5; on step 0 a delta of -1 gives -1 and is ignored.
    if (next >= kCount) {
        finish();
        return;
    }
    if (next < 0) return;
    const int from = step_;
    step_ = next;
    // The timer follows the new page, so it runs only while the permissions or controller page
    // shows.
    updateTimer();
    if (from != next) Q_EMIT stepChanged(step_, from);
}

void WelcomeTour::finish() {
    if (finish_) finish_();
}

void WelcomeTour::handlePad(PadEvent event) {
    switch (event) {
    case PadEvent::left:
    case PadEvent::back: move(-1); break;
    case PadEvent::right:
    case PadEvent::confirm: move(+1); break;
    default: break; // swallowed: nothing below the tour sees it
    }
}

void WelcomeTour::countEmulators() {
    const int count = GettingStarted::countEmulators();
    if (count == emulatorCount_) return;
    emulatorCount_ = count;
    Q_EMIT refreshed();
}

void WelcomeTour::appear() {
    if (shown_) return;
    shown_ = true;
    takeController();
    countEmulators();
    updateTimer();
}

void WelcomeTour::updateTimer() {
    // Only the live pages are redrawn each second; on the others the tour wakes nothing.
    const bool wanted = shown_ && (step_ == kPermissionsPage || step_ == kControllerPage);
    // Returns when the timer already matches what is wanted, which also keeps a second timer from
    // being scheduled.
    if (wanted == (timer_ != 0)) return;
    if (!wanted) {
        Scheduler::shared().cancel(timer_);
        timer_ = 0;
        return;
    }
    // The scheduled callback holds only a weak pointer, so a firing after the tour is destroyed is
    // harmless.
    QPointer<WelcomeTour> self(this);
    timer_ = Scheduler::shared().every(kTickSeconds, [self] {
        if (self) self->timerFired();
    });
}

void WelcomeTour::disappear() {
    if (!shown_) return;
    shown_ = false;
    updateTimer();
    // An overlay that took the handler in the meantime keeps it.
    if (controller_ && holdsController()) controller_->overlayHandler = nullptr;
}

bool WelcomeTour::holdsController() const {
    if (!controller_) return false;
    // target yields null unless the stored callable is a TourPadHandler; the pointer comparison
    // then tells this tour from another tour.
    const auto* handler = controller_->overlayHandler.target<TourPadHandler>();
    return handler && handler->tour == this;
}

void WelcomeTour::takeController() {
    if (controller_) controller_->overlayHandler = TourPadHandler{this};
}

void WelcomeTour::timerFired() {
    if (step_ != kPermissionsPage && step_ != kControllerPage) return;
    ++tick_;
    Q_EMIT refreshed();
}

} // namespace quelm
