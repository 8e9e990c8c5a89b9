#pragma once

#include "emulators/Emulators.h"
#include "library/Console.h"

#include <QList>
#include <QString>

namespace quelm::Emulators {

// The console's emulators whose application is found, in the order of the console's list.
QList<InstalledEmulator> installedEmulators(const Console& console);

// Where RPCS3 keeps the installed PS3 firmware: "dev_flash/vsh" in RPCS3's folder.
QString ps3FirmwareFolder();

// The folder a BIOS destination is for the install found: inside an emulator's folder, that folder of
// the emulator's install; otherwise the path under the home folder.
QString biosFolder(const BiosDest& destination);

// Puts a dropped BIOS file where the console's emulator looks for it, or has RPCS3 install a dropped PS3
// firmware file (RPCS3 started as a new instance with "--installfw" and the file's path, not awaited).
// Answers the message the console page shows: "✓ " in front of a success. A BIOS file replaces one of
// the same name only once its copy is complete; dropping the installed file itself changes nothing.
QString installBIOS(const QString& droppedPath, const BiosReq& requirement);

// Whether a console's BIOS requirement is met: for the PS3 firmware, RPCS3's firmware folder exists;
// for a folder, it lists at least one entry whose name does not begin with ".".
bool isBiosInstalled(const BiosReq& requirement);

} // namespace quelm::Emulators
