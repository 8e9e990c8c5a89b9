/*
 * Drives ControllerTestState from a fake controller service: each poll reads the current
 * controller and returns whether anything shown changed, exposing lit cells as a set of labels and
 * the sticks as points. The tests cover each button's label, the trigger threshold, stick
 * orientation, what survives an unplug, and a pad lacking the extended layout or a View button.
 */
#include "settings/ControllerTestState.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeControllers.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class ControllerTestStateTest : public ::testing::Test {
protected:
    FakeControllerService controllers;
    ControllerTestState state;
    // Members initialize in declaration order, so controllers exists before the pad is plugged in;
    // pad is the id later passed to press, release and setAxis.
    int pad = controllers.plugIn(FakeControllerService::xboxPad());
};

TEST_F(ControllerTestStateTest, EachElementLightsItsCell) {
    struct Case {
        PadElement element;
        const char* name;
    };
    const Case cases[] = {
        {PadElement::a, "A"},
        {PadElement::b, "B"},
        {PadElement::x, "X"},
        {PadElement::y, "Y"},
        {PadElement::leftShoulder, "LB"},
        {PadElement::rightShoulder, "RB"},
        {PadElement::view, "View"},
        {PadElement::menu, "Menu"},
        {PadElement::dpadUp, "▲"},
        {PadElement::dpadDown, "▼"},
        {PadElement::dpadLeft, "◀"},
        {PadElement::dpadRight, "▶"},
        {PadElement::leftStickClick, "LS"},
        {PadElement::rightStickClick, "RS"},
    };
    for (const Case& c : cases) {
        controllers.press(pad, c.element);
        EXPECT_TRUE(state.poll(controllers)) << c.name;
        EXPECT_EQ(state.on(), QSet<QString>{QString::fromUtf8(c.name)}) << c.name;
        // poll reports change since the previous poll only, so a repeat with the same input
        // returns false.
        EXPECT_FALSE(state.poll(controllers)) << c.name << ": nothing changed, nothing to redraw";
        controllers.release(pad, c.element);
        // Releasing and polling clears the cell, so each case starts with nothing lit.
        state.poll(controllers);
    }
}

TEST_F(ControllerTestStateTest, TriggersLightPastThreeTenths) {
    // At exactly 0.3 nothing lights and at 0.5 both do, so the threshold is strictly above 0.3.
    controllers.setAxis(pad, PadAxis::leftTrigger, 0.3);
    controllers.setAxis(pad, PadAxis::rightTrigger, 0.3);
    state.poll(controllers);
    EXPECT_TRUE(state.on().isEmpty());
    controllers.setAxis(pad, PadAxis::leftTrigger, 0.5);
    controllers.setAxis(pad, PadAxis::rightTrigger, 0.5);
    state.poll(controllers);
    EXPECT_EQ(state.on(), (QSet<QString>{QStringLiteral("LT"), QStringLiteral("RT")}));
}

TEST_F(ControllerTestStateTest, SticksPointUpWhenPushedUpAndStayWhenUnplugged) {
    // The service reports a stick pushed up as a negative y.
    controllers.setAxis(pad, PadAxis::leftX, 0.5);
    controllers.setAxis(pad, PadAxis::leftY, -1.0);
    controllers.setAxis(pad, PadAxis::rightY, 0.25);
    controllers.press(pad, PadElement::y);
    state.poll(controllers);
    // Only y is flipped: leftY -1.0 becomes 1.0 and rightY 0.25 becomes -0.25, while x stays 0.5.
    EXPECT_EQ(state.left(), QPointF(0.5, 1.0));
    EXPECT_EQ(state.right(), QPointF(0, -0.25));

    controllers.unplug(pad);
    // Unplugging clears the held Y and counts as a change, but stick points keep their last
    // values, and the next poll with no pad reports nothing new.
    EXPECT_TRUE(state.poll(controllers));
    EXPECT_TRUE(state.on().isEmpty());
    EXPECT_EQ(state.left(), QPointF(0.5, 1.0));
    EXPECT_FALSE(state.poll(controllers));
}

TEST_F(ControllerTestStateTest, APadWithoutTheFullLayoutOrViewLightsNothingOfIt) {
    ControllerInfo plain = FakeControllerService::xboxPad(QStringLiteral("Plain"));
    plain.hasView = false;
    const int second = controllers.plugIn(plain); // the current controller: the last connected
    controllers.press(second, PadElement::view);
    controllers.press(second, PadElement::a);
    // With hasView false the held View lights nothing while A still does.
    state.poll(controllers);
    EXPECT_EQ(state.on(), QSet<QString>{QStringLiteral("A")});

    ControllerInfo basic = FakeControllerService::xboxPad(QStringLiteral("Basic"));
    basic.extendedGamepad = false;
    const int third = controllers.plugIn(basic);
    controllers.press(third, PadElement::a);
    state.poll(controllers);
    // With extendedGamepad false even A lights nothing on the newest pad.
    EXPECT_TRUE(state.on().isEmpty());
}

} // namespace
