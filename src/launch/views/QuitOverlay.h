#pragma once

// Stand-in: Closing Quelm… Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

namespace quelm {

class QuitOverlay : public StandInPanel {
public:
    explicit QuitOverlay(QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("QuitOverlay"), QStringLiteral("Closing Quelm…"), parent) {
        setCovering(true, QColor::fromRgbF(0.027f, 0.031f, 0.051f, 0.92f));
    }
};

} // namespace quelm
