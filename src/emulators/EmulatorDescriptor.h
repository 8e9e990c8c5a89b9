#pragma once

#include "emulators/ConfigEditors.h"
#include "library/Console.h"
#include "library/GameEntry.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// Everything the program knows of one emulator, in one place: how it is found and started, where it
// keeps its files, its save states, its picture quality, its controller set-up, its add-ons and what it
// writes before a game. Each emulator's descriptor is written in its own file under
// src/emulators/descriptors/; the rest of src/emulators/ reads the descriptors instead of comparing ids.

namespace quelm {

// The emulator ids: the keys of the emulator table, of "emulatorPath.<id>" and of "emulator.<console>".
namespace EmulatorID {
inline constexpr QLatin1StringView openemu{"openemu"};
inline constexpr QLatin1StringView mgba{"mgba"};
inline constexpr QLatin1StringView duckstation{"duckstation"};
inline constexpr QLatin1StringView flycast{"flycast"};
inline constexpr QLatin1StringView pcsx2{"pcsx2"};
inline constexpr QLatin1StringView dolphin{"dolphin"};
inline constexpr QLatin1StringView xemu{"xemu"};
inline constexpr QLatin1StringView melonds{"melonds"};
inline constexpr QLatin1StringView ppsspp{"ppsspp"};
inline constexpr QLatin1StringView rpcs3{"rpcs3"};
inline constexpr QLatin1StringView azahar{"azahar"};
inline constexpr QLatin1StringView cemu{"cemu"};
inline constexpr QLatin1StringView shadps4{"shadps4"};
inline constexpr QLatin1StringView retroarch{"retroarch"};
// Not an emulator: the native builds of Switch games, named where a page asks for an emulator.
inline constexpr QLatin1StringView nxnative{"nxnative"};
} // namespace EmulatorID

namespace AddOns {

// How a game's updates and DLC reach an emulator.
enum class Mode {
    automatic, // the program places them itself
    inEmulator, // the user installs them from the emulator's own menu
    included, // nothing separate: the game file is all there is
};

} // namespace AddOns

// How the Xbox controller is set up in an emulator.
enum class ControllerSetupKind {
    bindingsWritten, // the program writes the bindings before each game
    detectedByEmulator, // the emulator finds the controller by itself
    mappedByUser, // the user maps it once in the emulator
};

// Who makes and loads an emulator's save states.
enum class SaveStateAccess {
    guide, // the in-game guide
    ownMenu, // the emulator's own menu
    ownMenuOnEscape, // the emulator's own menu, opened with Esc
    unreachable, // nobody: its states cannot be reached
};

// One file a quality preset is written into, under each of the emulator's folders.
struct QualityFile {
    enum class Format { ini, yaml };
    QString file; // under the emulator's folder
    Format format = Format::ini;
    QString section;
    INIPairs fixedPairs; // written before the value, as they are
    QString key; // takes the preset's value
    QString separator; // ini only
};

// How an emulator's picture quality follows a preset.
struct QualityScale {
    // What the written number is, for the caption: a multiple of the native height, a percentage of
    // it, or the picture height itself.
    enum class Value { multiple, percent, height };
    std::array<int, 3> values{1, 1, 1}; // minimum, medium, maximum
    int nativeHeight = 0;
    Value value = Value::multiple;
    QList<QualityFile> files; // none: the number goes on the command line
    // What each preset looks like, in English (translated when shown), for an emulator whose presets
    // are no picture height; empty: worked out from the height.
    std::array<QString, 3> captions;
};

// How an emulator is installed on this system.
enum class InstallKind {
    bundle, // an "X.app" bundle
    program, // a program on the search path or in the games folders
    flatpak, // a Flatpak application, started through "flatpak run"
    appImage, // an AppImage file
};

// One found install of an emulator.
struct EmulatorInstall {
    InstallKind kind = InstallKind::bundle;
    QString path; // the bundle, the program, the AppImage file, or the Flatpak's install folder
    QString flatpakID; // a Flatpak's application id

