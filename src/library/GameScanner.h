#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelm {

// One file or folder of a Switch game: a game file, a dump's base, update or DLC folder, or a ".nup"
// container (then every file of the game shares the container as its url).
struct GameFile {
    QString url; // absolute path
    std::optional<QString> titleID; // as written in the file name, or upper-case when formatted here
    std::optional<qint64> version; // none for DLC and when the file gives none

    // The title id of the base game this file belongs to (upper case): the id itself for a base game
    // ("…000"), the same 13 leading digits and "000" for an update ("…800"), and for DLC the 13th digit
    // lowered by one (0 stays 0) and "000". None without a 16-character title id.
    std::optional<QString> baseTitleID() const;

    friend bool operator==(const GameFile&, const GameFile&) = default;
};

size_t qHash(const GameFile& file, size_t seed = 0) noexcept;

// How the outside build tool supports a game.
struct SupportLevel {
    enum class Kind { official, custom, unknown };
    Kind kind = Kind::unknown;
    bool fps60 = false; // meaningful for official and custom only

    // Listed in the build tool's own game lists ("dm/games" of its checkout).
    static SupportLevel official(bool fps60) { return {Kind::official, fps60}; }
    // A build profile exists in the game's own "_build/profile" folder.
    static SupportLevel custom(bool fps60) { return {Kind::custom, fps60}; }
    static SupportLevel unknown() { return {Kind::unknown, false}; }

    friend bool operator==(const SupportLevel& a, const SupportLevel& b) {
        return a.kind == b.kind && (a.kind == Kind::unknown || a.fps60 == b.fps60);
    }
};

// A scanned Switch or Switch 2 game.
struct GameInfo {
    QString folder; // the scanned folder, the dump's root, or the container's folder
    QList<GameFile> files;
    QString name;
    std::optional<QString> titleID; // the base game's title id, upper case
    SupportLevel support;
    bool isDump = false; // a Switch 2 dump folder or a ".nup" container
    std::optional<QString> nupFile; // the container the game came from
    std::optional<QString> problem; // why the copy is incomplete, localised

    // The first file whose title id is none or ends in "000"; none when no file qualifies.
    std::optional<GameFile> baseFile() const;
    // The files whose title id ends in "800", by version (none counts as 0), stable.
    QList<GameFile> updates() const;
    // The files with a title id ending in neither "800" nor "000", in file order.
    QList<GameFile> dlcs() const;

    friend bool operator==(const GameInfo&, const GameInfo&) = default;
};

// A build tool list ("game.tsv") read into memory.
struct GameList {
    std::optional<QString> name;
    std::optional<QString> fpsTarget;
    friend bool operator==(const GameList&, const GameList&) = default;
};

// A build tool list found by the name of a game.
struct GameListMatch {
    QString titleID; // the list folder's name
    QString name;
    std::optional<QString> fpsTarget;
    friend bool operator==(const GameListMatch&, const GameListMatch&) = default;
};

// The size of a file as Finder shows it ("Zero KB", "12 bytes", "3 KB", "1.5 MB", "4.07 GB"): decimal
// units, separators of the interface language. 0 when the size can't be read, and for a folder.
QString fileSizeText(const QString& path);
// A byte count in that style.
QString byteCountText(qint64 bytes);

// Recognition of Switch and Switch 2 games for a native build. Every operation is synchronous, reads
// the file system directly, changes nothing and keeps no state, so it may run on any thread. Files come
// from anywhere: every reader checks offsets and lengths against the file's size before reading, and a
// damaged or hostile file gives "not recognised", never a crash or a large allocation.
namespace GameScanner {

// {"nsp", "nsz", "xci", "xcz"}: compared with the lower-cased extension of a file name.
const QSet<QString>& switchExtensions();

// The game in a folder: a Switch 2 dump, one or more ".nup" containers, or Switch game files with
// title-id and version tags in their names. `toolRoot` is the build tool's checkout (for its lists).
std::optional<GameInfo> scan(const QString& folder, const std::optional<QString>& toolRoot);
// The Switch 2 dump form ("exefs" and "romfs", directly or in "base", with "updates" and "dlc").
std::optional<GameInfo> scanDump(const QString& root, const std::optional<QString>& toolRoot);
// "base" when "base/exefs/main.npdm" exists under the root, else the root when "exefs/main.npdm" does.
std::optional<QString> dumpBaseFolder(const QString& root);
// Whether the folder is a dump: it has a base folder, and that holds a "romfs" folder.
bool hasRomfs(const QString& folder);
// The incomplete-dump message (localised), or none.
std::optional<QString> dumpProblem(const QString& root);

// One ".nup" container as a game; none when it is not a readable container or names no base game.
std::optional<GameInfo> scanNup(const QString& file, const std::optional<QString>& toolRoot);
// Whether the file starts with the bytes "NUP".
bool isNup(const QString& file);
// The program id of a base program from a "main.npdm" file; none otherwise.
std::optional<quint64> readProgramID(const QString& file);
// A "game.tsv" list; none when the file can't be read as UTF-8 text.
std::optional<GameList> readGameList(const QString& file);
// The build tool list whose name best matches a game's name; none without one.
std::optional<GameListMatch> matchByName(const QString& name, const QString& toolRoot);

} // namespace GameScanner

} // namespace quelm
