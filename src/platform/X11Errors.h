#pragma once

// X errors arrive through one process-wide handler. Windows of other programs may vanish at any
// moment, so a failed request is expected: the handler notes the error for the calling thread and
// never ends the process. Every X11 service of the program installs it before it opens a display.
//
// A lost connection (the X server gone, a log-out) does not end the process from inside Xlib either:
// Xlib would call exit() on whichever thread met it, running the process's destructors while the main
// thread still runs. A display opened with `open` is left unusable instead (every later request fails),
// and the program ends on the main thread, where the toolkit's own connection reports the same loss.
// Such a display is closed on the thread that met the loss (Xlib keeps it locked for that thread): every
// display of the program is used and closed on one thread.

using Display = struct _XDisplay;

namespace quelm::X11Errors {

// Installs the handlers (once per process).
void install();
// The last error noted on this thread (0: none); reset it to 0 before a request to test it.
int& last();
// XOpenDisplay(name) (nullptr: $DISPLAY) after `install`, its lost connection never ending the process.
Display* open(const char* name);

} // namespace quelm::X11Errors
