#pragma once

#include "platform/Controllers.h"

#include <map>
#include <optional>
#include <set>

class QFileSystemWatcher;
class QTimer;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace quelm {

// Controllers through SDL2's game-controller layer. SDL is pumped on the main thread from a repeating
// Qt timer (a hardware poll, not a program delay, so it does not go through the scheduler), at the
// input rate only while a controller is open. With none open nothing runs: the service waits for a
// change in the system's input device folder (a new device node) and then looks a few times over
// kSettleTime for the controller to come up. Button and trigger changes become `elementChanged`
// signals in the order SDL saw them. View is SDL's Back button, Menu its Start, Share its Misc1 on Xbox pads that have one; the
// triggers are analog axes that count as pressed past a threshold. Joysticks that SDL has no
// game-controller mapping for are listed (named) but produce no button changes.
class SdlControllerService final : public ControllerService {
    Q_OBJECT
public:
    // Trigger axis (0..1) past which a trigger counts as pressed, and below which it counts as released.
    static constexpr double kTriggerPress = 0.5;
    static constexpr double kTriggerRelease = 0.3;
    // Seconds between two polls of SDL while a controller is open.
    static constexpr double kPollInterval = 1.0 / 120.0;
    // After a change of the input devices with no controller open: polls this often, for this long.
    static constexpr double kSettleInterval = 0.25;
    static constexpr double kSettleTime = 2.0;

    // `deviceFolder` is where the system makes a node for every input device.
    explicit SdlControllerService(QObject* parent = nullptr,
                                  const QString& deviceFolder = QStringLiteral("/dev/input"));
    ~SdlControllerService() override;

    // False when SDL's game-controller subsystem could not start (no controllers are ever listed then).
    bool available() const { return available_; }

    std::vector<ControllerInfo> controllers() const override;
    void setMonitorsBackgroundEvents(bool on) override;
    bool isPressed(int id, PadElement element) const override;
    double axis(int id, PadAxis axis) const override;
    InputAccess inputMonitoringAccess() const override;
    // Linux has no prompt for device access (it is granted through device permissions): nothing to do.
    void requestInputMonitoringAccess() override {}

    // Handles everything SDL has queued now (the timer calls this; tests may call it directly).
    void poll();
    // Seconds between the polls running now; 0 while the service waits for a device.
    double pollInterval() const;

private:
    struct Pad {
        ControllerInfo info;
        _SDL_GameController* controller = nullptr;
        _SDL_Joystick* joystick = nullptr; // set when there is no game-controller mapping
        std::set<PadElement> held;
    };
    void open(int deviceIndex);
    void close(int instanceId);
    void setElement(Pad& pad, PadElement element, bool pressed);
    void trigger(Pad& pad, PadElement element, int value);
    // Watches the device folder (or, while it does not exist, the folder that will hold it).
    void watchDevices();
    void devicesChanged();
    // Polls at the input rate while a controller is open; otherwise stops once settling is over.
    void updatePace();

    bool available_ = false;
    std::vector<int> order_; // instance ids in connection order
    std::map<int, Pad> pads_; // by SDL instance id
    QTimer* pollTimer_ = nullptr;
    QString deviceFolder_;
    QFileSystemWatcher* deviceWatch_ = nullptr;
    int settlePolls_ = 0; // polls left of the settling after a device change
};

} // namespace quelm
