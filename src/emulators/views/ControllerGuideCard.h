#pragma once

// How the game controller works with the emulator of a game, and the one-time set-up: a read-only card
// (small on the game page, large on Big Picture's game page and in the in-game guide) and the full panel
// of the game page's Controller tab, with its step tiles and the tick "My controller is set up". Both
// are drawn from the game's set-up guide; without a guide (unknown console, emulator not installed) they
// draw nothing at all and take no room.

#include "emulators/ControllerSetup.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QPushButton;

namespace quelm {

class ControllerGuideCard : public QWidget {
    Q_OBJECT
public:
    ControllerGuideCard(const GameEntry& game, const QColor& accent, bool large, QWidget* parent = nullptr);

    const GameEntry& game() const { return game_; }
    bool large() const { return large_; }
    // The guide the card shows (read when made and at each refresh); nothing when it draws nothing.
    const std::optional<ControllerSetup::GameGuide>& guide() const { return guide_; }
    bool empty() const { return !guide_; }
    // Reads the guide again (the stored flag may have changed elsewhere) and rebuilds.
    void refresh();
    // A large card set with the small card's sizes (a short screen's column, before it drops any text);
    // rebuilds when it changes.
    void setCompact(bool compact);
    bool compact() const { return compact_; }
    // The small card's "Open %@ to set it up" button; null when not shown.
    QPushButton* openButton() const { return openButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    GameEntry game_;
    QColor accent_;
    bool large_;
    bool compact_ = false;
    std::optional<ControllerSetup::GameGuide> guide_;
    QWidget* content_ = nullptr;
    QPushButton* openButton_ = nullptr;
};

class ControllerSetupPanel : public QWidget {
    Q_OBJECT
public:
    ControllerSetupPanel(const GameEntry& game, const QColor& accent, QWidget* parent = nullptr);

    const std::optional<ControllerSetup::GameGuide>& guide() const { return guide_; }
    bool empty() const { return !guide_; }
    // Bumped after each press of the tick; never shown.
    int tick() const { return tick_; }
    QPushButton* openButton() const { return openButton_; }
    QPushButton* tickButton() const { return tickButton_; }
    // Reads the guide again and rebuilds.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void toggle();

    GameEntry game_;
    QColor accent_;
    int tick_ = 0;
    std::optional<ControllerSetup::GameGuide> guide_;
    QWidget* content_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* tickButton_ = nullptr;
};

} // namespace quelm
