#pragma once

// Stand-in: the emulator table and application finder. Only the calls the window root makes; the
// table, the finder and the launcher come with the emulator work.

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace quelm {

// One supported emulator (the fields the window root reads).
struct EmulatorDef {
    QString id;
    QString name;
};

namespace Emulators {

// The emulator table. Stand-in: empty.
const QList<EmulatorDef>& all();
// The table's entry for an emulator id, or nothing.
std::optional<EmulatorDef> find(const QString& id);
// The location of the emulator's application, or nothing. Stand-in: always nothing.
std::optional<QString> appURL(const EmulatorDef& emulator);
// Starts the one background search for every emulator's application. Stand-in: counts the calls.
void findMissingApps();
int findMissingAppsCalls();

// Why an emulator cannot start a game yet (translated), or nothing. Stand-in: always ready.
std::optional<QString> setupProblem(const QString& emulatorID);
// The emulators without save states the program can reach: "cemu" and "shadps4".
const QSet<QString>& withoutSaveStates();

} // namespace Emulators

} // namespace quelm
