/*
 * Builds a game tile's context menu from coverTileMenu's entries, as coverTileContextMenu does,
 * but with no-argument callbacks for opening the page and the settings. Launching and relocating
 * go straight to LibraryStore. The stores are captured by reference, so the menu's actions use
 * them directly whenever they fire. Choosing a cover opens a panel without an extension filter and
 * passes the chosen path to the crop step.
 */
#include "desktop/views/CoverTileMenu.h"

#include "desktop/CoverTileModel.h"
#include "library/GameOnDisk.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/OpenPanel.h"

#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace quelm {

QMenu* makeCoverTileMenu(const GameEntry& game, LibraryStore& library, ArtworkStore& artwork,
                         std::function<void()> openPage, std::function<void()> openSettings, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(game.title);
    // Read once, when the menu is built: together with the user-cover check, it decides which
    // cover entries are listed.
    const bool hasSource = QFileInfo::exists(ArtworkStore::coverSourcePath(game.id));
    // Recurses for addToList submenus; the '&' in titles is doubled so it shows literally.
    const std::function<void(QMenu*, const QList<TileMenuEntry>&)> fill = [&](QMenu* target,
                                                                              const QList<TileMenuEntry>& entries) {
        for (const TileMenuEntry& entry : entries) {
            if (entry.action == TileAction::separator) {
                target->addSeparator();
                continue;
            }
            if (entry.action == TileAction::addToList) {
                QMenu* sub = target->addMenu(entry.title);
                fill(sub, entry.submenu);
                continue;
            }
            QAction* action = target->addAction(QString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
            const TileAction kind = entry.action;
            const std::optional<GameStatus> status = entry.status;
            QObject::connect(
                action, &QAction::triggered, menu, [game, kind, status, &library, &artwork, openPage, openSettings] {
                    switch (kind) {
                    case TileAction::play: library.launch(game); break;
                    case TileAction::openPage:
                        if (openPage) openPage();
                        break;
                    case TileAction::toggleFavorite: library.toggleFavorite(game.id); break;
                    case TileAction::list:
                        if (status) chooseList(library, game.id, *status);
                        break;
                    case TileAction::settings:
                        if (openSettings) openSettings();
                        break;
                    case TileAction::chooseCover: {
                        OpenPanel::Request request;
                        request.message = ArtworkStore::chooseCoverMessage(game);
                        request.canChooseFiles = true;
                        QPointer<ArtworkStore> store(&artwork);
                        // The panel answers later, so the store is held through a QPointer; a
                        // cancelled panel or a destroyed store does nothing.
                        OpenPanel::shared().run(request, [store, game](const std::optional<QString>& path) {
                            if (store && path) store->startCoverCrop(*path, game);
                        });
                        break;
                    }
                    case TileAction::frameCover: artwork.reframeCover(game); break;
                    case TileAction::resetCover: artwork.resetCover(game); break;
                    case TileAction::showInFinder: revealInFinder(game); break;
                    case TileAction::relocate: library.relocate(game, false); break;
                    case TileAction::remove: library.remove(game.id); break;
                    case TileAction::addToList:
                    case TileAction::separator: break;
                    }
                });
        }
    };
    fill(menu, coverTileMenu(game, hasSource, ArtworkStore::hasUserCover(game.id)));
    return menu;
}

} // namespace quelm
