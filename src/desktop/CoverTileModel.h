#pragma once

// What a game's cover tile says and offers, apart from its drawing: its status line and its context
// menu with the conditions of each entry.

#include "library/GameEntry.h"
#include "library/TitleText.h"

#include <QList>
#include <QString>
#include <optional>

namespace quelm {

class LibraryStore;

// The tile's status line: the play time from one minute of play on, else "Played" and the relative
// date of the last play, else "Never played". Translated; worked out against the shared clock's now.
QString tileStatusText(const GameEntry& game);

// The entries of the tile's context menu, in their order.
enum class TileAction {
    play,
    openPage,
    toggleFavorite,
    addToList, // a submenu of one entry per list
    list, // one list of that submenu (`status`)
    settings,
    chooseCover,
    frameCover,
    resetCover,
    showInFinder,
    relocate,
    remove,
    separator,
};

struct TileMenuEntry {
    TileAction action = TileAction::separator;
    QString title; // translated; empty for a separator
    std::optional<GameStatus> status; // for TileAction::list
    bool destructive = false;
    QList<TileMenuEntry> submenu;
};

// The tile's menu for a game: "Frame the cover" only while the kept source image of its own cover
// exists, "Reset cover" only while it has its own cover; the favourite entry names the change it makes.
QList<TileMenuEntry> coverTileMenu(const GameEntry& game, bool hasCoverSource, bool hasUserCover);

// Puts the game on list `status`, or takes it off when it is already on that list, and saves; nothing
// when the library no longer holds the game.
void chooseList(LibraryStore& library, const QUuid& id, GameStatus status);

} // namespace quelm
