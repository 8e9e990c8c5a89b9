#pragma once

// Stand-in: the controllers card (whether an Xbox controller is connected, the automatic set-up switch,
// how each emulator's controller gets set up). A named card that keeps the switch's starting value; the
// card itself comes with the notices and help work.

#include "ui/views/StandIn.h"

namespace quelm {

class ControllersCard : public StandInPanel {
public:
    explicit ControllersCard(bool autoXbox, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("ControllersCard"),
                       QStringLiteral("Xbox controller, automatic set-up, each emulator's controller."), parent),
          autoXbox(autoXbox) {}
    bool autoXbox;
};

} // namespace quelm
