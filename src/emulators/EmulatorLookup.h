#pragma once

#include "library/Console.h"
#include "library/FoundEmulator.h"

#include <QString>
#include <functional>
#include <optional>

// What the configuration writers and the controller set-up need of the emulator table and the
// application finder, reached by emulator id: hooks over `Emulators::installedEmulator`,
// `Emulators::appPath`, the running applications and the workspace, which tests replace.

namespace quelm::Emulators {

struct Lookup {
    // The emulator that would run a console's games and whose application is present.
    std::function<std::optional<FoundEmulator>(const Console&)> installedEmulator;
    // The application of an emulator id; nothing for an id that is not in the table or not found.
    std::function<std::optional<QString>(const QString& emulatorID)> appPath;
    // Whether an application of that emulator is running now.
    std::function<bool(const QString& emulatorID)> isRunning;
    // Opens (and activates) an application bundle; the result is not waited for.
    std::function<void(const QString& appPath)> openApplication;
};

// The process-wide hooks (main thread). Every field is always callable.
Lookup& lookup();
// Puts the real behaviour back (tests).
void resetLookup();

// Opens an emulator's application (a bundle, a program, an AppImage or a Flatpak install folder) through
// the workspace. Failures are logged.
void openApplicationBundle(const QString& appPath);

} // namespace quelm::Emulators
