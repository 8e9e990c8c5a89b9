#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <optional>

namespace quelm {

// Files kept in a cloud drive and evicted from this computer: the drive leaves a hidden placeholder
// "." + name + ".icloud" beside the file's place and downloads the file again on request.
class CloudFiles {
public:
    virtual ~CloudFiles();

    // Whether this system can download evicted files at all.
    virtual bool isAvailable() const = 0;
    // Asks the system to start downloading the evicted item at `path` (the file's own path, not the
    // placeholder's). An error text when the request was refused.
    virtual std::optional<QString> startDownloading(const QString& path) = 0;

    // The placeholder's path for a file path ("/a/b.iso" -> "/a/.b.iso.icloud").
    static QString placeholderPath(const QString& path);
    // The file name a placeholder stands for (".b.iso.icloud" -> "b.iso"); nothing for other names.
    static std::optional<QString> evictedName(const QString& placeholderName);

    // The process-wide service (the unavailable one unless a test installed another).
    static CloudFiles& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<CloudFiles> replacement;
};

// This system has no cloud drive that evicts files: nothing can be downloaded.
class UnavailableCloudFiles final : public CloudFiles {
public:
    bool isAvailable() const override { return false; }
    std::optional<QString> startDownloading(const QString&) override;
};

} // namespace quelm
