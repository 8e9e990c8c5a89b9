#include "input/ControllerInput.h"

#include "platform/AppActivation.h"
#include "platform/HotKey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace quelm {

namespace {
std::optional<PadEvent> directionFor(PadElement element) {
    switch (element) {
    case PadElement::dpadLeft: return PadEvent::left;
    case PadElement::dpadRight: return PadEvent::right;
    case PadElement::dpadUp: return PadEvent::up;
    case PadElement::dpadDown: return PadEvent::down;
    default: return std::nullopt;
    }
}

std::optional<PadEvent> buttonEventFor(PadElement element) {
    switch (element) {
    case PadElement::a: return PadEvent::confirm;
    case PadElement::b: return PadEvent::back;
    case PadElement::y: return PadEvent::favorite;
    case PadElement::x: return PadEvent::details;
    case PadElement::leftShoulder: return PadEvent::prevShelf;
    case PadElement::rightShoulder: return PadEvent::nextShelf;
    case PadElement::leftTrigger: return PadEvent::prevGame;
    case PadElement::rightTrigger: return PadEvent::nextGame;
    default: return std::nullopt;
    }
}
} // namespace

ControllerInput::ControllerInput(QObject* parent)
    : ControllerInput(ControllerService::shared(), AppActivation::shared(), parent) {}

ControllerInput::ControllerInput(ControllerService& controllers, AppActivation& activation, QObject* parent)
    : QObject(parent),
      controllers_(controllers),
      activation_(activation) {
    // Keep the buttons coming while an emulator is in front: the guide and Big Picture need them.
    controllers_.setMonitorsBackgroundEvents(true);
    if (controllers_.inputMonitoringAccess() != InputAccess::granted) controllers_.requestInputMonitoringAccess();
    // Connections die with this object, so the service never calls into a destroyed one.
    connect(&controllers_, &ControllerService::connected, this, &ControllerInput::controllerConnected);
    connect(&controllers_, &ControllerService::disconnected, this, &ControllerInput::controllerDisconnected);
    connect(&controllers_, &ControllerService::elementChanged, this, &ControllerInput::elementChanged);
    for (const ControllerInfo& info : controllers_.controllers()) configure(info);
}

ControllerInput::~ControllerInput() {
    if (repeatTimer_ && timerScheduler_ == &Scheduler::shared()) timerScheduler_->cancel(repeatTimer_);
}

bool ControllerInput::repeatPending() const {
    return repeatTimer_ != 0 && timerScheduler_ == &Scheduler::shared() && timerScheduler_->isPending(repeatTimer_);
}

void ControllerInput::setControllerName(const QString& name) {
    if (name == controllerName_) return;
    controllerName_ = name;
    Q_EMIT controllerNameChanged();
}

void ControllerInput::configure(const ControllerInfo& info) {
    // Not translated: the fallback is a stored name, like the vendor names.
    setControllerName(info.vendorName.isEmpty() ? QStringLiteral("Controller") : info.vendorName);
    configured_[info.id] = info;
}

void ControllerInput::controllerConnected(const ControllerInfo& info) { configure(info); }

int ControllerInput::currentController() const {
    const auto connected = controllers_.controllers();
    for (const ControllerInfo& info : connected)
        if (info.id == lastInputController_) return info.id;
    return connected.empty() ? -1 : connected.front().id;
}

void ControllerInput::controllerDisconnected(int id) {
    configured_.erase(id);
    // A controller pulled out while a direction is held sends no release: stop the repeat here, or it
    // would run on with nothing held.
    if (heldDirection_ && heldController_ == id) stopRepeat();
    const auto remaining = controllers_.controllers();
    setControllerName(remaining.empty() ? QString() : remaining.front().vendorName);
}

