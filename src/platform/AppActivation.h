#pragma once

#include "platform/ServiceReplacement.h"

namespace quelm {

// Whether this program is the active application, bringing it forward, and the pointer's
// hide-until-moved state. The controller routing asks it before it hands an event to a screen.
class AppActivation {
public:
    virtual ~AppActivation();

    // True while one of the program's windows is active.
    virtual bool isActive() const = 0;
    // Brings the program forward, taking the focus from whatever application is in front.
    virtual void activateIgnoringOtherApps() = 0;
    // Hides the pointer until the mouse next moves (or is clicked or scrolled).
    virtual void hideCursorUntilMouseMoves() = 0;
    // Shows the pointer again at once when it was hidden until the mouse moves.
    virtual void showCursor() = 0;

    // The process-wide service (the Qt one unless a test installed another).
    static AppActivation& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<AppActivation> replacement;
};

// Through Qt's application state and windows. Without a GUI application the program is never active.
class QtAppActivation final : public AppActivation {
public:
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    void hideCursorUntilMouseMoves() override;
    void showCursor() override;
};

} // namespace quelm
