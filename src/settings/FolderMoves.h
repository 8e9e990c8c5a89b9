#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <functional>
#include <optional>

// The file work of the folder organiser: moves that never replace anything, copies across volumes
// through a temporary name, one plan item moved as a whole (or not at all), and the move journal.
// Blocking; run on the organiser's worker (or any thread), never on the main thread for big moves.

namespace quelm {

struct FolderPlanItem;

// ---- Names --------------------------------------------------------------------------------------------

// `path` when nothing exists there; else, in the same folder, the first free "<base> <n><.ext>" with n
// counting up from 2 ("Game.iso" -> "Game 2.iso", "Game 3.iso", ...). The `reserved` paths (chosen for
// moves not made yet) count as taken.
QString freeDestination(const QString& path, const QSet<QString>* reserved = nullptr);
// The numbered form of a file name: n <= 1 gives the name itself, else "<base> <n><.ext>".
QString numberedName(const QString& fileName, int n);

// ---- Safe moves ---------------------------------------------------------------------------------------

// The outcome of one file operation: no error, or the system's description of it (and its errno).
struct FileResult {
    std::optional<QString> error;
    int code = 0;
    explicit operator bool() const { return !error; }
    static FileResult ok() { return {}; }
    static FileResult fail(int code);
    static FileResult fail(const QString& message, int code = 0);
};

// Hooks for tests: asked before each file is copied and before each rename of a source; a message
// makes that step fail with it.
struct MoveFaults {
    std::function<std::optional<QString>(const QString& path)> beforeCopy;
    std::function<std::optional<QString>(const QString& from, const QString& to)> beforeMove;
};

class SafeMover {
public:
    using VolumeOf = std::function<std::optional<QString>(const QString& path)>;
    explicit SafeMover(VolumeOf volumeOf, MoveFaults faults = {});

    // Renames `from` to `to` only when nothing exists at `to` (EEXIST otherwise), atomically where the
    // file system allows it.
    FileResult renameNoReplace(const QString& from, const QString& to) const;

    // Moves `from` to exactly `to`, never replacing: a rename on one volume; across volumes (by the
    // volume identifiers, or when the rename says so) a copy of the whole tree to a temporary name in
    // `to`'s folder, a rename of the copy into place, then removal of `from`. On failure nothing has
    // changed at `from`, and nothing is left at `to` or under a temporary name.
    FileResult move(const QString& from, const QString& to) const;

    // Copies `from` (a file or a whole folder; links are copied as links) to `to`, which must not exist,
    // through a temporary name beside it. Never replaces; EEXIST when `to` exists.
    FileResult copyNoReplace(const QString& from, const QString& to) const;

    // True when the two locations (or their nearest existing parents) lie on different volumes, or when
    // either volume cannot be asked.
    bool crossVolume(const QString& a, const QString& b) const;

private:
    FileResult copyTree(const QString& from, const QString& to) const;

