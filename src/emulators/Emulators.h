#pragma once

#include "emulators/EmulatorDescriptor.h"
#include "library/Console.h"
#include "library/GameEntry.h"
#include "platform/Date.h"
#include "platform/ServiceReplacement.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The thirteen supported emulators: their table, finding their applications, choosing the one that
// serves a console, starting a game in it, the per-emulator capabilities, readiness checks and the
// lookups made while an emulator runs. Everything here is used on the main thread unless said
// otherwise.

namespace quelm {

namespace Emulators {

// ---- The table ----------------------------------------------------------------------------------------

// The thirteen descriptors by id. Walking it gives no particular order.
const QHash<QString, EmulatorDescriptor>& all();
// The descriptor of an id, or null.
const EmulatorDescriptor* find(const QString& emulatorID);

// ---- Finding applications -------------------------------------------------------------------------------

// The "emulatorPath." setting of an emulator.
std::optional<QString> userAppPath(const QString& emulatorID);
// The "emulator." setting of a console.
std::optional<QString> chosenEmulatorID(const Console& console);

// The ordinary search, without caches: the user's located path (a bundle, a program or an AppImage),
// the application registry (outside the Trash), then "/Applications", "~/Applications", "~/Downloads",
// "~/Desktop" and their extension-less subfolders, matching bundle names by their folded beginnings;
// then the installs of this system (see findSystemInstall).
std::optional<QString> findApp(const EmulatorDescriptor& emulator);
// The emulator's install outside bundles: an AppImage in "~/Applications" or "/Applications" whose
// file name begins (in any case) with one of its AppImage names, else a Flatpak of one of its ids in a
// Flatpak installation, else one of its programs in the program folders (see ProgramFolders). Nothing
// when there is none.
std::optional<EmulatorInstall> findSystemInstall(const EmulatorDescriptor& emulator);

// The install behind the finder's answer for an emulator (cached like appPath), or nothing.
std::optional<EmulatorInstall> foundInstall(const EmulatorDescriptor& emulator);
// The folder an install is started in: its bundle, the folder of its AppImage, else the home folder.
QString workingDirectory(const EmulatorInstall& install);
// The cached lookup: a remembered answer (a miss included), else the ordinary search, else the last
// hit of the background search (findMissingApps) while its file exists. The memory is the finder the
// app object keeps (AppFinder.h); without one, the ordinary search.
std::optional<QString> appPath(const EmulatorDescriptor& emulator);
// Empties the finder's memory of answers so that every application is looked for again.
void clearAppCache();

// Asks the "flatpak" program (flatpakSearch) for every emulator the ordinary search does not find:
// nothing while one runs or when every emulator is found. (There is no desktop-wide search of
// applications here: the finder looks in the places this system installs them.) The slow part runs in the
// background; once it is back the finder knows the hits, and `completion` runs on the main thread, while
// `context` lives, only when the search changed what the finder knows. Nothing without a finder.
void findMissingApps();
void findMissingApps(QObject* context, std::function<void()> completion);
// How many times findMissingApps was called with the current finder (for tests of its callers).
int findMissingAppsCalls();
// True while the background search is under way.
bool searchRunning();
// The install folder of one of the emulator's Flatpak ids as the "flatpak" program reports it, for
// installations beyond the usual two (blocking; background only).
std::optional<QString> flatpakSearch(const EmulatorDescriptor& emulator);

// The finder's answer: an emulator's descriptor and its application. (The replaceable hooks hand out
// the plain `FoundEmulator` of EmulatorLookup.h: id, name and application.)
struct InstalledEmulator {
    EmulatorDescriptor emulator;
    QString appPath;
    EmulatorInstall install() const { return EmulatorInstall::fromPath(appPath); }
};
// The chosen emulator of a console when its application is found, else the first of the console's
// list whose application is found, else nothing.
std::optional<InstalledEmulator> installedEmulator(const Console& console);

// Starts an emulator's install with `configuration`, in the install's working directory: a bundle, a
// program or an AppImage itself, a Flatpak through "flatpak run [--command=<its command>] <id>" with the
// arguments after the id (that process lives as long as the sandboxed emulator, so it is followed to
// its end). A start outside a bundle is followed under the emulator's first bundle identifier and
// name. `emulator` may be null when it is not known (then a Flatpak runs its own command).
void openEmulator(const EmulatorDescriptor* emulator, const EmulatorInstall& install, OpenConfiguration configuration,
                  Workspace::OpenCompletion completion);
// The emulator whose install this found path is, or null.
const EmulatorDescriptor* emulatorOfInstall(const EmulatorInstall& install);

// ---- Running emulators ----------------------------------------------------------------------------------

// The running applications of the emulator's bundle identifiers that have not ended.
QList<RunningApp> runningInstances(const EmulatorDescriptor& emulator);
// Forces a running application to end at once (SIGKILL for a process this program started), or as the
// `ForceTerminate` a test put in place says.
void forceTerminate(const RunningApp& app);
// What tests put in place of the SIGKILL, for a scope (see ServiceReplacement).
struct ForceTerminate {
    std::function<void(const RunningApp&)> terminate;

