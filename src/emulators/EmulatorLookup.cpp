/*
 * Builds the program's lookup over the emulator table and application finder, and lets a test
 * replacement stand in its place. Each lambda looks the id up again on every call, so an unknown
 * id gives nothing or false.
 */
#include "emulators/EmulatorLookup.h"

#include "emulators/Emulators.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

namespace quelm::Emulators {

Lookup programLookup() {
    Lookup l;
    l.installedEmulator = [](const Console& console) -> std::optional<FoundEmulator> {
        const auto installed = installedEmulator(console);
        if (!installed) return std::nullopt;
        return FoundEmulator{installed->emulator.id, installed->emulator.name, installed->appPath};
    };
    l.appPath = [](const QString& id) -> std::optional<QString> {
        const auto emulator = find(id);
        return emulator ? appPath(*emulator) : std::nullopt;
    };
    l.isRunning = [](const QString& id) {
        const auto emulator = find(id);
        if (!emulator) return false;
        return !runningInstances(*emulator).isEmpty();
    };
    l.openApplication = [](const QString& path) { openApplicationBundle(path); };
    return l;
}

const Lookup& lookup() {
    if (const Lookup* standIn = Lookup::replacement.get()) return *standIn;
    // Built once, on the first call without a replacement; a replacement set later still wins
    // because it is checked first.
    static const Lookup own = programLookup();
    return own;
}

void openApplicationBundle(const QString& appPath) {
    const EmulatorInstall install = EmulatorInstall::fromPath(appPath);
    openEmulator(emulatorOfInstall(install), install, OpenConfiguration{}, [appPath](RunningApp app) {
        // Failure is only logged when the open reports no running app; the caller gets nothing
        // back.
        if (!app) Log::system(QStringLiteral("could not open ") + appPath);
    });
}

} // namespace quelm::Emulators
