// The X11 hot key under a private Xvfb, pressed with XTest.
#include "input/ControllerInput.h"
#include "platform/HotKey.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace quelm;

namespace {

class X11HotKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new test::XvfbServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static test::XvfbServer* server;

    Display* typist = nullptr;

    void SetUp() override {
        if (server->name().isEmpty()) GTEST_SKIP() << server->why();
        typist = XOpenDisplay(server->name().toLocal8Bit().constData());
        ASSERT_NE(typist, nullptr);
        int event, error, major, minor;
        if (!XTestQueryExtension(typist, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
        ControllerInput::hotKeyAction() = nullptr;
    }
    void TearDown() override {
        ControllerInput::hotKeyAction() = nullptr;
        if (typist) XCloseDisplay(typist);
    }

    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, sym), down ? True : False, CurrentTime);
    }
    void controlEscape() {
        key(XK_Control_L, true);
        key(XK_Escape, true);
        key(XK_Escape, false);
        key(XK_Control_L, false);
        XSync(typist, False);
    }
};

test::XvfbServer* X11HotKeyTest::server = nullptr;

TEST_F(X11HotKeyTest, ControlEscapeRunsTheActionOnce) {
    X11HotKeyService keys(server->name());
    test::ScopedService<HotKeyService> keysInPlace(keys);
    int presses = 0;
    ControllerInput::hotKeyAction() = [&] { ++presses; };
    ControllerInput::registerGuideHotKey();
    ControllerInput::registerGuideHotKey(); // no second grab, no second handler
    ASSERT_TRUE(keys.isRegistered());

    controlEscape();
    EXPECT_TRUE(test::waitUntil([&] { return presses >= 1; }));
    EXPECT_EQ(presses, 1);

    // Escape alone is not the hot key; the Control+Escape that follows is the second action.
    key(XK_Escape, true);
    key(XK_Escape, false);
    controlEscape();
    EXPECT_TRUE(test::waitUntil([&] { return presses >= 2; }));
    XSync(typist, False);
    keys.processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 2);
}

TEST_F(X11HotKeyTest, GrabHeldElsewhereFailsQuietlyAndCanBeRetried) {
    const KeyCode escape = XKeysymToKeycode(typist, XK_Escape);
    const Window root = DefaultRootWindow(typist);
    XGrabKey(typist, escape, ControlMask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(typist, False);

    X11HotKeyService keys(server->name());
    int presses = 0;
    EXPECT_FALSE(keys.registerControlEscape([&] { ++presses; }));
    EXPECT_FALSE(keys.isRegistered());

    XUngrabKey(typist, escape, ControlMask, root);
    XSync(typist, False);
    ASSERT_TRUE(keys.registerControlEscape([&] { ++presses; }));
    controlEscape();
    EXPECT_TRUE(test::waitUntil([&] { return presses >= 1; }));
    keys.processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
}

TEST(X11HotKeyNoDisplay, RegistrationFailsQuietly) {
    X11HotKeyService keys(QStringLiteral(":65000"));
    EXPECT_FALSE(keys.registerControlEscape([] {}));
    EXPECT_FALSE(keys.isRegistered());
}

} // namespace
