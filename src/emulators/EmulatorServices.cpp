/*
 * Turns the launcher's own emulator functions into the library's EmulatorServices: each member is
 * a lambda that forwards to the matching Emulators or ControllerSetup function, converting types
 * where the two sides differ. Launch requests carry their game settings packed into one integer,
 * which unpackLaunchFlags spreads back into GameSettings before Emulators::launch runs.
 */
#include "emulators/EmulatorServices.h"

#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"

namespace quelm {

// Bit 0 is 60 fps, bit 8 widescreen and bit 16 the FPS display. The byte from bit 24 picks full
// screen (0 off, 1 on), and the byte from bit 32 picks the quality preset (0, 1, 2). Any other
// byte value leaves that setting unset. Example: 0x0000000201000001 gives 60 fps, full screen and
// maximum quality.
GameSettings unpackLaunchFlags(qint64 resolutionScale, quint64 flags) {
    GameSettings s;
    s.resolutionScale = resolutionScale;
    s.fps60 = (flags >> 0) & 1;
    s.widescreen = (flags >> 8) & 1;
    s.showFPS = (flags >> 16) & 1;
    switch ((flags >> 24) & 0xff) {
    case 0: s.fullScreen = false; break;
    case 1: s.fullScreen = true; break;
    default: s.fullScreen.reset(); break;
    }
    switch ((flags >> 32) & 0xff) {
    case 0: s.quality = QualityPreset::minimum; break;
    case 1: s.quality = QualityPreset::medium; break;
    case 2: s.quality = QualityPreset::maximum; break;
    default: s.quality.reset(); break;
    }
    return s;
}

EmulatorServices Emulators::libraryServices() {
    EmulatorServices s;
    // The library's InstalledEmulator, not the finder's one of the same name in this namespace.
    s.installedEmulator = [](const Console& console) -> std::optional<quelm::InstalledEmulator> {
        const auto installed = Emulators::installedEmulator(console);
        if (!installed) return std::nullopt;
        // Only the id, the name and the application path cross over; the rest of the descriptor
        // stays on this side.
        return quelm::InstalledEmulator{installed->emulator.id, installed->emulator.name, installed->appPath};
    };
    s.setupProblem = [](const QString& id) { return Emulators::setupProblem(id); };
    s.saveStateFolders = [](const QString& id, const QString& gamePath) { return Emulators::saveStateFolders(id, gamePath); };
    // The completion is moved into the inner lambda and checked there, so an empty completion is
    // never called when the launch finishes.
    s.launch = [](const EmulatorLaunchRequest& r, EmulatorLaunchCompletion completion) -> std::optional<QString> {
        return Emulators::launch(r.path, r.console, unpackLaunchFlags(r.resolutionScale, r.flags), r.resume, r.statePath,
                                 r.title, [completion = std::move(completion)](RunningApp app, bool loadState) {
                                     if (completion) completion(std::move(app), loadState);
                                 });
    };
    s.emulatorID = [](const RunningApp& app) { return Emulators::emulatorID(app); };
    s.fullScreenArguments = [](const QString& id) { return Emulators::fullScreenArguments(id); };
    s.automaticSetup = [](const QString& id) { return ControllerSetup::automaticSetup(id); };
    s.guideHandlesStates = [](const QString& id) { return Emulators::guideHandlesStates(id); };
    return s;
}

} // namespace quelm
