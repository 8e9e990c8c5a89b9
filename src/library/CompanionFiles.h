#pragma once

#include <QStringList>

namespace quelm {

// The other files that belong with a track list or playlist (".cue" FILE lines, ".gdi" track lines,
// ".m3u" entries followed into the playlists and sheets they list), as standardised paths, in order,
// each once; empty for any other file. Any thread.
//
// The lists come from outside, so an entry counts only when it names a regular file strictly inside
// the list file's folder (its own folder or one below): an absolute path, a ".." segment, a folder, a
// link leading out of the folder, the list file itself or a name that does not exist does not count.
// Every list is followed once, so lists that name each other end. List files larger than
// maxCompanionListSize are not read, and at most maxCompanionFiles files are returned.
QStringList companionFiles(const QString& file);

inline constexpr qint64 maxCompanionListSize = 1024 * 1024;
inline constexpr int maxCompanionFiles = 4096;

} // namespace quelm
