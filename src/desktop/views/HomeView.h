#pragma once

// Stand-in: The Home tab: hero carousel, shelves and totals. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class HomeView : public StandInPanel {
public:
    explicit HomeView(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("HomeView"), QStringLiteral("The Home tab: hero carousel, shelves and totals."),
                       parent) {}
};

} // namespace quelm
