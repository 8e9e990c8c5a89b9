#include "platform/X11Errors.h"

#include <X11/Xlib.h>
#include <mutex>

namespace quelm::X11Errors {

namespace {
thread_local int t_lastError = 0;
int noteError(Display*, XErrorEvent* event) {
    t_lastError = event->error_code;
    return 0;
}
// Xlib's own handlers print the loss and exit(); these return, which leaves the display broken.
int noteLostConnection(Display*) { return 0; }
void stayAfterLostConnection(Display*, void*) {}
} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(noteError);
        XSetIOErrorHandler(noteLostConnection);
    });
}

int& last() { return t_lastError; }

Display* open(const char* name) {
    install();
    Display* display = XOpenDisplay(name);
    if (display) XSetIOErrorExitHandler(display, stayAfterLostConnection, nullptr);
    return display;
}

} // namespace quelm::X11Errors
