#pragma once

#include "platform/TerminalLauncher.h"

#include <QStringList>
#include <optional>

namespace quelm {

// Records the scripts it was asked to open.
class FakeTerminalLauncher final : public TerminalLauncher {
public:
    std::optional<QString> open(const QString& scriptPath) override {
        opened << scriptPath;
        return failure;
    }
    QStringList opened;
    std::optional<QString> failure;
};

} // namespace quelm