    VolumeOf volumeOf_;
    MoveFaults faults_;
};

// Creates `folder` and its missing parents, but only below `root`, which must already exist (a root on
// a disk that is not plugged in is never made again under its mount point).
FileResult makeFolderUnder(const QString& root, const QString& folder);

// Removes a file, a link or a whole folder tree. Best effort.
bool removeTree(const QString& path);

// True when everything at `part` is also at `whole`, the same: a file of the same size and content, a
// link with the same target, a folder each of whose entries is held so in the folder at `whole` (which
// may hold more). Anything else (a missing or unreadable file, another kind of entry) is not held, so
// `part` may be removed without losing anything only when this is true.
bool heldWhollyIn(const QString& part, const QString& whole);

// ---- One item -----------------------------------------------------------------------------------------

struct ItemMoveResult {
    std::optional<QString> error; // the item did not move (everything is back in its place)
    QList<QStringList> pairs; // (before, after) of every source, in order
    QString newPath; // where the game file (or application) is now
};

// An item whose destinations are chosen (and its container folder made) but whose files have not moved.
struct PreparedMove {
    std::optional<QString> error; // the destinations could not be made ready; nothing changed
    QList<QStringList> planned; // (before, after) of every source, in order
    QString newPath; // where the game file (or application) will be
    QString destDir; // the folder the item goes into (its container folder, when it has one)
    QStringList madeFolders; // folders made for the item, removed (when empty) if it does not move
};

// Moving an item happens in two halves. Every source of `item` goes into its destination as one: a game of
// several loose files gets a container folder of its own under a free name (its files keep their names and
// their places relative to the list file); a game folder with its update siblings gets one free name for
// all of them; a single file or bundle gets the first free name. Everything needs `root` to exist.
//
// The first half: chooses the item's destinations and makes its folders, moving nothing.
// Paths in `reserved` count as taken, and the chosen ones join it, so that items prepared one after
// another before any of them moves never aim at the same name.
PreparedMove prepareItemMove(const FolderPlanItem& item, const QString& root, QSet<QString>* reserved = nullptr);
// The second half: moves the prepared item's files as one; when a source fails, or when `cancel` is set,
// the sources already moved go back, last first, and the folders made for the item go (when empty).
ItemMoveResult carryOutMove(const PreparedMove& prepared, const SafeMover& mover,
                            const std::atomic<bool>* cancel = nullptr);
// A prepared item that will not move: the folders made for it go (when empty).
void abandonPreparedMove(const PreparedMove& prepared);

// The prefix of the temporary names of copies across volumes; such a name found when no move runs is
// the rest of an interrupted copy.
inline const QString partialCopyPrefix = QStringLiteral(".quelm-partial-");

// ---- The journal --------------------------------------------------------------------------------------

inline const QString journalFileName = QStringLiteral(".VuzedEza-moves.json");

// One record of the move journal.
struct FolderMove {
    std::optional<QUuid> gameID;
    std::optional<QString> emulatorID;
    QString oldPath;
    QList<QStringList> moves; // (before, after) pairs
    std::optional<QString> installation; // the installation that wrote the record
    // Set while the item's files are on their way ("moving", the pairs as planned) or on their way
    // back ("undoing"); a record still marked when no move runs was interrupted.
    std::optional<QString> state;
    std::optional<QString> newPath; // where the game file (or application) goes, while moving

    friend bool operator==(const FolderMove&, const FolderMove&) = default;
};

QByteArray encodeJournal(const QList<FolderMove>& records);
// Strict: the whole document must be an array of objects, each with "oldPath" (string) and "moves"
// (array of arrays of strings); optional keys of the wrong type or a bad UUID also fail.
std::optional<QList<FolderMove>> decodeJournal(const QByteArray& bytes);

struct JournalRead {
    enum class Status { missing, unreadable, read };
    Status status = Status::missing;
    QList<FolderMove> records;
};
JournalRead readJournal(const QString& root);
// Writes the whole journal atomically; false on failure (ignored by callers).
bool writeJournal(const QString& root, const QList<FolderMove>& records);

// The recovery file of automatic placement in the Quelm folder: the records (in the journal's form,
// marked "moving") of the placements under way.
inline const QString placingFileName = QStringLiteral(".VuzedEza-placing.json");
JournalRead readPlacing(const QString& root);
// Writes the placing records atomically, or removes the file when there are none.
bool writePlacing(const QString& root, const QList<FolderMove>& records);

// This installation's tag for journal records ("installationID" in the user defaults, made on first
// use). Main thread.
QString installationTag();

// ---- Paths --------------------------------------------------------------------------------------------

// Standardised and in canonical composition, for comparing paths as text.
QString comparablePath(const QString& path);
// True when `path` lies strictly inside `folder` (both compared as above).
bool pathInside(const QString& path, const QString& folder);
// The folder path rule: `path` equal to `oldFolder` becomes `newFolder`; a path inside it becomes
// `newFolder` followed by the rest; any other path stays.
QString rewriteFolderPath(const QString& path, const QString& oldFolder, const QString& newFolder);

} // namespace quelm
