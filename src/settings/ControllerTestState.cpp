/*
 * Turns the last connected controller into lit button names and stick positions for the test view.
 * rows() gives the fixed labels the view draws, and poll() fills its set with exactly those
 * strings, so a name in on() always matches a drawn label. poll() is meant to be called repeatedly
 * and reports whether anything shown moved.
 */
#include "settings/ControllerTestState.h"

#include "platform/Controllers.h"

namespace quelm {

namespace {
// Triggers are analogue, so a trigger counts as held only once its axis is strictly above 0.3; a
// light touch leaves it dark.
constexpr double kTriggerThreshold = 0.3;
} // namespace

const QList<QStringList>& ControllerTestState::rows() {
    static const QList<QStringList> rows{
        {QStringLiteral("LT"), QStringLiteral("LB"), QStringLiteral("View"), QStringLiteral("Menu"),
         QStringLiteral("RB"), QStringLiteral("RT")},
        {QStringLiteral("▲"), QStringLiteral("▼"), QStringLiteral("◀"), QStringLiteral("▶"), QStringLiteral("LS"),
         QStringLiteral("RS")},
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y")},
    };
    return rows;
}

bool ControllerTestState::poll(const ControllerService& controllers) {
    const std::vector<ControllerInfo> connected = controllers.controllers();
    if (connected.empty() || !connected.back().extendedGamepad) {
        // True only when something was lit before, so polling with no usable pad reports no change
        // every time after the first.
        if (on_.isEmpty()) return false;
        on_.clear();
        return true;
    }
    const ControllerInfo& pad = connected.back();
    const int id = pad.id;
    QSet<QString> held;
    const auto check = [&](PadElement element, const char* name) {
        if (controllers.isPressed(id, element)) held.insert(QString::fromUtf8(name));
    };
    check(PadElement::a, "A");
    check(PadElement::b, "B");
    check(PadElement::x, "X");
    check(PadElement::y, "Y");
    check(PadElement::leftShoulder, "LB");
    check(PadElement::rightShoulder, "RB");
    if (controllers.axis(id, PadAxis::leftTrigger) > kTriggerThreshold) held.insert(QStringLiteral("LT"));
    if (controllers.axis(id, PadAxis::rightTrigger) > kTriggerThreshold) held.insert(QStringLiteral("RT"));
    // View is read only when the pad reports having it; on other pads the View label never lights.
    if (pad.hasView) check(PadElement::view, "View");
    check(PadElement::menu, "Menu");
    check(PadElement::dpadUp, "▲");
    check(PadElement::dpadDown, "▼");
    check(PadElement::dpadLeft, "◀");
    check(PadElement::dpadRight, "▶");
    check(PadElement::leftStickClick, "LS");
    check(PadElement::rightStickClick, "RS");

    bool changed = false;
    if (held != on_) {
        on_ = held;
        changed = true;
    }
    // The y axes are negated so up is positive: a stick held fully down, reported as leftY = 1, is
    // stored as y = -1.
    const QPointF left(controllers.axis(id, PadAxis::leftX), -controllers.axis(id, PadAxis::leftY));
    if (left != left_) {
        left_ = left;
        changed = true;
    }
    const QPointF right(controllers.axis(id, PadAxis::rightX), -controllers.axis(id, PadAxis::rightY));
    if (right != right_) {
        right_ = right;
        changed = true;
    }
    // Buttons and both sticks are compared separately, so a stick drift alone is enough to return
    // true.
    return changed;
}

} // namespace quelm
