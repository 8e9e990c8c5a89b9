#pragma once

// Stands in for the games grid until its cover tiles and the selected-game panel are built: the shelf
// of the Games or Favorites section as a list view over the shelf's games (so 10,000 games cost only
// the tiles in sight), each tile named by its game's title, the selection drawn from the screen's state
// and kept in view. A click on a tile selects it; a click on the selected tile opens it.

#include "bigpicture/BigPictureTypes.h"

#include <QAbstractListModel>
#include <QListView>
#include <QUuid>

namespace quelm {

class ArtworkStore;
class BigPictureModel;

// The games of one shelf as an item model: the title is the display text and the accessible name.
class ShelfItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { GameIdRole = Qt::UserRole + 1, ConsoleRole, FavoriteRole };
    using QAbstractListModel::QAbstractListModel;

    // Takes the shelf's games: a list with the same games in the same order only refreshes the tiles.
    void setGames(const QList<GameEntry>& games);
    const QList<GameEntry>& games() const { return games_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<GameEntry> games_;
};

class BPShelfGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kColumnSpacing = 22;
    static constexpr int kRowSpacing = 26;
    static constexpr int kPadding = 16;

    BPShelfGrid(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent = nullptr);

    // Reads the shelf, the selection and the running games again; keeps the selected tile in sight.
    void refresh(const Selection& selection);
    ShelfItemModel* shelfModel() const { return items_; }
    // The tile size at the current width and column count.
    QSize tileSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateColumns();
    void tapped(const QModelIndex& index);

    BigPictureModel& model_;
    ArtworkStore* artwork_;
    ShelfItemModel* items_;
    QString shelfId_;
    int position_ = -1;
};

} // namespace quelm
