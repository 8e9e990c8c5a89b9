#pragma once

// The guide's controller page: "Your controller doesn't respond in the game?", what to do, the game's
// controller set-up card (large) in a scroll area, and the buttons "It works now" (records the set-up
// and resumes the game) and "Open the emulator's settings" (resumes the game and opens them). The card
// is made anew each time the page is shown.

#include "guide/GuideOverlay.h"

#include <QColor>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace quelm {

class ControllerGuideCard;

class GuideControllerPage final : public QWidget {
    Q_OBJECT
public:
    explicit GuideControllerPage(GuideOverlay& guide, QWidget* parent = nullptr);
    // Makes the card for `game` in `accent`.
    void showGame(const GameEntry& game, const QColor& accent);

    ControllerGuideCard* card() const { return card_; }
    QPushButton* worksButton() const { return works_; }
    QPushButton* settingsButton() const { return settings_; }

private:
    GuideOverlay& guide_;
    QScrollArea* scroll_ = nullptr;
    ControllerGuideCard* card_ = nullptr;
    QPushButton* works_ = nullptr;
    QPushButton* settings_ = nullptr;
};

} // namespace quelm
