#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// File placing shared by the BIOS, licence, update and DLC installers: a copy is made under a temporary
// name beside its destination and takes the destination's place only once it is complete, so a failed
// copy never loses what was installed before.

namespace quelm::AddOnFiles {

// The canonical form of an existing path (links resolved); nothing when it does not exist.
std::optional<QString> canonical(const QString& path);

// True when `source` already is the thing at `destination`: the same canonical path, or a path nested
// inside it. Both must exist.
bool isAlreadyInstalled(const QString& source, const QString& destination);

// Creates a folder with its missing parents; false (with the system's description in `error`) when it
// does not exist afterwards, for example because a plain file takes its place.
bool makeFolder(const QString& path, QString* error);

// Copies a file or a folder tree (links are copied as links, never followed) to `destination`, which must
// not exist. Hidden entries are copied too. On failure removes what it made and describes the problem.
bool copyTree(const QString& source, const QString& destination, QString* error);

// How an earlier copy at the destination is put aside when the new one replaces it.
enum class OldCopy {
    remove, // deleted once the new copy is in place
    trash, // moved to the Trash before the new copy is moved in (brought back when that fails)
};

// Copies `source` to a temporary name in the destination's folder and, once complete, puts it at
// `destination`, replacing what was there. The destination's folder must exist. On failure the earlier
// copy is still installed and `error` says why.
bool replaceWithCopy(const QString& source, const QString& destination, OldCopy old, QString* error);

// Moves a file or folder to the user's Trash; the path it has there, or nothing (with `error`) when it
// could not be moved.
std::optional<QString> moveToTrash(const QString& path, QString* error);

} // namespace quelm::AddOnFiles
