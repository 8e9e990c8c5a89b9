/*
 * Wraps the launcher's Emulators functions in an EmulatorHooks record of lambdas. The library
 * store can then find, set up and launch emulators without calling this module directly. Each hook
 * forwards its arguments unchanged, except that the installed-emulator hook reduces the result to
 * an id, a name and an application path, and the launch hook carries the window-placing function
 * given here.
 */
#include "emulators/LibraryHooks.h"

#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"

namespace quelm {

EmulatorHooks Emulators::libraryHooks(PlaceGameWindow place) {
    EmulatorHooks s;
    s.installedEmulator = [](const Console& console) -> std::optional<FoundEmulator> {
        const auto installed = Emulators::installedEmulator(console);
        if (!installed) return std::nullopt;
        // Only the emulator's id and name and the application path reach the library; the rest of
        // the installed record stays here.
        return FoundEmulator{installed->emulator.id, installed->emulator.name, installed->appPath};
    };
    s.setupProblem = [](const QString& id, const Console& console) { return Emulators::setupProblem(id, console); };
    s.saveStateFolders = [](const QString& id, const QString& gamePath) {
        return Emulators::saveStateFolders(id, gamePath);
    };
    // place is moved into the launch hook once, so every launch through these hooks uses the same
    // placement.
    s.launch = [place = std::move(place)](const EmulatorLaunchRequest& r,
                                          EmulatorLaunchCompletion completion) -> std::optional<QString> {
        return Emulators::launch(
            r.path, r.console, r.settings, r.resume, r.statePath, r.title,
            [completion = std::move(completion)](RunningApp app, bool loadState) {
                // An empty completion is allowed; the launch then runs without reporting back.
                if (completion) completion(std::move(app), loadState);
            },
            place);
    };
    s.emulatorID = [](const RunningApp& app) { return Emulators::emulatorID(app); };
    s.fullScreenArguments = [](const QString& id) { return Emulators::fullScreenArguments(id); };
    s.automaticSetup = [](const QString& id) { return ControllerSetup::automaticSetup(id); };
    s.guideHandlesStates = [](const QString& id) { return Emulators::guideHandlesStates(id); };
    return s;
}

} // namespace quelm
