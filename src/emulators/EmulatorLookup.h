#pragma once

#include "library/Console.h"
#include "library/FoundEmulator.h"
#include "platform/ServiceReplacement.h"

#include <QString>
#include <functional>
#include <optional>

// What the configuration writers and the controller set-up need of the emulator table and the
// application finder, reached by emulator id: `Emulators::installedEmulator`, `Emulators::appPath`, the
// running applications and the workspace. A service: tests put their own in place for a scope (see
// ServiceReplacement), most often the program's with a few fields changed.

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

    // What tests put in place of the program's.
    static inline ServiceReplacement<Lookup> replacement;
};

// The lookup in place (main thread): the program's unless a test put another in place. Every field is
// always callable.
const Lookup& lookup();
// The program's own lookup, over the emulator table, the application finder and the workspace.
Lookup programLookup();

// Opens an emulator's application (a bundle, a program, an AppImage or a Flatpak install folder) through
// the workspace. Failures are logged.
void openApplicationBundle(const QString& appPath);

} // namespace quelm::Emulators
