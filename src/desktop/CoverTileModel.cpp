/*
 * Builds the texts and the context menu of a game's cover tile from a GameEntry and two flags
 * about its cover. chooseList writes a changed list status back to the library store. Nothing here
 * draws anything.
 */
#include "desktop/CoverTileModel.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/TitleText.h"
#include "platform/TextFormat.h"

#include <algorithm>

namespace quelm {

QString tileStatusText(const GameEntry& game) {
    const double seconds = game.playSeconds.value_or(0);
    // Play time is shown only when it is recorded and at least 60 seconds. A 45-second session
    // falls through to the last-played date.
    if (game.playSeconds && seconds >= 60) return durationText(seconds);
    if (!game.lastPlayed) return localized(QStringLiteral("Never played"));
    return format(localized(QStringLiteral("Played %@")), relativeDateText(*game.lastPlayed));
}

QList<TileMenuEntry> coverTileMenu(const GameEntry& game, bool hasCoverSource, bool hasUserCover) {
    auto entry = [](TileAction action, const QString& title) { return TileMenuEntry{action, title, {}, false, {}}; };
    // Default-constructed: action separator with an empty title. It is inserted twice below.
    const TileMenuEntry separator;
    QList<TileMenuEntry> lists;
    // One submenu entry per status, in the order of allGameStatuses, titled by translating the
    // status's raw value.
    for (GameStatus status : allGameStatuses())
        lists.append(TileMenuEntry{TileAction::list, localized(rawValue(status)), status, false, {}});

    QList<TileMenuEntry> menu;
    menu << entry(TileAction::play, localized(QStringLiteral("Play")))
         << entry(TileAction::openPage, localized(QStringLiteral("Open game page")))
         << entry(TileAction::toggleFavorite, game.isFavorite() ? localized(QStringLiteral("Remove from favorites"))
                                                                : localized(QStringLiteral("Add to favorites")))
         << TileMenuEntry{TileAction::addToList, localized(QStringLiteral("Add to a list")), {}, false, lists}
         << entry(TileAction::settings, localized(QStringLiteral("Game settings"))) << separator
         << entry(TileAction::chooseCover, localized(QStringLiteral("Choose a cover…")));
    if (hasCoverSource) menu << entry(TileAction::frameCover, localized(QStringLiteral("Frame the cover")));
    if (hasUserCover) menu << entry(TileAction::resetCover, localized(QStringLiteral("Reset cover")));
    menu << entry(TileAction::showInFinder, localized(QStringLiteral("Show in Finder")))
         << entry(TileAction::relocate, localized(QStringLiteral("Relocate…"))) << separator
         << TileMenuEntry{TileAction::remove, localized(QStringLiteral("Remove from library")), {}, true, {}};
    return menu;
}

void chooseList(LibraryStore& library, const QUuid& id, GameStatus status) {
    const std::optional<qsizetype> index = library.index(id);
    if (!index) return;
    // The entry is copied, changed and written back through setGame before the save.
    GameEntry game = library.games()[*index];
    // Choosing the list the game is already on clears its status, so the same menu entry both adds
    // and removes.
    game.status = game.status == status ? std::nullopt : std::optional<GameStatus>(status);
    library.setGame(*index, game);
    library.save();
}

} // namespace quelm
