/*
 * Builds the OpenEmu descriptor from described() with two app names and a lowercase name. It adds
 * its application-support folder and attaches the shared retro-console quality text, plus its own
 * mapping hint and controller steps. No programs, Flatpak IDs, AppImage names or game arguments
 * are set here.
 */
#include "emulators/descriptors/Descriptors.h"

#include "emulators/Quality.h"
#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

QString mappingHint() {
    return localized(
        QStringLiteral("OpenEmu: Preferences → Controls → pick the console, Input: your controller, then map."));
}

// The macOS permission steps come first: as the steps themselves say, OpenEmu has to be quit and
// reopened after them before it reads the controller.
QStringList controllerSteps() {
    return {
        localized(QStringLiteral(
            "macOS must let OpenEmu read the controller: System Settings → Privacy & Security → Input Monitoring. "
            "Remove OpenEmu with − if it's there, then + and pick OpenEmu in the Quelm folder › Emulators.")),
        localized(QStringLiteral("Same in Privacy & Security → Bluetooth (for a wireless controller): add OpenEmu.")),
        localized(QStringLiteral("Quit OpenEmu completely and open it again (button below).")),
        localized(QStringLiteral("OpenEmu → Settings → Controls: pick the console at the top right, then Input: your "
                                 "Xbox controller (at the bottom).")),
        localized(QStringLiteral(
            "Click each box (Up, Down, A, B, Start…) and press the matching button. Do it once per console.")),
    };
}

} // namespace

EmulatorDescriptor openEmu() {
    EmulatorDescriptor d = described(
        EmulatorID::openemu, QStringLiteral("OpenEmu"), {QStringLiteral("OpenEmu-Silicon"), QStringLiteral("OpenEmu")},
        QStringLiteral("org.openemu.OpenEmu"), QStringLiteral("https://openemu.org"), QStringLiteral("openemu"));
    d.folders = {applicationSupport(QStringLiteral("OpenEmu"))};
    // Uses the shared retroConsoleQualityText from Quality.h instead of a text of its own.
    d.qualityNotHandled = retroConsoleQualityText;
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
