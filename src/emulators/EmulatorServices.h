#pragma once

#include "library/Console.h"
#include "platform/RunningApplications.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// An emulator whose application was found.
struct InstalledEmulator {
    QString id;       // the short emulator id ("pcsx2")
    QString name;     // its display name ("PCSX2")
    QString appPath;  // its application
};

// What a launch hands to the emulator launcher.
struct EmulatorLaunchRequest {
    QString path;
    Console console;
    qint64 resolutionScale = 1;
    quint64 flags = 0;                     // packLaunchFlags()
    bool resume = false;                   // start from the save state
    std::optional<QString> statePath;
    std::optional<QString> title;
};

// Called once the system opened the application (or could not: nothing), on any thread.
// loadStateAfterLaunch: a resume was asked for that the emulator's arguments could not carry.
using EmulatorLaunchCompletion = std::function<void(RunningAppPtr app, bool loadStateAfterLaunch)>;

// The emulator launcher's services the library uses, as replaceable hooks. The launcher installs its
// own functions here when it starts; tests install fakes. Every hook is always set.
struct EmulatorServices {
    // Emulators.installedEmulator: the chosen emulator of the console whose application is found.
    std::function<std::optional<InstalledEmulator>(const Console& console)> installedEmulator;
    // Emulators.setupProblem: why the emulator cannot start a game yet (a final, translated text).
    std::function<std::optional<QString>(const QString& emulatorID)> setupProblem;
    // Emulators.saveStateFolders: where the emulator writes save states for the game.
    std::function<QStringList(const QString& emulatorID, const QString& gamePath)> saveStateFolders;
    // Emulators.launch: an error text, or nothing when the start was handed to the system.
    std::function<std::optional<QString>(const EmulatorLaunchRequest& request, EmulatorLaunchCompletion completion)>
        launch;
    // Emulators.emulatorID: the emulator a running application is; nothing for a native game.
    std::function<std::optional<QString>(const RunningAppPtr& app)> emulatorID;
    // Emulators.fullScreenArguments: the arguments that start the emulator full screen.
    std::function<QStringList(const QString& emulatorID)> fullScreenArguments;
    // ControllerSetup.automaticSetup: true when the program writes the bindings, false when the
    // emulator finds the controller itself, nothing when the user maps it once by hand.
    std::function<std::optional<bool>(const QString& emulatorID)> automaticSetup;

    // The bodies used until the launcher lands (see docs/architecture.md, Stand-ins).
    static EmulatorServices standIn();
    // The hooks in use (main thread).
    static EmulatorServices& shared();
};

// Installs hooks for the lifetime of the guard and puts the previous ones back afterwards.
class ScopedEmulatorServices {
public:
    explicit ScopedEmulatorServices(EmulatorServices services) : saved_(EmulatorServices::shared()) {
        EmulatorServices::shared() = std::move(services);
    }
    ~ScopedEmulatorServices() { EmulatorServices::shared() = std::move(saved_); }
    ScopedEmulatorServices(const ScopedEmulatorServices&) = delete;
    ScopedEmulatorServices& operator=(const ScopedEmulatorServices&) = delete;

private:
    EmulatorServices saved_;
};

} // namespace quelm
