#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <optional>

namespace quelm::Emulators {

// What the package manager knows of an installed file.
class PackageManager {
public:
    virtual ~PackageManager() = default;
    // The version of the installed package that holds the file at `path` (Debian's dpkg), none when no
    // package holds it or the package manager cannot be asked.
    virtual std::optional<QString> versionOfOwner(const QString& path) = 0;

    // The system's ("dpkg-query"), unless a test put another in its place.
    static PackageManager& shared();
    static inline ServiceReplacement<PackageManager> replacement;
};

// The version of an emulator as it is installed at `appPath` (an application of the emulator table's
// lookup): a bundle's short version; for a program, the version of the package that holds it (its
// epoch left out); for a Flatpak, the newest release its metadata lists; for an AppImage, the version
// its file name carries, else the one recorded when the program installed it. None when unknown.
std::optional<QString> installedVersionOf(const QString& appPath);

// The version an AppImage's file name carries: the first number with dots (after an optional "v"), or
// else a run of three or more digits, standing between separators ("Cemu-2.4-x86_64.AppImage" gives
// 2.4, "Dolphin_Emulator-2409-x86_64.AppImage" 2409); none when it carries none.
std::optional<QString> versionInAppImageName(const QString& fileName);

// The newest release a Flatpak's metadata (AppStream XML) lists, by the "version" of its first
// "release"; none when it lists none.
std::optional<QString> versionInAppStream(const QByteArray& xml);

} // namespace quelm::Emulators
