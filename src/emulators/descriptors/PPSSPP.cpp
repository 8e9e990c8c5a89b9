/*
 * Builds the PPSSPP descriptor. described() gets its two app names, then the folder, three program
 * names, Flatpak, AppImage and Linux config places are added. The game is launched by its plain
 * path with "--fullscreen", and a quality scale is written into PPSSPP's own ini file. The mapping
 * hint and controller steps are attached as functions, so they are localized when shown.
 */
#include "emulators/descriptors/Descriptors.h"

#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

QString mappingHint() {
    return localized(QStringLiteral(
        "PPSSPP: Settings → Controls → Control mapping → Autoconfigure, then map the left stick and L / R."));
}

QStringList controllerSteps() {
    return {
        localized(QStringLiteral(
            "Turn your controller on, then open PPSSPP on its own (or press Esc on the keyboard during a game).")),
        localized(QStringLiteral("Settings → Controls → Control mapping.")),
        localized(QStringLiteral("Click “Autoconfigure” and pick your controller: A, B, X, Y, the D-pad, Start and "
                                 "Select are set at once.")),
        localized(QStringLiteral("Analog stick: click “Up stick”, then push the left stick up. Same for “Down stick”, "
                                 "“Left stick” and “Right stick”.")),
        localized(QStringLiteral("L and R: click L and press LB, then click R and press RB. Delete the old ones with "
                                 "the trash can if there are any.")),
        localized(QStringLiteral(
            "Go back: PPSSPP saves by itself. The PSP only had one stick: the right one isn't used in PSP games.")),
    };
}

} // namespace

EmulatorDescriptor ppsspp() {
    EmulatorDescriptor d = described(
        EmulatorID::ppsspp, QStringLiteral("PPSSPP"), {QStringLiteral("PPSSPP"), QStringLiteral("PPSSPPSDL")},
        QStringLiteral("org.ppsspp.ppsspp"), QStringLiteral("https://www.ppsspp.org"), QStringLiteral("ppsspp"));
    // A relative folder, unlike the applicationSupport() folders most descriptors here use.
    d.folders = {QStringLiteral(".config/ppsspp")};
    d.programs = {QStringLiteral("PPSSPPSDL"), QStringLiteral("ppsspp"), QStringLiteral("PPSSPPQt")};
    d.flatpakIDs = {QStringLiteral("org.ppsspp.PPSSPP")};
    d.appImageNames = {QStringLiteral("PPSSPP")};
    d.linuxPlaces = {linuxConfig({QStringLiteral("ppsspp")})};
    d.gameArguments = gamePathOnly;
    d.fullScreenArguments = {QStringLiteral("--fullscreen")};
    // Its own menu opens on Esc, which matches the first controller step.
    d.saveStates = SaveStateAccess::ownMenuOnEscape;
    // The presets 1, 4 and 8 go to the key InternalResolution in section Graphics of
    // PSP/SYSTEM/ppsspp.ini.
    d.quality = qualityScale({1, 4, 8}, 272,
                             {iniQualityFile(QStringLiteral("PSP/SYSTEM/ppsspp.ini"), QStringLiteral("Graphics"),
                                             QStringLiteral("InternalResolution"))});
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
