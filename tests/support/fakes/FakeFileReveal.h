#pragma once

#include "platform/FileReveal.h"

#include <QStringList>

namespace quelm {

// For tests: records the paths it was asked to reveal.
class FakeFileReveal final : public FileReveal {
public:
    void reveal(const QString& path) override { revealed.append(path); }
    QStringList revealed;
};

} // namespace quelm
