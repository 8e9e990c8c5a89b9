#pragma once

#include "settings/DonationNudge.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace quelm {

class ElidedLabel;
class FittingLabel;

// The thanks banner after a long play session: a gold heart; "<play time> of <game>: thanks for
// playing with Quelm!" on one line, cut in the middle when too long, over the body on at most two
// lines; "I already donated", the donate button and a close button. A dark card (radius 20, gold
// border) at most 900 wide with a soft shadow. The window root lays it 70 points below the top of the
// window, 40 from its sides, while the nudge's thanks is set and Big Picture is off.
class DonationThanksBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    static constexpr int kSideMargin = 40;
    static constexpr int kTop = 70;

    DonationThanksBanner(const DonationNudge::Thanks& thanks, DonationNudge& nudge, QWidget* parent = nullptr);

    const DonationNudge::Thanks& thanks() const { return thanks_; }
    // The banner's frame in a window of `window` size.
    QRect placement(const QSize& window) const;
    ElidedLabel* titleLabel() const { return title_; }
    QPushButton* donateButton() const { return donate_; }
    QPushButton* alreadyDonatedButton() const { return already_; }
    QAbstractButton* closeButton() const { return close_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DonationNudge::Thanks thanks_;
    QPointer<DonationNudge> nudge_;
    ElidedLabel* title_;
    FittingLabel* body_;
    QPushButton* already_;
    QPushButton* donate_;
    QAbstractButton* close_;
};

// The banner's title: the session's play time and the game's title in the thanks line.
QString thanksBannerTitle(const DonationNudge::Thanks& thanks);

} // namespace quelm
