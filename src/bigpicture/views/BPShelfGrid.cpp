/*
 * Shows one shelf's games as a wrapping icon-mode list view. ShelfItemModel holds the shelf's
 * GameEntry list and serves title, console name, id and favourite flag by role. TileDelegate
 * paints each visible tile from that list together with the BigPictureModel's state, and
 * BPShelfGrid ties the two together. refresh pushes the games in and scrolls when the shelf or
 * position changed; resizes recompute the column count into the shared state before resetting the
 * grid size. Clicks either move the shelf's position or open the selected game.
 */
#include "bigpicture/views/BPShelfGrid.h"

#include "bigpicture/BigPictureModel.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "ui/Palette.h"
#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace quelm {

// =====================================================================================================
// The item model
// =====================================================================================================

void ShelfItemModel::setGames(const QList<GameEntry>& games) {
    // The store hands the same shared list until the library changes.
    if (games.constData() == games_.constData() && games.size() == games_.size()) return;
    // Same length but a different buffer: the ids are compared pairwise, and any length change or
    // mismatch means rows were added, removed or reordered.
    bool sameGames = games.size() == games_.size();
    for (qsizetype i = 0; sameGames && i < games.size(); ++i) sameGames = games[i].id == games_[i].id;
    // A reset makes every view drop its rows and item layout, so it is kept for lists whose row
    // identities differ.
    if (!sameGames) {
        beginResetModel();
        games_ = games;
        endResetModel();
        return;
    }
    // Same ids in the same order keep the rows and repaint them all, which is enough when only
    // entries' fields changed.
    games_ = games;
    // Guarded because an empty list has no valid first and last index to report.
    if (!games_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(games_.size()) - 1));
}

// A flat list: only the invisible root has rows.
int ShelfItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(games_.size()); }

QVariant ShelfItemModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indexes get an empty QVariant.
    if (!index.isValid() || index.row() >= games_.size()) return {};
    const GameEntry& game = games_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return game.title;
    case Qt::AccessibleDescriptionRole:
    // A console id that Console::find does not know is shown as it is.
    case ConsoleRole: {
        const std::optional<Console> console = Console::find(game.consoleID);
        return console ? console->name : game.consoleID;
    }
    case GameIdRole: return game.id;
    case FavoriteRole: return game.isFavorite();
    default: return {};
    }
}

// =====================================================================================================
// The tiles
// =====================================================================================================

namespace {

// Paints from the grid's own game list rather than through data roles, and reads selection and
// running games from the BigPictureModel at paint time, so a viewport update is enough to show a
// new focus.
class TileDelegate final : public QStyledItemDelegate {
public:
    TileDelegate(BigPictureModel& model, ArtworkStore* artwork, BPShelfGrid* grid)
        : QStyledItemDelegate(grid),
          model_(model),
          artwork_(artwork),
          grid_(grid) {}

