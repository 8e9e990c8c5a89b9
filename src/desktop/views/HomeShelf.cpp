/*
 * Shows one Home shelf as a sideways row of painted cover tiles. ShelfModel holds the shelf's game
 * places and hands each row's game out as the library has it now. ShelfTileDelegate reads the
 * view's hover, library and artwork state to paint each tile through the shared cover tile
 * painter. ShelfRowView configures the list as a single non-wrapping left-to-right row and re-asks
 * for covers whenever the tiles in sight may change. ShelfSection puts a title and a "See all"
 * button above that row and passes each new shelf down to it.
 */
#include "desktop/views/HomeShelf.h"
#include "ui/views/AccessibleItemView.h"

#include "desktop/CoverTileModel.h"
#include "desktop/views/CoverTile.h"
#include "desktop/views/HomeParts.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/NotificationCenter.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace quelm {

// ---- ShelfModel -------------------------------------------------------------------------------------

void ShelfModel::setGames(const GamePlaces& games) {
    // Redrawing instead of resetting keeps the selection and current index, and keeps the
    // modelReset handler in the view from clearing the hovered game.
    if (games.sameGames(games_)) {
        // The same games in the same order: their tiles are only drawn again.
        games_ = games;
        // With no rows there is nothing to redraw, and index(0) to index(-1) would not be a valid
        // range.
        if (!games_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(games_.size()) - 1));
        return;
    }
    // The reset brackets the assignment, so attached views drop their old rows before the games
    // change.
    beginResetModel();
    games_ = games;
    endResetModel();
}

QVariant ShelfModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, which is out of range, so it gets a null game and an empty
    // QVariant.
    const GameEntry* g = game(index.row());
    if (!g) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return g->title.toString();
    case Qt::AccessibleDescriptionRole: return tileStatusText(*g);
    default: return {};
    }
}

// ---- Delegate ---------------------------------------------------------------------------------------

class ShelfTileDelegate : public QStyledItemDelegate {
public:
    explicit ShelfTileDelegate(ShelfRowView& view)
        : QStyledItemDelegate(&view),
          view_(view) {}

    // The cell takes in the gap, so with zero spacing the tiles sit kGap apart: 160 + 30 = 190
    // points per cell, and the tile height plus 12 above and below.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {ShelfRowView::kTileWidth + ShelfRowView::kGap,
                int(std::ceil(coverTileHeight(ShelfRowView::kTileWidth))) + 2 * ShelfRowView::kVertical};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const GameEntry* game = view_.model_.game(index.row());
        // The stores are held through QPointers, so once the library or the artwork is gone the
        // tile is simply not drawn.
        if (!game || !view_.artwork_ || !view_.library_) return;
        CoverTileState state;
        // Hover is all or nothing here: 1 for the hovered game, 0 for the rest.
        state.hover = view_.hovered_ == game->id ? 1 : 0;
        state.running = view_.library_->sessions().running().contains(game->id);
        state.status = tileStatusText(*game);
        state.disc = gameDiscText(*view_.library_, *game);
        // The tile rectangle comes from the view, not option.rect, so it sits kVertical down in
        // its cell and leaves the gap free on the right.
        const QRectF tile = view_.tileRect(index.row());
        paintCoverTile(*painter, tile, *game, *view_.artwork_, state);
        // The ring needs both the item's focus and the view's focus, so the current tile loses its
        // ring once focus leaves the row.
        if (option.state & QStyle::State_HasFocus && view_.hasFocus()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // Pushed out 4 points with its corner grown by the same 4, so the ring follows the
            // cover's rounding at an even distance.
            strokeContinuousRoundedRectInside(*painter, coverBlockRect(tile).adjusted(-4, -4, 4, 4),
                                              CoverTileMetrics::kCorner + 4, QPen(Palette::blue(), 2));
            painter->restore();
        }
    }

private:
    ShelfRowView& view_;
};

// ---- ShelfRowView -----------------------------------------------------------------------------------

ShelfRowView::ShelfRowView(LibraryStore& library, AppState& appState, ArtworkStore& artwork,
                           std::function<void(const GameEntry&)> openSettings, QWidget* parent)
    : CoverTileList(parent),
      library_(&library),
      appState_(&appState),
      artwork_(&artwork),
      openSettings_(std::move(openSettings)),
      model_(this) {
    setObjectName(QStringLiteral("ShelfRow"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    // Every cell is the delegate's one fixed size, so the view can lay rows out without asking
    // each one.
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(kHorizontal, 0, kHorizontal, 0);
    setModel(&model_);
    setItemDelegate(new ShelfTileDelegate(*this));
    // Matches the delegate's cell height, so the row is exactly one tile tall.
    setFixedHeight(int(std::ceil(coverTileHeight(kTileWidth))) + 2 * kVertical);
    // After a reset the hovered game may no longer be on the shelf, and other tiles may now be in
    // sight.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        hovered_.reset();
        queueSightRefresh();
    });
    // For assistive tools a game opens its page, as a click does, and has its tile's menu.
    ItemViewAccess access;
    access.open = [this](const QModelIndex& index) {
        if (const GameEntry* game = model_.game(index.row()); game && appState_) appState_->openGame(game->id);
    };
    access.showMenu = [this](const QModelIndex& index) {
        // Keyboard and assistive requests open the menu at the centre of the tile, since there is
        // no pointer position to use.
        popUpTileMenu(index.row(), tileRect(index.row()).center().toPoint());
    };
    setAccessibleItems(this, std::move(access));
    // Loaded covers and starting or stopping games change the tiles' look, so the viewport is
    // redrawn.
    connect(&artwork, &ArtworkStore::coversChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&library.sessions(), &PlaySessions::runningChanged, viewport(), qOverload<>(&QWidget::update));
}

