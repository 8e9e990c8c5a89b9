/*
 * Measures the bytes a game takes and turns them into display text, choosing between a bundle's
 * folder size, the game's own file and the items of its footprint. lookUpGameSizeText runs the
 * blocking measurement through runInBackground and hands the text to the caller's callback.
 * revealInFinder passes the game's path to the shared reveal service.
 */
#include "library/GameOnDisk.h"

#include "library/Console.h"
#include "library/FolderSize.h"
#include "library/GameScanner.h"
#include "library/LibraryFiles.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"

namespace quelm {

qint64 gameDiskSize(const GameEntry& game, const QStringList& protectedFolders) {
    // The suffix test is case-sensitive, so a path ending in ".APP" goes down the console route
    // instead.
    if (game.path.endsWith(QLatin1String(".app"))) return folderSize(game.path.toString());
    const std::optional<Console> console = Console::find(game.consoleID);
    // A console id unknown to the catalogue falls back to the size of the game's own path.
    if (!console) return fileSize(game.path.toString());
    const std::optional<GameFootprint> footprint = gameFootprint(game, *console, protectedFolders);
    // Without a footprint, the game's own path is measured on its own.
    if (!footprint) return fileSize(game.path.toString());
    return footprintDiskSize(*footprint);
}

qint64 footprintDiskSize(const GameFootprint& footprint) {
    qint64 total = 0;
    for (const QString& item : footprint.sources)
        total += fileSize(item); // 0 for an item deleted since the footprint was taken
    return total;
}

QString gameSizeText(qint64 bytes) {
    // Zero and any negative count show the dash.
    if (bytes < 1) return QStringLiteral("\u2014");
    return byteCountText(bytes);
}

void lookUpGameSizeText(QObject* context, const GameEntry& game, const QStringList& protectedFolders,
                        std::function<void(const QString&)> then) {
    runInBackground(
        context, [game, guarded = protectedFolders] { return gameDiskSize(game, guarded); },
        [then = std::move(then)](qint64 bytes) { then(gameSizeText(bytes)); });
}

void revealInFinder(const GameEntry& game) { FileReveal::shared().reveal(game.path.toString()); }

} // namespace quelm
