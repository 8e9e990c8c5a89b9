// The real SDL2 controller service, driven headless through an SDL virtual joystick.
#include "platform/SdlControllers.h"
#include "input/ControllerInput.h"
#include "platform/AppActivation.h"
#include "platform/Scheduler.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/ManualScheduler.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class SdlControllersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    ScopedManualScheduler clock;
    QTemporaryDir devices; // stands for the system's input device folder
    std::unique_ptr<SdlControllerService> service;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;

    void SetUp() override {
        service = std::make_unique<SdlControllerService>(nullptr, devices.path());
        if (!service->available()) GTEST_SKIP() << "SDL game controllers unavailable: " << SDL_GetError();
    }
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (device >= 0) {
            // Device indexes shift as devices come and go: find ours again by its virtual flag.
            for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
                if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        service.reset();
    }

    // Attaches a virtual pad with every standard button and axis, lets the service see it, and answers
    // its id. (A name with "Xbox" in it would make SDL pick its hat-based Xbox mapping instead of the
    // virtual one.)
    int attachPad(const char* name = "Virtual Pad", bool poll = true) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = 0x045e; // Microsoft
        desc.product_id = 0x0b12; // Xbox Series X|S controller
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = name;
        device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        if (!poll) return instance;
        service->poll();
        joystick = SDL_JoystickOpen(device); // our own reference to the device the service opened
        EXPECT_NE(joystick, nullptr);
        controller = SDL_GameControllerFromInstanceID(instance);
        EXPECT_NE(controller, nullptr);
        return instance;
    }
    // Presses or releases a controller button through the joystick button that the mapping binds to it.
    void button(SDL_GameControllerButton b, bool down) {
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(controller, b);
        ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON);
        SDL_JoystickSetVirtualButton(joystick, bind.value.button, down ? 1 : 0);
        service->poll();
    }
    // Moves a controller axis to `fraction` of its range (0..1 for triggers, -1..1 for sticks).
    void axis(SDL_GameControllerAxis a, double fraction) {
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(controller, a);
        ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_AXIS);
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // Triggers take the joystick axis's whole range: its minimum is released, its maximum fully pulled.
        const double raw = trigger ? -32768.0 + fraction * 65535.0 : fraction * 32767.0;
        SDL_JoystickSetVirtualAxis(joystick, bind.value.axis, Sint16(raw));
        service->poll();
    }
};

TEST_F(SdlControllersTest, VirtualPadDrivesControllerInput) {
    FakeAppActivation app;
    ControllerInput input(*service, app);
    QStringList got;
    int guide = 0;
    input.onEvent = [&](PadEvent e) { got << padEventName(e); };
    input.onGuide = [&] { ++guide; };
    QStringList connected;
    QObject::connect(service.get(), &ControllerService::connected,
                     [&](const ControllerInfo& info) { connected << info.vendorName; });

    const int id = attachPad("Virtual Pad");
    ASSERT_EQ(connected.size(), 1);
    EXPECT_EQ(input.controllerName(), QStringLiteral("Virtual Pad"));
    ASSERT_EQ(service->controllers().size(), 1u);
    EXPECT_TRUE(service->controllers().front().extendedGamepad);
    EXPECT_TRUE(service->controllers().front().hasView);

    // A
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(service->isPressed(id, PadElement::a));
    EXPECT_TRUE(service->anyInputHeld());
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(got, QStringList{"confirm"});
    EXPECT_FALSE(service->anyInputHeld());

    // View + Menu: the chord goes to the guide only.
    got.clear();
    button(SDL_CONTROLLER_BUTTON_BACK, true);
    button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(guide, 1);
    EXPECT_TRUE(got.isEmpty());
    button(SDL_CONTROLLER_BUTTON_START, false);
    button(SDL_CONTROLLER_BUTTON_BACK, false);
    button(SDL_CONTROLLER_BUTTON_START, true); // Menu alone
    button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(got, QStringList{"menu"});

    // The right trigger past its threshold: one nextGame per pull, none while it stays down.
    got.clear();
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.25); // a light touch
    EXPECT_TRUE(got.isEmpty());
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4); // easing off, still past the release point
    EXPECT_EQ(got, QStringList{"nextGame"});
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0);
    EXPECT_EQ(got, (QStringList{"nextGame", "nextGame", "prevGame"}));
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0);

    // The d-pad repeats on the program's clock.
    got.clear();
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    clock.scheduler.advance(0.5);
    EXPECT_EQ(got, (QStringList{"down", "down"}));

    // Pulled out while held: the repeat stops and the name clears.
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    controller = nullptr;
    SDL_JoystickDetachVirtual(device);
    device = -1;
    service->poll();
    EXPECT_TRUE(service->controllers().empty());
    EXPECT_TRUE(input.controllerName().isEmpty());
    EXPECT_FALSE(input.heldDirection());
    clock.scheduler.advance(1.0);
    EXPECT_EQ(got.size(), 2);
}

TEST_F(SdlControllersTest, SticksCountAsHeldPastThreshold) {
    attachPad();
    EXPECT_FALSE(service->anyInputHeld());
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0.25);
    EXPECT_FALSE(service->anyInputHeld());
    axis(SDL_CONTROLLER_AXIS_LEFTX, -0.6);
    EXPECT_TRUE(service->anyInputHeld());
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0); // a pulled trigger is a held button
    EXPECT_TRUE(service->anyInputHeld());
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0);
    EXPECT_FALSE(service->anyInputHeld());
}

// With no pad open nothing polls; a new device node wakes the service, which then finds the pad and
// polls at the input rate until it goes.
TEST_F(SdlControllersTest, IdleWithoutAPadUntilOneIsConnected) {
    EXPECT_EQ(service->pollInterval(), 0);
    QStringList connected;
    QObject::connect(service.get(), &ControllerService::connected,
                     [&](const ControllerInfo& info) { connected << info.vendorName; });

    // The pad is there for SDL; the service has not looked, and nothing makes it look yet.
    const int id = attachPad("Late Pad", false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(connected.isEmpty());

    // Its device node appears: the service looks and finds it.
    quelm::test::writeFile(devices.path() + QStringLiteral("/event7"), {});
    ASSERT_TRUE(quelm::test::waitUntil([&] { return !connected.isEmpty(); }));
    EXPECT_EQ(connected, QStringList{"Late Pad"});
    EXPECT_GT(service->pollInterval(), 0);
    EXPECT_LE(service->pollInterval(), SdlControllerService::kPollInterval);

    // Pulled out: back to waiting, nothing runs.
    SDL_JoystickDetachVirtual(device);
    device = -1;
    service->poll();
    EXPECT_TRUE(service->controllers().empty());
    EXPECT_EQ(service->pollInterval(), 0);
    (void)id;
}

} // namespace
