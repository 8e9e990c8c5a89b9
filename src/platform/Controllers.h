#pragma once

#include "platform/ServiceReplacement.h"

#include <QObject>
#include <QString>
#include <vector>

namespace quelm {

// The physical elements of a game controller that the program reads. Names follow the Xbox pad:
// View is the small left button (Back/Select), Menu the small right one (Start), Share the middle one.
enum class PadElement {
    dpadLeft,
    dpadRight,
    dpadUp,
    dpadDown,
    a,
    b,
    x,
    y,
    leftShoulder,
    rightShoulder,
    leftTrigger,
    rightTrigger,
    menu,
    view,
    share,
    home,
    leftStickClick,
    rightStickClick,
};

// The analog axes. Sticks go from -1 to 1, x positive to the right and y positive downwards; triggers
// from 0 (released) to 1 (fully pulled). The held-input check reads the sticks only (triggers count as
// buttons once past their threshold).
enum class PadAxis { leftX, leftY, rightX, rightY, leftTrigger, rightTrigger };

// One connected controller as the service reports it.
struct ControllerInfo {
    int id = -1; // unique for the connection; a controller plugged in again gets a new id
    QString vendorName; // may be empty
    bool extendedGamepad = false; // has the full gamepad layout (d-pad, four face buttons, shoulders, triggers)
    bool hasView = false; // the View (Back) button exists
    bool xboxShare = false; // an Xbox pad with a Share button
};

// Access to controller input while another application is in front.
enum class InputAccess { granted, denied, unknown };

// The game-controller service: which controllers are connected, their button changes, and their
// current state. Signals are emitted on the main thread, in the order the presses happened. A
// controller is listed by `controllers()` from before its `connected` signal until before its
// `disconnected` signal. The SDL service signals element changes only for controllers with the
// extended layout; the fake signals whatever a test presses.
class ControllerService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ControllerService() override;

    // Connected controllers, in the order they were connected.
    virtual std::vector<ControllerInfo> controllers() const = 0;
    // Keep delivering controller events while another application is frontmost.
    virtual void setMonitorsBackgroundEvents(bool on) = 0;
    // Whether `element` of controller `id` is held now (as of the last change signalled).
    virtual bool isPressed(int id, PadElement element) const = 0;
    // An axis of controller `id` (see PadAxis; 0 when unknown).
    virtual double axis(int id, PadAxis axis) const = 0;

    // Whether this process may read controllers while another application is in front.
    virtual InputAccess inputMonitoringAccess() const = 0;
    // Asks the system for that access (a prompt where the system has one).
    virtual void requestInputMonitoringAccess() = 0;

    // True when any controller has a button held, or a d-pad or stick deflected by more than
    // `axisThreshold` (the guide waits for this to be false before it resumes a game).
    bool anyInputHeld(double axisThreshold = 0.3) const;

    // The process-wide service (the SDL one unless a test installed another).
    static ControllerService& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<ControllerService> replacement;

Q_SIGNALS:
    void connected(const quelm::ControllerInfo& info);
    void disconnected(int id);
    void elementChanged(int id, quelm::PadElement element, bool pressed);
};

// Answers the input-access question for this system from its input devices: a controller device
// under `deviceFolder` that this process can read counts as granted, controller devices that it
// cannot read as denied, and no controller device at all as unknown.
InputAccess inputAccessFromDevices(const QString& deviceFolder = QStringLiteral("/dev/input"));

} // namespace quelm

Q_DECLARE_METATYPE(quelm::ControllerInfo)
Q_DECLARE_METATYPE(quelm::PadElement)
