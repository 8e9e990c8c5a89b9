#pragma once

#include "platform/CloudFiles.h"

#include <QStringList>

namespace quelm {

// For tests: records the requests; the test puts the files in place itself.
class FakeCloudFiles final : public CloudFiles {
public:
    bool isAvailable() const override { return true; }
    std::optional<QString> startDownloading(const QString& path) override {
        requested.append(path);
        return std::nullopt;
    }
    QStringList requested;
};

} // namespace quelm
