/*
 * Reads game controllers through SDL's game-controller subsystem by polling the SDL event queue
 * from a Qt timer. Devices are opened into pads_, keyed by SDL instance id, while order_ keeps
 * their connection order for controllers(). Buttons and triggers become held elements and
 * elementChanged signals; stick axes are read on demand. The timer runs at the input rate while
 * any pad is open and at the settle interval for a limited number of polls after the device folder
 * changes with no pad found. Otherwise it is stopped.
 */
#include "platform/SdlControllers.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <SDL.h>
#include <algorithm>
#include <optional>

namespace quelm {

namespace {

// Maps SDL buttons to pad elements; any other button gives nothing and poll ignores it.
std::optional<PadElement> elementForButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadElement::a;
    case SDL_CONTROLLER_BUTTON_B: return PadElement::b;
    case SDL_CONTROLLER_BUTTON_X: return PadElement::x;
    case SDL_CONTROLLER_BUTTON_Y: return PadElement::y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadElement::view;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadElement::home;
    case SDL_CONTROLLER_BUTTON_START: return PadElement::menu;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadElement::leftStickClick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadElement::rightStickClick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadElement::leftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadElement::rightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadElement::dpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadElement::dpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadElement::dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadElement::dpadRight;
    case SDL_CONTROLLER_BUTTON_MISC1: return PadElement::share;
    default: return std::nullopt;
    }
}

// Only stick axes map here; triggers are handled as pressed elements in poll.
SDL_GameControllerAxis sdlAxis(PadAxis axis) {
    switch (axis) {
    case PadAxis::leftX: return SDL_CONTROLLER_AXIS_LEFTX;
    case PadAxis::leftY: return SDL_CONTROLLER_AXIS_LEFTY;
    case PadAxis::rightX: return SDL_CONTROLLER_AXIS_RIGHTX;
    case PadAxis::rightY: return SDL_CONTROLLER_AXIS_RIGHTY;
    }
    return SDL_CONTROLLER_AXIS_INVALID;
}

} // namespace

SdlControllerService::SdlControllerService(QObject* parent, const QString& deviceFolder)
    : ControllerService(parent),
      deviceFolder_(deviceFolder) {
    // SDL must not take over the process's SIGINT/SIGTERM handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Background events start on; setMonitorsBackgroundEvents can switch them off later.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL_InitSubSystem returns 0 on success; on failure no timer or watcher is made, so poll does
    // nothing and no controller is ever listed.
    available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!available_) return;
    // Controllers already there are listed from the start (their "added" events are ignored later).
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) open(i);
    pollTimer_ = new QTimer(this);
    pollTimer_->setTimerType(Qt::PreciseTimer);
    // Each tick drains events, uses up one settle poll, then picks the rate again, which stops the
    // timer once the settle count reaches zero with no pad open.
    connect(pollTimer_, &QTimer::timeout, this, [this] {
        poll();
        if (settlePolls_ > 0) --settlePolls_;
        updatePace();
    });
    watchDevices();
    updatePace();
}

double SdlControllerService::pollInterval() const {
    // Zero means the timer is stopped or was never made; otherwise the current interval in
    // seconds.
    if (!pollTimer_ || !pollTimer_->isActive()) return 0;
    return pollTimer_->interval() / 1000.0;
}

void SdlControllerService::watchDevices() {
    if (!deviceWatch_) {
        deviceWatch_ = new QFileSystemWatcher(this);
        connect(deviceWatch_, &QFileSystemWatcher::directoryChanged, this, &SdlControllerService::devicesChanged);
    }
    // Drops the previous path so only one folder is watched at a time.
    if (!deviceWatch_->directories().isEmpty()) deviceWatch_->removePaths(deviceWatch_->directories());
    // The folder itself, or the nearest folder above it that exists (to see it appear).
    QString folder = deviceFolder_;
    // Climbs to the nearest existing ancestor; the parent == folder test stops at the root, so the
    // loop ends even when nothing exists.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) deviceWatch_->addPath(folder);
}

void SdlControllerService::devicesChanged() {
    // The watched folder may have been the one above the device folder: watch the device folder once
    // it is there.
    if (!deviceWatch_->directories().contains(deviceFolder_)) watchDevices();
    // Polls at once so a device that can already be opened connects without waiting for a tick.
    poll();
    // Not found yet (device nodes come before the device can be opened): look again for a while.
    settlePolls_ = pads_.empty() ? int(kSettleTime / kSettleInterval) : 0;
    updatePace();
}

void SdlControllerService::updatePace() {
    if (!pollTimer_) return;
    int interval = 0;
    // The input rate wins over the settle rate; the max keeps a sub-millisecond kPollInterval from
    // giving 0, which would stop the timer.
    if (!pads_.empty())
        interval = std::max(1, int(kPollInterval * 1000));
    else if (settlePolls_ > 0)
        interval = int(kSettleInterval * 1000);
    if (interval == 0) {
        pollTimer_->stop();
        return;
    }
    // Restarting a running timer would push its next tick back, so an unchanged interval is left
    // alone.
    if (pollTimer_->isActive() && pollTimer_->interval() == interval) return;
    pollTimer_->setInterval(interval);
    pollTimer_->start();
}

