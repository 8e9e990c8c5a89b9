#include "platform/Archive.h"

#include "platform/FeatureModule.h"
#include "platform/Files.h"

#include "modules/ModuleEntryPoints.h"

namespace quelm {

std::optional<QString> unpackArchive(const QString& archivePath, const QString& folder, UnpackLimits limits) {
    // libarchive lives in a module of its own, loaded by the first archive a run unpacks.
    QString missing;
    auto* unpack =
        FeatureModule::function<modules::UnpackArchive>(modules::kArchiveModule, modules::kUnpackArchive, &missing);
    if (!unpack) return QStringLiteral("the archive unpacker of this installation is missing (%1)").arg(missing);
    if (!Files::makeFolder(folder)) return QStringLiteral("could not create %1").arg(folder);
    QString error;
    if (!unpack(archivePath, folder, limits.maxTotalBytes, limits.maxEntries, &error)) return error;
    return std::nullopt;
}

} // namespace quelm