    // What a found path is: a Flatpak install folder (".../flatpak/app/<id>", or any "app/<id>" folder
    // holding "current"), a ".app" bundle, an AppImage (by its extension, in any case) or else a program.
    static EmulatorInstall fromPath(const QString& path);
    // The home folder it runs with: an AppImage's portable home ("<file>.home" beside it, a writable
    // folder, which the AppImage makes its HOME), else the user's.
    QString homeFolder() const;
    // An AppImage's portable configuration folder ("<file>.config" beside it, a writable folder, which
    // the AppImage makes its XDG_CONFIG_HOME); nothing for anything else.
    std::optional<QString> portableConfigFolder() const;
    friend bool operator==(const EmulatorInstall&, const EmulatorInstall&) = default;
};

// A start of a game, as an emulator whose command line depends on more than the game's path sees it.
struct LaunchSetup {
    QString gamePath; // absolute
    Console console;
    EmulatorInstall install;
    GameSettings settings;
    bool resume = false;
    std::optional<QString> state; // the recorded state file, when it exists
};

// What such an emulator prepared for a start.
struct PreparedLaunch {
    std::optional<QString> problem; // why the game cannot start (translated); nothing is started
    QStringList arguments; // in front of the others
    bool commandInput = false; // the started emulator reads commands from its standard input
};

// Where an install that is not a bundle keeps one part of its files: the part, named as under the
// bundle's folder (a path prefix such as "config/" or "StateSaves"; empty for everything else), lies
// in `names` under the XDG base folder `base` (for a Flatpak, the base inside ~/.var/app/<id>/). The
// names are the current one and the older names of the folder, like `EmulatorDescriptor::folders`.
struct LinuxPlace {
    enum class Base {
        config, // $XDG_CONFIG_HOME, else ~/.config
        data, // $XDG_DATA_HOME, else ~/.local/share
        configWhenSet, // $XDG_CONFIG_HOME when it is set, else ~/.local/share
    };
    QString part;
    Base base = Base::config;
    QStringList names;
};

// A file or folder whose presence moves an install's files into one folder, laid out as under the
// bundle's folder: found beside the program (or the AppImage file), in the working directory the
// emulator is started in, or in the home folder; or an environment variable naming that folder.
struct PortableMarker {
    enum class Where { besideProgram, workingDirectory, home, environment };
    QString name; // the file or folder; for `environment`, the variable
    Where where = Where::besideProgram;
    QString root; // the folder of the files, beside the marker; empty: the marker's own folder
    // The marker's first line, when it has one, names the folder of the files (relative to the
    // marker's folder) instead of `root`.
    bool rootInMarker = false;
    // Whether an AppImage sees the marker beside its file (some look only inside their own image).
    bool seenBesideAppImage = true;
};

struct EmulatorDescriptor {
    // ---- Finding it
    QString id; // short lower-case id (EmulatorID)
    QString name; // shown to the user ("PCSX2")
    QStringList appNames; // application bundle names without ".app", in order of preference
    QStringList bundleIDs;
    QString website;
    std::optional<QString> cask; // the Homebrew cask that installs it
    // Its other install forms: program names looked for on the search path and in the games folders,
    // Flatpak application ids, and the beginnings of its AppImage file names, each in order of
    // preference.
    QStringList programs;
    QStringList flatpakIDs;
    QString flatpakCommand; // started with "flatpak run --command=<this>" when set
    QStringList appImageNames;
    // The Debian packages that install it, in order of preference; empty when Debian has none.
    QStringList debianPackages;

    // ---- Its files
    // The folders it keeps its files in, under the home folder: the first is the one it reads its
    // settings from, the others are older names of it that it may still use. Empty when the program
    // touches none of its files.
    QStringList folders;
    // Where installs that are not bundles keep those files, and what moves them into one folder.
    QList<LinuxPlace> linuxPlaces;
    QList<PortableMarker> portableMarkers;

