#include "emulators/EmulatorLookup.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QProcess>

namespace quelm::Emulators {

namespace {

Lookup standIns() {
    Lookup l;
    l.installedEmulator = [](const Console&) -> std::optional<FoundEmulator> { return std::nullopt; };
    l.appPath = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    l.isRunning = [](const QString&) { return false; };
    l.openApplication = [](const QString& path) { openApplicationBundle(path); };
    return l;
}

} // namespace

Lookup& lookup() {
    static Lookup l = standIns();
    return l;
}

void resetLookup() { lookup() = standIns(); }

void openApplicationBundle(const QString& appPath) {
    const QString contents = appPath + QStringLiteral("/Contents");
    const auto info = plist::readFile(contents + QStringLiteral("/Info.plist"));
    const QString executable = info ? info->toMap().value(QStringLiteral("CFBundleExecutable")).toString() : QString();
    if (executable.isEmpty() || executable.contains(QLatin1Char('/'))) {
        log::system(QStringLiteral("could not open ") + appPath + QStringLiteral(": no executable named in its Info.plist"));
        return;
    }
    const QString program = contents + QStringLiteral("/MacOS/") + executable;
    if (!QProcess::startDetached(program, {}, appPath))
        log::system(QStringLiteral("could not open ") + appPath);
}

} // namespace quelm::Emulators
