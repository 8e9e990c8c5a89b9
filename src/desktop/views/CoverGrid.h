#pragma once

// The Games tab's grid of cover tiles: its rows (GamesGridModel), its geometry (GridMetrics), the item
// view (CoverGridView) and the delegate that paints a tile (CoverTileDelegate).

#include "desktop/views/CoverTile.h"
#include "library/GameEntry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUuid>
#include <optional>
#include <utility>

class QMenu;
class QVariantAnimation;

namespace quelm {

class GamesView;
class LibraryStore;

// The rows of the grid: the header (row 0), one row per visible game, and the bottom inset (last row).
class GamesGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { GameRole = Qt::UserRole + 1, KindRole };
    enum class Kind { header, game, footer };

    GamesGridModel(LibraryStore& library, QObject* parent = nullptr);

    // The games shown, as positions in the library's games; resets the rows when they differ.
    void setRows(const QList<qsizetype>& rows);
    const QList<qsizetype>& rows() const { return rows_; }
    Kind kind(int row) const;
    // The game of a game row.
    const GameEntry* game(int row) const;
    // The row of a game id; -1 when it is not shown.
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    LibraryStore& library_;
    QList<qsizetype> rows_;
};

// The grid's geometry for the width it has: columns of 170 to 210 points, 34 apart, rows 38 apart.
struct GridMetrics {
    // The grid's side insets, the space under its last row and under the tab's header.
    static constexpr int kSideInset = 56;
    static constexpr int kBottomInset = 48;
    static constexpr int kRegionSpacing = 22;
    static constexpr double kMinColumn = 170;
    static constexpr double kMaxColumn = 210;
    static constexpr double kColumnGap = 34;
    static constexpr double kRowGap = 38;

    int columns = 1;
    int columnWidth = 170;
    int width = 0; // the available width
    int tileHeight = 0;
    static GridMetrics forWidth(int width);
    // The width of the cell of a column: the tile and the gap after it; the last column takes the rest.
    int cellWidth(int column) const;
    int cellHeight() const { return tileHeight + int(kRowGap); }
};

// The grid of cover tiles: an item view over GamesGridModel whose header row holds the tab's header
// widget. It paints one tile per visible game row, follows the pointer (hover look, Play and settings
// buttons, tooltips), opens a game on a click or Return, shows a tile's menu on a right click or the
// Menu key, takes an image dropped on a tile as its new cover and any other drop as an import, and asks
// the artwork store for the covers of the tiles that come into sight (cancelling those that leave).
class CoverGridView : public CoverTileList {
    Q_OBJECT
public:
    CoverGridView(GamesView& games, GamesGridModel& model, QWidget* header, QWidget* parent = nullptr);

    const GridMetrics& metrics() const { return metrics_; }
    // The tile rectangle of a game row, in viewport coordinates.
    QRectF tileRect(int row) const override;
    std::optional<QUuid> dropTargetGame() const { return dropTarget_; }
    // Hover and drop target as the pointer would set them (tests and renders).
    void setHoveredGame(std::optional<QUuid> id) override;
    void setDropTargetGame(std::optional<QUuid> id) {
        dropTarget_ = id;
        viewport()->update();
    }
    double hoverProgress(const QUuid& id) const { return hoverProgress_.value(id, 0); }
    // The game rows intersecting the viewport now.
    std::pair<int, int> rowsInSight() const override;
    void relayout();
    // The tile's menu for a game row; the caller owns it.
    QMenu* tileMenu(int row, QWidget* parent) override;

protected:
    const GameEntry* tileGame(int row) const override;
    ArtworkStore* tileArtwork() const override;
    // The running badges pulse while one is in sight.
    void sightRefreshed() override;
    double tileHover(const QUuid& id) const override { return hoverProgress(id); }
    bool pointsAtAction(int row, const QPointF& point) const override;
    void openTile(const GameEntry& game) override;
    void playTile(const GameEntry& game) override;
    void tileSettings(const GameEntry& game) override;

    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void doItemsLayout() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void placeHeader();
    void animateHover(const QUuid& id, double to);

    GamesView& games_;
    GamesGridModel& model_;
    QWidget* header_;
    // The header's height the rows were last laid out under: the tiles start below it.
    int laidHeaderHeight_ = -1;
    GridMetrics metrics_;
    std::optional<QUuid> hovered_;
    std::optional<QUuid> dropTarget_;
    QHash<QUuid, double> hoverProgress_;
    QHash<QUuid, QPointer<QVariantAnimation>> hoverAnimations_;
    QVariantAnimation* pulse_ = nullptr;
    double pulseValue_ = 1;
    friend class CoverTileDelegate;
};

// Draws a game row as a cover tile.
class CoverTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CoverTileDelegate(CoverGridView& view, GamesView& games);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CoverGridView& view_;
    GamesView& games_;
};

} // namespace quelm
