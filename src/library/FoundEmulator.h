#pragma once

#include <QString>

namespace quelm {

// An emulator that serves a console and whose application was found: the emulator lookup's answer, as
// the library's launch and the emulators' writers read it.
struct FoundEmulator {
    QString id; // the emulator id ("pcsx2", "cemu", ...)
    QString name; // its display name ("PCSX2")
    QString appPath; // its application bundle
};

} // namespace quelm
