/*
 * Describes Cemu: its identity, its install places, and how a game is started ("-g <game>", "-f"
 * for full screen) in a single instance. Its save states are marked unreachable. Its resolution
 * gets a message instead of a quality scale. A game's path is passed to addCemuGamePath when game
 * files are written. The controller and add-on steps are given as text.
 */
#include "emulators/descriptors/Descriptors.h"

#include "emulators/ConfigEditors.h"
#include "l10n/Localization.h"

namespace quelm::Emulators::Descriptors {

namespace {

QString qualityNotHandled() {
    return localized(QStringLiteral(
        "Cemu's resolution is set with its graphic packs (Options → Graphic packs): not handled by Quelm yet."));
}

QString mappingHint() {
    return localized(QStringLiteral(
        "Cemu: Options → Input settings → “Wii U GamePad”, “+”, API “SDLController”, pick “Controller”, then Save."));
}

QStringList controllerSteps() {
    return {
        localized(QStringLiteral("Turn your controller on, then open Cemu on its own.")),
        localized(QStringLiteral("Menu Options → Input settings → tab “Controller 1”.")),
        localized(QStringLiteral("Emulated controller: “Wii U GamePad”.")),
        localized(QStringLiteral("Click “+”, API “SDLController”, click Refresh, then pick the one called just "
                                 "“Controller” (the “Xbox Series X Controller” one often doesn't respond on a Mac).")),
        localized(QStringLiteral(
            "Move the left stick: the red dot must move. If it doesn't, click “–”, then “+” and pick the other one.")),
        localized(QStringLiteral(
            "The buttons are already mapped: type a profile name (e.g. Quelm), click Save, close the window.")),
    };
}

QStringList addOnSteps() {
    return {
        localized(QStringLiteral("A .wua file usually already holds the updates and DLC: nothing to do.")),
        localized(QStringLiteral(
            "Separate update or DLC folders (with meta, code and content inside): open Cemu (button below), menu File "
            "→ Install game title, update or DLC, and pick the update's meta folder.")),
        localized(QStringLiteral("Then close Cemu and play from Quelm.")),
    };
}

} // namespace

EmulatorDescriptor cemu() {
    EmulatorDescriptor d = described(EmulatorID::cemu, QStringLiteral("Cemu"), {QStringLiteral("Cemu")},
                                     QStringLiteral("info.cemu.Cemu"), QStringLiteral("https://cemu.info"));
    d.folders = {applicationSupport(QStringLiteral("Cemu"))};
    d.programs = {QStringLiteral("Cemu"), QStringLiteral("cemu")};
    d.flatpakIDs = {QStringLiteral("info.cemu.Cemu")};
    d.appImageNames = {QStringLiteral("Cemu")};
    d.linuxPlaces = {linuxConfig({QStringLiteral("Cemu")})};
    // A "portable" folder beside the program marks a portable install whose files are in that
    // folder.
    d.portableMarkers = {
        {QStringLiteral("portable"), PortableMarker::Where::besideProgram, QStringLiteral("portable")}};
    d.gameArguments = [](const QString& path) { return QStringList{QStringLiteral("-g"), path}; };
    d.fullScreenArguments = {QStringLiteral("-f")};
    d.singleInstance = true;
    // Its save states are marked unreachable for the program.
    d.saveStates = SaveStateAccess::unreachable;
    // No quality scale is set; this message is what is shown for quality instead.
    d.qualityNotHandled = qualityNotHandled;
    // Only the game's path is used; the second argument and the game's settings are ignored.
    d.writeGameFiles = [](const QString& path, const QString&, const GameSettings&) { addCemuGamePath(path); };
    d.mappingHint = mappingHint;
    d.controllerSteps = controllerSteps;
    // Add-ons from separate folders are installed from inside Cemu, so addOnSteps points to its
    // File menu.
    d.addOns = AddOns::Mode::inEmulator;
    d.addOnSteps = addOnSteps;
    return d;
}

} // namespace quelm::Emulators::Descriptors
