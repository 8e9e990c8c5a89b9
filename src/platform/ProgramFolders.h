#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>
#include <optional>

// Where this system keeps installed programs: the folders of the search path followed by the games
// folders ("/usr/games", "/usr/local/games", where Debian puts emulators also when the program's own
// search path lacks them), and the Flatpak installations (the user's, then the system's). Any thread.

namespace quelm::ProgramFolders {

struct Folders {
    QStringList programs;
    QStringList flatpakInstallations; // each holds "app/<id>" for every installed application

    // What tests put in place of the system's folders, for a scope (see ServiceReplacement).
    static inline ServiceReplacement<Folders> replacement;
};

// The folders in use: the system's unless a test put others in place.
Folders current();
// The system's folders, read anew: they follow the search path and the home folder of the moment.
Folders systemFolders();

// The executable file of that name in the program folders, or nothing.
std::optional<QString> findProgram(const QString& name);
// The install folder ("<installation>/app/<id>") of a Flatpak application in one of the installations,
// or nothing.
std::optional<QString> findFlatpak(const QString& applicationID);
// The install folder of a Flatpak application as the "flatpak" program of the program folders reports
// it ("flatpak info --show-location"), which also knows the installations configured beyond the two
// usual ones; nothing when it does not know the application or there is no such program. Blocking (it
// runs the program, bounded in time): off the main thread.
std::optional<QString> askFlatpak(const QString& applicationID);

} // namespace quelm::ProgramFolders
