#pragma once

#include "library/GameEntry.h"

#include <functional>

class QMenu;
class QWidget;

namespace quelm {

class ArtworkStore;
class LibraryStore;

// A cover tile's context menu for a game (coverTileMenu's entries): play, favourites, lists, covers,
// the file manager, relocation and removal run here; opening the game's page and its settings are the
// screen's, through `openPage` and `openSettings`. The caller owns the menu.
QMenu* makeCoverTileMenu(const GameEntry& game, LibraryStore& library, ArtworkStore& artwork,
                         std::function<void()> openPage, std::function<void()> openSettings, QWidget* parent);

} // namespace quelm
