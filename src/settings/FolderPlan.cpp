/*
 * Decides, for one library game, whether it moves into the root folder and, if so, builds the
 * planned move; otherwise it records why the game stays, or returns nothing when the game already
 * lies in the root. planGame checks the console, the game's location and its files on disk in that
 * order. When all checks pass, it fills a FolderPlanItem with a destination under consoleFolder,
 * the summed size of its sources and whether the move crosses volumes. folderItemOrder sorts such
 * items by group, then title.
 */
#include "settings/FolderPlan.h"

#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryFiles.h"
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"
#include "platform/Files.h"
#include "settings/FolderMoves.h"
#include "settings/FolderServices.h"

#include <QFileInfo>

namespace quelm {

QString consoleFolder(const QString& root, const QString& consoleName) {
    QString name = consoleName;
    // Both characters become "-" so the name stays a single path component: "A/B:C" gives root +
    // "/Games/A-B-C".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return root + QStringLiteral("/Games/") + name;
}

bool folderItemOrder(const FolderPlanItem& a, const FolderPlanItem& b) {
    return planOrderLessThan(a.group, a.title, b.group, b.title);
}

GamePlan planGame(const GameEntry& game, const QString& root, const PlanContext& context) {
    GamePlan plan;
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console) {
        plan.reason = localized(QStringLiteral("Unknown console"));
        return plan;
    }
    // Only emulator consoles have game files to move; any other engine stays with a reason.
    if (console->engine != Engine::emulator) {
        plan.reason = localized(QStringLiteral("Mac app, not a game file"));
        return plan;
    }
    const QString path = comparablePath(game.path.toString());
    // Already inside the root: neither item nor reason is set, which the caller reads as "already
    // in place".
    if (pathInside(path, root)) return plan;
    const QString library = comparablePath(Files::homeFolder()) + QStringLiteral("/Library");
    // Checked before the general Library test below, since this folder lies inside Library and
    // would otherwise get the wrong reason.
    if (path.startsWith(library + QStringLiteral("/Mobile Documents/"))) {
        plan.reason = localized(QStringLiteral("In iCloud Drive: moving it would download it"));
        return plan;
    }
    if (path.startsWith(library + QLatin1Char('/'))) {
        plan.reason = localized(QStringLiteral("Installed inside its emulator"));
        return plan;
    }
    const std::optional<GameFootprint> footprint = gameFootprint(game, *console, context.protectedFolders);
    if (!footprint) {
        plan.reason = localized(QStringLiteral("File not found"));
        return plan;
    }

    FolderPlanItem item;
    item.id = QUuid::createUuid();
    item.kind = FolderPlanItem::Kind::game(game.id);
    item.title = game.title.toString();
    item.group = console->name;
    item.sources = footprint->sources;
    const QString folder = consoleFolder(root, console->name);
    item.container = footprint->subfolder;
    item.destDir = item.container ? folder + QLatin1Char('/') + *item.container : folder;
    QString relative = footprint->newPath;
    // With a container, drop everything up to the first slash, since destDir already ends with the
    // container: newPath "Disc/game.cue" gives relative "game.cue" and newPath
    // folder/Disc/game.cue.
    if (item.container) {
        const qsizetype slash = relative.indexOf(QLatin1Char('/'));
        relative = slash >= 0 ? relative.mid(slash + 1) : relative;
    }
    item.newPath = item.destDir + QLatin1Char('/') + relative;
    for (const QString& source : std::as_const(item.sources)) item.bytes += fileSize(source);
    // A hook given in the context wins; otherwise the device-number lookup is used.
    const auto volumeOf =
        context.volumeIdentifier
            ? context.volumeIdentifier
            : std::function<std::optional<QString>(const QString&)>(FolderServices::deviceVolumeIdentifier);
    const std::optional<QString> a = item.sources.isEmpty() ? std::nullopt : volumeOf(item.sources.first());
    const std::optional<QString> b = volumeOf(root);
    // Crosses when either side is known and they differ or one is unknown: a="1", b="2" gives
    // true; a="1", b=none gives true; both none gives false.
    item.crossVolume = (a || b) && (!a || !b || *a != *b);
    plan.item = item;
    return plan;
}

} // namespace quelm
