#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The game file inside `folder` that a launch should use: the first file, in name order and before
// the files of sub-folders, whose lower-cased extension is one of `extensions` (a ".bin" with its
// ".cue" becomes the ".cue"); nothing when the folder holds none. Stand-in until the Consoles tab lands.
std::optional<QString> findGameFiles(const QString& folder, const QStringList& extensions);

// A ".bin" file (any letter case) beside which a ".cue" of the same name exists gives that ".cue";
// every other path is returned as it is.
QString preferCueFile(const QString& path);

} // namespace quelm
