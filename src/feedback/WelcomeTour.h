#pragma once

// The welcome tour's state: the page shown, the redraw tick of the live pages, the emulators found, and
// the controller held while the tour is on screen. The tour's view draws it and forwards its keys.

#include "input/PadEvent.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace quelm {

class AppState;
class ControllerInput;

class WelcomeTour : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 6; // pages
    static constexpr int kPermissionsPage = 3;
    static constexpr int kControllerPage = 4;
    static constexpr double kTickSeconds = 1.0;

    // `finish` ends the tour (the window root's action: it records that the tour was seen and removes
    // it); the tour calls it on "Skip the tour", Escape, or a step past the last page.
    WelcomeTour(std::function<void()> finish, AppState* appState, ControllerInput* controller,
                QObject* parent = nullptr);
    ~WelcomeTour() override;

    int step() const { return step_; }
    int tick() const { return tick_; }
    int emulatorCount() const { return emulatorCount_; }
    bool shown() const { return shown_; }

    // Goes `delta` pages on; past the last page the tour finishes; before the first nothing happens.
    void move(int delta);
    void finish();
    // A pad event while the tour holds the controller: left and back go back a page, right and confirm
    // on; every other event is swallowed.
    void handlePad(PadEvent event);
    // Counts the emulators whose application the finder knows.
    void countEmulators();

    // The tour came on screen: it holds the controller, counts the emulators and runs its 1 s tick while
    // a live page shows.
    void appear();
    // The tour left the screen: it gives the controller back (when it still holds it) and stops its tick.
    void disappear();
    // Whether the controller's overlay handler is the tour's own.
    bool holdsController() const;

Q_SIGNALS:
    // The page changed from `from` to `step`.
    void stepChanged(int step, int from);
    // Something the live pages show may have changed (the tick, the emulator count).
    void refreshed();

private:
    void takeController();
    void timerFired();
    void updateTimer();

    std::function<void()> finish_;
    QPointer<AppState> appState_;
    QPointer<ControllerInput> controller_;
    int step_ = 0;
    int tick_ = 0;
    int emulatorCount_ = 0;
    bool shown_ = false;
    Scheduler::TimerId timer_ = 0;
};

} // namespace quelm
