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
} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(noteError); });
}

int& last() { return t_lastError; }

} // namespace quelm::X11Errors
