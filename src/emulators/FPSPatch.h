#pragma once

#include "emulators/PatchText.h"
#include "emulators/PatchXml.h"
#include "platform/ServiceReplacement.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace quelm {

struct GameEntry;

// The 60 FPS patches of PlayStation 3 and 4 games: whether a community patch exists for a game, the
// local copies of the two community patch lists kept fresh (at most a week old), and the patch files
// shadPS4 and RPCS3 read, written before a launch.
//
// Disk entries: the PS4 patch repository and its index in "patches/ps4" under the support folder;
// RPCS3's patch list in "patches/patch.yml" of RPCS3's folder; shadPS4's patch folder
// "patches/VuzedEza" of shadPS4's folder. Nothing else is kept but small caches of parsed lists, keyed
// by the files' modification times.
namespace FPSPatch {

// The answer of a lookup.
struct Status {
    enum class Kind { available, unavailable, checking };
    Kind kind = Kind::checking;
    QString text; // available: the patch names; unavailable: why (empty for an emulator without patches)

    static Status available(const QString& names) { return {Kind::available, names}; }
    static Status unavailable(const QString& why) { return {Kind::unavailable, why}; }
    static Status checking() { return {Kind::checking, {}}; }
    friend bool operator==(const Status& a, const Status& b) {
        return a.kind == b.kind && (a.kind == Kind::checking || a.text == b.text);
    }
};

// A chosen PS4 patch file: the parsed document and the names of its fitting patches (never empty).
struct PS4Choice {
    XmlDocument document;
    QStringList names;
};

// Where the community lists are fetched from. Tests put others in their place, pointed at a local
// server (test::ScopedService).
struct Endpoints {
    QUrl gitHubAPI{QStringLiteral("https://api.github.com")};
    QUrl gitHubArchive{QStringLiteral("https://codeload.github.com")};
    QString repositoryOwner = QStringLiteral("illusion0001");
    QUrl rpcs3Site{QStringLiteral("https://rpcs3.net")};

    static inline ServiceReplacement<Endpoints> replacement;
};
const Endpoints& endpoints();

// Freshness of both lists, in seconds (7 days).
inline constexpr double kFreshSeconds = 604800;

// ---- lookup -----------------------------------------------------------------------------------------

// Whether a 60 FPS patch exists for `game` in the emulator `emulatorID` ("shadps4" or "rpcs3"; any other
// answers unavailable with an empty text). Call on the main thread; the blocking steps run in the
// background and `done` is called once, on the main thread (never `checking`), unless `context` (the
// caller, never null) is destroyed first.
void status(QObject* context, const GameEntry& game, const QString& emulatorID, std::function<void(Status)> done);

// ---- PS4 -----------------------------------------------------------------------------------------------

// "patches/ps4" under the support folder, its "repo" folder and "index.json".
QString ps4PatchFolder();
QString ps4RepositoryFolder();
QString ps4IndexPath();

// The serial ("TITLE_ID", only in the form of a serial) and version of a PS4 game: "APP_VER" of an
// installed update beside the game folder ("<folder>-UPDATE", then "<folder>-patch"), else the game's.
std::optional<std::pair<QString, std::optional<QString>>> ps4TitleIDAndVersion(const QString& path);

// Makes sure an index is there to read: at once when it is fresh; otherwise the repository archive is
// downloaded and indexed again. `done(true)` when an index can be read (fresh, rebuilt, or an older one
// kept after a failure), on the main thread while `context` lives. Two calls while a refresh runs share
// it; a call from another thread joins on the main thread.
void refreshPS4Patches(QObject* context, std::function<void(bool)> done);

// Unpacks the downloaded archive next to `repositoryFolder`, indexes its patch files and only then puts
// the new repository and "index.json" (beside the folder) in place of the old ones. A failure leaves
// the old repository and index as they were. Deletes the archive. Blocking; run in the background.
bool buildPS4Index(const QString& archivePath, const QString& repositoryFolder);

// The fitting 60 FPS patches of a PS4 game, from the index and repository as they are on disk.
std::optional<PS4Choice> ps4Patches(const QString& path);

// ---- PS3 -----------------------------------------------------------------------------------------------

// RPCS3's folder ("Library/Application Support/rpcs3" under the home folder), and its "patches/patch.yml".
QString rpcs3Folder();
QString rpcs3PatchListPath();

// The serial and version of a PS3 game from the PARAM.SFO beside it or up to three folders above it
// ("PARAM.SFO" or "PS3_GAME/PARAM.SFO"); the version of an update installed in RPCS3 wins.
std::optional<std::pair<QString, std::optional<QString>>> ps3TitleIDAndVersion(const QString& path);

// Makes sure RPCS3's patch list is there: at once when fresh, else downloaded again. `done(true)` when a
// list can be read, on the main thread while `context` lives. Two calls while a refresh runs share it; a
// call from another thread joins on the main thread.
void refreshRPCS3Patches(QObject* context, std::function<void(bool)> done);

// The 60 FPS patches of patch.yml that fit a game (by serial, or by title), in file order.
QList<PS3Patch> ps3Patches(const std::optional<QString>& serial, const QString& gameTitle);

// ---- writing the emulators' patch files before a launch -----------------------------------------------

// shadPS4's patch folder for this program: "patches/VuzedEza" in shadPS4's folder
// ("Library/Application Support/shadPS4").
QString shadPS4PatchFolder();

// Writes (60 FPS on and a patch fits) or removes the game's "<serial>.xml" in shadPS4's patch folder and
// keeps its "files.json" in step. Reads only local files; never fails visibly.
void syncShadPS4Patches(const QString& path, bool fps60);

// Enables (or takes out) the game's 60 FPS patches in RPCS3's patch configuration and sets RPCS3's
// Vblank Rate as the patches ask. Only the entries this program owns change. Never fails visibly.
void syncRPCS3Patches(const QString& path, const QString& title, bool fps60);

// Sets "Vblank Rate" of the "Video" section of RPCS3's config.yml, and the flag "rpcs3VblankRaised" to
// what the file then holds: raised only once a rate above 60 is in it, lowered once 60 is (or there is
// no file). A change that cannot be written (no "Video" section, an unreadable file, a failed write) is
// reported to the system log and leaves the flag as it was. True when the file holds the rate asked.
bool setRPCS3VblankRate(int rate);

// The patch configuration RPCS3 reads: "config/patch_config.yml" when RPCS3 keeps its configuration in
// its "config" folder, else "patch_config.yml"; and the other copy, kept with the same text.
QString rpcs3PatchConfigPath();
QString rpcs3OtherPatchConfigPath();

} // namespace FPSPatch
} // namespace quelm
