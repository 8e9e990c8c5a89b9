#pragma once

#include "emulators/ConfigEditors.h"
#include "library/GameEntry.h"

#include <QString>
#include <QStringList>
#include <optional>

// How the Xbox controller is set up in each emulator: bindings written by the program (PCSX2 and
// DuckStation), detected by the emulator itself (Flycast, xemu, mGBA, shadPS4), or mapped once by the
// user with the steps and hint given here.

namespace quelm::ControllerSetup {

// true: bindings written before each game (pcsx2, duckstation); false: the emulator detects the
// controller by itself (flycast, xemu, mgba, shadps4); nothing: manual mapping (every other id). As the
// emulator's descriptor says.
std::optional<bool> automaticSetup(const QString& emulatorID);

// The "autoXboxSetup" setting: true when absent or not stored as a Bool.
bool autoXboxSetup();

// The vendor names of the game controllers connected now, as the controller service lists them (empty
// for a controller without one).
QStringList connectedPadNames();

// True when a connected controller's vendor name contains "xbox" in any letter case.
bool xboxControllerConnected();

// The settings file bindings are written into (the descriptor's bindings file in the emulator's folder):
// PCSX2's "PCSX2/inis/PCSX2.ini" and DuckStation's "DuckStation/settings.ini" under
// "Library/Application Support"; nothing for every other id.
std::optional<QString> configFile(const QString& emulatorID);

// The 26 bindings of the first pad, in the order written (section "Pad1").
const INIPairs& pad1Bindings();

// Writes the Xbox controller's bindings into the emulator's settings file before a launch, when the
// setting is on, the emulator is of the automatic kind and an Xbox controller is connected. Before the
// first edit the file is copied once to "<file>.vuzedeza-backup". True when the file now holds the
// bindings (written or already right); false when nothing could be or was to be done (the file is then
// untouched; a missing file is never created).
bool applyXboxBindings(const QString& emulatorID);

// The one-line mapping hint of an emulator (translated).
QString mappingHint(const QString& emulatorID);

// The numbered set-up steps of an emulator (translated): its own, else those of its kind of set-up, else
// its mapping hint.
QStringList steps(const QString& emulatorID);

// The controller set-up of a game's emulator.
struct GameGuide {
    std::optional<QString> emulatorID; // none for a native game
    QString name; // the emulator's name, or the native-game text
    bool manual = false; // the emulator needs a one-time mapping by the user
    QStringList steps;
    bool configured = false; // the user marked the emulator as set up (only when manual)

    friend bool operator==(const GameGuide&, const GameGuide&) = default;
};

// The set-up guide of a game: the native guide for native builds and ".app" games; else that of the
// installed emulator that serves its console; nothing for an unknown console or one without an
// installed emulator.
std::optional<GameGuide> guide(const GameEntry& game);

// Opens the emulator's application (does nothing for an unknown id or one whose application is not
// found).
void openEmulator(const QString& emulatorID);

// Removes the reminder flags: every key beginning with "hideControllerNotice.", "hideAddedTips." or
// "controllerConfigured.", and "hideSetupReminder" and "readNotices".
void resetReminders();

} // namespace quelm::ControllerSetup
