#pragma once

// Stand-in: The Profile tab: play statistics, highlights and screenshots. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class ProfileView : public StandInPanel {
public:
    explicit ProfileView(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("ProfileView"),
                       QStringLiteral("The Profile tab: play statistics, highlights and screenshots."), parent) {}
};

} // namespace quelm
