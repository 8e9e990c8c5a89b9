#pragma once

#include <QString>

namespace quelm {

// Starts the desktop's opener ("xdg-open") detached with `argument` as its one argument, never through
// a shell. False when there is no opener on the search path (said once in the system log) or it could
// not be started. Callers hand only addresses and absolute paths, so the argument never reads as an
// option.
bool startDesktopOpener(const QString& argument);

} // namespace quelm