    static inline ServiceReplacement<ForceTerminate> replacement;
};

// The emulator of a running application: by exact bundle identifier, else by the folded bundle file
// name beginning with a folded application name; nothing for a native game.
std::optional<QString> emulatorID(const RunningApp& app);

// Whether a running application's game window, with the title `title`, shows a game rather than the
// emulator alone (its own screen while it loads the game, or after it could not): by the emulator's
// rule for its titles; any game window of an emulator without one, and of a native game.
bool titleShowsGame(const RunningApp& app, const QString& title);
// Whether a window of the running application with the title `title` is the emulator's report that it
// could not load the game.
bool isFailureReport(const RunningApp& app, const QString& title);

// What the guide can ask of a running emulator through the emulator's own command interface.
enum class EmulatorCommand { saveState, loadState, screenshot, quit };
// Whether a running application takes commands: a RetroArch this program started with its command
// interface on.
bool takesCommands(const RunningApp& app);
// Sends one command; false when the application takes none or it could not be sent. The emulator acts on
// it once it runs (a command sent while the guide pauses it waits for the resume).
bool sendCommand(const RunningApp& app, EmulatorCommand command);

// The files in the emulator's save-state folders that may be the game's states (for mGBA and melonDS,
// the files beside the game named after it) modified at or after `since`, newest first (among equal
// dates, folder order then name order). A subfolder is no state, nor a file an emulator writes a state
// into before it gives it its name (".tmp"): a state counts only as its final file.
QStringList statePaths(const QString& emulatorID, const QString& gamePath, Date since);
// The first of those; nothing when there is none.
std::optional<QString> newestStatePath(const QString& emulatorID, const QString& gamePath, Date since);

// ---- Capabilities ---------------------------------------------------------------------------------------

struct SettingsSupport {
    bool resolution = false;
    bool fps = false;
    bool widescreen = false;
    bool hud = false;
    bool fullScreen = false;
    QString emulatorName;
    QString emulatorID;
    bool quality = false;

    friend bool operator==(const SettingsSupport&, const SettingsSupport&) = default;
};

// Which per-game settings apply to a console's games.
SettingsSupport settingsSupport(const Console& console);
// The arguments that start an emulator in full screen; empty when it has none.
QStringList fullScreenArguments(const QString& emulatorID);

// Emulators with their own save-state menu (the guide neither saves nor loads for them).
const QSet<QString>& ownStateMenu();
// Within those, the one whose menu opens with Esc.
const QSet<QString>& escapeStateMenu();
// Emulators whose save states cannot be reached at all.
const QSet<QString>& noReachableStates();
// True when the guide can save and load states of the emulator.
bool guideHandlesStates(const QString& emulatorID);

// The folders an emulator writes a game's save states into; empty for the emulators without any.
QStringList saveStateFolders(const QString& emulatorID, const QString& gamePath);

// Whether Rosetta is present.
bool rosettaInstalled();

// ---- Readiness ------------------------------------------------------------------------------------------

// Why an emulator cannot start a game yet (translated), or nothing (also for an unknown id).
std::optional<QString> setupProblem(const QString& emulatorID);
// Why the emulator's install found here cannot play this console's games yet although it is ready for
// others (RetroArch without a core for it: which core and how to get it), or nothing.
std::optional<QString> consoleProblem(const QString& emulatorID, const Console& console);
// Both: why it cannot start a game of this console.
std::optional<QString> setupProblem(const QString& emulatorID, const Console& console);
// Whether the emulator can be installed on this system: on macOS every one; elsewhere those with an
// install form here (a program, a Flatpak, an AppImage). The others are offered only once found.
bool installableHere(const EmulatorDescriptor& emulator);
// The value of a key in a TOML-like text (first matching line anywhere, quotes stripped, "~" expanded).
std::optional<QString> tomlValue(const QString& key, const QString& text);

// What the readiness checks ask of the system: the major version of macOS (nothing on a system that
// is not macOS, where the shadPS4 checks do not apply) and whether Rosetta is there. A service: tests put
// their own in place for a scope (see ServiceReplacement).
struct HostSystem {
    std::function<std::optional<int>()> macOSMajorVersion;
    std::function<bool()> rosettaInstalled;

