/*
 * Places add-on files with std::filesystem behind QString entry points, converting paths through
 * QFile's file-name encoding. copyTree walks a file or folder entry by entry without following
 * links, and removes what it made when a step fails. replaceWithCopy first builds the new copy
 * under a hidden name in the destination's folder, then renames it into place. Every failing step
 * reports through the optional error pointer via fail, which answers false, and the failure paths
 * remove the partial copy so the earlier installed one stays.
 */
#include "emulators/AddOnFiles.h"

#include "platform/Files.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace quelm::AddOnFiles {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString fromPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// Uses symlink_status, so a dangling link still counts as present; an error reading the status
// counts as absent.
bool present(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

QString describe(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A name in the destination's folder that nothing uses yet.
QString temporaryBeside(const QString& destination, const QString& tag) {
    // Example: destination "/d/file.rap" with tag "partial" gives "/d/.file.rap.partial-" plus the
    // first 12 hex digits of a fresh UUID. The leading dot hides it, and staying in the
    // destination's folder makes the finishing step a rename within one folder.
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + tag + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Copies one entry, recursing into folders. Reading the symlink status means a link is recreated
// as a link, not followed. The first failure stops the walk and leaves what was made for the
// caller to remove.
bool copyEntry(const fs::path& from, const fs::path& to, QString* error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec) return fail(error, describe(ec));
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, ec);
        return ec ? fail(error, describe(ec)) : true;
    }
    if (fs::is_directory(status)) {
        // This two-path overload gives the new folder the attributes of the source folder.
        fs::create_directory(to, from, ec);
        if (ec) return fail(error, describe(ec));
        fs::directory_iterator it(from, ec), end;
        if (ec) return fail(error, describe(ec));
        // increment(ec) reports a failed step into ec, which is checked once the loop ends.
        for (; it != end; it.increment(ec)) {
            if (!copyEntry(it->path(), to / it->path().filename(), error)) return false;
        }
        return ec ? fail(error, describe(ec)) : true;
    }
    if (fs::is_regular_file(status)) {
        // copy_options::none makes the copy fail if `to` already exists, rather than overwrite it.
        fs::copy_file(from, to, fs::copy_options::none, ec);
        return ec ? fail(error, describe(ec)) : true;
    }
    return fail(error, QStringLiteral("%1 is not a file or folder").arg(fromPath(from)));
}

} // namespace

std::optional<QString> canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, which becomes nothing.
    if (c.isEmpty()) return std::nullopt;
    return c;
}

bool isAlreadyInstalled(const QString& source, const QString& destination) {
    const auto s = canonical(source);
    const auto d = canonical(destination);
    if (!s || !d) return false;
    // The trailing slash keeps "/a/bc" from counting as inside "/a/b".
    return *s == *d || s->startsWith(*d + QLatin1Char('/'));
}

bool makeFolder(const QString& path, QString* error) {
    std::error_code ec;
    fs::create_directories(toPath(path), ec);
    if (ec) return fail(error, describe(ec));
    // Checked afterwards too, so success means a folder stands at the path.
    if (!QFileInfo(path).isDir()) return fail(error, describe(std::make_error_code(std::errc::not_a_directory)));
    return true;
}

bool copyTree(const QString& source, const QString& destination, QString* error) {
    const fs::path from = toPath(source);
    const fs::path to = toPath(destination);
    if (!present(from)) return fail(error, QStringLiteral("%1 does not exist").arg(source));
    if (present(to)) return fail(error, QStringLiteral("%1 already exists").arg(destination));
    // A folder copied into itself would never end.
    const auto s = canonical(source);
    // Example: copying folder "/a" to "/a/b/copy" gives the parent "/a/b", which starts with
    // "/a/", so the copy is refused. Only folders are checked.
    const auto parent = canonical(QFileInfo(destination).absolutePath());
    if (s && parent && QFileInfo(source).isDir() && (*parent == *s || parent->startsWith(*s + QLatin1Char('/'))))
        return fail(error, QStringLiteral("%1 lies inside the folder being copied").arg(destination));
    if (copyEntry(from, to, error)) return true;
    std::error_code ec;
    // Only reached after copyEntry failed. The destination did not exist before, so everything
    // under it was made here.
    fs::remove_all(to, ec);
    return false;
}

std::optional<QString> moveToTrash(const QString& path, QString* error) { return Trash::moveToTrash(path, error); }

bool replaceWithCopy(const QString& source, const QString& destination, OldCopy old, QString* error) {
    // A failed copyTree has already removed the partial copy.
    const QString partial = temporaryBeside(destination, QStringLiteral("partial"));
    if (!copyTree(source, partial, error)) return false;

    const fs::path target = toPath(destination);
    const fs::path fresh = toPath(partial);
    std::error_code ec;
    const auto discardFresh = [&] {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
    };

    if (!present(target)) {
        fs::rename(fresh, target, ec);
        if (ec) {
            discardFresh();
            return fail(error, describe(ec));
        }
        return true;
    }

    // The old copy goes to the Trash before the rename. If the rename then fails, the trashed path
    // is renamed back to the destination.
    if (old == OldCopy::trash) {
        QString trashError;
        const std::optional<QString> trashed = moveToTrash(destination, &trashError);
        if (!trashed) {
            discardFresh();
            return fail(error, trashError);
        }
        fs::rename(fresh, target, ec);
        if (ec) {
            const QString why = describe(ec);
            std::error_code ignored;
            fs::rename(toPath(*trashed), target, ignored); // put the earlier copy back
            discardFresh();
            return fail(error, why);
        }
        return true;
    }

    // A plain file is replaced in one step; anything else is set aside first and deleted afterwards.
    const fs::file_status status = fs::symlink_status(target, ec);
    // rename replaces a file or link in one step, but a folder in the way takes the set-aside
    // route below.
    if (!fs::is_directory(status)) {
        fs::rename(fresh, target, ec);
        if (ec) {
            discardFresh();
            return fail(error, describe(ec));
        }
        return true;
    }
    const fs::path aside = toPath(temporaryBeside(destination, QStringLiteral("old")));
    // If the new copy cannot take its place, the set-aside folder is renamed back.
    fs::rename(target, aside, ec);
    if (ec) {
        discardFresh();
        return fail(error, describe(ec));
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        const QString why = describe(ec);
        std::error_code ignored;
        fs::rename(aside, target, ignored);
        discardFresh();
        return fail(error, why);
    }
    // The new copy is already in place, so an error deleting the set-aside folder does not change
    // the answer.
    fs::remove_all(aside, ec);
    return true;
}

} // namespace quelm::AddOnFiles
