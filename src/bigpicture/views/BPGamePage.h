#pragma once

// A game's page in Big Picture: the header (LB, the four tab chips, RB, the previous and next games,
// the exit chip), the chosen tab's body (Play, Controller, Stats, Info & files) and the hints bar. It
// draws the screen's state and hands clicks back to the screen's model; the controller and the keys
// reach the model only. A body is made for one tab and one game: moving to a neighbour slides a new one
// in from the side of the move.

#include "bigpicture/BigPictureTypes.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace quelm {

class ArtworkStore;
class BigPictureModel;
class BPHintsRow;
class FocusRing;
class BPTabChip;
class BPNeighborChip;

class BPGamePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadSide = 60;
    static constexpr int kPadTop = 40;
    static constexpr int kPadBottom = 32;
    static constexpr int kSpacing = 26;
    // The room the header keeps around its chips, where a focused chip's ring glows: the header reaches
    // that far into the page's margins and the gap below it.
    static constexpr int kHeaderRoom = 12;
    static constexpr int kBannerHeight = 250;
    // The banner of a short screen (under 1080 points high) gives way down to this height.
    static constexpr int kSmallestBannerHeight = 170;
    static constexpr int kColumnWidth = 420;
    // Between the header's chips, and where a long language leaves no room for that.
    static constexpr int kHeaderSpacing = 16;
    static constexpr int kTightHeaderSpacing = 8;

    BPGamePage(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent = nullptr);

    // Draws the model's page state again with the screen's accent.
    void refresh(const QColor& accent);

    // What is shown, for tests and assistive tools.
    QWidget* body() const { return body_; }
    QString bodyName() const;
    std::optional<QUuid> shownGame() const { return bodyGame_; }
    BPHintsRow* hints() const { return hints_; }
    QList<BPTabChip*> tabChips() const { return tabs_; }
    // The focus rings of the header: the tab chips, previous, next, exit.
    QList<FocusRing*> headerRings() const;
    QWidget* exitChip() const { return exit_; }
    // What the pad's focus is on (a header chip, a row of the Play tab, else the current tab's chip): the
    // accessible focus.
    QWidget* accessibleFocusWidget() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeader();
    void rebuildBody(BPTab tab, const GameEntry& game, int direction, bool animate);
    void refreshBody();

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    QColor accent_;
    QWidget* header_;
    QList<BPTabChip*> tabs_;
    QList<FocusRing*> tabRings_;
    BPNeighborChip* prev_;
    BPNeighborChip* next_;
    FocusRing* prevRing_;
    FocusRing* nextRing_;
    QWidget* exit_;
    FocusRing* exitRing_;
    QWidget* bodyHost_;
    QWidget* glow_;
    QWidget* body_ = nullptr;
    std::optional<QUuid> bodyGame_;
    BPTab bodyTab_ = BPTab::play;
    int bodyTick_ = -1;
    BPHintsRow* hints_;
};

// A tab chip of the header: its symbol and title on a capsule, filled with the accent when selected.
class BPTabChip : public QWidget {
    Q_OBJECT
public:
    BPTabChip(BPTab tab, std::function<void()> action, QWidget* parent = nullptr);
    void setState(bool selected, const QColor& accent);
    BPTab tab() const { return tab_; }
    bool selected() const { return selected_; }
    // Only the symbol, where the header has no room for every title (never the selected or focused tab).
    void setSymbolOnly(bool symbolOnly);
    bool symbolOnly() const { return symbolOnly_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    BPTab tab_;
    std::function<void()> action_;
    bool selected_ = false;
    bool symbolOnly_ = false;
    QColor accent_;
};

// A chip of the previous or next game: the trigger's badge, the cover and the title.
class BPNeighborChip : public QWidget {
    Q_OBJECT
public:
    BPNeighborChip(const QString& button, bool leading, ArtworkStore* artwork, std::function<void()> action,
                   QWidget* parent = nullptr);
    void setGame(const std::optional<GameEntry>& game);
    const std::optional<GameEntry>& game() const { return game_; }
    // Without its title, where the header has no room for it.
    void setCompact(bool compact);
    bool compact() const { return compact_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString button_;
    bool leading_;
    QPointer<ArtworkStore> artwork_;
    std::function<void()> action_;
    std::optional<GameEntry> game_;
    bool compact_ = false;
};

// The title of a page tab before translation ("Play", "Controller", "Stats", "Info & files") and its
// symbol.
QString tabTitleText(BPTab tab);
QString tabIcon(BPTab tab);

} // namespace quelm
