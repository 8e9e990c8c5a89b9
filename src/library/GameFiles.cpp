#include "library/GameFiles.h"

#include <QDir>
#include <QFileInfo>

namespace quelm {

std::optional<QString> findGameFiles(const QString& folder, const QStringList& extensions) {
    QStringList pending{folder};
    // Breadth first, a few levels deep: a disc image sits at the top of its folder or close to it.
    for (int depth = 0; depth < 4 && !pending.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& f : std::as_const(pending)) {
            const QFileInfoList entries =
                QDir(f).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& e : entries) {
                if (e.isSymLink()) continue;
                if (e.isDir()) {
                    if (!e.fileName().startsWith(QLatin1Char('.'))) next.append(e.filePath());
                    continue;
                }
                if (extensions.contains(e.suffix().toLower())) return preferCueFile(e.filePath());
            }
        }
        pending = next;
    }
    return std::nullopt;
}

QString preferCueFile(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix().toLower() != QLatin1String("bin")) return path;
    const QString cue = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cue");
    return QFileInfo::exists(cue) ? cue : path;
}

} // namespace quelm
