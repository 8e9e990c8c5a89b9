#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// A file name's extension as a path's extension reads: after its last dot, none for a name that only
// starts with one; and the name without it.
QString nameExtension(const QString& name);
QString nameWithoutExtension(const QString& name);
// The last component of a path, trailing slashes aside ("/a/b/" -> "b"; "/" -> "").
QString lastPathComponent(const QString& path);

// The 24 extensions a folder's game file is chosen by, best first ("m3u", "cue", "gdi", … "img", "bin").
const QStringList& gameFilePreference();
// The position of a lower-case extension in gameFilePreference; 24 for every other extension.
int gameFileRank(const QString& lowerExtension);

// The one entry of `folder` that stands for a game of a console taking `extensions` (lower case,
// without the dot; only tested for membership). Only the folder's own entries and those of its direct
// subfolders are looked at; hidden entries are skipped and unreadable ones passed over. An entry counts
// whatever its kind when its lower-cased extension is accepted (an ".app" bundle when "app" is). A
// ".bin" track with a cue sheet beside it is left out (the sheet names it). Then the shallowest
// "eboot.bin" (in any case) wins; else the best rank in gameFilePreference; else the file manager's
// name order (case-insensitive, numbers compared as numbers: "Disc 2" before "Disc 10"); a full tie
// keeps the earlier entry of the walk. Nothing for a missing or unreadable folder or when no entry is
// accepted. Any thread; reads only the file system.
std::optional<QString> findGameFiles(const QString& folder, const QStringList& extensions);

// A ".bin" file (the extension in any case) gives the cue sheet beside it: "<name>.cue" when anything
// exists there, else an entry of the same folder named "<name>" with the extension "cue" in another
// letter case. Every other path is returned as it is, without touching the disk.
QString preferCueFile(const QString& path);

} // namespace quelm
