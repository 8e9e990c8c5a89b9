/*
 * Builds the shadPS4 descriptor. A game is launched with "-g" and its path, and full screen is the
 * argument pair "-f true". A setup check looks at the macOS version and Rosetta, frame-rate
 * patches are synced per game, and Quelm places add-ons itself after a drop. There is no quality
 * setting, and save states are marked unreachable.
 */
#include "emulators/descriptors/Descriptors.h"

#include "emulators/Emulators.h"
#include "emulators/FPSPatch.h"
#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

// shadPS4 needs macOS 26 on Apple Silicon, and Rosetta; on a system that is not macOS neither applies.
std::optional<QString> setupProblem() {
    // Traced: a major version of 15 gets the update text; 26 with Rosetta installed gets no
    // problem; 26 without Rosetta gets the Rosetta text.
    const std::optional<int> major = hostSystem().macOSMajorVersion();
    if (!major) return std::nullopt;
    if (*major < 26)
        return localized(QStringLiteral("shadPS4 needs macOS 26 or newer on an Apple Silicon Mac. Update macOS (System "
                                        "Settings → General → Software Update), then play again."));
    if (hostSystem().rosettaInstalled()) return std::nullopt;
    return localized(
        QStringLiteral("shadPS4 runs through Rosetta (the PS4 has an Intel-type processor, and its games run on it "
                       "directly). Install Rosetta from the shadPS4 card in Essentials, then play again."));
}

QString qualityNotHandled() {
    return localized(
        QStringLiteral("shadPS4 shows PS4 games at their own resolution: there is no quality setting to change."));
}

QStringList addOnSteps() {
    return {
        localized(
            QStringLiteral("Drop the update's folder or the DLC's folder here (dumped from your PS4, like the game).")),
        localized(QStringLiteral("Quelm sees which one it is and puts it where shadPS4 looks: the update next to the "
                                 "game, the DLC in shadPS4's add-on folder.")),
        localized(QStringLiteral("Only one update counts: the newest one. Drop it again to replace an older one.")),
    };
}

} // namespace

EmulatorDescriptor shadPS4() {
    EmulatorDescriptor d = described(EmulatorID::shadps4, QStringLiteral("shadPS4"), {QStringLiteral("shadPS4")},
                                     QStringLiteral("ver.erodevod.odored4"), QStringLiteral("https://shadps4.net"));
    d.folders = {applicationSupport(QStringLiteral("shadPS4"))};
    d.programs = {QStringLiteral("shadps4")};
    d.flatpakIDs = {QStringLiteral("net.shadps4.shadPS4")};
    d.flatpakCommand = QStringLiteral("shadps4");
    d.appImageNames = {QStringLiteral("Shadps4-sdl"), QStringLiteral("Shadps4-qt")};
    d.linuxPlaces = {linuxData({QStringLiteral("shadPS4")})};
    // Unlike RPCS3's marker, this one is looked for in the working directory, not beside the
    // program.
    d.portableMarkers = {{QStringLiteral("user"), PortableMarker::Where::workingDirectory, QStringLiteral("user")}};
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("-g"), path}; };
    // Two separate arguments: the flag and its value.
    d.fullScreenArguments = {QStringLiteral("-f"), QStringLiteral("true")};
    d.setupProblem = setupProblem;
    d.saveStates = SaveStateAccess::unreachable;
    d.fps60Patches = true;
    d.qualityNotHandled = qualityNotHandled;
    // The title is unused here; only the path and the fps60 choice reach syncShadPS4Patches.
    d.writeGameFiles = [](const QString& path, const QString&, const GameSettings& settings) {
        FPSPatch::syncShadPS4Patches(path, settings.fps60);
    };
    d.controller = ControllerSetupKind::detectedByEmulator;
    // Automatic: Quelm sorts a dropped folder into update or DLC itself, and asks the user only
    // when it can't tell (see AddOnsCard::syncQuestion).
    d.addOns = AddOns::Mode::automatic;
    d.addOnSteps = addOnSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
