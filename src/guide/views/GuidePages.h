#pragma once

// The guide's settings page: "Changes apply the next time you launch the game." over the game's own
// settings view (GameSettingsView in its in-game form) in a scroll area. The guide hands the view the
// controller's events as pulses; its close button returns to the menu, its Restart restarts the game.
// The view is made anew each time the page is shown and writes the game's settings as it goes.
//
// The guide's controller page: "Your controller doesn't respond in the game?", what to do, the game's
// controller set-up card (large) in a scroll area, and the buttons "It works now" (records the set-up
// and resumes the game) and "Open the emulator's settings" (resumes the game and opens them). The card
// is made anew each time the page is shown.

#include "emulators/views/GameSettingsView.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace quelm {

class ControllerGuideCard;
class GuideOverlay;

class GuideSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit GuideSettingsPage(GuideOverlay& guide, QWidget* parent = nullptr);
    ~GuideSettingsPage() override;
    // Makes a fresh settings view for `game`; without the library or the app state there is none.
    void showGame(const GameEntry& game);
    // Lets the view go; it writes the game's settings as it leaves.
    void clear();

    GameSettingsView* view() const { return view_; }

private:
    void scrollToFocus();

    GuideOverlay& guide_;
    QLabel* note_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<GameSettingsView> view_;
};

class GuideControllerPage final : public QWidget {
    Q_OBJECT
public:
    explicit GuideControllerPage(GuideOverlay& guide, QWidget* parent = nullptr);
    // Makes the card for `game` in `accent`.
    void showGame(const GameEntry& game, const QColor& accent);

private:
    GuideOverlay& guide_;
    QLabel* heading_ = nullptr;
    QLabel* line_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ControllerGuideCard* card_ = nullptr;
    QPushButton* works_ = nullptr;
    QPushButton* settings_ = nullptr;
};

} // namespace quelm
