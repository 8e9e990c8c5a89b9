#pragma once

// Stand-in: the card of the three system permissions the in-game menu needs, with their state and the
// actions that grant them. A named card; the checks come with the Essentials work.

#include "ui/views/StandIn.h"

namespace quelm {

class PermissionsCard : public StandInPanel {
public:
    explicit PermissionsCard(int tick = 0, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("PermissionsCard"),
                       QStringLiteral("Input Monitoring, Accessibility and Screen Recording."), parent),
          tick(tick) {
        setMinimumHeight(110);
    }
    int tick;
};

} // namespace quelm
