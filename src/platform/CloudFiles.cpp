#include "platform/CloudFiles.h"

#include <QFileInfo>
#include <atomic>

namespace quelm {

namespace {
std::atomic<CloudFiles*> g_override{nullptr};
}

CloudFiles::~CloudFiles() = default;

QString CloudFiles::placeholderPath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".icloud");
}

std::optional<QString> CloudFiles::evictedName(const QString& placeholderName) {
    static const QString suffix = QStringLiteral(".icloud");
    if (!placeholderName.startsWith(QLatin1Char('.')) || !placeholderName.endsWith(suffix)) return std::nullopt;
    const QString name = placeholderName.mid(1, placeholderName.size() - 1 - suffix.size());
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return std::nullopt;
    return name;
}

CloudFiles& CloudFiles::shared() {
    if (CloudFiles* s = g_override.load()) return *s;
    static UnavailableCloudFiles* real = new UnavailableCloudFiles();
    return *real;
}

void CloudFiles::setShared(CloudFiles* service) { g_override.store(service); }

std::optional<QString> UnavailableCloudFiles::startDownloading(const QString&) {
    return QStringLiteral("Cloud downloads are not available on this system.");
}

} // namespace quelm
