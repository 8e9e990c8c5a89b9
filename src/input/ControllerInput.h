#pragma once

#include "input/PadEvent.h"
#include "platform/Controllers.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace quelm {

class AppActivation;

// Turns the buttons of every connected game controller into PadEvents and offers each event to the
// hooks below in a fixed order:
//   1. the pointer is hidden until the mouse moves when `hidesCursor` is on and the program is active;
//   2. `guide` (the View + Menu chord) goes to `onGuide` only, and nothing else sees it;
//   3. `onAnyInput` is told;
//   4. `back` is offered to `onCancelLaunch`, which may take it;
//   5. an overlay that holds the controller (`overlayHandler`) takes everything, active or not;
//   6. while another application is in front, the event is dropped unless `acceptsInBackground`
//      answers true, in which case the program brings itself forward;
//   7. `onEvent` (the active screen) gets it.
// A held d-pad direction is sent at the press and repeats after 0.38 s, every 0.11 s.
// One instance per process, on the main thread. Hooks are plain closures: the last writer wins.
class ControllerInput : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString controllerName READ controllerName NOTIFY controllerNameChanged)
public:
    // Delay before a held direction starts repeating, and the repeat interval.
    static constexpr double kRepeatDelay = 0.38;
    static constexpr double kRepeatInterval = 0.11;

    // Watches the shared controller service.
    explicit ControllerInput(QObject* parent = nullptr);
    ControllerInput(ControllerService& controllers, AppActivation& activation, QObject* parent = nullptr);
    ~ControllerInput() override;

    // The name of the connected controller (the one configured last); empty when there is none.
    QString controllerName() const { return controllerName_; }

    // The hooks (see the routing order above).
    std::function<void(PadEvent)> onEvent;
    std::function<bool()> acceptsInBackground;
    std::function<void(PadEvent)> overlayHandler;
    std::function<void()> onGuide;
    std::function<void()> onShare;
    bool hidesCursor = false;
    std::function<void()> onAnyInput;
    std::function<bool()> onCancelLaunch;

    // The controller service read here (its state: buttons held, sticks), and the current controller:
    // the one that sent input last while still connected, else the first connected; -1 with none.
    ControllerService& service() const { return controllers_; }
    int currentController() const;

    // The d-pad direction held now, and whether its repeat timer is pending.
    std::optional<PadEvent> heldDirection() const { return heldDirection_; }
    bool repeatPending() const;

    // The process-wide action of the Control+Escape hot key (set by the guide; main thread only).
    static std::function<void()>& hotKeyAction();
    // Registers Control+Escape through the shared hot-key service; each press runs `hotKeyAction` on
    // the main thread. Does nothing once registered; a failed registration is silent and may be retried.
    static void registerGuideHotKey();

    // Whether a key of the keyboard came after the last pad button: the screens then show the keys
    // beside the pad's buttons in their hints. The screens tell of keys; pad buttons are seen here.
    bool keyboardLast() const { return keyboardLast_; }
    void noteKeyboardInput() { setKeyboardLast(true); }
    // Sees every key pressed in the program's windows from now on, shortcuts included (Ctrl+Shift+B
    // into Big Picture), so a screen opened by a key shows the keys from its start. Once per process.
    void watchKeyboard();

Q_SIGNALS:
    void controllerNameChanged();
    void keyboardLastChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configure(const ControllerInfo& info);
    void controllerConnected(const ControllerInfo& info);
    void controllerDisconnected(int id);
    void elementChanged(int id, PadElement element, bool pressed);
    void handleDirection(PadEvent direction, bool pressed, int controller);
    void stopRepeat();
    void send(PadEvent event);
    void setControllerName(const QString& name);
    void setKeyboardLast(bool on);

    ControllerService& controllers_;
    AppActivation& activation_;
    QString controllerName_;
    std::map<int, ControllerInfo> configured_;
    std::optional<PadEvent> heldDirection_;
    int heldController_ = -1;
    int lastInputController_ = -1;
    bool keyboardLast_ = false;
    Scheduler::TimerId repeatTimer_ = 0;
    Scheduler* timerScheduler_ = nullptr;
};

} // namespace quelm