void ControllerInput::elementChanged(int id, PadElement element, bool pressed) {
    auto it = configured_.find(id);
    if (it == configured_.end() || !it->second.extendedGamepad) return;
    lastInputController_ = id;
    const ControllerInfo& info = it->second;

    if (auto direction = directionFor(element)) {
        handleDirection(*direction, pressed, id);
        return;
    }
    if (!pressed) return; // only the d-pad reacts to releases

    if (auto event = buttonEventFor(element)) {
        send(*event);
        return;
    }
    switch (element) {
    case PadElement::share:
        if (info.xboxShare && onShare) {
            auto hook = onShare;
            hook();
        }
        break;
    case PadElement::menu:
        send(info.hasView && controllers_.isPressed(id, PadElement::view) ? PadEvent::guide : PadEvent::menu);
        break;
    case PadElement::view:
        if (info.hasView && controllers_.isPressed(id, PadElement::menu)) send(PadEvent::guide);
        break;
    default: break; // sticks, stick clicks and the Home button are not used
    }
}

void ControllerInput::stopRepeat() {
    heldDirection_.reset();
    heldController_ = -1;
    if (repeatTimer_ && timerScheduler_) timerScheduler_->cancel(repeatTimer_);
    repeatTimer_ = 0;
    timerScheduler_ = nullptr;
}

void ControllerInput::handleDirection(PadEvent direction, bool pressed, int controller) {
    if (!pressed) {
        if (heldDirection_ == direction) stopRepeat();
        return;
    }
    heldDirection_ = direction;
    heldController_ = controller;
    send(direction);
    // The hook may have pressed or released something in the meantime; the repeat follows the latest state.
    if (heldDirection_ != direction) return;
    if (repeatTimer_ && timerScheduler_) timerScheduler_->cancel(repeatTimer_);
    timerScheduler_ = &Scheduler::shared();
    QPointer<ControllerInput> self(this);
    repeatTimer_ = timerScheduler_->after(kRepeatDelay, [self, direction] {
        if (!self) return;
        self->repeatTimer_ = 0;
        if (self->heldDirection_ != direction) return;
        self->repeatTimer_ = self->timerScheduler_->every(kRepeatInterval, [self] {
            if (!self) return;
            if (self->heldDirection_) self->send(*self->heldDirection_);
        });
    });
}

void ControllerInput::watchKeyboard() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool ControllerInput::eventFilter(QObject* watched, QEvent* event) {
    // A shortcut's key reaches no widget as a key press: it is offered as a shortcut override first.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) setKeyboardLast(true);
    return QObject::eventFilter(watched, event);
}

void ControllerInput::setKeyboardLast(bool on) {
    if (keyboardLast_ == on) return;
    keyboardLast_ = on;
    Q_EMIT keyboardLastChanged();
}

void ControllerInput::send(PadEvent event) {
    setKeyboardLast(false);
    // Hooks are copied before they run: a hook may replace or clear itself (an overlay lets go of the
    // controller before its action runs).
    if (hidesCursor && activation_.isActive()) activation_.hideCursorUntilMouseMoves();

    if (event == PadEvent::guide) {
        if (auto hook = onGuide) hook();
        return;
    }
    if (auto hook = onAnyInput) hook();
    if (event == PadEvent::back && onCancelLaunch) {
        auto hook = onCancelLaunch;
        if (hook()) return;
    }
    if (overlayHandler) {
        auto hook = overlayHandler;
        hook(event);
        return;
    }
    if (!activation_.isActive()) {
        if (!acceptsInBackground) return;
        auto accepts = acceptsInBackground;
        if (!accepts()) return;
        activation_.activateIgnoringOtherApps();
    }
    if (auto hook = onEvent) hook(event);
}

// ---- The guide hot key ----

std::function<void()>& ControllerInput::hotKeyAction() {
    static std::function<void()> action;
    return action;
}

void ControllerInput::registerGuideHotKey() {
    HotKeyService& service = HotKeyService::shared();
    if (service.isRegistered()) return;
    // A failed registration installs nothing, so a later call may try again without doubling presses.
    service.registerControlEscape([] {
        if (auto action = hotKeyAction()) action();
    });
}

} // namespace quelm
