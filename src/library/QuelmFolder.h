#pragma once

#include <QString>

namespace quelm {

// The Quelm folder: the string stored under "quelmFolder", taken as a path without any check, when the
// key holds a string; else defaultQuelmFolderPath(). Worked out anew at every call; creates nothing.
QString quelmFolderPath();

// "VuzedEza" in the home folder when anything (file or folder) exists there, else "Quelm" in the home
// folder.
QString defaultQuelmFolderPath();

// "Quelm Library.json" in `root`. When nothing exists under that name and a "VuzedEza Library.json"
// exists in the folder, that file is first moved to the current name (a failed move is ignored).
QString portableLibraryPath(const QString& root);

// The "folderAutoPlace" switch: its value when a flag is stored, else true.
bool autoPlaceEnabled();

} // namespace quelm
