#include "emulators/descriptors/Descriptors.h"

#include "emulators/RetroArch.h"
#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

std::optional<QString> consoleProblem(const Console& console, const std::optional<EmulatorInstall>& install) {
    return RetroArch::missingCoreProblem(console, install);
}

PreparedLaunch prepareLaunch(const LaunchSetup& setup) { return RetroArch::prepareLaunch(setup); }

QString mappingHint() {
    return localized(QStringLiteral("RetroArch knows a connected controller by its autoconfig profile. To change a "
                                    "button: Settings → Input → Port 1 Controls, then Save Controller Profile."));
}

QStringList stateFolders(const QString& gamePath) { return RetroArch::stateFolders(gamePath); }

bool isStateOfGame(const QString& fileName, const QString& gamePath) {
    return RetroArch::isStateOfGame(fileName, gamePath);
}

} // namespace

EmulatorDescriptor retroArch() {
    EmulatorDescriptor d = described(EmulatorID::retroarch, QStringLiteral("RetroArch"), {QStringLiteral("RetroArch")},
                                     QStringLiteral("com.libretro.dist.RetroArch"),
                                     QStringLiteral("https://www.retroarch.com"), QStringLiteral("retroarch"));
    d.folders = {applicationSupport(QStringLiteral("RetroArch"))};
    d.programs = {QStringLiteral("retroarch")};
    d.flatpakIDs = {QStringLiteral("org.libretro.RetroArch")};
    d.appImageNames = {QStringLiteral("RetroArch")};
    d.debianPackages = {QStringLiteral("retroarch")};
    // Everything of a program, an AppImage or a Flatpak in the XDG config folder's "retroarch".
    d.linuxPlaces = {linuxConfig({QStringLiteral("retroarch")})};
    // The game (and its core) on the command line; its states load once it runs, through its commands.
    d.gameArguments = gamePathOnly;
    d.fullScreenArguments = {QStringLiteral("-f")};
    d.consoleProblem = consoleProblem;
    d.prepareLaunch = prepareLaunch;
    d.stateFolders = stateFolders;
    d.isStateOfGame = isStateOfGame;
    // Its presets are the picture's scaling and smoothing, written into the configuration of each start.
    QualityScale quality = qualityScale({1, 2, 3}, 0);
    quality.captions = RetroArch::qualityCaptions();
    d.quality = quality;
    // Its joypad profiles set an Xbox controller up by themselves.
    d.controller = ControllerSetupKind::detectedByEmulator;
    d.mappingHint = mappingHint;
    return d;
}

} // namespace quelm::Emulators::Descriptors
