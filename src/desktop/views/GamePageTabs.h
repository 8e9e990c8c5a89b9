#pragma once

// The content under the game page's tab strip, one widget per tab: Play (the embedded per-game
// settings beside the play time, sessions, controller card and "Test my controller"), Controller (the
// test card and the set-up panel), Stats (Big Picture's statistics page) and Info & files (the file's
// state, Big Picture's information page in its pointer form, the updates and DLC card and the file
// actions). Each is made for one game and follows that game's later copies in place.

#include "desktop/GamePage.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace quelm {

class AddOnsCard;
class BPInfoPage;
class BPStatsPage;
class ControllerGuideCard;
class ControllerSetupPanel;
class GameDetailView;
class GameSettingsView;
class MenuButton;
class StatTile;

class GamePageTab : public QWidget {
    Q_OBJECT
public:
    GamePageTab(DetailTab tab, QWidget* parent)
        : QWidget(parent),
          tab_(tab) {}
    DetailTab tab() const { return tab_; }
    // A newer copy of the same game (a play tick, a rename, a relocation) and the page's accent.
    virtual void setGame(const GameEntry& game, const QColor& accent) = 0;

private:
    DetailTab tab_;
};

// Makes the content of `tab` for the page's game.
GamePageTab* makeGamePageTab(DetailTab tab, GameDetailView& page, const GameEntry& game, const QColor& accent,
                             QWidget* parent);

class PlayTab : public GamePageTab {
    Q_OBJECT
public:
    static constexpr int kSideWidth = 300;
    PlayTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent);
    void setGame(const GameEntry& game, const QColor& accent) override;
    GameSettingsView* settings() const { return settings_; }
    StatTile* playTimeTile() const { return playTime_; }
    StatTile* sessionsTile() const { return sessions_; }
    QPushButton* testButton() const { return test_; }

private:
    void placeTiles(const GameEntry& game);
    GameSettingsView* settings_;
    QBoxLayout* side_;
    StatTile* playTime_ = nullptr;
    StatTile* sessions_ = nullptr;
    QPushButton* test_;
};

class ControllerTab : public GamePageTab {
    Q_OBJECT
public:
    ControllerTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent);
    void setGame(const GameEntry& game, const QColor& accent) override;

private:
    QPushButton* start_;
    ControllerSetupPanel* panel_;
};

class StatsTab : public GamePageTab {
    Q_OBJECT
public:
    StatsTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent);
    void setGame(const GameEntry& game, const QColor& accent) override;
    BPStatsPage* page() const { return stats_; }

private:
    BPStatsPage* stats_;
    QColor accent_;
};

class InfoTab : public GamePageTab {
    Q_OBJECT
public:
    InfoTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent);
    void setGame(const GameEntry& game, const QColor& accent) override;
    bool fileMissing() const { return missing_; }
    AddOnsCard* addOns() const { return addOns_; }
    QPushButton* renameButton() const { return rename_; }

private:
    void showPresence(bool missing);
    bool missing_ = false;
    QWidget* missingLabel_;
    BPInfoPage* info_;
    AddOnsCard* addOns_;
    QPushButton* relocate_;
    QPushButton* rename_;
    MenuButton* coverMenu_;
    QPushButton* remove_;
    QColor accent_;
};

} // namespace quelm
