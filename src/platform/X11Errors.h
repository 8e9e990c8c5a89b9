#pragma once

// X errors arrive through one process-wide handler. Windows of other programs may vanish at any
// moment, so a failed request is expected: the handler notes the error for the calling thread and
// never ends the process. Every X11 service of the program installs it before it opens a display.

namespace quelm::X11Errors {

// Installs the handler (once per process).
void install();
// The last error noted on this thread (0: none); reset it to 0 before a request to test it.
int& last();

} // namespace quelm::X11Errors
