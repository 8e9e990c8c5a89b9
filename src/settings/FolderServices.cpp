/*
 * Provides the real services behind the folder organiser's hooks: the emulator table, lookup of an
 * emulator's application limited to application bundles, the bundles running now and a volume
 * identifier from the device number. It also matches an application file to an emulator row.
 * defaults() wraps each function in a lambda, so every Hooks field is set and calls the live
 * service at the moment it runs.
 */
#include "settings/FolderServices.h"

#include "emulators/Emulators.h"
#include "library/TitleText.h"
#include "platform/Files.h"
#include "platform/RunningApplications.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace quelm::FolderServices {

namespace {

Hooks folderServicesDefaults() {
    Hooks h;
    h.emulators = [] { return tableRows(); };
    h.appPath = [](const QString& id) { return defaultAppPath(id); };
    h.clearAppURLCache = [] { Emulators::clearAppCache(); };
    h.runningApplicationPaths = [] { return runningBundles(); };
    h.volumeIdentifier = [](const QString& path) { return deviceVolumeIdentifier(path); };
    return h;
}

} // namespace

Hooks defaults() { return folderServicesDefaults(); }

QList<EmulatorRow> tableRows() {
    QList<EmulatorRow> rows;
    for (const EmulatorDescriptor& def : Emulators::all())
        rows.append(EmulatorRow{def.id, def.name, def.appNames, def.bundleIDs});
    return rows;
}

std::optional<QString> defaultAppPath(const QString& emulatorID) {
    const EmulatorDescriptor* def = Emulators::find(emulatorID);
    if (!def) return std::nullopt;
    // Only an application bundle is the user's to move: a program, an AppImage or a Flatpak stays
    // where the system (or the user) installed it.
    const std::optional<QString> app = Emulators::appPath(*def);
    // Any install that is not a bundle gives nothing, as if the application were not found.
    if (!app || EmulatorInstall::fromPath(*app).kind != InstallKind::bundle) return std::nullopt;
    return app;
}

QStringList runningBundles() {
    QStringList bundles;
    QSet<QString> seen;
    // Entries without an application or a bundle path are skipped; seen removes duplicates across
    // both sources and keeps first-seen order.
    for (const RunningApp& app : RunningApplications::shared().runningApplications()) {
        if (!app || !app->bundlePath()) continue;
        if (!seen.contains(*app->bundlePath())) {
            seen.insert(*app->bundlePath());
            bundles.append(*app->bundlePath());
        }
    }
    for (const QString& bundle : runningBundlesFromProc()) {
        if (!seen.contains(bundle)) {
            seen.insert(bundle);
            bundles.append(bundle);
        }
    }
    return bundles;
}

QStringList runningBundlesFromProc() {
    QSet<QString> seen;
    QStringList bundles;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QString marker = QStringLiteral(".app/Contents/MacOS/");
    for (const QString& pid : pids) {
        bool numeric = false;
        // Only numeric /proc entries are processes.
        pid.toLongLong(&numeric);
        if (!numeric) continue;
        // An unreadable or missing link gives an empty string, which fails the marker test below
        // and is skipped.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        const qsizetype at = exe.indexOf(marker);
        if (at < 0) continue;
        // Keeps the path through ".app": "/x/Foo.app/Contents/MacOS/foo" gives "/x/Foo.app".
        const QString bundle = exe.left(at + 4);
        if (!seen.contains(bundle)) {
            seen.insert(bundle);
            bundles.append(bundle);
        }
    }
    return bundles;
}

std::optional<QString> deviceVolumeIdentifier(const QString& path) {
    QString current = Files::standardized(path);
    if (current.isEmpty()) return std::nullopt;
    while (current != QLatin1String("/") && !Files::exists(current)) current = QFileInfo(current).path();
    struct stat st {};
    // lstat reads the entry itself, not a symbolic link's target.
    if (::lstat(QFile::encodeName(current).constData(), &st) != 0) return std::nullopt;
    // The device number as decimal text; it is only ever compared for equality.
    return QString::number(static_cast<qulonglong>(st.st_dev));
}

bool matchesAppFile(const QString& appPath, const EmulatorRow& emulator) {
    // completeBaseName drops only the last extension: "Foo Emu.app" gives "Foo Emu", which an app
    // name "Foo" matches by prefix.
    const QString file = searchKey(QFileInfo(appPath).completeBaseName());
    for (const QString& name : emulator.appNames) {
        const QString folded = searchKey(name);
        // Empty folded names are skipped because every string starts with an empty one.
        if (!folded.isEmpty() && file.startsWith(folded)) return true;
    }
    return false;
}

} // namespace quelm::FolderServices
