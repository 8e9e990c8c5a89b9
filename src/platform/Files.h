#pragma once

#include <QByteArray>
#include <QFileInfoList>
#include <QString>
#include <optional>

namespace quelm::Files {

// The user's home folder: $HOME, so tests run against a temporary one.
QString homeFolder();
// A path under the home folder ("Library/Logs" -> "$HOME/Library/Logs").
QString underHome(const QString& relative);
// "Library/Application Support/VuzedEza" under the home folder (not created here).
QString supportFolder();
// "Library/Logs" under the home folder.
QString logsFolder();
// "Pictures" under the home folder.
QString picturesFolder();
// Creates a folder and its missing parents; true when it exists afterwards.
bool makeFolder(const QString& path);

// Writes `data` to `path` atomically: a temporary file in the same folder, flushed, then renamed over
// the target, so a reader never sees a half-written file and a failed write leaves the old one.
// `mode`, when given, sets the permission bits of the new file (e.g. 0755). On failure returns false,
// describes the problem in `error` and gives the system's error number in `errorCode` (ENOSPC for a
// full disk; 0 when the system gave none).
bool atomicWrite(const QString& path, const QByteArray& data, QString* error = nullptr,
                 std::optional<unsigned> mode = std::nullopt, int* errorCode = nullptr);

// Moves an unreadable file out of the way under a dated name beside it
// ("library.json" -> "library.json.unreadable-2026-12-12-130812"), never replacing anything.
// Returns the new path, or nothing when the move failed.
std::optional<QString> moveAsideDated(const QString& path, const QString& tag = QStringLiteral("unreadable"));

// The standard form of a path: "." and ".." segments resolved, duplicate slashes removed, links not
// followed.
QString standardized(const QString& path);
// True when `path` lies strictly inside `folder` (its standardised form begins with the folder's and "/").
bool isInside(const QString& path, const QString& folder);

bool exists(const QString& path);
bool isDirectory(const QString& path);

// When a file or folder last changed (its modification time to the nanosecond and its size); all zero
// for a path that is not there. A folder's stamp changes when an entry is added, removed or renamed.
struct ChangeStamp {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    qint64 size = 0;
    bool operator==(const ChangeStamp&) const = default;
};
ChangeStamp changeStamp(const QString& path);
// Whether what was read of a path together with its stamp can be reused while the stamp stays the same:
// not when the path changed within the last few milliseconds before (a file system's clock can move
// in coarse steps, so a further change in the same step could leave the stamp as it was).
bool isSettled(const ChangeStamp& stamp);

// The visible entries of a folder (files, folders and links, no hidden ones) in name order; empty when
// it cannot be listed. The last listing of each folder is kept and reused while the folder's stamp is
// unchanged, so looking through the same folders again costs a stat each. Safe from any thread.
QFileInfoList visibleEntries(const QString& folder);

} // namespace quelm::Files