    // Every item reports the grid's current tile size, in line with the uniform item sizes and the
    // grid size set in updateColumns.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return grid_->tileSize(); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ShelfItemModel* items = grid_->shelfModel();
        // A row past the end of the list draws nothing.
        if (index.row() >= items->games().size()) return;
        const GameEntry& game = items->games()[index.row()];
        const BigPictureState& s = model_.state();
        const std::optional<Selection> selection = model_.selection();
        // Only the pad's selection is ringed, and not while the top bar has focus or the picker is
        // open; the view's own selection is disabled.
        const bool selected = !s.topFocus && !s.picker && selection && selection->position == index.row();
        const bool running = model_.library().running().contains(game.id);

        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The cell holds the tile, its title below, and half the spacing on each side.
        const QRectF cell = QRectF(option.rect)
                                .adjusted(BPShelfGrid::kColumnSpacing / 2.0, 0, -BPShelfGrid::kColumnSpacing / 2.0,
                                          -BPShelfGrid::kRowSpacing);
        // The 26 points under the tile hold the title label.
        const QRectF tile = cell.adjusted(0, 0, 0, -26);
        const QPainterPath shape = continuousRoundedRect(tile, 14);
        const QImage cover = artwork_ ? artwork_->covers().value(game.id) : QImage();
        if (!cover.isNull()) {
            p->setClipPath(shape);
            // The cover fills the tile and is centred, with the overflow cut by the rounded clip:
            // a 300×300 cover on a 178×263 tile scales to 263×263, losing 42.5 px on each side.
            const QSizeF fill = QSizeF(cover.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
            p->drawImage(QRectF(tile.center().x() - fill.width() / 2, tile.center().y() - fill.height() / 2,
                                fill.width(), fill.height()),
                         cover);
            // Clipping ends here, so the heart, badge, ring and label below are not cut to the
            // tile's shape.
            p->setClipping(false);
        } else {
            // The placeholder: the console maker's colour fading out, drawn once per colour and size.
            const std::optional<Console> console = Console::find(game.consoleID);
            // A console Console::find does not know falls back to blue.
            const QColor tint = console ? color(console->maker) : Palette::blue();
            paintCachedShape(*p, tile, QStringLiteral("BPShelfGrid.placeholder.") + tint.name(),
                             [tint](QPainter& painter, const QRectF& r) {
                                 QColor from = tint;
                                 from.setAlphaF(0.55f);
                                 QLinearGradient gradient(r.topLeft(), r.bottomRight());
                                 gradient.setColorAt(0, from);
                                 gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.05f));
                                 painter.setRenderHint(QPainter::Antialiasing);
                                 painter.fillPath(continuousRoundedRect(r, 14), gradient);
                             });
            const QFont font = Fonts::rounded(15, QFont::Bold);
            // Elided to the tile width less 24, leaving 12 on each side of the centred title.
            const QString title = QFontMetrics(font).elidedText(game.title, Qt::ElideRight, int(tile.width()) - 24);
            drawPreparedText(*p, tile, Qt::AlignHCenter, font, Palette::nearWhite(), title);
        }
        if (game.isFavorite())
            drawSymbol(*p, QStringLiteral("heart.fill"), QRectF(tile.right() - 34, tile.top() + 8, 26, 26), 16,
                       Palette::red());
        if (running) {
            // The badge sits at the tile's bottom-left corner, 8 points in.
            const QRectF badge(tile.left() + 8, tile.bottom() - 30, 78, 22);
            fillCapsule(*p, badge, Palette::green());
            drawPreparedText(*p, badge, Qt::AlignHCenter, Fonts::system(11, QFont::Black), Palette::nearBlack(),
                             QStringLiteral("PLAYING"));
        }
        // The ring is drawn after the contents so it lies over the cover.
        if (selected) paintFocusRing(*p, tile, true, false);
        const QFont font = Fonts::system(13, selected ? QFont::Bold : QFont::Medium);
        // The label spans the whole cell, 6 points under the tile, and is elided to that width.
        const QRectF label(cell.left(), tile.bottom() + 6, cell.width(), 20);
        drawPreparedText(*p, label, Qt::AlignHCenter, font, selected ? Palette::nearWhite() : Palette::grey(),
                         QFontMetrics(font).elidedText(game.title, Qt::ElideRight, int(label.width())));
        // Restores antialiasing and clip state for the next item painted with the same painter.
        p->restore();
    }

private:
    BigPictureModel& model_;
    ArtworkStore* artwork_;
    BPShelfGrid* grid_;
};

} // namespace

// =====================================================================================================
// The grid
// =====================================================================================================

