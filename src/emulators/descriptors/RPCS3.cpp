/*
 * Builds the RPCS3 descriptor and wires in its per-game work. Each game is started with
 * "--no-gui", and an entry named "portable" beside the program marks a portable install. The
 * quality scale is a percentage in its YAML config, and writeGameFiles keeps RPCS3's frame-rate
 * patches in step with the game's fps60 setting. Updates and DLC are installed inside RPCS3
 * itself, following addOnSteps.
 */
#include "emulators/descriptors/Descriptors.h"

#include "emulators/FPSPatch.h"
#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

QString mappingHint() {
    return localized(QStringLiteral(
        "RPCS3: Pads → Handler “SDL”, Device: your controller (the default mapping fits an Xbox layout)."));
}

// There are eight steps. They start with RPCS3's welcome and update dialogs, so those don't stay
// open behind a game.
QStringList controllerSteps() {
    return {
        localized(
            QStringLiteral("First launch: in “Welcome to RPCS3”, tick “I have read the Quickstart guide”, untick “Show "
                           "at startup”, then Continue. Otherwise this window stays open behind your games.")),
        localized(QStringLiteral(
            "If it offers an update: tick “Don't show again for this version” (Quelm updates RPCS3 from Essentials).")),
        localized(QStringLiteral("Open RPCS3 on its own (button below), then click Pads in the toolbar.")),
        localized(QStringLiteral("Player 1 → Handlers: pick “SDL”, then click Refresh.")),
        localized(QStringLiteral(
            "Devices: pick your Xbox controller. The buttons fill in by themselves (Cross = A, Circle = B…).")),
        localized(QStringLiteral("No device detected? System Settings → Privacy & Security → Input Monitoring → + → "
                                 "RPCS3, then quit and reopen RPCS3.")),
        localized(
            QStringLiteral("PS Button: set it to “Guide” only, so View + Menu opens Quelm's menu without RPCS3's.")),
        localized(QStringLiteral("Click Save.")),
    };
}

// Only the .rap licences go through Quelm's card; the .pkg files are installed from RPCS3's own
// File menu.
QStringList addOnSteps() {
    return {
        localized(QStringLiteral("Updates and DLC come as .pkg files (DLC often with a .rap license file).")),
        localized(QStringLiteral("Drop the .rap files here: Quelm puts them in RPCS3's license folder.")),
        localized(QStringLiteral("Open RPCS3 (button below), menu File → Install Packages/Raps/Edats, pick the .pkg "
                                 "files: RPCS3 installs them. Then close RPCS3 and play from Quelm.")),
    };
}

} // namespace

EmulatorDescriptor rpcs3() {
    EmulatorDescriptor d = described(EmulatorID::rpcs3, QStringLiteral("RPCS3"), {QStringLiteral("RPCS3")},
                                     QStringLiteral("net.rpcs3.rpcs3"), QStringLiteral("https://rpcs3.net"));
    d.folders = {applicationSupport(QStringLiteral("rpcs3"))};
    d.programs = {QStringLiteral("rpcs3")};
    d.flatpakIDs = {QStringLiteral("net.rpcs3.RPCS3")};
    d.appImageNames = {QStringLiteral("rpcs3")};
    d.linuxPlaces = {linuxConfig({QStringLiteral("rpcs3")})};
    d.portableMarkers = {
        {QStringLiteral("portable"), PortableMarker::Where::besideProgram, QStringLiteral("portable")}};
    // The option goes before the game path.
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("--no-gui"), path}; };
    d.saveStates = SaveStateAccess::ownMenu;
    d.fps60Patches = true;
    // Unlike the multiplier scales, these presets are 100, 150 and 300, and Value::percent marks
    // them as such. They go to "Resolution Scale" under "Video" in the YAML file config.yml, with
    // no separator given.
    d.quality = qualityScale({100, 150, 300}, 720,
                             {{QStringLiteral("config.yml"),
                               QualityFile::Format::yaml,
                               QStringLiteral("Video"),
                               {},
                               QStringLiteral("Resolution Scale"),
                               QString()}},
                             QualityScale::Value::percent);
    // This runs with the game's path, title and settings. Only fps60 decides the patch, while the
    // title is passed along to syncRPCS3Patches.
    d.writeGameFiles = [](const QString& path, const QString& title, const GameSettings& settings) {
        FPSPatch::syncRPCS3Patches(path, title, settings.fps60);
    };
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    d.addOns = AddOns::Mode::inEmulator;
    d.addOnSteps = addOnSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
