#pragma once

#include "library/Console.h"

#include <QList>
#include <QString>

namespace quelm {

// The reminders page's model: which emulators and consoles it lists and the hide flags behind its
// switches. Each switch shows the positive sense and stores the inverted flag; an absent flag reads as
// "on". Nothing is cached: every call reads the settings and the emulator finder anew.
namespace Reminders {

struct EmulatorRow {
    QString id;
    QString name;
    bool manual = false; // the user maps the controller once (no automatic set-up)
};

// The emulators whose application is found, by name in code-point order (capitals first).
QList<EmulatorRow> foundEmulators();
// The consoles of the catalogue, in catalogue order, played in an emulator whose application is found.
QList<Console> consolesWithEmulator();

bool controllerReminderOn(const QString& emulatorID); // not "hideControllerNotice.<id>"
void setControllerReminder(const QString& emulatorID, bool on);
bool addedTipsOn(const QString& consoleID); // not "hideAddedTips.<id>"
void setAddedTips(const QString& consoleID, bool on);
bool setupReminderOn(); // not "hideSetupReminder"
void setSetupReminder(bool on);

// Turns every reminder back on (ControllerSetup::resetReminders).
void resetAll();

} // namespace Reminders

} // namespace quelm
