/*
 * Copies cover and logo art between the support folder and a Quelm folder, in either direction,
 * through one helper. It makes the destination below an existing base, lists the source with
 * hidden entries included, and copies each entry the destination lacks with a no-replace copier.
 */
#include "settings/FolderArtwork.h"

#include "library/QuelmFolder.h"
#include "platform/Files.h"
#include "settings/FolderMoves.h"

#include <QDir>

namespace quelm {

namespace {

// `base` must already exist; the destination is made below it.
void copyMissing(const QString& source, const QString& base, const QString& destination) {
    makeFolderUnder(base, destination);
    // When the destination could not be made, nothing is copied.
    if (!Files::isDirectory(destination)) return;
    // A plain copier: copies never cross a move, so the volume does not matter.
    const SafeMover copier([](const QString&) { return std::optional<QString>(); });
    // A missing or unreadable source folder lists as empty, so nothing is copied.
    const QStringList names =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString target = destination + QLatin1Char('/') + name;
        if (Files::exists(target)) continue;
        copier.copyNoReplace(source + QLatin1Char('/') + name, target);
    }
}

} // namespace

void copyArtworkIntoQuelmFolder() {
    const QString root = quelmFolderPath();
    for (const QString& name : {QStringLiteral("covers"), QStringLiteral("logos")})
        copyMissing(Files::supportFolder() + QLatin1Char('/') + name, root, root + QStringLiteral("/Covers/") + name);
}

void copyArtworkFromFolder(const QString& folder) {
    // The support folder is made first because copyMissing only makes folders below an existing
    // base.
    Files::makeFolder(Files::supportFolder());
    for (const QString& name : {QStringLiteral("covers"), QStringLiteral("logos")})
        copyMissing(folder + QStringLiteral("/Covers/") + name, Files::supportFolder(),
                    Files::supportFolder() + QLatin1Char('/') + name);
}

} // namespace quelm
