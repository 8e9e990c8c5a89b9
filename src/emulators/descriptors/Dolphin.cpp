#include "emulators/descriptors/Descriptors.h"

#include "emulators/Quality.h"
#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

QStringList resumeArguments(const QString&, const std::optional<QString>& state, bool* loadAfterLaunch) {
    if (state) return {QStringLiteral("-s"), *state};
    *loadAfterLaunch = true;
    return {};
}

QString mappingHint() {
    return localized(QStringLiteral("Dolphin: Controllers → Port 1 “Standard Controller” → Configure → Device: your "
                                    "controller, then map each button."));
}

QStringList controllerSteps() {
    return {
        localized(QStringLiteral("Open Dolphin on its own (button below), then click Controllers in the toolbar.")),
        localized(QStringLiteral("GameCube games: Port 1 “Standard Controller” → Configure. Device: SDL/0/Xbox Series "
                                 "X Controller. Set L and R on the LT / RT triggers.")),
        localized(QStringLiteral("Wii games: Wii Remote 1 “Emulated Wii Remote” → Configure. Same Device, and tick "
                                 "“Sideways Wii Remote” in General and Options.")),
        localized(QStringLiteral("Map the Wii Remote: 2 = A, 1 = X, + = Start, − = Back, D-pad on the D-pad, and "
                                 "Motion Simulation → Shake on B.")),
        localized(QStringLiteral("Save each setup as a Profile, then Close.")),
    };
}

// The quality and widescreen of the game, as Dolphin's command-line settings (its graphics settings
// are the "Graphics" system there: a setting of a system it does not know is dropped without a word).
QStringList settingsArguments(const GameSettings& settings) {
    const QualityPreset preset = settings.quality.value_or(defaultQualityPreset());
    return {QStringLiteral("-C"),
            QStringLiteral("Graphics.Settings.InternalResolution=") +
                QString::number(qualityMultiplier(EmulatorID::dolphin, preset)),
            QStringLiteral("-C"),
            QStringLiteral("Graphics.Settings.wideScreenHack=") +
                (settings.widescreen ? QStringLiteral("True") : QStringLiteral("False"))};
}

} // namespace

EmulatorDescriptor dolphin() {
    EmulatorDescriptor d = described(EmulatorID::dolphin, QStringLiteral("Dolphin"), {QStringLiteral("Dolphin")},
                                     QStringLiteral("org.dolphin-emu.dolphin"),
                                     QStringLiteral("https://dolphin-emu.org"), QStringLiteral("dolphin"));
    d.folders = {applicationSupport(QStringLiteral("Dolphin"))};
    d.programs = {QStringLiteral("dolphin-emu")};
    d.flatpakIDs = {QStringLiteral("org.DolphinEmu.dolphin-emu")};
    d.debianPackages = {QStringLiteral("dolphin-emu")};
    // Its settings ("Config/" in its user folder) under the XDG config folder, the rest (save states among
    // them) under the XDG data folder.
    d.linuxPlaces = {linuxConfig({QStringLiteral("dolphin-emu")}, QStringLiteral("Config/")),
                     linuxData({QStringLiteral("dolphin-emu")})};
    // Dolphin's own order: "user" in its working directory, "portable.txt" beside it, the folder
    // $DOLPHIN_EMU_USERPATH names, then an old "~/.dolphin-emu".
    d.portableMarkers = {{QStringLiteral("user"), PortableMarker::Where::workingDirectory, QStringLiteral("user")},
                         {QStringLiteral("portable.txt"), PortableMarker::Where::besideProgram, QStringLiteral("user")},
                         {QStringLiteral("DOLPHIN_EMU_USERPATH"), PortableMarker::Where::environment, QString()},
                         {QStringLiteral(".dolphin-emu"), PortableMarker::Where::home, QStringLiteral(".dolphin-emu")}};
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("-b"), QStringLiteral("-e"), path}; };
    d.fullScreenArguments = {QStringLiteral("-C"), QStringLiteral("Dolphin.Display.Fullscreen=True")};
    d.resumeArguments = resumeArguments;
    d.stateFolder = QStringLiteral("StateSaves");
    d.widescreen = true;
    d.quality = qualityScale({1, 2, 4}, 480);
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    d.settingsArguments = settingsArguments;
    // Its own window is titled with its version alone ("Dolphin 5.0-17995"); the window a game plays in
    // lists the game's core and renderer after it ("Dolphin 5.0-17995 | JIT64 DC | OpenGL | HLE | ...").
    d.titleShowsGame = [](const QString& title) { return title.contains(QLatin1String(" | ")); };
    return d;
}

} // namespace quelm::Emulators::Descriptors
