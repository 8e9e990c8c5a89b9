#pragma once

#include "platform/Controllers.h"

#include <map>
#include <optional>
#include <set>

class QTimer;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace quelm {

// Controllers through SDL2's game-controller layer. SDL is pumped on the main thread from a short
// repeating Qt timer (a hardware poll, not a program delay, so it does not go through the scheduler); button and trigger changes become `elementChanged` signals in the order SDL saw
// them. View is SDL's Back button, Menu its Start, Share its Misc1 on Xbox pads that have one; the
// triggers are analog axes that count as pressed past a threshold. Joysticks that SDL has no
// game-controller mapping for are listed (named) but produce no button changes.
class SdlControllerService final : public ControllerService {
    Q_OBJECT
public:
    // Trigger axis (0..1) past which a trigger counts as pressed, and below which it counts as released.
    static constexpr double kTriggerPress = 0.5;
    static constexpr double kTriggerRelease = 0.3;
    // Seconds between two polls of SDL.
    static constexpr double kPollInterval = 1.0 / 120.0;

    explicit SdlControllerService(QObject* parent = nullptr);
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

    bool available_ = false;
    std::vector<int> order_; // instance ids in connection order
    std::map<int, Pad> pads_; // by SDL instance id
    QTimer* pollTimer_ = nullptr;
};

} // namespace quelm
