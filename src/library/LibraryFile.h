#pragma once

#include "library/LibraryCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

// ---- Files ------------------------------------------------------------------------------------------

// "library.json" in the support folder. Creates the support folder first (a failure is ignored).
QString libraryFilePath();

// The longest library file that is read (library.json, a folder's "Quelm Library.json"): hundreds of
// times a large library, and far below what reading it whole would make of the memory. A longer file
// is not read, and is left as it is.
inline constexpr qint64 kMaxLibraryFileBytes = 512LL * 1024 * 1024;

// The portable form of one game path for a Quelm folder `root`: the path relative to the root when its
// standardised form lies strictly inside the root's standardised path (segments compared
// case-sensitively, canonically equivalent characters equal); nothing when it does not.
std::optional<QString> portableRelativePath(const QString& path, const QString& root);

// A copy of `games` with the paths inside `root` made relative; every other field is unchanged.
QList<GameEntry> portableCopy(const QList<GameEntry>& games, const QString& root);

// Writes "Quelm Library.json" into the Quelm folder (quelmFolderPath()) from `games`. Nothing is written
// (false) when nothing exists at the folder's path, when encoding fails or when the write fails; a
// legacy "VuzedEza Library.json" is given the current name first. Best effort and silent.
bool writePortableLibraryFile(const QList<GameEntry>& games);

// Why a save did not reach library.json.
struct SaveFailure {
    enum class Kind {
        write, // the system refused the write (`code` says why)
        encoding, // a number in the library is not finite
    };
    Kind kind = Kind::write;
    int code = 0; // the system's error number of a failed write (ENOSPC: the disk is full); 0 when unknown
    QString detail; // the system's own text
    friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

// Why the library in `path` could not be saved, in the user's words ("The disk that holds … is full.").
QString saveFailureReason(const SaveFailure& failure, const QString& path);

// The library file as the library store uses it: read once at start, rewritten whole on every change.
//
// A library.json that exists but cannot be read at all (a link to a disk not mounted yet, no permission)
// is left where it is, and every save of this run is refused (logged once): it may be a good file.
// A library.json that was read but does not decode is never overwritten either: load() moves it aside
// under a dated name beside it (logged) and starts empty. When that move fails, the file stays where it
// is and every save is refused (logged once) until a later attempt to move it aside succeeds; the
// portable copy is not written either. After an unreadable load the existing portable copy, which may
// then be the only readable copy of the library, is moved aside too before it is first replaced.
class LibraryFile {
public:
    enum class LoadStatus {
        loaded, // read and decoded
        firstStart, // no file yet: empty library
        movedAside, // unreadable, kept under movedAsideTo; empty library
        unreadable, // unreadable and could not be moved aside; empty library, saves refused
        unreachable, // could not be read at all (not decoded): left in place; empty library, saves refused
    };
    struct LoadResult {
        QList<GameEntry> games;
        LoadStatus status = LoadStatus::firstStart;
        QString problem; // why the file could not be used
        std::optional<QString> movedAsideTo; // where an unreadable file went
    };

    // `path` is the library file; by default libraryFilePath() (which creates the support folder).
    explicit LibraryFile(QString path = libraryFilePath());

    const QString& path() const { return path_; }

    // Reads the library. Call once, before the first save.
    LoadResult load();

    // Writes all games to the library file atomically, then the portable copy when the user default
    // "folderOrganized" is true. Returns whether library.json was written. Encoding and write failures
    // are logged and leave the file on disk as it was (lastFailure() says why); the next save tries
    // again with the whole list.
    bool save(const QList<GameEntry>& games);
    // Why the last save failed to write or encode; nothing after a save that wrote, or that was refused
    // because an unreadable file is kept in place (savesBlocked()).
    const std::optional<SaveFailure>& lastFailure() const { return lastFailure_; }

    // Writes the portable copy of `games` (see writePortableLibraryFile), unless the library file could
    // not be loaded (see above). Returns whether it was written.
    bool writePortableLibrary(const QList<GameEntry>& games);

    // True while saves are refused because an unreadable library file is still in place.
    bool savesBlocked() const { return blocked_; }

    // How an unreadable file is moved out of the way (Files::moveAsideDated unless replaced; tests use
    // this to make the move fail).
    using MoveAside = std::function<std::optional<QString>(const QString& path, const QString& tag)>;
    void setMoveAside(MoveAside moveAside) { moveAside_ = std::move(moveAside); }

private:
    bool retryMoveAside();
    std::optional<QString> moveAside(const QString& path, const QString& tag) const;

    QString path_;
    QString problem_;
    bool blocked_ = false;
    bool blockedLogged_ = false;
    bool unreachable_ = false;
    bool loadWasUnreadable_ = false;
    bool portablePreserved_ = false;
    MoveAside moveAside_;
    std::optional<SaveFailure> lastFailure_;
};

} // namespace quelm
