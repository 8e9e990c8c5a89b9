/*
 * Maps file paths to and from their hidden cloud placeholders, and supplies the fallback service
 * that refuses every download request.
 */
#include "platform/CloudFiles.h"

#include <QFileInfo>

namespace quelm {

CloudFiles::~CloudFiles() = default;

QString CloudFiles::placeholderPath(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::path() gives the folder, so "/a/b.iso" becomes "/a" + "/." + "b.iso" + ".icloud";
    // a bare name has "." as its folder.
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".icloud");
}

std::optional<QString> CloudFiles::evictedName(const QString& placeholderName) {
    static const QString suffix = QStringLiteral(".icloud");
    if (!placeholderName.startsWith(QLatin1Char('.')) || !placeholderName.endsWith(suffix)) return std::nullopt;
    // Drops the leading dot and the suffix: ".b.iso.icloud" has 13 characters, so mid(1, 13 - 1 -
    // 7) is mid(1, 5), which is "b.iso".
    const QString name = placeholderName.mid(1, placeholderName.size() - 1 - suffix.size());
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return std::nullopt;
    return name;
}

CloudFiles& CloudFiles::shared() {
    if (CloudFiles* s = replacement.get()) return *s;
    static UnavailableCloudFiles* real = new UnavailableCloudFiles();
    return *real;
}

std::optional<QString> UnavailableCloudFiles::startDownloading(const QString&) {
    return QStringLiteral("Cloud downloads are not available on this system.");
}

} // namespace quelm
