#pragma once

#include "emulators/EmulatorLookup.h"
#include "library/Console.h"
#include "library/GameEntry.h"
#include "platform/RunningApplications.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// What a launch hands to the emulator launcher.
struct EmulatorLaunchRequest {
    QString path;
    Console console;
    GameSettings settings;                 // the game's effective settings
    bool resume = false;                   // start from the save state
    std::optional<QString> statePath;
    std::optional<QString> title;
};

// Called once the system opened the application (or could not: nothing), on any thread.
// loadStateAfterLaunch: a resume was asked for that the emulator's arguments could not carry.
using EmulatorLaunchCompletion = std::function<void(RunningApp app, bool loadStateAfterLaunch)>;

// The emulator launcher's services the library uses, as replaceable hooks over the `Emulators`
// namespace; tests install fakes. Every hook is always set.
struct EmulatorServices {
    // Emulators.installedEmulator: the chosen emulator of the console whose application is found.
    std::function<std::optional<Emulators::FoundEmulator>(const Console& console)> installedEmulator;
    // Emulators.setupProblem: why the emulator cannot start a game yet (a final, translated text).
    std::function<std::optional<QString>(const QString& emulatorID)> setupProblem;
    // Emulators.saveStateFolders: where the emulator writes save states for the game.
    std::function<QStringList(const QString& emulatorID, const QString& gamePath)> saveStateFolders;
    // Emulators.launch: an error text, or nothing when the start was handed to the system.
    std::function<std::optional<QString>(const EmulatorLaunchRequest& request, EmulatorLaunchCompletion completion)>
        launch;
    // Emulators.emulatorID: the emulator a running application is; nothing for a native game.
    std::function<std::optional<QString>(const RunningApp& app)> emulatorID;
    // Emulators.fullScreenArguments: the arguments that start the emulator full screen.
    std::function<QStringList(const QString& emulatorID)> fullScreenArguments;
    // ControllerSetup.automaticSetup: true when the program writes the bindings, false when the
    // emulator finds the controller itself, nothing when the user maps it once by hand.
    std::function<std::optional<bool>(const QString& emulatorID)> automaticSetup;

    // Whether the in-game guide can make and load the emulator's save states.
    std::function<bool(const QString& emulatorID)> guideHandlesStates;

    // The launcher's own functions (the `Emulators` namespace).
    static EmulatorServices real();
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