QSize ShelfRowView::sizeHint() const { return {640, height()}; }

void ShelfRowView::setGames(const GamePlaces& games) {
    model_.setGames(games);
    // The number of games is given as the row's accessible description.
    setAccessibleDescription(QString::number(games.size()));
}

QRectF ShelfRowView::tileRect(int row) const {
    const QRect cell = visualRect(model_.index(row));
    // Only the tile part of the cell: for example, a cell at x 190 gives a tile from 190 to 350,
    // starting 12 points below the cell's top.
    return {double(cell.left()), double(cell.top() + kVertical), double(kTileWidth), coverTileHeight(kTileWidth)};
}

const GameEntry* ShelfRowView::tileGame(int row) const { return model_.game(row); }

void ShelfRowView::openTile(const GameEntry& game) {
    if (appState_) appState_->openGame(game.id);
}

void ShelfRowView::playTile(const GameEntry& game) {
    if (library_) library_->launches().launch(game);
}

void ShelfRowView::tileSettings(const GameEntry& game) {
    if (openSettings_) openSettings_(game);
}

void ShelfRowView::setHoveredGame(std::optional<QUuid> id) {
    if (id == hovered_) return;
    hovered_ = id;
    // Hovering a game tints the window's glow with that game's accent. Clearing the hover leaves
    // the glow as it is, and an id the library no longer knows sets nothing.
    if (id && appState_ && library_)
        if (const std::optional<GameEntry> game = library_->game(*id)) appState_->setGlow(heroAccent(*game));
    viewport()->update();
}

QMenu* ShelfRowView::tileMenu(int row, QWidget* parent) {
    const GameEntry* game = model_.game(row);
    if (!game || !library_ || !artwork_) return nullptr;
    // The open action holds its own QPointer, so choosing it after AppState is gone does nothing.
    QPointer<AppState> state = appState_;
    return coverTileContextMenu(
        *game, *library_, *artwork_,
        [state](const QUuid& id) {
            if (state) state->openGame(id);
        },
        openSettings_, parent);
}

void ShelfRowView::resizeEvent(QResizeEvent* event) {
    CoverTileList::resizeEvent(event);
    // Resizing, scrolling, showing and hiding all change which tiles are in sight, so each of them
    // queues the same refresh.
    queueSightRefresh();
}

void ShelfRowView::scrollContentsBy(int dx, int dy) {
    CoverTileList::scrollContentsBy(dx, dy);
    queueSightRefresh();
}

void ShelfRowView::showEvent(QShowEvent* event) {
    CoverTileList::showEvent(event);
    queueSightRefresh();
}

void ShelfRowView::hideEvent(QHideEvent* event) {
    CoverTileList::hideEvent(event);
    queueSightRefresh();
}

// Works in whole cells: with an offset of 400, a viewport 600 wide and 190-point cells, first = 2
// and last = min(n − 1, 1000 / 190 = 5). An empty shelf gives 0..−1, which is an empty range.
std::pair<int, int> ShelfRowView::rowsInSight() const {
    const int cell = kTileWidth + kGap;
    const int first = std::max(0, horizontalOffset() / cell);
    const int last = std::min(int(model_.games().size()) - 1, (horizontalOffset() + viewport()->width()) / cell);
    return {first, last};
}

void ShelfRowView::wheelEvent(QWheelEvent* event) {
    // A sideways swipe scrolls the shelf; an up-and-down one goes to the page around it.
    if (std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y())) {
        CoverTileList::wheelEvent(event);
        return;
    }
    // An ignored wheel event propagates to the parent widget, so the surrounding scroll area
    // scrolls the page.
    event->ignore();
}

// ---- ShelfSection -----------------------------------------------------------------------------------

ShelfSection::ShelfSection(HomeShelfKind kind, LibraryStore& library, AppState& appState, ArtworkStore& artwork,
                           std::function<void(const GameEntry&)> openSettings, QWidget* parent)
    : QWidget(parent),
      kind_(kind) {
    setObjectName(QStringLiteral("ShelfSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    title_ = plainLabel(QString(), Fonts::rounded(22, QFont::Black), Palette::nearWhite(), false, this);
    title_->setObjectName(QStringLiteral("title"));
    // Baseline alignment lines the large title and the smaller "See all" up on one text line.
    header->addWidget(title_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    seeAll_ =
        plainTextButton(localized(QStringLiteral("See all")), Fonts::style(TextStyle::body), Palette::grey(), this);
    seeAll_->setObjectName(QStringLiteral("seeAll"));
    QPointer<AppState> state(&appState);
    // "See all" always opens the Games tab, whatever the shelf's kind.
    connect(seeAll_, &QPushButton::clicked, this, [state] {
        if (state) state->setTab(AppTab::games);
    });
    header->addWidget(seeAll_, 0, Qt::AlignBaseline);
    column->addLayout(header);
    row_ = new ShelfRowView(library, appState, artwork, std::move(openSettings), this);
    column->addWidget(row_);
}

QString ShelfSection::title() const { return title_->text(); }

void ShelfSection::setShelf(const HomeShelf& shelf) {
    title_->setText(shelf.title);
    // The row takes the shelf's title as its accessible name, so assistive tools name the row
    // along with its heading.
    row_->setAccessibleName(shelf.title);
    row_->setGames(shelf.games);
}

} // namespace quelm
