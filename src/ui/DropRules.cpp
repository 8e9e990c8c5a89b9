#include "ui/DropRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quelm {

namespace DropRules {

bool carriesFiles(const QMimeData* data) { return firstDroppedPath(data).has_value(); }

std::optional<QString> firstDroppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    return firstDroppedPath(data->urls());
}

std::optional<QString> firstDroppedPath(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool acceptsChoice(const QString& path, const QStringList& allowedExtensions, bool chooseFolders) {
    if (allowedExtensions.isEmpty() || chooseFolders)
        return true;
    return allowedExtensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace DropRules

bool handleFileDrop(const QMimeData* data, std::function<void(const QString&)> onPick) {
    const std::optional<QString> path = DropRules::firstDroppedPath(data);
    if (!path)
        return false;
    QMetaObject::invokeMethod(
        qApp, [path = *path, onPick = std::move(onPick)] {
            if (onPick)
                onPick(path);
        },
        Qt::QueuedConnection);
    return true;
}

bool handleLogoDrop(const QMimeData* data, std::function<void(const QString&)> setLogo) {
    const std::optional<QString> path = DropRules::firstDroppedPath(data);
    if (!path)
        return false;
    (void)QtConcurrent::run([path = *path, setLogo = std::move(setLogo)] {
        QImageReader reader(path);
        if (reader.read().isNull())
            return; // not a picture: nothing changes
        QMetaObject::invokeMethod(
            qApp, [path, setLogo] {
                if (setLogo)
                    setLogo(path);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace quelm