    // What tests put in place of this system's.
    static inline ServiceReplacement<HostSystem> replacement;
};
// The host in place: this system unless a test put another in place.
const HostSystem& hostSystem();
// What this system answers.
HostSystem defaultHostSystem();

// ---- Launch ---------------------------------------------------------------------------------------------

// Called with the started application (null when the start failed) and whether the save state must
// be loaded once the emulator runs. May be called on any thread.
using LaunchCompletion = std::function<void(RunningApp, bool loadStateAfterLaunch)>;
// How an OpenEmu launch places the game's window once OpenEmu's question is answered (the app object
// hands the library the guide's placement: full screen, not yet full screen, no curtain). Empty:
// nothing is placed.
using PlaceGameWindow = std::function<void(const RunningApp&)>;

// The command line of an emulator start.
struct LaunchPlan {
    QStringList arguments; // empty and `asDocument` set: the game is opened as a document
    bool asDocument = false; // open the game file (or OpenEmu's copy) with the application
    bool newInstance = false;
    bool loadStateAfterLaunch = false;
    QMap<QString, QString> environment;

    friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

// The environment variables of a start: the FPS counter for every game; the 60 FPS pacing for a
// native game.
QMap<QString, QString> launchEnvironment(const GameSettings& settings, bool native);

// The arguments of an emulator start (resume, full screen on a single screen, Dolphin's switches, the
// emulator's own arguments) for `screens` screens.
LaunchPlan emulatorLaunchPlan(const EmulatorDescriptor& emulator, const QString& path, const GameSettings& settings,
                              bool resume, const std::optional<QString>& statePath, int screens);

// Starts a game: a native application directly, else in the emulator that serves its console after
// writing the game's settings into the emulator's files. Returns the translated message of a launch
// that cannot start (the completion is then never called), or nothing when the start was handed to
// the system or deferred (a running Cemu quits first; OpenEmu is prepared first).
std::optional<QString> launch(const QString& path, const Console& console, const GameSettings& settings, bool resume,
                              const std::optional<QString>& statePath, const std::optional<QString>& title,
                              LaunchCompletion completion, PlaceGameWindow place = {});

// The time a deferred Cemu start waits for Cemu to quit before forcing it, and the pause after (seconds).
inline constexpr double cemuQuitDeadline = 8.0;
inline constexpr double cemuQuitSettle = 0.5;

// ---- OpenEmu --------------------------------------------------------------------------------------------

// OpenEmu's copy of a game in its own library (same name and size), or nothing.
std::optional<QString> openEmuLibraryCopy(const QString& gamePath);
// Stores OpenEmu's two answers (load the autosave, stop without asking) where none is stored yet.
void prepareOpenEmuDefaults();
// The second run of an OpenEmu launch once OpenEmu is (or is not) ready.
void continueInOpenEmu(bool ready, const QString& path, const Console& console, const GameSettings& settings,
                       bool resume, const std::optional<QString>& statePath, const std::optional<QString>& title,
                       LaunchCompletion completion, PlaceGameWindow place = {});

} // namespace Emulators

} // namespace quelm
