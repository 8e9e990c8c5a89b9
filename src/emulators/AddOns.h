#pragma once

#include "emulators/Emulators.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm::AddOns {

// How a game's updates and DLC reach an emulator (`Mode`, with the emulator descriptor): "shadps4":
// automatic; "rpcs3", "cemu", "azahar": inEmulator; any other id: included.
Mode mode(const QString& emulatorID);

// The help lines about updates and DLC for an emulator, translated.
QStringList steps(const QString& emulatorID);

// RPCS3's licence folder, where .rap files go: "dev_hdd0/home/00000001/exdata" in RPCS3's folder.
QString rapFolder();

// Puts an RPCS3 licence (.rap) file into RPCS3's licence folder, replacing one of the same name; nothing
// on success (also when the file dropped already is the installed one), else "Copy failed: %@". The new
// copy replaces the old one only once complete.
std::optional<QString> copyRAP(const QString& rapPath);

} // namespace quelm::AddOns

namespace quelm::Emulators {

// The title in the PARAM.SFO of the PS4 game that `path` (a file or folder) lies in: the folder itself
// (or the folder holding the file), its parent, then its grandparent; line feeds become blanks and
// blanks and tabs are trimmed. Nothing when no "TITLE" entry is found among the first 200 entries.
std::optional<QString> ps4Title(const QString& path);

// Whether an application file belongs to an emulator: its name without the extension, folded with
// searchKey, begins with one of the emulator's application names folded the same way.
bool matchesAppFile(const QString& appFilePath, const QStringList& appNames);
bool matchesAppFile(const QString& appFilePath, const EmulatorDescriptor& emulator);

} // namespace quelm::Emulators
