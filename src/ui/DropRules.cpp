/*
 * Turns a drag's data into at most one local path and hands it on. The drop zone posts the path to
 * a later event-loop turn, and the logo drop first decodes it as an image off the main thread.
 * Every entry point goes through firstDroppedPath, so only the first URL counts: a non-local first
 * URL refuses the whole drop even when later URLs are local.
 */
#include "ui/DropRules.h"

#include "platform/Background.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QMimeData>

namespace quelm {

namespace DropRules {

// Uses the same rule as the handlers, so a drag shows as targeted exactly when a drop would be
// accepted.
bool carriesFiles(const QMimeData* data) { return firstDroppedPath(data).has_value(); }

std::optional<QString> firstDroppedPath(const QMimeData* data) {
    // A null pointer or a drag without URLs gives nothing, so callers may pass whatever the event
    // holds.
    if (!data || !data->hasUrls()) return std::nullopt;
    return firstDroppedPath(data->urls());
}

std::optional<QString> firstDroppedPath(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
    const QString path = urls.first().toLocalFile();
    // A local URL can still convert to an empty string, and that counts as no location.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

bool acceptsChoice(const QString& path, const QStringList& allowedExtensions, bool chooseFolders) {
    if (allowedExtensions.isEmpty() || chooseFolders) return true;
    // A file without a suffix gives "" here and is refused unless the list holds an empty entry.
    return allowedExtensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace DropRules

bool handleFileDrop(const QMimeData* data, QObject* context, std::function<void(const QString&)> onPick) {
    const std::optional<QString> path = DropRules::firstDroppedPath(data);
    // Without a context there is no loop to post to, so the drop is refused rather than accepted
    // with nothing done.
    if (!path || !context) return false;
    postTo(context, [path = *path, onPick = std::move(onPick)] {
        if (onPick) onPick(path);
    });
    return true;
}

bool handleLogoDrop(const QMimeData* data, QObject* context, std::function<void(const QString&)> setLogo) {
    const std::optional<QString> path = DropRules::firstDroppedPath(data);
    if (!path || !context) return false;
    runInBackground(
        context, [path = *path] { return !QImageReader(path).read().isNull(); },
        [path = *path, setLogo = std::move(setLogo)](bool isPicture) {
            // Not a picture: nothing changes.
            if (isPicture && setLogo) setLogo(path);
        });
    return true;
}

} // namespace quelm
