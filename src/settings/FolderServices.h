#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the folder organiser needs of the emulator table, the application finder and the running
// applications, behind hooks that the real services plug into. The organiser keeps its own set
// (FolderOrganizer::services(), the defaults below unless replaced, as tests do). Main thread.

namespace quelm::FolderServices {

// One row of the emulator table, as far as the organiser uses it.
struct EmulatorRow {
    QString id; // "pcsx2", ...; the key suffix of "emulatorPath."
    QString name; // display name
    QStringList appNames; // names of its application, without ".app"
    QStringList bundleIDs; // bundle identifiers of its application
};

struct Hooks {
    // The rows of the emulator table (any order).
    std::function<QList<EmulatorRow>()> emulators;
    // Where an emulator's application is (the finder, with its cache); nothing when it is not found.
    std::function<std::optional<QString>(const QString& emulatorID)> appPath;
    // Empties the finder's cache, so the next lookup reads "emulatorPath." again.
    std::function<void()> clearAppURLCache;
    // The bundle locations of the applications running now (not standardised).
    std::function<QStringList()> runningApplicationPaths;
    // The identifier of the volume holding a location (or its nearest existing parent); nothing when
    // the volume cannot be asked. Compared for equality only.
    std::function<std::optional<QString>(const QString& path)> volumeIdentifier;
};

// The real services. Every field is callable.
Hooks defaults();

// The defaults. Emulator table: Emulators::all(). appPath: Emulators::appPath (with its cache, which
// reads "emulatorPath.<id>" first). Cache: Emulators::clearAppCache(). Running applications: the
// bundles of RunningApplications::shared() (the applications this program started) and every ".app"
// bundle whose Contents/MacOS executable runs now (read from /proc). Volume: the device number of the
// nearest existing location.
QList<EmulatorRow> tableRows();
std::optional<QString> defaultAppPath(const QString& emulatorID);
QStringList runningBundles();
QStringList runningBundlesFromProc();
std::optional<QString> deviceVolumeIdentifier(const QString& path);

// True when the application's file name without its extension, folded by searchKey, begins with one of
// the emulator's application names folded the same way.
bool matchesAppFile(const QString& appPath, const EmulatorRow& emulator);

} // namespace quelm::FolderServices
