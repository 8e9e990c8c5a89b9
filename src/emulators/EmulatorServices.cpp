#include "emulators/EmulatorServices.h"

#include "emulators/ControllerSetup.h"
#include "emulators/EmulatorLookup.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

namespace quelm {

EmulatorServices EmulatorServices::standIn() {
    EmulatorServices s;
    // The shared emulator lookup (no emulator is found until the emulator table wires it).
    s.installedEmulator = [](const Console& console) -> std::optional<InstalledEmulator> {
        const std::optional<Emulators::FoundEmulator> found = Emulators::lookup().installedEmulator(console);
        if (!found) return std::nullopt;
        return InstalledEmulator{found->id, found->name, found->appPath};
    };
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
        RunningApplications::shared().openBundle(r.path, {}, {}, [completion](RunningAppPtr app) {
            completion(std::move(app), false);
        });
        return std::nullopt;
    };
    s.emulatorID = [](const RunningAppPtr&) -> std::optional<QString> { return std::nullopt; };
    s.fullScreenArguments = [](const QString&) { return QStringList(); };
    s.automaticSetup = [](const QString& id) { return ControllerSetup::automaticSetup(id); };
    return s;
}

EmulatorServices& EmulatorServices::shared() {
    static EmulatorServices services = standIn();
    return services;
}

} // namespace quelm
