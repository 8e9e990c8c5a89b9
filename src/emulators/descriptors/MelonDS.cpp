/*
 * Builds the melonDS descriptor. described() sets its id, display name, app name, identifier and
 * site; the launch fields are filled in next, and three localized help texts are attached as
 * functions. The game path is its only game argument, and "-f" asks for full screen.
 */
#include "emulators/descriptors/Descriptors.h"

#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

// This is stored as a function, so the text goes through localized() each time the descriptor's
// text is asked for, not once when the descriptor is built.
QString qualityNotHandled() { return localized(QStringLiteral("melonDS quality isn't handled by Quelm yet.")); }

QString mappingHint() {
    return localized(
        QStringLiteral("melonDS: Config → Input and hotkeys → Joystick: your controller, then map each button."));
}

// One localized string per step, in the order the user follows them.
QStringList controllerSteps() {
    return {
        localized(QStringLiteral("Open melonDS on its own (button below).")),
        localized(
            QStringLiteral("In the menu bar at the top of the screen: Config → Input and hotkeys (not Emu settings).")),
        localized(QStringLiteral(
            "In the “DS keypad” tab, pick your controller in the Joystick list at the bottom of the window.")),
        localized(QStringLiteral(
            "Click each box (A, B, X, Y, L, R, Start, Select, D-pad) and press the matching controller button.")),
        localized(QStringLiteral("Click OK. It now works for all your DS games.")),
    };
}

} // namespace

EmulatorDescriptor melonDS() {
    EmulatorDescriptor d =
        described(EmulatorID::melonds, QStringLiteral("melonDS"), {QStringLiteral("melonDS")},
                  QStringLiteral("net.kuribo64.melonDS"), QStringLiteral("https://melonds.kuribo64.net"));
    d.programs = {QStringLiteral("melonDS")};
    d.flatpakIDs = {QStringLiteral("net.kuribo64.melonDS")};
    d.appImageNames = {QStringLiteral("melonDS")};
    d.gameArguments = gamePathOnly;
    d.fullScreenArguments = {QStringLiteral("-f")};
    d.statesBesideGame = true;
    d.qualityNotHandled = qualityNotHandled;
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
