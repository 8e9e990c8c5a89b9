// Leaving the controller test with both stick clicks: sampled 20 times a second on the current
// controller, once.

#include "bigpicture/ControllerLeaveCheck.h"
#include "input/ControllerInput.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// make() builds a check that asks ControllerInput for the current controller on each sample and
// counts a leave; start() begins the sampling, and tick() advances one sampling period.
class ControllerLeaveCheckTest : public ::testing::Test {
protected:
    void make() {
        check = std::make_unique<ControllerLeaveCheck>(
            pads, [this] { return input.currentController(); }, [this] { ++leaves; });
        check->start();
    }
    void tick() { clock.scheduler.advance(ControllerLeaveCheck::kPeriod); }

    ScopedManualScheduler clock;
    FakeControllerService pads;
    FakeAppActivation activation;
    ControllerInput input{pads, activation};
    std::unique_ptr<ControllerLeaveCheck> check;
    int leaves = 0;
};

// Each tick samples once, so a stick held alone or the two in turn never show both at one sample.
TEST_F(ControllerLeaveCheckTest, OneStickOrSticksInTurnDoNotLeaveBothLeaveOnce) {
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    make();
    pads.press(pad, PadElement::leftStickClick);
    tick();
    EXPECT_EQ(leaves, 0) << "one stick";
    pads.release(pad, PadElement::leftStickClick);
    tick();
    pads.press(pad, PadElement::rightStickClick);
    tick();
    pads.release(pad, PadElement::rightStickClick);
    tick();
    EXPECT_EQ(leaves, 0) << "the sticks one after the other";

    pads.press(pad, PadElement::leftStickClick);
    pads.press(pad, PadElement::rightStickClick);
    for (int i = 0; i < 20; ++i) tick(); // held for a second
    // Both held together leave exactly once; afterwards the check is done and a further checkLeave
    // adds nothing.
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(check->done());
    check->checkLeave();
    EXPECT_EQ(leaves, 1);
}

// The first tick runs with no controller; a pad without extendedGamepad never leaves, even with
// both sticks held.
TEST_F(ControllerLeaveCheckTest, NoControllerOrOneWithoutTheFullLayoutNeverLeaves) {
    make();
    tick();
    ControllerInfo basic = FakeControllerService::xboxPad(QStringLiteral("Basic pad"));
    basic.extendedGamepad = false;
    const int pad = pads.plugIn(basic);
    pads.press(pad, PadElement::leftStickClick);
    pads.press(pad, PadElement::rightStickClick);
    tick();
    EXPECT_EQ(leaves, 0);
}

// Before any input the first connected pad is current; a tap on the second makes it current, and
// unplugging it gives the role back to the first.
TEST_F(ControllerLeaveCheckTest, TheChordIsReadOnTheControllerThatSentInputLast) {
    const int first = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("First")));
    const int second = pads.plugIn(FakeControllerService::xboxPad(QStringLiteral("Second")));
    EXPECT_EQ(input.currentController(), first) << "none sent input yet: the first connected";
    pads.press(first, PadElement::leftStickClick);
    pads.press(first, PadElement::rightStickClick);
    pads.tap(second, PadElement::a);
    EXPECT_EQ(input.currentController(), second);
    make();
    tick();
    // The first pad still holds both sticks here, but only the current controller is read.
    EXPECT_EQ(leaves, 0) << "the first pad holds both sticks but is not the current one";
    pads.press(second, PadElement::leftStickClick);
    pads.press(second, PadElement::rightStickClick);
    tick();
    EXPECT_EQ(leaves, 1);
    pads.unplug(second);
    EXPECT_EQ(input.currentController(), first);
}

} // namespace
