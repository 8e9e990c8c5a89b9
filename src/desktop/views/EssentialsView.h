#pragma once

// Stand-in: The Essentials page: emulators, permissions and quick add. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class EssentialsView : public StandInPanel {
public:
    explicit EssentialsView(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("EssentialsView"),
                       QStringLiteral("The Essentials page: emulators, permissions and quick add."), parent) {}
};

} // namespace quelm
