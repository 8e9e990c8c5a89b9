#pragma once

// Stand-in: The Games tab: library sidebar beside the games grid, or the game page. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class LibraryView : public StandInPanel {
public:
    explicit LibraryView(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("LibraryView"),
                       QStringLiteral("The Games tab: library sidebar beside the games grid, or the game page."),
                       parent) {}
};

} // namespace quelm
