#include "emulators/EmulatorServices.h"

#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

namespace quelm {

EmulatorServices EmulatorServices::standIn() {
    EmulatorServices s;
    // No emulator table yet: no emulator application is ever found.
    s.installedEmulator = [](const Console&) -> std::optional<InstalledEmulator> { return std::nullopt; };
    s.setupProblem = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    s.saveStateFolders = [](const QString&, const QString&) { return QStringList(); };
    // Applications are opened as they are; emulated games report that no emulator is installed.
    s.launch = [](const EmulatorLaunchRequest& r, EmulatorLaunchCompletion completion) -> std::optional<QString> {
        if (!files::exists(r.path)) return format(localized(QStringLiteral("File not found: %@")), r.path);
        const bool isApp = r.console.engine == Engine::nxnative || r.path.endsWith(QLatin1String(".app"));
        if (!isApp) {
            const QString emulator = r.console.emulators.isEmpty() ? QString() : r.console.emulators.first();
            return format(localized(QStringLiteral("No emulator installed for %@. Install %@ (Essentials tab).")),
                          r.console.name, emulator);
        }
        RunningApplications::shared().openBundle(r.path, {}, {}, [completion](RunningApp app) {
            completion(std::move(app), false);
        });
        return std::nullopt;
    };
    s.emulatorID = [](const RunningApp&) -> std::optional<QString> { return std::nullopt; };
    s.fullScreenArguments = [](const QString&) { return QStringList(); };
    s.automaticSetup = [](const QString& id) -> std::optional<bool> {
        if (id == QLatin1String("pcsx2") || id == QLatin1String("duckstation")) return true;
        if (id == QLatin1String("flycast") || id == QLatin1String("xemu") || id == QLatin1String("mgba") ||
            id == QLatin1String("shadps4"))
            return false;
        return std::nullopt;
    };
    return s;
}

EmulatorServices& EmulatorServices::shared() {
    static EmulatorServices services = standIn();
    return services;
}

} // namespace quelm
