#pragma once

#include "settings/DonationNudge.h"

#include <QWidget>

namespace quelm {

// The thanks banner: a gold heart beside "<play time> of <game>: thanks for playing with Quelm!" (cut
// in the middle when too long) over the note on donations, on a dark capsule 90 points above the
// bottom of the screen.
class BPThanksBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBottomMargin = 90;

    explicit BPThanksBanner(const DonationNudge::Thanks& thanks, QWidget* parent = nullptr);
    QString firstLine() const;
    QRectF capsuleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DonationNudge::Thanks thanks_;
};

} // namespace quelm