SdlControllerService::~SdlControllerService() {
    // Without a successful init there is nothing to close and the subsystem is not quit.
    if (!available_) return;
    for (auto& [id, pad] : pads_) {
        if (pad.controller) SDL_GameControllerClose(pad.controller);
        if (pad.joystick) SDL_JoystickClose(pad.joystick);
    }
    pads_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::vector<ControllerInfo> SdlControllerService::controllers() const {
    std::vector<ControllerInfo> list;
    // pads_.at finds every id because open and close add and remove each id in both containers
    // together.
    for (int id : order_) list.push_back(pads_.at(id).info);
    return list;
}

void SdlControllerService::setMonitorsBackgroundEvents(bool on) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, on ? "1" : "0");
}

bool SdlControllerService::isPressed(int id, PadElement element) const {
    auto it = pads_.find(id);
    return it != pads_.end() && it->second.held.count(element) > 0;
}

double SdlControllerService::axis(int id, PadAxis axis) const {
    auto it = pads_.find(id);
    if (it == pads_.end() || !it->second.controller) return 0;
    const Sint16 v = SDL_GameControllerGetAxis(it->second.controller, sdlAxis(axis));
    // Example: -32768/32767 lies slightly below -1 and is clamped to -1; a raw joystick without a
    // controller reads 0.
    return std::clamp(double(v) / 32767.0, -1.0, 1.0);
}

InputAccess SdlControllerService::inputMonitoringAccess() const { return inputAccessFromDevices(); }

void SdlControllerService::open(int deviceIndex) {
    // A negative instance id means the index is invalid; an instance already open is skipped,
    // which is how duplicate added events are ignored.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || pads_.count(instance)) return;
    Pad pad;
    pad.info.id = instance;
    // Devices with a controller mapping get the standard layout; others are opened as raw
    // joysticks and send no element changes, since poll only handles controller button and axis
    // events.
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        // A failed open drops the device without emitting connected.
        if (!pad.controller) return;
        const char* name = SDL_GameControllerName(pad.controller);
        pad.info.vendorName = name ? QString::fromUtf8(name) : QString();
        pad.info.extendedGamepad = true;
        pad.info.hasView = SDL_GameControllerHasButton(pad.controller, SDL_CONTROLLER_BUTTON_BACK) == SDL_TRUE;
        const SDL_GameControllerType type = SDL_GameControllerGetType(pad.controller);
        // Share is reported only for Xbox One and 360 types that expose MISC1; poll ignores MISC1
        // on every other pad.
        pad.info.xboxShare = (type == SDL_CONTROLLER_TYPE_XBOXONE || type == SDL_CONTROLLER_TYPE_XBOX360) &&
                             SDL_GameControllerHasButton(pad.controller, SDL_CONTROLLER_BUTTON_MISC1) == SDL_TRUE;
    } else {
        pad.joystick = SDL_JoystickOpen(deviceIndex);
        if (!pad.joystick) return;
        const char* name = SDL_JoystickName(pad.joystick);
        pad.info.vendorName = name ? QString::fromUtf8(name) : QString();
    }
    // Copied before the move, so the signal carries the info after pad has been moved into pads_.
    const ControllerInfo info = pad.info;
    pads_.emplace(instance, std::move(pad));
    order_.push_back(instance);
    settlePolls_ = 0; // found: from now on the input rate
    updatePace();
    Q_EMIT connected(info);
}

void SdlControllerService::close(int instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    if (it->second.joystick) SDL_JoystickClose(it->second.joystick);
    pads_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), instanceId), order_.end());
    updatePace();
    Q_EMIT disconnected(instanceId);
}

void SdlControllerService::setElement(Pad& pad, PadElement element, bool pressed) {
    const bool was = pad.held.count(element) > 0;
    // Repeated downs or ups change nothing and send no signal.
    if (was == pressed) return;
    if (pressed)
        pad.held.insert(element);
    else
        pad.held.erase(element);
    Q_EMIT elementChanged(pad.info.id, element, pressed);
}

void SdlControllerService::trigger(Pad& pad, PadElement element, int value) {
    // Trigger values 0..32767 become 0..1; with a release threshold below the press threshold, a
    // value between them keeps the current state.
    const double v = double(value) / 32767.0;
    const bool held = pad.held.count(element) > 0;
    if (!held && v > kTriggerPress)
        setElement(pad, element, true);
    else if (held && v < kTriggerRelease)
        setElement(pad, element, false);
}

void SdlControllerService::poll() {
    if (!available_) return;
    // SDL_PumpEvents gathers pending device input into SDL's queue before it is read.
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;) {
        // Takes only the types from SDL_JOYAXISMOTION up to just below SDL_FINGERDOWN, the
        // joystick and game-controller events, 64 at a time; other types stay queued.
        const int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = events[i];
            switch (e.type) {
            // Added events carry a device index and removed events an instance id, matching what
            // open and close take.
            case SDL_JOYDEVICEADDED: open(e.jdevice.which); break;
            case SDL_JOYDEVICEREMOVED: close(e.jdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                auto it = pads_.find(e.cbutton.which);
                if (it == pads_.end()) break;
                const auto element = elementForButton(e.cbutton.button);
                if (!element) break;
                // MISC1 counts as share only on pads where open found an Xbox share button.
                if (*element == PadElement::share && !it->second.info.xboxShare) break;
                setElement(it->second, *element, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                auto it = pads_.find(e.caxis.which);
                if (it == pads_.end()) break;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
                    trigger(it->second, PadElement::leftTrigger, e.caxis.value);
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    trigger(it->second, PadElement::rightTrigger, e.caxis.value);
                break;
            }
            default: break;
            }
        }
        // A batch shorter than the buffer means the queue is drained; a full batch may leave more,
        // so the loop reads again.
        if (n < 64) break;
    }
}

} // namespace quelm
