#pragma once

// Stand-in: The Consoles tab: console grid and console pages. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class ConsolesView : public StandInPanel {
public:
    explicit ConsolesView(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("ConsolesView"),
                       QStringLiteral("The Consoles tab: console grid and console pages."), parent) {}
};

} // namespace quelm
