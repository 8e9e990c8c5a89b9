/*
 * Builds the tip lists shown for a game: what is missing or needs doing before its emulator can
 * run it, plus extra hints about add-ons and save states. Every question about the system goes
 * through facts(), a table of functions that systemFacts() fills from the emulator, BIOS and
 * controller modules, or that Facts::replacement supplies when set. tips() returns a single
 * install tip when no emulator is installed. Otherwise it adds the BIOS, setup, controller and
 * console-specific tips in that order. extraTips() adds nothing without an installed emulator.
 */
#include "launch/ConsoleGuide.h"

#include "emulators/Bios.h"
#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace quelm {

namespace ConsoleGuide {

namespace {} // namespace

// The lambdas query live state on every call; only this table of functions is made once.
Facts systemFacts() {
    Facts f;
    f.installedEmulator = [](const Console& console) { return Emulators::lookup().installedEmulator(console); };
    f.emulatorName = [](const QString& id) -> std::optional<QString> {
        if (const auto emulator = Emulators::find(id)) return emulator->name;
        return std::nullopt;
    };
    f.isBiosInstalled = [](const BiosReq& requirement) { return Emulators::isBiosInstalled(requirement); };
    f.setupProblem = [](const QString& id, const Console& console) { return Emulators::setupProblem(id, console); };
    f.automaticSetup = [](const QString& id) { return ControllerSetup::automaticSetup(id); };
    f.addOnsMode = [](const QString& id) { return AddOns::mode(id); };
    f.hasNoReachableStates = [](const QString& id) { return Emulators::noReachableStates().contains(id); };
    f.openApplication = [](const QString& appPath) { Emulators::lookup().openApplication(appPath); };
    return f;
}

namespace {

// "Open <emulator>", opening the application found for it.
Tip::Action openAction(const FoundEmulator& emulator) {
    // The path is copied into the action, so the action still works after the FoundEmulator is
    // gone.
    const QString appPath = emulator.appPath;
    return {format(localized(QStringLiteral("Open %@")), emulator.name),
            [appPath] { facts().openApplication(appPath); }};
}

Tip tip(const QString& icon, const QString& text, std::optional<Tip::Action> action = std::nullopt) {
    Tip t;
    t.icon = icon;
    t.text = text;
    t.action = std::move(action);
    return t;
}

// Reads a per-emulator flag from the standard settings, keyed by a prefix followed by the emulator
// id.
bool flagSet(const QString& key) { return UserDefaults::standard().boolValue(key); }

} // namespace

const Facts& facts() {
    // A set replacement is checked on every call; otherwise the system facts are made once, on
    // first need.
    if (const Facts* standIn = Facts::replacement.get()) return *standIn;
    static const Facts system = systemFacts();
    return system;
}

QList<Tip> tips(const GameEntry& game) {
    const std::optional<Console> console = Console::find(game.consoleID);
    // Games whose console is unknown or not run by an emulator get no tips.
    if (!console || console->engine != Engine::emulator) return {};
    const QString extension = QFileInfo(game.path.toString()).suffix().toLower();
    const Facts& f = facts();
    const std::optional<FoundEmulator> emulator = f.installedEmulator(*console);
    if (!emulator) {
        QString name;
        // The install tip names the first emulator in the console's list that has a known name; if
        // none has one, the name stays empty.
        for (const QString& id : console->emulators) {
            if (const auto known = f.emulatorName(id)) {
                name = *known;
                break;
            }
        }
        return {tip(QStringLiteral("arrow.down.app.fill"),
                    format(localized(QStringLiteral("Install %@ first: its button is in the Essentials tab.")), name))};
    }

    QList<Tip> list;
    // Only a required BIOS that is not installed gives a tip; its label is translated as well as
    // the sentence.
    if (console->bios && console->bios->required && !f.isBiosInstalled(*console->bios)) {
        list.append(
            tip(QStringLiteral("cpu.fill"),
                format(localized(QStringLiteral(
                           "%@ is missing: drop it on the %@ page (Consoles tab). Without it, no game starts.")),
                       localized(console->bios->label), console->shownName())));
    }
    if (const std::optional<QString> problem = f.setupProblem(emulator->id, *console))
        list.append(tip(QStringLiteral("wrench.and.screwdriver.fill"), *problem, openAction(*emulator)));
    // The controller tip shows only when the emulator has no automatic setup and neither flag is
    // set. Example: for id x the keys are hideControllerNotice.x and controllerConfigured.x.
    if (!f.automaticSetup(emulator->id).has_value() &&
        !flagSet(QStringLiteral("hideControllerNotice.") + emulator->id) &&
        !flagSet(QStringLiteral("controllerConfigured.") + emulator->id)) {
        list.append(tip(QStringLiteral("gamecontroller.fill"),
                        format(localized(QStringLiteral("%@ doesn't find your controller by itself: set it up once "
                                                        "(about 2 minutes). Quelm shows you how when you press Play.")),
                               emulator->name),
                        openAction(*emulator)));
    }
    // The extension was lowercased above, so ".WUD" matches too; the two console-specific tips
    // exclude each other.
    if (console->id == QLatin1String("wiiu") &&
        (extension == QLatin1String("wud") || extension == QLatin1String("wux"))) {
        list.append(tip(
            QStringLiteral("key.fill"),
            localized(QStringLiteral(
                "This game is in .wud / .wux: Cemu also needs its key in keys.txt. A .wua file doesn't need any."))));
    } else if (console->id == QLatin1String("3ds")) {
        list.append(
            tip(QStringLiteral("lock.open.fill"),
                localized(QStringLiteral(
                    "3DS games must be decrypted copies of your own cartridges, or Azahar won't start them."))));
    }
    return list;
}

QList<Tip> extraTips(const GameEntry& game) {
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console) return {};
    const Facts& f = facts();
    const std::optional<FoundEmulator> emulator = f.installedEmulator(*console);
    if (!emulator) return {};
    QList<Tip> list;
    // The switch covers all three modes; included adds no tip.
    switch (f.addOnsMode(emulator->id)) {
    case AddOns::Mode::automatic:
        list.append(tip(QStringLiteral("shippingbox.fill"),
                        localized(QStringLiteral("Got its update or DLC? Drop them on the game's page (“Updates & "
                                                 "DLC”) or on the console's page: Quelm installs them."))));
        break;
    case AddOns::Mode::inEmulator:
        list.append(
            tip(QStringLiteral("shippingbox.fill"),
                format(localized(QStringLiteral(
                           "Got its update or DLC? The game's page (“Updates & DLC”) shows how to add them in %@.")),
                       emulator->name)));
        break;
    case AddOns::Mode::included: break;
    }
    // Checked independently of the add-on tip, so a game can get both.
    if (f.hasNoReachableStates(emulator->id)) {
        list.append(
            tip(QStringLiteral("square.and.arrow.down"),
                format(localized(QStringLiteral("%@ has no save states: save in the game, like on the console.")),
                       emulator->name)));
    }
    return list;
}

} // namespace ConsoleGuide

} // namespace quelm
