#pragma once

#include "library/Console.h"
#include "library/FoundEmulator.h"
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
    GameSettings settings; // the game's effective settings
    bool resume = false; // start from the save state
    std::optional<QString> statePath;
    std::optional<QString> title;
};

// Called once the system opened the application (or could not: nothing), on any thread.
// loadStateAfterLaunch: a resume was asked for that the emulator's arguments could not carry.
using EmulatorLaunchCompletion = std::function<void(RunningApp app, bool loadStateAfterLaunch)>;

// The emulator launcher as the library's launch sequence uses it: hooks that the app object fills with
// the launcher's own functions (Emulators::libraryHooks()) and hands to the store
// (LibraryStore::setEmulators); tests fill them with fakes. Every hook is always set; the defaults are
// a library without emulators: none is installed, and a launch starts nothing.
struct EmulatorHooks {
    // The chosen emulator of the console whose application is found.
    std::function<std::optional<FoundEmulator>(const Console& console)> installedEmulator = [](const Console&) {
        return std::optional<FoundEmulator>();
    };
    // Why the emulator cannot start a game of the console yet (a final, translated text).
    std::function<std::optional<QString>(const QString& emulatorID, const Console& console)> setupProblem =
        [](const QString&, const Console&) { return std::optional<QString>(); };
    // Where the emulator writes save states for the game.
    std::function<QStringList(const QString& emulatorID, const QString& gamePath)> saveStateFolders =
        [](const QString&, const QString&) { return QStringList(); };
    // An error text, or nothing when the start was handed to the system.
    std::function<std::optional<QString>(const EmulatorLaunchRequest& request, EmulatorLaunchCompletion completion)>
        launch = [](const EmulatorLaunchRequest&, EmulatorLaunchCompletion completion) {
            if (completion) completion(nullptr, false);
            return std::optional<QString>();
        };
    // The emulator a running application is; nothing for a native game.
    std::function<std::optional<QString>(const RunningApp& app)> emulatorID = [](const RunningApp&) {
        return std::optional<QString>();
    };
    // The arguments that start the emulator full screen.
    std::function<QStringList(const QString& emulatorID)> fullScreenArguments = [](const QString&) {
        return QStringList();
    };
    // True when the program writes the controller bindings, false when the emulator finds the
    // controller itself, nothing when the user maps it once by hand.
    std::function<std::optional<bool>(const QString& emulatorID)> automaticSetup = [](const QString&) {
        return std::optional<bool>();
    };
    // Whether the in-game guide can make and load the emulator's save states.
    std::function<bool(const QString& emulatorID)> guideHandlesStates = [](const QString&) { return false; };
};

} // namespace quelm
