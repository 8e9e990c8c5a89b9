#pragma once

#include <QString>
#include <optional>

namespace quelm::Trash {

// The user's Trash: "Trash" in the data folder (XDG_DATA_HOME, else ".local/share" in the home folder).
QString folder();

// Moves the file or folder at `path` to the user's Trash under `shownName` (its own name when empty),
// with the information a file manager needs to put it back (its folder and that name). The Trash and
// the data folder that holds it are made when missing. An item on another file system goes to that file
// system's Trash instead, under its own name. Answers the item's path in the Trash, or none with `error`
// set.
std::optional<QString> moveToTrash(const QString& path, QString* error = nullptr, const QString& shownName = {});

} // namespace quelm::Trash
