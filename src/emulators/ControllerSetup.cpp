/*
 * Decides how each emulator's controller gets set up and builds the guide the set-up views show.
 * automaticSetup turns an emulator's ControllerSetupKind into true (bindings written here), false
 * (the emulator detects the pad) or nothing (the user maps it), and guide uses that answer to mark
 * a guide manual and to read its configured flag from user defaults. applyXboxBindings is the
 * writing path: with the option on, bindings written here and an Xbox pad connected, it backs up
 * the bindings file once and merges an SDL input source and a Pad1 mapping into it.
 */
#include "emulators/ControllerSetup.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/Controllers.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

namespace quelm::ControllerSetup {

namespace {

// The table's texts are plain ASCII, read as Latin-1.
QString pair(const char* text) { return QString::fromLatin1(text); }

} // namespace

std::optional<bool> automaticSetup(const QString& id) {
    const EmulatorDescriptor* emulator = Emulators::find(id);
    if (!emulator) return std::nullopt;
    switch (emulator->controller) {
    case ControllerSetupKind::bindingsWritten: return true;
    case ControllerSetupKind::detectedByEmulator: return false;
    case ControllerSetupKind::mappedByUser: return std::nullopt;
    }
    // Reached only for a value outside the enum's cases.
    return std::nullopt;
}

bool autoXboxSetup() {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("autoXboxSetup");
    // Unset means on: the option stays true until a bool is stored under the key.
    if (!defaults.isBool(key)) return true;
    return defaults.boolValue(key);
}

QStringList connectedPadNames() {
    QStringList names;
    for (const ControllerInfo& pad : ControllerService::shared().controllers()) names << pad.vendorName;
    return names;
}

bool xboxControllerConnected() {
    const QStringList names = connectedPadNames();
    for (const QString& name : names)
        if (name.contains(QStringLiteral("xbox"), Qt::CaseInsensitive)) return true;
    return false;
}

std::optional<QString> configFile(const QString& id) {
    const EmulatorDescriptor* emulator = Emulators::find(id);
    // Nothing for unknown ids and for emulators without a bindings file, so applyXboxBindings then
    // reads nothing.
    if (!emulator || emulator->bindingsFile.isEmpty()) return std::nullopt;
    return emulator->pathInFolder(emulator->bindingsFile);
}

const INIPairs& pad1Bindings() {
    // Built once, on the first call; the table's order is the order in which missing keys are
    // appended to the Pad1 section.
    static const INIPairs bindings = [] {
        const char* table[][2] = {
            {"Up", "SDL-0/DPadUp"},
            {"Right", "SDL-0/DPadRight"},
            {"Down", "SDL-0/DPadDown"},
            {"Left", "SDL-0/DPadLeft"},
            {"Triangle", "SDL-0/Y"},
            {"Circle", "SDL-0/B"},
            {"Cross", "SDL-0/A"},
            {"Square", "SDL-0/X"},
            {"Select", "SDL-0/Back"},
            {"Start", "SDL-0/Start"},
            {"L1", "SDL-0/LeftShoulder"},
            {"R1", "SDL-0/RightShoulder"},
            {"L2", "SDL-0/+LeftTrigger"},
            {"R2", "SDL-0/+RightTrigger"},
            {"L3", "SDL-0/LeftStick"},
            {"R3", "SDL-0/RightStick"},
            {"LUp", "SDL-0/-LeftY"},
            {"LRight", "SDL-0/+LeftX"},
            {"LDown", "SDL-0/+LeftY"},
            {"LLeft", "SDL-0/-LeftX"},
            {"RUp", "SDL-0/-RightY"},
            {"RRight", "SDL-0/+RightX"},
            {"RDown", "SDL-0/+RightY"},
            {"RLeft", "SDL-0/-RightX"},
            {"SmallMotor", "SDL-0/SmallMotor"},
            {"LargeMotor", "SDL-0/LargeMotor"},
        };
        INIPairs out;
        for (const auto& [key, value] : table) out.append({pair(key), pair(value)});
        return out;
    }();
    return bindings;
}

bool applyXboxBindings(const QString& id) {
    // All three must hold: the option on, an emulator whose bindings are written here
    // (automaticSetup exactly true), and an Xbox pad connected.
    if (!autoXboxSetup() || automaticSetup(id) != true || !xboxControllerConnected()) return false;
    const auto path = configFile(id);
    if (!path) return false;
    bool missing = false;
    QString problem;
    const auto file = ConfigFiles::read(*path, &missing, &problem);
    if (missing) return false; // the emulator has never been opened: nothing is created
    if (!file) {
        ConfigFiles::report(*path, problem);
        return false;
    }
    // The backup holds the bytes as read, before any change; its failure is logged inside and does
    // not stop the edit.
    ConfigFiles::writeBackupOnce(*path, file->bytes);
    const QString separator = QStringLiteral(" = ");
    // InputSources is merged first and Pad1 into that result, so one write covers both, and only
    // if the combined text differs from the file.
    QString merged = mergeINI(file->text, QStringLiteral("InputSources"),
                              {{QStringLiteral("SDL"), QStringLiteral("true")}}, separator);
    merged = mergeINI(merged, QStringLiteral("Pad1"), pad1Bindings(), separator);
    // True when the file now holds the bindings, whether just written or already there.
    return ConfigFiles::writeIfChanged(*path, *file, merged).holdsValues();
}

QString mappingHint(const QString& id) {
    if (const EmulatorDescriptor* emulator = Emulators::find(id); emulator && emulator->mappingHint)
        return emulator->mappingHint();
    return localized(QStringLiteral("Map the controller once in the emulator's settings."));
}

QStringList steps(const QString& id) {
    const EmulatorDescriptor* emulator = Emulators::find(id);
    // An unknown emulator still gets the general mapping hint.
    if (!emulator) return {mappingHint(id)};
    // An emulator's own steps come before the kind-based texts.
    if (emulator->controllerSteps) return emulator->controllerSteps();
    switch (emulator->controller) {
    case ControllerSetupKind::bindingsWritten:
        return {
            localized(
                QStringLiteral("Nothing to do: Quelm sets the Xbox controller up in it for you, before each game.")),
            localized(QStringLiteral(
                "If it doesn't respond: open the emulator once on its own, then play again from Quelm.")),
        };
    case ControllerSetupKind::detectedByEmulator:
        return {
            localized(QStringLiteral("Nothing to do: it detects the Xbox controller by itself.")),
        };
    case ControllerSetupKind::mappedByUser: break;
    }
    return {mappingHint(id)};
}

std::optional<GameGuide> guide(const GameEntry& game) {
    const auto console = Console::find(game.consoleID);
    if (!console) return std::nullopt;
    // Native engines and ".app" games need no emulator; their guide has no emulator id, so it is
    // neither manual nor configured and toggleConfigured ignores it.
    if (console->engine == Engine::nxnative || game.path.endsWith(QStringLiteral(".app"))) {
        GameGuide native;
        native.name = localized(QStringLiteral("Native Mac app, no emulator"));
        native.steps = {localized(QStringLiteral("Nothing to do: the game reads the Xbox controller directly."))};
        return native;
    }
    const auto emulator = Emulators::lookup().installedEmulator(*console);
    if (!emulator) return std::nullopt;
    GameGuide g;
    g.emulatorID = emulator->id;
    g.name = emulator->name;
    g.steps = steps(emulator->id);
    // Manual exactly when automaticSetup has no answer; the stored flag is read only for manual
    // guides, so an automatic guide is never configured.
    g.manual = !automaticSetup(emulator->id).has_value();
    g.configured =
        g.manual && UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.") + emulator->id);
    return g;
}

void openEmulator(const QString& id) {
    const auto app = Emulators::lookup().appPath(id);
    if (!app) return;
    Emulators::lookup().openApplication(*app);
}

void resetReminders() {
    UserDefaults& defaults = UserDefaults::standard();
    static const QStringList prefixes{QStringLiteral("hideControllerNotice."), QStringLiteral("hideAddedTips."),
                                      QStringLiteral("controllerConfigured.")};
    static const QStringList keys{QStringLiteral("hideSetupReminder"), QStringLiteral("readNotices")};
    // The loop runs over a copy of the stored keys taken before any removal. It removes every key
    // under the three prefixes and the two named keys, leaving all other settings.
    const QStringList stored = defaults.dictionaryRepresentation().keys();
    for (const QString& key : stored) {
        const bool prefixed =
            std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return key.startsWith(p); });
        if (prefixed || keys.contains(key)) defaults.remove(key);
    }
}

} // namespace quelm::ControllerSetup