BPShelfGrid::BPShelfGrid(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent)
    : QListView(parent),
      model_(model),
      artwork_(artwork),
      items_(new ShelfItemModel(this)) {
    setObjectName(QStringLiteral("gamesGrid"));
    setAccessibleName(localized(QStringLiteral("Games")));
    setModel(items_);
    setItemDelegate(new TileDelegate(model, artwork, this));
    // Icon mode, left-to-right wrapping and uniform sizes turn the list into a grid; batched
    // layout handles 200 items per pass, so a large library does not stall the first show.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    // The gaps live inside each cell, which TileDelegate insets by the column and row spacing.
    setSpacing(0);
    // Without a view selection or keyboard focus, the only selection is the model's, which the pad
    // drives.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // With the bars hidden, refresh's scrollTo keeps the selected tile in sight.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewportMargins(kPadding, kPadding, kPadding, kPadding);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Clicks route to tapped, which decides between moving the selection and opening the game.
    connect(this, &QAbstractItemView::clicked, this, &BPShelfGrid::tapped);
    // Covers arriving later repaint the viewport; tiles fetch their covers only at paint time.
    if (artwork_) connect(artwork_, &ArtworkStore::coversChanged, viewport(), qOverload<>(&QWidget::update));
}

// Worked through for a 1000-pixel viewport with 4 columns: cell 999/4 = 249, tile 227 wide, 302+26
// = 328 high, returned as 249×354.
QSize BPShelfGrid::tileSize() const {
    // At least one column, so the division below never sees zero.
    const int cols = std::max(model_.state().gridColumns, 1);
    const int width = std::max(1, viewport()->width());
    // A pixel to spare, or the view wraps the last column onto the next row.
    const int cell = std::max(10, (width - 1) / cols);
    const int tileWidth = cell - kColumnSpacing;
    const int tileHeight = int(tileWidth * 4.0 / 3.0) + 26;
    return {cell, tileHeight + kRowSpacing};
}

void BPShelfGrid::updateColumns() {
    // Tiles of about 200 points at the medium cover size.
    const int width = viewport()->width();
    // Worked through for a 1000-pixel viewport: (1000+22)/(200+22) = 4 columns.
    const int cols = std::max(1, (width + kColumnSpacing) / (200 + kColumnSpacing));
    // Notifies only on a change, so a resize that keeps the column count leaves the model alone.
    if (cols != model_.state().gridColumns) {
        model_.mutableState().gridColumns = cols;
        model_.notify();
    }
    // Set after the state update because tileSize reads gridColumns, and set every time because
    // the tile width follows the width even when the count stays.
    setGridSize(tileSize());
}

void BPShelfGrid::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so the viewport already has its new width when the columns are
    // counted.
    QListView::resizeEvent(event);
    updateColumns();
}

void BPShelfGrid::refresh(const Selection& selection) {
    items_->setGames(selection.shelf.games);
    // Compared before the stored shelf and position are overwritten.
    const bool moved = selection.shelf.id != shelfId_ || selection.position != position_;
    shelfId_ = selection.shelf.id;
    position_ = selection.position;
    // Repaints every time, since focus and the running badges are read from the model while
    // painting.
    viewport()->update();
    // Scrolls only when the shelf or position moved, so a refresh for any other state change
    // leaves the scroll where it is.
    if (moved) scrollTo(items_->index(selection.position), QAbstractItemView::PositionAtCenter);
}

void BPShelfGrid::tapped(const QModelIndex& index) {
    const std::optional<Selection> selection = model_.selection();
    // Without a selection, or for a click on empty space, nothing changes.
    if (!selection || !index.isValid()) return;
    BigPictureState& s = model_.mutableState();
    // Clearing the top bar's focus hands the pad focus to the grid.
    s.topFocus.reset();
    // A tap on the selected tile opens its game; a tap on any other tile makes it the shelf's
    // position, kept per shelf id.
    if (index.row() == selection->position) {
        model_.openGame(selection->game);
    } else {
        s.itemIndex[selection->shelf.id] = index.row();
    }
    // One notify covers both the focus change and the new position or opened game.
    model_.notify();
}

} // namespace quelm
