#pragma once

// Stand-in: the thanks banner after a long play session. Comes with the donations work.

#include "settings/DonationNudge.h"
#include "ui/views/StandIn.h"

namespace quelm {

class DonationThanksBanner : public StandInPanel {
public:
    DonationThanksBanner(const DonationNudge::Thanks& thanks, DonationNudge& nudge, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("DonationThanksBanner"), thanks.title, parent) {
        Q_UNUSED(nudge);
        setFixedHeight(110);
    }
};

} // namespace quelm
