#pragma once

#include "emulators/EmulatorDescriptor.h"
#include "library/Console.h"
#include "library/QualityPreset.h"
#include "platform/RunningApplications.h"
#include "platform/ServiceReplacement.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// RetroArch, one front end over emulator cores: where each install keeps its configuration, what that
// configuration says (its cores, save-state and screenshot folders), the core that plays each console,
// the configuration appended to each of our starts, and its command interface: for our starts only,
// RetroArch reads commands from its standard input, a private channel of this program (its network
// commands, which would listen on every address of the machine, stay off). Main thread.

namespace quelm::Emulators::RetroArch {

// ---- Its configuration ----------------------------------------------------------------------------------

// The `key = "value"` lines of a retroarch.cfg text, quotes taken off, a later line winning; "#include"
// lines read the named file at their place (relative to the including file's folder, "~" being `home`,
// the user's home folder when empty; 16 files deep at most, as RetroArch reads them, and a file already
// being read is not read again inside itself); other "#" lines are comments.
QHash<QString, QString> parseConfig(const QString& text, const QString& folder, const QString& home = QString());
// The same for a file; empty when it cannot be read.
QHash<QString, QString> readConfig(const QString& path, const QString& home = QString());

// The folder an install keeps its own files in: ~/.var/app/<id>/config/retroarch for a Flatpak, the XDG
// config folder's "retroarch" for a program or an AppImage (an AppImage's portable ".config" or ".home"
// folder beside it when there is one), its Application Support folder for a bundle.
QString configFolder(const std::optional<EmulatorInstall>& install);
// The configuration file that install reads: "retroarch.cfg" in that folder ("config/retroarch.cfg" for a
// bundle); for a program or an AppImage without it, ".retroarch.cfg" in its home folder; for a program,
// else the skeleton its first start copies ("/etc/retroarch.cfg"). Nothing when there is none of them.
std::optional<QString> configFile(const std::optional<EmulatorInstall>& install);

// What the install's configuration says, its defaults filled in.
struct Settings {
    QString folder; // configFolder
    QString coreFolder; // "libretro_directory"; empty when unset
    QString stateFolder; // "savestate_directory", else "states" in the folder
    QString screenshotFolder; // "screenshot_directory", else "screenshots" in the folder
    QString systemFolder; // "system_directory", else "system" in the folder (BIOS files)
    QString filterFolder; // "video_filter_dir"; empty when unset
    bool statesInContentFolder = false; // "savestates_in_content_dir"
    bool screenshotsInContentFolder = false; // "screenshots_in_content_dir"
    bool statesSorted = false; // "sort_savestates_enable" or "sort_savestates_by_content_enable"
    bool screenshotsSorted = false; // "sort_screenshots_by_content_enable"
};
Settings settings(const std::optional<EmulatorInstall>& install);
// The settings of the install the finder found (the default places when none is found).
Settings foundSettings();

// A path value as RetroArch reads it: empty or "default" is unset, a leading "~" is `home` (the user's
// home folder when empty).
std::optional<QString> pathValue(const QString& value, const QString& home = QString());

// ---- Cores ----------------------------------------------------------------------------------------------

struct Core {
    QString name; // the file is "<name>_libretro.so"
    QString title; // as RetroArch's core downloader names it
    QString debianPackage; // empty when Debian has no package of it
    QString fileName() const { return name + QStringLiteral("_libretro.so"); }
    friend bool operator==(const Core&, const Core&) = default;
};

// The cores that play a console, in order of preference; empty for a console RetroArch does not serve.
QList<Core> cores(const QString& consoleID);
// The consoles that have cores.
QStringList servedConsoles();

// The folders an install loads cores from, in order: its configuration's "libretro_directory", its own
// "cores" folder, and for a program the system's libretro folders (Debian's
// /usr/lib/<architecture>/libretro and the others of systemCoreFolders()).
QStringList coreFolders(const std::optional<EmulatorInstall>& install);
// The system's libretro folders.
QStringList systemCoreFolders();
// The system's places: its libretro folders and the skeleton configuration of a program install. A
// service, so tests put their own in place (see ServiceReplacement).
class SystemPlaces {
public:
    virtual ~SystemPlaces();
    // Debian's /usr/lib/<architecture>/libretro and the other usual libretro folders.
    virtual QStringList coreFolders() const;
    // /etc/retroarch.cfg.
    virtual QString skeletonConfig() const;

