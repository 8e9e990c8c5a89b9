#pragma once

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

    // The process-wide service (the Qt one unless a test installed another).
    static AppActivation& shared();
    // Installs `service` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(AppActivation* service);
};

// Through Qt's application state and windows. Without a GUI application the program is never active.
class QtAppActivation final : public AppActivation {
public:
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    void hideCursorUntilMouseMoves() override;
};

// For tests: an active flag set by hand; activation makes it active and is counted.
class FakeAppActivation final : public AppActivation {
public:
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {
        ++activations;
        active = true;
    }
    void hideCursorUntilMouseMoves() override { ++cursorHides; }

    bool active = true;
    int activations = 0;
    int cursorHides = 0;
};

} // namespace quelm
