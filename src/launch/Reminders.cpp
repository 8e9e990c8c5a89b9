/*
 * Maps the reminders page's switches onto per-emulator, per-console and global hide flags in
 * UserDefaults, inverting the value on both read and write. It also lists found emulators and the
 * consoles they serve by asking the emulator table, the finder and ControllerSetup on each call.
 */
#include "launch/Reminders.h"

#include "emulators/ControllerSetup.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace quelm::Reminders {

namespace {

QString controllerKey(const QString& id) { return QStringLiteral("hideControllerNotice.") + id; }
QString addedTipsKey(const QString& id) { return QStringLiteral("hideAddedTips.") + id; }
const QString& setupKey() {
    static const QString key = QStringLiteral("hideSetupReminder");
    return key;
}

bool isOn(const QString& hideKey) { return !UserDefaults::standard().boolValue(hideKey); }
// Switching a reminder on writes false; it does not remove the key.
void store(const QString& hideKey, bool on) { UserDefaults::standard().set(hideKey, !on); }

} // namespace

QList<EmulatorRow> foundEmulators() {
    QList<EmulatorRow> rows;
    for (const EmulatorDescriptor& emulator : Emulators::all()) {
        // An emulator whose application is not found is skipped. manual is set when
        // ControllerSetup has no automatic set-up value for the id.
        if (!Emulators::lookup().appPath(emulator.id)) continue;
        rows.append({emulator.id, emulator.name, !ControllerSetup::automaticSetup(emulator.id).has_value()});
    }
    // QString's operator< compares UTF-16 code units: "PPSSPP" < "RPCS3" < "mGBA" < "melonDS".
    std::sort(rows.begin(), rows.end(), [](const EmulatorRow& a, const EmulatorRow& b) { return a.name < b.name; });
    return rows;
}

QList<Console> consolesWithEmulator() {
    QList<Console> consoles;
    for (const Console& console : Console::catalog()) {
        // Both conditions must hold, and consoles with another engine are skipped before the
        // finder is asked.
        if (console.engine == Engine::emulator && Emulators::lookup().installedEmulator(console))
            consoles.append(console);
    }
    return consoles;
}

bool controllerReminderOn(const QString& emulatorID) { return isOn(controllerKey(emulatorID)); }
void setControllerReminder(const QString& emulatorID, bool on) { store(controllerKey(emulatorID), on); }
bool addedTipsOn(const QString& consoleID) { return isOn(addedTipsKey(consoleID)); }
void setAddedTips(const QString& consoleID, bool on) { store(addedTipsKey(consoleID), on); }
bool setupReminderOn() { return isOn(setupKey()); }
void setSetupReminder(bool on) { store(setupKey(), on); }

// Which keys are cleared is decided by ControllerSetup, not by the setters here.
void resetAll() { ControllerSetup::resetReminders(); }

} // namespace quelm::Reminders
