#include "library/MovedFileSearch.h"

#include "platform/FileNameSearch.h"
#include "platform/Files.h"

#include <QFileInfo>

namespace quelm {

namespace {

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

MovedFileSearch::MovedFileSearch(QString home, QString oldFolderName, QSet<QString> takenPaths)
    : home_(std::move(home)),
      oldFolderName_(std::move(oldFolderName)),
      takenPaths_(std::move(takenPaths)) {}

QStringList MovedFileSearch::search(const FileNameQuery& query) const {
    QStringList kept;
    for (const QString& path : FileNameSearch::shared().search(home_, query)) {
        if (path.isEmpty() || path.contains(QLatin1String("/.Trash/")) ||
            path.contains(QLatin1String("/Library/Caches/")))
            continue;
        if (!Files::exists(path)) continue;
        // A file that another game of the library already uses is never this game's.
        if (takenPaths_.contains(Files::standardized(path))) continue;
        kept.append(path);
    }
    return kept;
}

std::optional<QString> MovedFileSearch::find(const QString& fileName, const QString& ext, const QString& title) const {
    // The exact name. Generic names ("EBOOT.BIN", "default.xex") can match many games: a match counts
    // only when it is the only one, or the only one in a folder named like the old one.
    const QStringList exact = search(FileNameQuery::exact(fileName));
    if (exact.size() == 1) return exact.first();
    if (exact.size() > 1) return inOldFolder(exact, oldFolderName_);

    // A name that begins with the title and has the same extension, when there is only one.
    if (!ext.isEmpty() && title.size() > 2) {
        const QStringList loose = search(FileNameQuery::titled(title, ext));
        if (loose.size() == 1) return loose.first();
    }
    return std::nullopt;
}

} // namespace quelm
