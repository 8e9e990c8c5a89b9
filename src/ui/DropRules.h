#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QMimeData;
class QObject;

namespace quelm {

// What the drop targets accept: drags that carry file locations (files or folders), nothing else.
namespace DropRules {

// Whether a drag carries at least one local file location; `targeted` follows this.
bool carriesFiles(const QMimeData* data);
// The first dropped location (only the first of several counts), as a local path; nothing when the
// drag carries no local file location.
std::optional<QString> firstDroppedPath(const QMimeData* data);
std::optional<QString> firstDroppedPath(const QList<QUrl>& urls);

// Whether a location chosen in the open panel is kept: with folders allowed, or an empty list, any
// location; otherwise the lower-cased extension of the file must be in `allowedExtensions` (as given:
// an upper-case entry never matches).
bool acceptsChoice(const QString& path, const QStringList& allowedExtensions, bool chooseFolders);

} // namespace DropRules

// The drop zone's drop step: the first location of a drop reaches `onPick` from a later turn of
// `context`'s event loop (never inside the drop itself, and not at all once `context` is gone), with no
// check of its type. Returns whether the drop is accepted (false when it carries no file location).
bool handleFileDrop(const QMimeData* data, QObject* context, std::function<void(const QString&)> onPick);

// A console tile's drop: accepted when it carries a file location; the first file is tested as a
// picture off the main thread and, when it decodes, handed to `setLogo` on `context`'s thread (dropped
// when `context` is gone first). Anything else ends silently.
bool handleLogoDrop(const QMimeData* data, QObject* context, std::function<void(const QString&)> setLogo);

} // namespace quelm
