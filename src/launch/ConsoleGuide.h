#pragma once

#include "emulators/AddOns.h"
#include "emulators/EmulatorLookup.h"
#include "library/Console.h"
#include "platform/ServiceReplacement.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace quelm {

struct GameEntry;

// The console play tips: the checklist of what still stands between the user and a freshly added game,
// and the general hints about its emulator. Every call
// builds its list anew from the current tables, found applications and settings.
namespace ConsoleGuide {

struct Tip {
    struct Action {
        QString title;
        std::function<void()> run;
    };
    QUuid id = QUuid::createUuid(); // new each time a list is built
    QString icon; // a symbol name
    QString text; // translated and filled in
    std::optional<Action> action;
};

// The checklist: empty when nothing needs doing or the game's console is not played in an emulator.
QList<Tip> tips(const GameEntry& game);
// The general hints about the game's emulator; empty when there is none.
QList<Tip> extraTips(const GameEntry& game);

// What the tips read of the emulator integration. Each field is always callable. A service: tests put
// their own in place for a scope (see ServiceReplacement), most often the system's with a few fields
// changed.
struct Facts {
    // The emulator that would run the console's games and whose application is found.
    std::function<std::optional<FoundEmulator>(const Console&)> installedEmulator;
    // The display name of an emulator id the table knows, or nothing.
    std::function<std::optional<QString>(const QString& emulatorID)> emulatorName;
    std::function<bool(const BiosReq&)> isBiosInstalled;
    // Why an emulator cannot start a game yet (translated), or nothing.
    std::function<std::optional<QString>(const QString& emulatorID, const Console& console)> setupProblem;
    std::function<std::optional<bool>(const QString& emulatorID)> automaticSetup;
    std::function<AddOns::Mode(const QString& emulatorID)> addOnsMode;
    std::function<bool(const QString& emulatorID)> hasNoReachableStates;
    // Opens an application bundle with the default configuration; the outcome is not waited for.
    std::function<void(const QString& appPath)> openApplication;

    // What tests put in place of the system's.
    static inline ServiceReplacement<Facts> replacement;
};
// The facts in place: the system's unless a test put others in place.
const Facts& facts();
// The system's facts, read from the emulator table, the application finder and the BIOS folder.
Facts systemFacts();

} // namespace ConsoleGuide

} // namespace quelm
