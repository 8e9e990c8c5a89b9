#pragma once

// Stand-in: The Social tab. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class SocialView : public StandInPanel {
public:
    explicit SocialView(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("SocialView"), QStringLiteral("The Social tab."), parent) {}
};

} // namespace quelm
