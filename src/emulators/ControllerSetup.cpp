#include "emulators/ControllerSetup.h"

#include "emulators/EmulatorLookup.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/Controllers.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

namespace quelm::ControllerSetup {

namespace {

ConnectedPadNames& padNames() {
    static ConnectedPadNames source;
    return source;
}

QString pair(const char* text) { return QString::fromLatin1(text); }

} // namespace

std::optional<bool> automaticSetup(const QString& id) {
    if (id == u"pcsx2" || id == u"duckstation") return true;
    if (id == u"flycast" || id == u"xemu" || id == u"mgba" || id == u"shadps4") return false;
    return std::nullopt;
}

bool autoXboxSetup() {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("autoXboxSetup");
    if (!defaults.isBool(key)) return true;
    return defaults.boolValue(key);
}

void setConnectedPadNames(ConnectedPadNames source) { padNames() = std::move(source); }

QStringList connectedPadNames() {
    if (padNames()) return padNames()();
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
    if (id == u"pcsx2") return files::underHome(QStringLiteral("Library/Application Support/PCSX2/inis/PCSX2.ini"));
    if (id == u"duckstation") return files::underHome(QStringLiteral("Library/Application Support/DuckStation/settings.ini"));
    return std::nullopt;
}

const INIPairs& pad1Bindings() {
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
    if (!autoXboxSetup() || automaticSetup(id) != true || !xboxControllerConnected()) return false;
    const auto path = configFile(id);
    if (!path) return false;
    bool missing = false;
    QString problem;
    const auto file = configfiles::read(*path, &missing, &problem);
    if (missing) return false; // the emulator has never been opened: nothing is created
    if (!file) {
        configfiles::report(*path, problem);
        return false;
    }
    configfiles::writeBackupOnce(*path, file->bytes);
    const QString separator = QStringLiteral(" = ");
    QString merged = mergeINI(file->text, QStringLiteral("InputSources"),
                              {{QStringLiteral("SDL"), QStringLiteral("true")}}, separator);
    merged = mergeINI(merged, QStringLiteral("Pad1"), pad1Bindings(), separator);
    return configfiles::writeIfChanged(*path, *file, merged).holdsValues();
}

QString mappingHint(const QString& id) {
    if (id == u"mgba")
        return localized(QStringLiteral("mGBA: Tools → Settings → Controllers → Gamepad, pick the controller, then click each button and press it."));
    if (id == u"dolphin")
        return localized(QStringLiteral("Dolphin: Controllers → Port 1 “Standard Controller” → Configure → Device: your controller, then map each button."));
    if (id == u"rpcs3")
        return localized(QStringLiteral("RPCS3: Pads → Handler “SDL”, Device: your controller (the default mapping fits an Xbox layout)."));
    if (id == u"cemu")
        return localized(QStringLiteral("Cemu: Options → Input settings → “Wii U GamePad”, “+”, API “SDLController”, pick “Controller”, then Save."));
    if (id == u"ppsspp")
        return localized(QStringLiteral("PPSSPP: Settings → Controls → Control mapping → Autoconfigure, then map the left stick and L / R."));
    if (id == u"azahar")
        return localized(QStringLiteral("Azahar: Settings → Controls → “Auto Map”, then pick the controller."));
    if (id == u"melonds")
        return localized(QStringLiteral("melonDS: Config → Input and hotkeys → Joystick: your controller, then map each button."));
    if (id == u"openemu")
        return localized(QStringLiteral("OpenEmu: Preferences → Controls → pick the console, Input: your controller, then map."));
    return localized(QStringLiteral("Map the controller once in the emulator's settings."));
}

QStringList steps(const QString& id) {
    if (id == u"melonds")
        return {
            localized(QStringLiteral("Open melonDS on its own (button below).")),
            localized(QStringLiteral("In the menu bar at the top of the screen: Config → Input and hotkeys (not Emu settings).")),
            localized(QStringLiteral("In the “DS keypad” tab, pick your controller in the Joystick list at the bottom of the window.")),
            localized(QStringLiteral("Click each box (A, B, X, Y, L, R, Start, Select, D-pad) and press the matching controller button.")),
            localized(QStringLiteral("Click OK. It now works for all your DS games.")),
        };
    if (id == u"dolphin")
        return {
            localized(QStringLiteral("Open Dolphin on its own (button below), then click Controllers in the toolbar.")),
            localized(QStringLiteral("GameCube games: Port 1 “Standard Controller” → Configure. Device: SDL/0/Xbox Series X Controller. Set L and R on the LT / RT triggers.")),
            localized(QStringLiteral("Wii games: Wii Remote 1 “Emulated Wii Remote” → Configure. Same Device, and tick “Sideways Wii Remote” in General and Options.")),
            localized(QStringLiteral("Map the Wii Remote: 2 = A, 1 = X, + = Start, − = Back, D-pad on the D-pad, and Motion Simulation → Shake on B.")),
            localized(QStringLiteral("Save each setup as a Profile, then Close.")),
        };
    if (id == u"rpcs3")
        return {
            localized(QStringLiteral("First launch: in “Welcome to RPCS3”, tick “I have read the Quickstart guide”, untick “Show at startup”, then Continue. Otherwise this window stays open behind your games.")),
            localized(QStringLiteral("If it offers an update: tick “Don't show again for this version” (Quelm updates RPCS3 from Essentials).")),
            localized(QStringLiteral("Open RPCS3 on its own (button below), then click Pads in the toolbar.")),
            localized(QStringLiteral("Player 1 → Handlers: pick “SDL”, then click Refresh.")),
            localized(QStringLiteral("Devices: pick your Xbox controller. The buttons fill in by themselves (Cross = A, Circle = B…).")),
            localized(QStringLiteral("No device detected? System Settings → Privacy & Security → Input Monitoring → + → RPCS3, then quit and reopen RPCS3.")),
            localized(QStringLiteral("PS Button: set it to “Guide” only, so View + Menu opens Quelm's menu without RPCS3's.")),
            localized(QStringLiteral("Click Save.")),
        };
    if (id == u"cemu")
        return {
            localized(QStringLiteral("Turn your controller on, then open Cemu on its own.")),
            localized(QStringLiteral("Menu Options → Input settings → tab “Controller 1”.")),
            localized(QStringLiteral("Emulated controller: “Wii U GamePad”.")),
            localized(QStringLiteral("Click “+”, API “SDLController”, click Refresh, then pick the one called just “Controller” (the “Xbox Series X Controller” one often doesn't respond on a Mac).")),
            localized(QStringLiteral("Move the left stick: the red dot must move. If it doesn't, click “–”, then “+” and pick the other one.")),
            localized(QStringLiteral("The buttons are already mapped: type a profile name (e.g. Quelm), click Save, close the window.")),
        };
    if (id == u"azahar")
        return {
            localized(QStringLiteral("Open Azahar on its own (button below).")),
            localized(QStringLiteral("Menu Emulation → Configure → Controls.")),
            localized(QStringLiteral("Click “Auto Map”, then press a button on your controller: everything is set at once.")),
            localized(QStringLiteral("Click OK.")),
        };
    if (id == u"pcsx2" || id == u"duckstation")
        return {
            localized(QStringLiteral("Nothing to do: Quelm sets the Xbox controller up in it for you, before each game.")),
            localized(QStringLiteral("If it doesn't respond: open the emulator once on its own, then play again from Quelm.")),
        };
    if (id == u"ppsspp")
        return {
            localized(QStringLiteral("Turn your controller on, then open PPSSPP on its own (or press Esc on the keyboard during a game).")),
            localized(QStringLiteral("Settings → Controls → Control mapping.")),
            localized(QStringLiteral("Click “Autoconfigure” and pick your controller: A, B, X, Y, the D-pad, Start and Select are set at once.")),
            localized(QStringLiteral("Analog stick: click “Up stick”, then push the left stick up. Same for “Down stick”, “Left stick” and “Right stick”.")),
            localized(QStringLiteral("L and R: click L and press LB, then click R and press RB. Delete the old ones with the trash can if there are any.")),
            localized(QStringLiteral("Go back: PPSSPP saves by itself. The PSP only had one stick: the right one isn't used in PSP games.")),
        };
    if (id == u"openemu")
        return {
            localized(QStringLiteral("macOS must let OpenEmu read the controller: System Settings → Privacy & Security → Input Monitoring. Remove OpenEmu with − if it's there, then + and pick OpenEmu in the Quelm folder › Emulators.")),
            localized(QStringLiteral("Same in Privacy & Security → Bluetooth (for a wireless controller): add OpenEmu.")),
            localized(QStringLiteral("Quit OpenEmu completely and open it again (button below).")),
            localized(QStringLiteral("OpenEmu → Settings → Controls: pick the console at the top right, then Input: your Xbox controller (at the bottom).")),
            localized(QStringLiteral("Click each box (Up, Down, A, B, Start…) and press the matching button. Do it once per console.")),
        };
    if (id == u"flycast" || id == u"xemu" || id == u"mgba" || id == u"shadps4")
        return {
            localized(QStringLiteral("Nothing to do: it detects the Xbox controller by itself.")),
        };
    return {mappingHint(id)};
}

std::optional<GameGuide> guide(const GameEntry& game) {
    const auto console = Console::find(game.consoleID);
    if (!console) return std::nullopt;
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
    g.manual = !automaticSetup(emulator->id).has_value();
    g.configured = g.manual && UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.") + emulator->id);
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
    const QStringList stored = defaults.dictionaryRepresentation().keys();
    for (const QString& key : stored) {
        const bool prefixed = std::any_of(prefixes.begin(), prefixes.end(),
                                          [&](const QString& p) { return key.startsWith(p); });
        if (prefixed || keys.contains(key)) defaults.remove(key);
    }
}

} // namespace quelm::ControllerSetup
