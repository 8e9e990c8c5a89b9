// Getting a moved or evicted game file back: the cloud download, the search by name and the open panel.

#include "library/LibraryLaunch.h"

#include "l10n/Localization.h"
#include "library/GameFiles.h"
#include "platform/Background.h"
#include "platform/CloudFiles.h"
#include "platform/FileNameSearch.h"
#include "platform/Files.h"
#include "platform/OpenPanel.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace quelm {

namespace {

QStringList placeholdersIn(const QString& folder) {
    QStringList out;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (CloudFiles::evictedName(name)) out.append(name);
    }
    return out;
}

// Among several paths, the one that is in a folder named like the file's old one, when exactly one is.
std::optional<QString> inOldFolder(const QStringList& paths, const QString& oldFolderName) {
    if (oldFolderName.isEmpty()) return std::nullopt;
    std::optional<QString> match;
    for (const QString& p : paths) {
        if (QFileInfo(QFileInfo(p).path()).fileName() != oldFolderName) continue;
        if (match) return std::nullopt;
        match = p;
    }
    return match;
}

} // namespace

void LibraryLaunch::recoverMissingFile(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice) {
    const QFileInfo file(game.path.toString());
    const QString folder = file.path();
    const QString name = file.fileName();

    // An evicted cloud file: fetch every evicted item of its folder and start the game once they are in.
    CloudFiles& cloud = CloudFiles::shared();
    if (cloud.isAvailable() && Files::exists(CloudFiles::placeholderPath(game.path.toString()))) {
        for (const QString& placeholder : placeholdersIn(folder)) {
            cloud.startDownloading(folder + QLatin1Char('/') + *CloudFiles::evictedName(placeholder));
        }
        publishLaunching(Launching{game.id, quelm::now(), QString(), false,
                                   localized(QStringLiteral("Downloading the game from iCloud…"))},
                         ++launchSerial_);
        waitForDownload(game, folder, quelm::now(), resume, skipControllerNotice);
        return;
    }

    // Otherwise a search by name, off the main thread; nothing is shown meanwhile.
    const QString ext = file.suffix();
    const QString title = game.title.toString();
    const QString home = Files::homeFolder();
    const MovedFileContext context = movedFileContext(game);
    runInBackground(
        this, [home, name, ext, title, context] { return searchMovedFile(home, name, ext, title, context); },
        [this, game, resume, skipControllerNotice](const std::optional<QString>& path) {
            applySearchResult(path, game, resume, skipControllerNotice);
        });
}

LibraryLaunch::MovedFileContext LibraryLaunch::movedFileContext(const GameEntry& game) const {
    MovedFileContext context;
    context.oldFolderName = QFileInfo(QFileInfo(game.path.toString()).path()).fileName();
    for (const GameEntry& g : store_.games()) {
        if (g.id != game.id) context.takenPaths.insert(Files::standardized(g.path.toString()));
    }
    return context;
}

void LibraryLaunch::waitForDownload(const GameEntry& game, const QString& folder, const Date& start,
                                    std::optional<bool> resume, bool skipControllerNotice) {
    // The overlay was dismissed, or another launch began.
    if (!launching_ || launching_->gameID != game.id) return;
    // The game left the library meanwhile: nothing to start.
    if (!store_.index(game.id)) {
        publishLaunching(std::nullopt, 0);
        return;
    }
    if (Files::exists(game.path.toString()) && placeholdersIn(folder).isEmpty()) {
        publishLaunching(std::nullopt, 0);
        relaunch(game, resume, skipControllerNotice);
        return;
    }
    if (quelm::now().secondsSince(start) <= kDownloadLimit) {
        QPointer<LibraryLaunch> self(this);
        Scheduler::shared().after(kDownloadPoll, [self, game, folder, start, resume, skipControllerNotice] {
            if (self) self->waitForDownload(game, folder, start, resume, skipControllerNotice);
        });
        return;
    }
    publishLaunching(std::nullopt, 0);
    setMissingFile(game);
}

