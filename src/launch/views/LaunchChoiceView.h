#pragma once

// Stand-in: Continue from the save state, or start normally. Replaced by the launch sheets work.

#include "library/LibraryStore.h"
#include "ui/views/StandIn.h"

namespace quelm {

class LaunchChoiceView : public StandInPanel {
public:
    explicit LaunchChoiceView(const GameEntry& game, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("LaunchChoiceView"),
                       QStringLiteral("Continue from the save state, or start normally.") + QStringLiteral(" — ") +
                           game.title,
                       parent) {
        setCovering(true, QColor::fromRgbF(0, 0, 0, 0.55f));
    }
};

} // namespace quelm
