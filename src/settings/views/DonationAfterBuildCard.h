#pragma once

// Stand-in: the donation invitation after a native build. It keeps whether it is shown, decided once
// when it is made, and draws nothing; the invitation itself comes with the donations work.

#include "settings/DonationNudge.h"

#include <QWidget>

namespace quelm {

class DonationAfterBuildCard : public QWidget {
public:
    DonationAfterBuildCard(DonationNudge* nudge, bool shown, QWidget* parent = nullptr)
        : QWidget(parent),
          nudge_(nudge),
          shown_(shown) {
        setObjectName(QStringLiteral("DonationAfterBuildCard"));
        setVisible(false); // takes no room in the layout it is placed in
    }
    bool shown() const { return shown_; }
    DonationNudge* nudge() const { return nudge_; }

private:
    DonationNudge* nudge_;
    bool shown_;
};

} // namespace quelm