QStringList LibraryLaunch::spotlightSearch(const FileNameQuery& query, const QString& home) {
    QStringList kept;
    for (const QString& path : FileNameSearch::shared().search(home, query)) {
        if (path.isEmpty() || path.contains(QLatin1String("/.Trash/")) ||
            path.contains(QLatin1String("/Library/Caches/")))
            continue;
        if (!Files::exists(path)) continue;
        kept.append(path);
    }
    return kept;
}

std::optional<QString> LibraryLaunch::searchMovedFile(const QString& home, const QString& fileName, const QString& ext,
                                                      const QString& title, const MovedFileContext& context) {
    const auto usable = [&](const QStringList& paths) {
        QStringList out;
        for (const QString& p : paths) {
            // A file that another game of the library already uses is never this game's.
            if (!context.takenPaths.contains(Files::standardized(p))) out.append(p);
        }
        return out;
    };

    // The exact name. Generic names ("EBOOT.BIN", "default.xex") can match many games: a match counts
    // only when it is the only one, or the only one in a folder named like the old one.
    const QStringList exact = usable(spotlightSearch(FileNameQuery::exact(fileName), home));
    if (exact.size() == 1) return exact.first();
    if (exact.size() > 1) return inOldFolder(exact, context.oldFolderName);

    // A name that begins with the title and has the same extension, when there is only one.
    if (!ext.isEmpty() && title.size() > 2) {
        const QStringList loose = usable(spotlightSearch(FileNameQuery::titled(title, ext), home));
        if (loose.size() == 1) return loose.first();
    }
    return std::nullopt;
}

void LibraryLaunch::applySearchResult(const std::optional<QString>& path, const GameEntry& game,
                                      std::optional<bool> resume, bool skipControllerNotice) {
    // The game was removed from the library while the search ran: nothing to record or start.
    if (!store_.index(game.id)) return;
    if (!path) {
        setMissingFile(game);
        return;
    }
    if (const std::optional<GameEntry> updated = recordPath(game.id, *path))
        relaunch(*updated, resume, skipControllerNotice);
}

std::optional<GameEntry> LibraryLaunch::recordPath(const QUuid& id, const QString& path) {
    const std::optional<qsizetype> at = store_.index(id);
    if (!at) return std::nullopt;
    GameEntry updated = store_.games()[*at];
    updated.path = path;
    store_.setGame(*at, updated);
    store_.save();
    return updated;
}

void LibraryLaunch::relaunch(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice) {
    // The game removed from the library ends the recovery: a relaunch would only search again.
    const std::optional<GameEntry> current = store_.game(game.id);
    if (!current) return;
    launch(*current, resume, skipControllerNotice);
}

void LibraryLaunch::relocate(const GameEntry& game, bool launchAfter) {
    setMissingFile(std::nullopt);

    QString start = QFileInfo(game.path.toString()).path();
    while (!Files::isDirectory(start) && start != QLatin1String("/") && !start.isEmpty())
        start = QFileInfo(start).path();

    OpenPanel::Request request;
    request.message = format(localized(QStringLiteral("Where is “%@” now?")), game.title.toString());
    request.prompt = localized(QStringLiteral("Choose"));
    request.startFolder = start;
    request.canChooseFiles = true;
    request.canChooseFolders = true;
    request.packagesAsItems = true;

    QPointer<LibraryLaunch> self(this);
    const QUuid id = game.id;
    const QString consoleID = game.consoleID.toString();
    OpenPanel::shared().run(request, [self, id, consoleID, launchAfter](std::optional<QString> answer) {
        if (!self || !answer || answer->isEmpty()) return;
        QString chosen = *answer;
        if (Files::isDirectory(chosen) && QFileInfo(chosen).suffix() != QLatin1String("app")) {
            if (const std::optional<Console> console = Console::find(consoleID)) {
                if (const std::optional<QString> file = findGameFiles(chosen, console->extensions)) chosen = *file;
            }
        }
        chosen = preferCueFile(chosen);
        // Removed from the library while the panel was open: nothing to record or start.
        const std::optional<GameEntry> updated = self->recordPath(id, chosen);
        if (updated && launchAfter) self->launch(*updated, std::nullopt, false);
    });
}

} // namespace quelm
