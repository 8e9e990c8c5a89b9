/*
 * Moves a file or folder into the user's Trash in the freedesktop layout: a "files" folder for the
 * items and an "info" folder holding a .trashinfo record of each item's original path and deletion
 * time. moveToTrash claims a free name by creating the record first, then renames the item into
 * place. The record is removed when the rename fails, and an item on another file system is handed
 * to Qt's own move to trash.
 */
#include "platform/Trash.h"

#include "platform/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quelm::Trash {

namespace {

// mkpath also makes missing parent folders, but only the last folder is restricted to its owner,
// and a failure to restrict it is not reported.
bool makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

} // namespace

QString folder() {
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored.
    const QString base =
        QDir::isAbsolutePath(dataHome) ? QDir::cleanPath(dataHome) : Files::underHome(QStringLiteral(".local/share"));
    return base + QStringLiteral("/Trash");
}

std::optional<QString> moveToTrash(const QString& path, QString* error, const QString& shownName) {
    const QFileInfo item(path);
    // A dangling symbolic link counts as present, and rename moves the link itself.
    if (!item.exists() && !item.isSymLink()) {
        setError(error, QStringLiteral("No such file or folder"));
        return std::nullopt;
    }
    const QString trash = folder();
    if (!makePrivateFolder(trash + QStringLiteral("/files")) || !makePrivateFolder(trash + QStringLiteral("/info"))) {
        setError(error, QStringLiteral("The Trash folder could not be made"));
        return std::nullopt;
    }
    const QString name = shownName.isEmpty() ? item.fileName() : shownName;
    const QString original = item.absoluteDir().filePath(name);
    const QByteArray info = QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(original, "/") +
                            QByteArrayLiteral("\nDeletionDate=") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
                            QByteArrayLiteral("\n");
    // A name of its own in the Trash: the information file is made first, and only when new.
    for (int n = 1; n < 10000; ++n) {
        // Candidate names run "name", "name.2", "name.3" and so on.
        const QString entry = n == 1 ? name : name + QLatin1Char('.') + QString::number(n);
        const QString target = trash + QStringLiteral("/files/") + entry;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
        QFile infoFile(trash + QStringLiteral("/info/") + entry + QStringLiteral(".trashinfo"));
        // NewOnly fails when the record already exists, so two movers cannot claim the same name;
        // the loop then tries the next one.
        if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        const bool written = infoFile.write(info) == info.size();
        infoFile.close();
        if (written && std::rename(QFile::encodeName(item.absoluteFilePath()).constData(),
                                   QFile::encodeName(target).constData()) == 0)
            return target;
        // errno is read before remove() can change it.
        const int failure = errno;
        infoFile.remove();
        if (written && failure == EXDEV) {
            // Another file system: its own Trash, which Qt finds.
            QFile file(path);
            // That Trash uses the item's own name, not shownName.
            if (file.moveToTrash()) return file.fileName();
            setError(error, file.errorString());
            return std::nullopt;
        }
        setError(error, written ? QString::fromLocal8Bit(std::strerror(failure))
                                : QStringLiteral("The Trash's information could not be written"));
        return std::nullopt;
    }
    setError(error, QStringLiteral("No free name in the Trash"));
    return std::nullopt;
}

} // namespace quelm::Trash
