// The X11 hot key under a private Xvfb, pressed with XTest.
#include "input/ControllerInput.h"
#include "platform/HotKey.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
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

// A program that reads every keyboard device itself: XI2 key events of each keyboard, selected on the
// root window (so the focus and the core grab do not matter to it).
class DeviceReader {
public:
    explicit DeviceReader(const QString& display) {
        d_ = XOpenDisplay(display.toLocal8Bit().constData());
        int event = 0, error = 0, major = 2, minor = 0;
        if (!d_ || !XQueryExtension(d_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(d_, &major, &minor) != Success)
            return;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(d_, XIAllDevices, &count);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        for (int i = 0; i < count; ++i) {
            if (devices[i].use != XISlaveKeyboard) continue;
            XIEventMask mask{devices[i].deviceid, static_cast<int>(sizeof bits), bits};
            XISelectEvents(d_, DefaultRootWindow(d_), &mask, 1);
        }
        XIFreeDeviceInfo(devices);
        XSync(d_, False);
        ok_ = true;
    }
    ~DeviceReader() {
        if (d_) XCloseDisplay(d_);
    }
    bool ok() const { return ok_; }
    // The key events read so far, as "+keysym" and "-keysym".
    QStringList events() {
        XSync(d_, False);
        while (XPending(d_) > 0) {
            XEvent event;
            XNextEvent(d_, &event);
            if (event.type != GenericEvent || event.xcookie.extension != opcode_ || !XGetEventData(d_, &event.xcookie))
                continue;
            const auto* key = static_cast<const XIDeviceEvent*>(event.xcookie.data);
            const char* name = XKeysymToString(XkbKeycodeToKeysym(d_, key->detail, 0, 0));
            if (event.xcookie.evtype == XI_KeyPress || event.xcookie.evtype == XI_KeyRelease)
                seen_ << QString::fromLatin1(event.xcookie.evtype == XI_KeyPress ? "+" : "-") +
                             QString::fromLatin1(name ? name : "?");
            XFreeEventData(d_, &event.xcookie);
        }
        return seen_;
    }

private:
    Display* d_ = nullptr;
    int opcode_ = -1;
    bool ok_ = false;
    QStringList seen_;
};

TEST_F(X11HotKeyTest, ProgramsReadingTheKeyboardsThemselvesNeverSeeTheHotKey) {
    X11HotKeyService keys(server->name());
    int presses = 0;
    ASSERT_TRUE(keys.registerControlEscape([&] { ++presses; }));
    DeviceReader reader(server->name());
    if (!reader.ok()) GTEST_SKIP() << "no XInput 2";

    // Escape let go first, then Control (the usual order); then Control let go first; then a marker
    // key, which the reader sees once everything before it has been delivered.
    controlEscape();
    EXPECT_TRUE(test::waitUntil([&] { return presses == 1; }));
    key(XK_Control_L, true);
    key(XK_Escape, true);
    XSync(typist, False);
    EXPECT_TRUE(test::waitUntil([&] { return presses == 2; }));
    key(XK_Control_L, false);
    key(XK_Escape, false);
    key(XK_a, true);
    key(XK_a, false);
    XSync(typist, False);
    // The release of Control let go inside the grab is handed back once the grab ends (it may come
    // after the marker).
    EXPECT_TRUE(test::waitUntil([&] {
        keys.processEvents();
        const QStringList seen = reader.events();
        return seen.contains(QStringLiteral("-a")) && seen.count(QStringLiteral("-Control_L")) >= 2;
    }));
    const QStringList seen = reader.events();
    EXPECT_FALSE(seen.contains(QStringLiteral("+Escape"))) << seen.join(u' ').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("-Escape"))) << seen.join(u' ').toStdString();
    // Control came up after it last went down: nothing is left held for the other programs.
    EXPECT_GT(seen.lastIndexOf(QStringLiteral("-Control_L")), seen.lastIndexOf(QStringLiteral("+Control_L")))
        << seen.join(u' ').toStdString();
    char held[32] = {};
    XQueryKeymap(typist, held);
    const KeyCode control = XKeysymToKeycode(typist, XK_Control_L);
    EXPECT_FALSE(held[control / 8] & (1 << (control % 8))) << "Control is left held";
    EXPECT_EQ(presses, 2);
}

TEST(X11HotKeyNoDisplay, RegistrationFailsQuietly) {
    X11HotKeyService keys(QStringLiteral(":65000"));
    EXPECT_FALSE(keys.registerControlEscape([] {}));
    EXPECT_FALSE(keys.isRegistered());
}

} // namespace
