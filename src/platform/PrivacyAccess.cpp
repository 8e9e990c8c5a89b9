/*
 * Answers whether the program holds each kind of access by asking the system at every call. Input
 * monitoring comes from the controller service. Accessibility needs both the accessibility service
 * and an XTEST query. Screen capture is tested by reading one pixel of the root window. Each X
 * check opens its own display connection and closes it before answering.
 */
#include "platform/PrivacyAccess.h"

#include "platform/Accessibility.h"
#include "platform/Controllers.h"
#include "platform/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace quelm {

namespace {

// Errors of a capture arrive through the handler; it is installed only around the request.
bool g_captureFailed = false;
int noteCaptureError(Display*, XErrorEvent*) {
    g_captureFailed = true;
    return 0;
}

// Runs one check on a fresh connection to the display and closes it afterwards; with no display
// the check never runs and the answer is false.
template <typename Check>
bool withDisplay(Check check) {
    Display* display = X11Errors::open(nullptr);
    if (!display) return false;
    const bool answer = check(display);
    XCloseDisplay(display);
    return answer;
}

} // namespace

QString PrivacyAccess::howToGrant(PrivacyKind kind) const {
    switch (kind) {
    case PrivacyKind::inputMonitoring:
        return QStringLiteral("Granted when your user may read the controller devices in /dev/input "
                              "(usually the “input” group); log in again after joining it.");
    case PrivacyKind::accessibility:
        return QStringLiteral("Granted when the desktop's accessibility bus (at-spi2-core) answers and the X11 display "
                              "offers XTEST; turn accessibility on in your desktop's settings.");
    case PrivacyKind::screenRecording:
        return QStringLiteral("Granted in an X11 session that lets Quelm read the screen.");
    }
    return {};
}

PrivacyAccess& PrivacyAccess::shared() {
    if (PrivacyAccess* p = replacement.get()) return *p;
    static SystemPrivacyAccess system;
    return system;
}

bool displayOffersXTest() {
    return withDisplay([](Display* display) {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(display, &event, &error, &major, &minor) == True;
    });
}

bool displayCanBeCaptured() {
    return withDisplay([](Display* display) {
        g_captureFailed = false;
        // The handler is swapped in only for this one request and put back afterwards, so outside
        // this window X errors go to the previous handler.
        XErrorHandler previous = XSetErrorHandler(noteCaptureError);
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, 1, 1, AllPlanes, ZPixmap);
        // XSync waits for the server's reply, so an error from XGetImage reaches noteCaptureError
        // before the previous handler is restored; without it the error could arrive later and the
        // flag would stay false.
        XSync(display, False);
        XSetErrorHandler(previous);
        const bool captured = image && !g_captureFailed;
        if (image) XDestroyImage(image);
        return captured;
    });
}

bool SystemPrivacyAccess::isGranted(PrivacyKind kind) {
    switch (kind) {
    case PrivacyKind::inputMonitoring:
        return ControllerService::shared().inputMonitoringAccess() == InputAccess::granted;
    // Other applications' menus and questions through the accessibility bus, key strokes through XTEST.
    case PrivacyKind::accessibility:
        return AccessibilityService::shared().isProcessTrusted(false) && displayOffersXTest();
    case PrivacyKind::screenRecording: return displayCanBeCaptured();
    }
    return false;
}

} // namespace quelm
