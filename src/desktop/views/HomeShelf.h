#pragma once

#include "desktop/HomeModel.h"
#include "desktop/views/CoverTile.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quelm {

class AppState;
class ArtworkStore;
class LibraryStore;

// The games of one shelf, one row each, named by their titles. It holds the games' places in the
// library, not copies; each row reads its game from the library.
class ShelfModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Resets the rows only when the games differ (other games, or another order); the same games are
    // drawn again.
    void setGames(const GamePlaces& games);
    const GamePlaces& games() const { return games_; }
    // The game of a row as the library has it now; null out of range or for a game that left.
    const GameEntry* game(int row) const { return games_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(games_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    GamePlaces games_;
};

// A shelf's row of cover tiles, 160 points wide and 30 apart, scrolled sideways without a scroll bar.
// Painted through the cover tile's paint function, so a shelf of thousands holds no widget per game; the
// covers of the tiles in sight are asked for. A click on a tile opens its page, its Play button starts
// it, its settings button calls the settings action; a right click or the Menu key opens its menu;
// Return opens the current tile's page.
class ShelfRowView : public CoverTileList {
    Q_OBJECT
public:
    static constexpr int kTileWidth = 160;
    static constexpr int kGap = 30;
    static constexpr int kVertical = 12;
    static constexpr int kHorizontal = 4;

    ShelfRowView(LibraryStore& library, AppState& appState, ArtworkStore& artwork,
                 std::function<void(const GameEntry&)> openSettings, QWidget* parent = nullptr);

    ShelfModel& shelf() { return model_; }
    void setGames(const GamePlaces& games);
    // The tile rectangle of a row, in viewport coordinates.
    QRectF tileRect(int row) const override;
    void setHoveredGame(std::optional<QUuid> id) override;
    // The tile's menu for a row; the caller owns it.
    QMenu* tileMenu(int row, QWidget* parent) override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    const GameEntry* tileGame(int row) const override;
    std::pair<int, int> rowsInSight() const override;
    ArtworkStore* tileArtwork() const override { return artwork_; }
    double tileHover(const QUuid& id) const override { return hovered_ == id ? 1 : 0; }
    void openTile(const GameEntry& game) override;
    void playTile(const GameEntry& game) override;
    void tileSettings(const GameEntry& game) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class ShelfTileDelegate;

    QPointer<LibraryStore> library_;
    QPointer<AppState> appState_;
    QPointer<ArtworkStore> artwork_;
    std::function<void(const GameEntry&)> openSettings_;
    ShelfModel model_;
    std::optional<QUuid> hovered_;
};

// One shelf: its title, "See all" (the Games tab's list) and its row of tiles.
class ShelfSection : public QWidget {
    Q_OBJECT
public:
    ShelfSection(HomeShelfKind kind, LibraryStore& library, AppState& appState, ArtworkStore& artwork,
                 std::function<void(const GameEntry&)> openSettings, QWidget* parent = nullptr);
    HomeShelfKind kind() const { return kind_; }
    void setShelf(const HomeShelf& shelf);
    QString title() const;
    ShelfRowView* row() const { return row_; }

private:
    HomeShelfKind kind_;
    QLabel* title_;
    QPushButton* seeAll_;
    ShelfRowView* row_;
};

} // namespace quelm