    // ---- Starting a game
    // The command-line arguments that open a game file; unset when the game is handed to the
    // application as a document instead.
    std::function<QStringList(const QString& gamePath)> gameArguments;
    // The arguments that start it in full screen; empty when it has none.
    QStringList fullScreenArguments;
    // The arguments that start a game from its save state (`state`: the state file, when it exists);
    // sets `loadAfterLaunch` when they cannot carry the state and it must be loaded once the game runs.
    // Unset: the state is always loaded once the game runs.
    QStringList (*resumeArguments)(const QString& gamePath, const std::optional<QString>& state,
                                   bool* loadAfterLaunch) = nullptr;
    // The arguments that carry a game's settings, in front of the others; unset: none.
    QStringList (*settingsArguments)(const GameSettings& settings) = nullptr;
    // One instance at a time: a running one quits before another game starts.
    bool singleInstance = false;
    // Why it cannot start a game yet (translated), or nothing; unset: always ready.
    std::optional<QString> (*setupProblem)() = nullptr;
    // Why it cannot start a game of this console yet although it is ready for others (translated), or
    // nothing; unset: it plays every console of its list.
    std::optional<QString> (*consoleProblem)(const Console& console,
                                             const std::optional<EmulatorInstall>& install) = nullptr;
    // Writes what a start needs and gives the arguments that go in front of the others; unset: nothing.
    PreparedLaunch (*prepareLaunch)(const LaunchSetup& setup) = nullptr;
    // Whether the title of its game window says that a game runs in it, not only the emulator (its own
    // screen while it loads, or after it could not); unset: its game window shows the game as soon as it
    // is up (an emulator that opens its window only once the game is loaded).
    bool (*titleShowsGame)(const QString& title) = nullptr;
    // The titles of the windows in which it reports that it could not load a game (its error box).
    QStringList failureTitles;

    // ---- Save states
    SaveStateAccess saveStates = SaveStateAccess::guide;
    QString stateFolder; // under its first folder; empty: none there
    bool statesBesideGame = false; // its states lie beside the game, named after it
    // Its state folders when they are not fixed (read from its own configuration); unset: the above.
    QStringList (*stateFolders)(const QString& gamePath) = nullptr;
    // Whether a file of its state folders is a state of this game; unset: every file counts (for states
    // beside the game: the files named after it).
    bool (*isStateOfGame)(const QString& fileName, const QString& gamePath) = nullptr;

    // ---- A game's settings
    bool fps60Patches = false; // 60 FPS comes from community patches
    bool widescreen = false; // it has a widescreen switch
    std::optional<QualityScale> quality;
    // Why quality cannot be chosen for it (translated); unset: the general text.
    QString (*qualityNotHandled)() = nullptr;
    // Writes what it reads of a game beyond quality and controller bindings (patches, game folders)
    // before the game starts; failures never stop the launch. Unset: nothing.
    void (*writeGameFiles)(const QString& gamePath, const QString& title, const GameSettings& settings) = nullptr;

    // ---- Controller
    ControllerSetupKind controller = ControllerSetupKind::mappedByUser;
    QString bindingsFile; // under its first folder: where written bindings go
    QString (*mappingHint)() = nullptr; // the one-line hint (translated); unset: the general one
    QStringList (*controllerSteps)() = nullptr; // its own set-up steps (translated); unset: by its kind

    // ---- Updates and DLC
    AddOns::Mode addOns = AddOns::Mode::included;
    QStringList (*addOnSteps)() = nullptr; // its own help lines (translated); unset: the general ones

    // Its files, for the install the finder has found (its bundle's places when none is found):
    // its first folder as a full path (empty when it has none),
    QString folder() const;
    // a path inside its first folder,
    QString pathInFolder(const QString& relative) const;
    // and that path inside each of its folders.
    QStringList pathsInFolders(const QString& relative) const;
    // The same for a given install.
    QString pathInFolder(const QString& relative, const std::optional<EmulatorInstall>& install) const;
    QStringList pathsInFolders(const QString& relative, const std::optional<EmulatorInstall>& install) const;
};

} // namespace quelm
