#include "library/LibraryFile.h"

#include "l10n/Localization.h"
#include "library/QuelmFolder.h"
#include "platform/FileContents.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

#include <cerrno>

namespace quelm {

QString libraryFilePath() {
    const QString folder = Files::supportFolder();
    Files::makeFolder(folder); // a failure shows later as a failed read or write
    return folder + QStringLiteral("/library.json");
}

std::optional<QString> portableRelativePath(const QString& path, const QString& root) {
    const QString p = Files::standardized(path);
    const QString r = Files::standardized(root);
    if (!p.startsWith(QLatin1Char('/')) || !r.startsWith(QLatin1Char('/'))) return std::nullopt;

    // Fast path: the exact text prefix.
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    if (p.size() > prefix.size() && p.startsWith(prefix)) return p.mid(prefix.size());

    // Canonically equivalent spellings (composed or decomposed accents) count as equal: compare the
    // folder segments in normalised form and keep the rest of the path as it is written.
    const QStringList rootParts = r.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList pathParts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pathParts.size() <= rootParts.size()) return std::nullopt;
    for (qsizetype i = 0; i < rootParts.size(); ++i) {
        if (rootParts[i] == pathParts[i]) continue;
        if (rootParts[i].normalized(QString::NormalizationForm_C) !=
            pathParts[i].normalized(QString::NormalizationForm_C))
            return std::nullopt;
    }
    return pathParts.mid(rootParts.size()).join(QLatin1Char('/'));
}

QList<GameEntry> portableCopy(const QList<GameEntry>& games, const QString& root) {
    QList<GameEntry> copy = games;
    for (GameEntry& g : copy) {
        // A path cut when it was read is no path of a file: it is copied whole, as it came.
        if (g.path.isCut()) continue;
        if (auto relative = portableRelativePath(g.path.toString(), root)) g.path = *relative;
    }
    return copy;
}

QString saveFailureReason(const SaveFailure& failure, const QString& path) {
    if (failure.kind == SaveFailure::Kind::encoding)
        return localized(QStringLiteral("Some of its figures are not valid numbers."));
    const QString folder = QFileInfo(path).path();
    switch (failure.code) {
    case ENOSPC:
    case EDQUOT: return format(localized(QStringLiteral("The disk that holds %@ is full.")), folder);
    case EROFS: return format(localized(QStringLiteral("The disk that holds %@ can only be read.")), folder);
    case EACCES:
    case EPERM: return format(localized(QStringLiteral("Quelm isn't allowed to write in %@.")), folder);
    case ENOENT:
    case ENOTDIR: return format(localized(QStringLiteral("The folder %@ can't be found.")), folder);
    case EIO: return format(localized(QStringLiteral("The disk that holds %@ reported an error.")), folder);
    case EFBIG: return localized(QStringLiteral("The file would be larger than this system allows."));
    default: break;
    }
    const QString said = failure.detail.isEmpty() && failure.code ? qt_error_string(failure.code) : failure.detail;
    if (said.isEmpty()) return localized(QStringLiteral("The system gave no reason."));
    return format(localized(QStringLiteral("The system said: %@.")), said);
}

namespace {

// The Quelm folder when something exists at its path.
std::optional<QString> existingQuelmFolder() {
    const QString root = quelmFolderPath();
    if (root.isEmpty() || !Files::exists(root)) return std::nullopt;
    return root;
}

bool writePortable(const QString& root, const QList<GameEntry>& games) {
    const std::optional<QByteArray> bytes = encodeGames(portableCopy(games, root));
    if (!bytes) return false;
    return Files::atomicWrite(portableLibraryPath(root), *bytes);
}

} // namespace

bool writePortableLibraryFile(const QList<GameEntry>& games) {
    const std::optional<QString> root = existingQuelmFolder();
    if (!root) return false;
    return writePortable(*root, games);
}

LibraryFile::LibraryFile(QString path)
    : path_(std::move(path)) {}

std::optional<QString> LibraryFile::moveAside(const QString& path, const QString& tag) const {
    return moveAside_ ? moveAside_(path, tag) : Files::moveAsideDated(path, tag);
}

