/*
 * Describes Azahar: its identity, and where its installs and files are found under its current
 * name and its older ones (Lime3DS, Citra). It also gives how a game is started full screen, how
 * its resolution factor is written, and the steps shown for controllers and add-ons.
 */
#include "emulators/descriptors/Descriptors.h"

#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

QString mappingHint() {
    return localized(QStringLiteral("Azahar: Settings → Controls → “Auto Map”, then pick the controller."));
}

QStringList controllerSteps() {
    return {
        localized(QStringLiteral("Open Azahar on its own (button below).")),
        localized(QStringLiteral("Menu Emulation → Configure → Controls.")),
        localized(
            QStringLiteral("Click “Auto Map”, then press a button on your controller: everything is set at once.")),
        localized(QStringLiteral("Click OK.")),
    };
}

QStringList addOnSteps() {
    return {
        localized(QStringLiteral("Updates and DLC come as .cia files.")),
        localized(QStringLiteral(
            "Open Azahar (button below), menu File → Install CIA…, pick the update and DLC .cia files.")),
        localized(QStringLiteral("Then close Azahar and play from Quelm.")),
    };
}

} // namespace

EmulatorDescriptor azahar() {
    EmulatorDescriptor d = described(EmulatorID::azahar, QStringLiteral("Azahar"),
                                     {QStringLiteral("Azahar"), QStringLiteral("Lime3DS"), QStringLiteral("Citra")},
                                     QStringLiteral("org.azahar-emu.azahar"), QStringLiteral("https://azahar-emu.org"));
    // Folders, programs, Flatpak ids, AppImage names and Linux places all list Azahar first, then
    // Lime3DS, then Citra.
    d.folders = {applicationSupport(QStringLiteral("Azahar")), applicationSupport(QStringLiteral("Lime3DS")),
                 applicationSupport(QStringLiteral("Citra"))};
    d.programs = {QStringLiteral("azahar"), QStringLiteral("lime3ds"), QStringLiteral("citra-qt")};
    d.flatpakIDs = {QStringLiteral("org.azahar_emu.Azahar"), QStringLiteral("io.github.lime3ds.Lime3DS"),
                    QStringLiteral("org.citra_emu.citra")};
    d.appImageNames = {QStringLiteral("azahar"), QStringLiteral("lime3ds"), QStringLiteral("citra")};
    d.linuxPlaces = {
        linuxConfig({QStringLiteral("azahar-emu"), QStringLiteral("lime3ds-emu"), QStringLiteral("citra-emu")},
                    QStringLiteral("config/")),
        linuxData({QStringLiteral("azahar-emu"), QStringLiteral("lime3ds-emu"), QStringLiteral("citra-emu")})};
    // A "user" folder in the working directory marks a portable install whose files live in that
    // folder.
    d.portableMarkers = {{QStringLiteral("user"), PortableMarker::Where::workingDirectory, QStringLiteral("user")}};
    d.gameArguments = gamePathOnly;
    d.fullScreenArguments = {QStringLiteral("-f")};
    // Minimum, medium and maximum write 1, 3 and 6 as multiples of the native 240 lines; medium
    // gives 3 × 240 = 720. The number goes to resolution_factor, after "=", in the Renderer
    // section of config/qt-config.ini. The pair resolution_factor\default = false is listed with
    // it.
    d.quality = qualityScale({1, 3, 6}, 240,
                             {{QStringLiteral("config/qt-config.ini"),
                               QualityFile::Format::ini,
                               QStringLiteral("Renderer"),
                               {{QStringLiteral("resolution_factor\\default"), QStringLiteral("false")}},
                               QStringLiteral("resolution_factor"),
                               QStringLiteral("=")}});
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    // Updates and DLC are installed from inside the emulator, so addOnSteps walks the user through
    // Azahar's own menu.
    d.addOns = AddOns::Mode::inEmulator;
    d.addOnSteps = addOnSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
