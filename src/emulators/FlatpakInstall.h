#pragma once

// Installing emulators through Flatpak from Flathub: one script, run visibly in a terminal, installs each
// emulator for the user ("flatpak install --user") and lists what was installed and what was not.

#include "emulators/EmulatorDescriptor.h"

#include <QList>
#include <QString>

namespace quelm {

// The Flathub repository the script adds for the user when it is missing.
inline constexpr char kFlathubRepository[] = "https://dl.flathub.org/repo/flathub.flatpakrepo";

// The Flatpak an emulator is installed as: its first Flatpak id; nothing when it has none.
std::optional<QString> flatpakToInstall(const EmulatorDescriptor& emulator);

// The install script for the emulators that have a Flatpak (the others are left out): it installs
// Flatpak with apt when the program is missing, adds Flathub for the user, runs
// "flatpak install --user -y flathub <id>" for each, and ends with the lists of installed emulators and of
// those that failed (with their website, and Debian's own package where there is one). Every value is
// shell-quoted. Empty when no emulator has a Flatpak.
QString flatpakInstallScript(const QList<const EmulatorDescriptor*>& emulators);

// Writes the script as "<name>.command" and opens it in a terminal; nothing when no emulator has a
// Flatpak. Answers why no terminal runs it (runInTerminal), none when one does or there is nothing to do.
std::optional<QString> installWithFlatpak(const QList<const EmulatorDescriptor*>& emulators, const QString& name);

} // namespace quelm