LibraryFile::LoadResult LibraryFile::load() {
    LoadResult result;
    blocked_ = false;
    blockedLogged_ = false;
    unreachable_ = false;
    loadWasUnreadable_ = false;
    portablePreserved_ = false;

    if (!Files::exists(path_)) {
        result.status = LoadStatus::firstStart;
        return result;
    }

    QString problem;
    bool readFailed = false;
    if (std::optional<FileContents> contents = FileContents::read(path_, &problem, kMaxLibraryFileBytes)) {
        if (std::optional<QList<GameEntry>> games = decodeGames(*contents, &problem)) {
            result.games = std::move(*games);
            result.status = LoadStatus::loaded;
            return result;
        }
    } else {
        readFailed = true;
    }

    if (readFailed) {
        // Not read at all (a link to a disk that is not mounted yet, no permission): the file may be
        // perfectly good, so it stays where it is and nothing is saved over it in this run.
        problem_ = problem;
        result.problem = problem;
        result.status = LoadStatus::unreachable;
        blocked_ = true;
        unreachable_ = true;
        Log::system(QStringLiteral("The library file %1 could not be read (%2). It is left as it is, and changes to "
                                   "the library are not saved until Quelm is started again with the file readable.")
                        .arg(path_, problem));
        return result;
    }

    // Unreadable: keep its contents out of the way of every later save.
    loadWasUnreadable_ = true;
    problem_ = problem;
    result.problem = problem;
    if (std::optional<QString> aside = moveAside(path_, QStringLiteral("unreadable"))) {
        Log::system(
            QStringLiteral("The library file %1 could not be read (%2). It was kept as %3; the library starts empty.")
                .arg(path_, problem, *aside));
        result.status = LoadStatus::movedAside;
        result.movedAsideTo = aside;
    } else {
        Log::system(
            QStringLiteral("The library file %1 could not be read (%2) and could not be moved aside. It is left "
                           "as it is, and changes to the library are not saved until it can be moved.")
                .arg(path_, problem));
        result.status = LoadStatus::unreadable;
        blocked_ = true;
    }
    return result;
}

bool LibraryFile::retryMoveAside() {
    if (unreachable_) return false; // never read: never moved or replaced
    if (!Files::exists(path_)) {
        blocked_ = false; // the file was removed by someone else: nothing left to protect
        return true;
    }
    if (std::optional<QString> aside = moveAside(path_, QStringLiteral("unreadable"))) {
        Log::system(QStringLiteral("The unreadable library file %1 was kept as %2.").arg(path_, *aside));
        blocked_ = false;
        return true;
    }
    return false;
}

bool LibraryFile::save(const QList<GameEntry>& games) {
    bool written = false;
    lastFailure_.reset();
    if (blocked_ && !retryMoveAside()) {
        if (!blockedLogged_) {
            Log::system(QStringLiteral("The library was not saved: the unreadable file %1 is still in place and is not "
                                       "overwritten.")
                            .arg(path_));
            blockedLogged_ = true;
        }
    } else if (const std::optional<QByteArray> bytes = encodeGames(games)) {
        QString error;
        int code = 0;
        written = Files::atomicWrite(path_, *bytes, &error, std::nullopt, &code);
        if (!written) {
            Log::system(QStringLiteral("The library could not be saved to %1: %2").arg(path_, error));
            lastFailure_ = SaveFailure{SaveFailure::Kind::write, code, error};
        }
    } else {
        Log::system(QStringLiteral("The library could not be saved: a number in it is not finite."));
        lastFailure_ = SaveFailure{SaveFailure::Kind::encoding, 0, QString()};
    }

    if (UserDefaults::standard().boolValue(QStringLiteral("folderOrganized"))) writePortableLibrary(games);
    return written;
}

bool LibraryFile::writePortableLibrary(const QList<GameEntry>& games) {
    // While the unreadable library file could not be moved aside, the library in memory is not the
    // user's: its mirror must not be replaced either.
    if (blocked_) return false;
    const std::optional<QString> root = existingQuelmFolder();
    if (!root) return false;

    if (loadWasUnreadable_ && !portablePreserved_) {
        // The library started empty after an unreadable file; the portable copy may now be the only
        // readable copy of the user's library. Keep it before it is first replaced.
        const QString target = portableLibraryPath(*root);
        if (Files::exists(target)) {
            const std::optional<QString> aside = moveAside(target, QStringLiteral("before-recovery"));
            if (!aside) {
                Log::system(
                    QStringLiteral("The portable library %1 was not updated: it could not be kept aside.").arg(target));
                return false;
            }
            Log::system(QStringLiteral("The portable library %1 was kept as %2.").arg(target, *aside));
        }
        portablePreserved_ = true;
    }
    return writePortable(*root, games);
}

} // namespace quelm