    // The process-wide service (the system's unless a test installed another).
    static SystemPlaces& shared();
    // What tests put in its place.
    static inline ServiceReplacement<SystemPlaces> replacement;
};

struct FoundCore {
    Core core;
    QString path;
};
// The first core of the console's list that is in one of the install's core folders.
std::optional<FoundCore> installedCore(const QString& consoleID, const std::optional<EmulatorInstall>& install);

// Why the install cannot play the console yet (no core of its list is there) and how to get one,
// translated; nothing when a core is there or RetroArch does not serve the console.
std::optional<QString> missingCoreProblem(const Console& console, const std::optional<EmulatorInstall>& install);

// ---- Save states ----------------------------------------------------------------------------------------

// The folders RetroArch writes a game's states into, as the found install's configuration says: the
// game's folder ("savestates_in_content_dir"), else its state folder, with that folder's subfolders when
// states are sorted into them.
QStringList stateFolders(const QString& gamePath);
// A state of the game: "<name>.state" or "<name>.state<slot>", the name being the game file's without its
// last extension.
bool isStateOfGame(const QString& fileName, const QString& gamePath);
// The slot of a state file: 0 for ".state", N for ".stateN"; nothing for another file.
std::optional<int> stateSlot(const QString& statePath);

// ---- Screenshots ----------------------------------------------------------------------------------------

// The folder RetroArch writes a game's screenshots into, as the found install's configuration says: the
// game's folder ("screenshots_in_content_dir"), else its screenshot folder, or in that the folder named
// after the game's folder when screenshots are sorted by content.
QString screenshotFolder(const QString& gamePath);
// A screenshot of the game: "<name>-<yymmdd>-<hhmmss>.png", or "<name>.png" when RetroArch does not date
// its names, the name being the game file's without its last extension.
bool isScreenshotOfGame(const QString& fileName, const QString& gamePath);
// The game's screenshots in that folder now, by path, with the moment each was last written (ms since
// the epoch). Blocking file work; any thread.
QHash<QString, qint64> screenshotsOfGame(const QString& gamePath);
// Whether a file holds a whole PNG picture: its signature, and its last chunk written. Blocking; any
// thread.
bool isCompletePNG(const QString& path);

// ---- Our starts -----------------------------------------------------------------------------------------

// The configuration appended to a start: commands read from standard input (network commands off), one
// press of quit, nothing saved into the user's own configuration when RetroArch ends, screenshots of the
// game's own frame (without its notifications over it), the picture of the quality preset (its filter
// taken from `filterFolder` when one is there) and, when given, the state slot to load from.
QByteArray launchConfig(QualityPreset preset, const QString& filterFolder, std::optional<int> stateSlot);
// Where that configuration is written for an install: "quelm-launch.cfg" in its folder, which a
// Flatpak's sandbox sees too.
QString launchConfigPath(const std::optional<EmulatorInstall>& install);
// The preparation of a start (the descriptor's prepareLaunch): the console's core, the appended
// configuration and, when that could be written, a command input.
PreparedLaunch prepareLaunch(const LaunchSetup& setup);

// What each quality preset looks like in RetroArch (English; translated when shown).
std::array<QString, 3> qualityCaptions();

// ---- Its command interface ------------------------------------------------------------------------------

// Whether the application is a RetroArch of ours that reads our commands.
bool takesCommands(const RunningApp& app);
// Sends one command ("SAVE_STATE", "LOAD_STATE", "SCREENSHOT", "QUIT", ...) to the RetroArch of a start
// of ours, as one line of its standard input; false when it does not take commands or the line could not
// be written. RetroArch reads it on its next frame (after a pause through the process group, once it
// runs again).
bool sendCommand(const RunningApp& app, const QByteArray& command);

} // namespace quelm::Emulators::RetroArch
