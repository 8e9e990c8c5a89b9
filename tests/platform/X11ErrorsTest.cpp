// A display of the program's own X11 services whose server goes away while a background thread uses it:
// the thread's requests fail and the process goes on (Xlib's own handlers would end it with exit() on
// that thread, running the process's destructors under the main thread's feet).

#include "platform/X11Errors.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <thread>

#include <X11/Xlib.h>

using namespace quelm;

TEST(X11ErrorsTest, ALostConnectionLeavesTheDisplayBrokenAndTheProcessRunning) {
    test::XvfbServer x;
    if (x.name().isEmpty()) GTEST_SKIP() << x.why();
    Display* display = X11Errors::open(x.name().toLocal8Bit().constData());
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, root, &attributes));

    x.kill();
    XImage* image = reinterpret_cast<XImage*>(1);
    int attributesRead = -1;
    std::thread([&] {
        image = XGetImage(display, root, 0, 0, 8, 8, AllPlanes, ZPixmap);
        attributesRead = XGetWindowAttributes(display, root, &attributes);
        XSync(display, False);
        XCloseDisplay(display);
    }).join();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(attributesRead, 0);
}
