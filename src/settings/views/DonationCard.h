#pragma once

#include "settings/DonationChoice.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <optional>

class QPushButton;

namespace quelm {

// One amount choice of the donation card: its text on a capsule, gold when selected, ringed in white
// and a little larger when it holds the controller's focus.
class DonationAmountPill : public QAbstractButton {
    Q_OBJECT
public:
    DonationAmountPill(int index, bool large, QWidget* parent = nullptr);
    int index() const { return index_; }
    void setState(bool selected, bool ringed, bool animated);
    bool isSelected() const { return selected_; }
    bool isRinged() const { return ringed_; }
    // The point size the text is drawn at in the pill's width (down to 0.8 of its size, then cut).
    double fittedPoints() const;
    // The text as drawn: whole, or cut with "…" where even the smallest size does not fit.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    bool large_;
    bool selected_ = false;
    bool ringed_ = false;
    double selection_ = 0; // 0 to 1, eased when the selected state changes
};

// The card that asks for a donation: on its left the maker's avatar, name and message; on its right a
// gold box with "Make a donation", the four amount choices, the donate button and two notes. Compact
// (`large` false) on the Social tab, driven by the mouse; large in Big Picture, where the controller's
// `focus` (0 to 3) selects and rings a choice and clicks change nothing. The donate button opens the
// donation page, whatever the choice.
class DonationCard : public QWidget {
    Q_OBJECT
public:
    DonationCard(bool large, std::optional<int> focus, QWidget* parent = nullptr);

    bool large() const { return large_; }
    const DonationChoice& choice() const { return choice_; }
    void setFocusIndex(std::optional<int> focus);
    const QList<DonationAmountPill*>& pills() const { return pills_; }
    QPushButton* donateButton() const { return donate_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshPills(bool animated);

    bool large_;
    DonationChoice choice_;
    QList<DonationAmountPill*> pills_;
    QPushButton* donate_;
    QWidget* box_;
};

} // namespace quelm
