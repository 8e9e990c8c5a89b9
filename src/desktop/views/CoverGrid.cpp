/*
 * Backs the Games tab's cover grid. GamesGridModel maps row 0 to the header, rows 1 to n to
 * positions in the library's games, and row n+1 to the bottom inset. GridMetrics derives the
 * columns and tile size from the viewport width, and the delegate reads those metrics to size rows
 * and paint each game row as a tile. The view lays the rows out in a wrapping left-to-right flow,
 * keeps the header widget over row 0, animates hover with springs, pulses running badges in sight,
 * and routes drops and tooltips. resizeEvent must set metrics_ before any layout runs, because the
 * delegate reads the view's metrics_, hover progress and pulseValue_ while painting.
 */
#include "desktop/views/CoverGrid.h"

#include "desktop/CoverTileModel.h"
#include "desktop/PathPresence.h"
#include "desktop/views/CoverTile.h"
#include "desktop/views/GamesView.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "platform/NotificationCenter.h"
#include "ui/DropRules.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleItemView.h"
#include "ui/views/Theme.h"
#include "ui/views/WindowBackdrop.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

// =====================================================================================================
// Model
// =====================================================================================================

GamesGridModel::GamesGridModel(LibraryStore& library, QObject* parent)
    : QAbstractListModel(parent),
      library_(library) {}

void GamesGridModel::setRows(const QList<qsizetype>& rows) {
    // An equal list skips the reset, which would otherwise clear the hover and queue a sight
    // refresh through the modelReset handler.
    if (rows == rows_) return;
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// With 3 games there are 5 rows: row 0 is the header, rows 1 to 3 are games, and row 4 is the
// footer.
GamesGridModel::Kind GamesGridModel::kind(int row) const {
    if (row <= 0) return Kind::header;
    if (row > rows_.size()) return Kind::footer;
    return Kind::game;
}

const GameEntry* GamesGridModel::game(int row) const {
    if (kind(row) != Kind::game) return nullptr;
    // The model row is one past its index in rows_ because of the header row.
    const qsizetype at = rows_[row - 1];
    // A stored position past the end of the library's games gives null rather than an out-of-range
    // read.
    return at < library_.games().size() ? &library_.games()[at] : nullptr;
}

int GamesGridModel::rowOf(const QUuid& id) const {
    const std::optional<qsizetype> at = library_.index(id);
    if (!at) return -1;
    const qsizetype i = rows_.indexOf(*at);
    // The index in rows_ is shifted by one for the header row.
    return i < 0 ? -1 : int(i) + 1;
}

// The header and footer rows are always present, so an empty game list still has 2 rows.
int GamesGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()) + 2; }

QVariant GamesGridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (role == KindRole) return int(kind(row));
    const GameEntry* g = game(row);
    if (!g) {
        // The header row gives "Games" as its display and accessible text; the footer row has no
        // data.
        if (kind(row) == Kind::header && (role == Qt::AccessibleTextRole || role == Qt::DisplayRole))
            return localized(QStringLiteral("Games"));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return g->title.toString();
    case Qt::AccessibleDescriptionRole: return tileStatusText(*g);
    case GameRole: return g->id;
    default: return {};
    }
}

Qt::ItemFlags GamesGridModel::flags(const QModelIndex& index) const {
    // The header and footer rows can be neither enabled nor selected, so selection and the current
    // item land only on games.
    if (kind(index.row()) != Kind::game) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// =====================================================================================================
// Geometry
// =====================================================================================================

GridMetrics GridMetrics::forWidth(int width) {
    GridMetrics m;
    // One pixel short of the width: the view's flow wraps an item that reaches the last pixel.
    m.width = std::max(1, width - 1);
    // For a viewport 800 wide, m.width is 799 and (799 + 34) / (170 + 34) floors to 4 columns.
    m.columns = std::max(1, int(std::floor((m.width + kColumnGap) / (kMinColumn + kColumnGap))));
    // Continuing the example, (799 - 3 * 34) / 4 = 174.25, so columns are 174 wide.
    const double share = (m.width - kColumnGap * (m.columns - 1)) / m.columns;
    // The share is clamped to 1..210. For a width of 300 there is 1 column with a share of 299,
    // which is held to 210.
    m.columnWidth = int(std::floor(std::clamp(share, 1.0, kMaxColumn)));
    m.tileHeight = int(std::ceil(coverTileHeight(m.columnWidth)));
    return m;
}

int GridMetrics::cellWidth(int column) const {
    const int full = columnWidth + int(kColumnGap);
    if (column < columns - 1) return full;
    // Continuing the example, full is 208 and the last cell takes 799 - 3 * 208 = 175. The cells
    // then add up to exactly 799, so the flow wraps after the last column.
    return std::max(columnWidth, width - (columns - 1) * full);
}

// =====================================================================================================
// Delegate
// =====================================================================================================

CoverTileDelegate::CoverTileDelegate(CoverGridView& view, GamesView& games)
    : QStyledItemDelegate(&view),
      view_(view),
      games_(games) {}

QSize CoverTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const GridMetrics& m = view_.metrics();
    switch (GamesGridModel::Kind(index.data(GamesGridModel::KindRole).toInt())) {
    // The header row spans the full width and reserves the header widget's height plus the spacing
    // below it.
    case GamesGridModel::Kind::header: return {m.width, games_.headerHeight(m.width) + GridMetrics::kRegionSpacing};
    case GamesGridModel::Kind::footer: return {m.width, GridMetrics::kBottomInset};
    // The header takes a whole line alone and game rows start at 1, so (row - 1) % columns is the
    // game's column on its line.
    case GamesGridModel::Kind::game: return {m.cellWidth((index.row() - 1) % m.columns), m.cellHeight()};
    }
    return {};
}

void CoverTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GameEntry* game = games_.model()->game(index.row());
    // Only game rows are painted here; the header is a real widget placed over row 0, and the
    // footer is empty space.
    if (!game) return;
    CoverTileState state;
    state.hover = view_.hoverProgress(game->id);
    state.dropTarget = view_.dropTargetGame() == game->id;
    state.running = games_.library().sessions().running().contains(game->id);
    state.missing = games_.presence().isMissing(game->path.toString());
    // The pulse value is shared by the view so every running tile pulses in step.
    state.pulse = view_.pulseValue_;
    state.status = tileStatusText(*game);
    state.disc = gameDiscText(games_.library(), *game);
    // The tile is columnWidth wide and not cellWidth wide, so the gap to the right of the cell
    // stays empty; it also sits kLift below the cell's top.
    const QRectF tile(option.rect.left(), option.rect.top() + CoverTileMetrics::kLift, view_.metrics().columnWidth,
                      view_.metrics().tileHeight);
    paintCoverTile(*painter, tile, *game, games_.artwork(), state);
    // The focus ring is drawn only while the grid itself has focus, 4 pixels outside the cover
    // block.
    if (option.state & QStyle::State_HasFocus && view_.hasFocus()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        strokeContinuousRoundedRectInside(*painter, coverBlockRect(tile).adjusted(-4, -4, 4, 4),
                                          CoverTileMetrics::kCorner + 4, QPen(Palette::blue(), 2));
        painter->restore();
    }
}

// =====================================================================================================
// Grid view
// =====================================================================================================

CoverGridView::CoverGridView(GamesView& games, GamesGridModel& model, QWidget* header, QWidget* parent)
    : CoverTileList(parent),
      games_(games),
      model_(model),
      header_(header) {
    setObjectName(QStringLiteral("CoverGrid"));
    setAccessibleName(localized(QStringLiteral("Games")));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAutoFillBackground(false);
    WindowBackdrop::paintBehind(*this, games.stores().backdrop);
    // The viewport paints every pixel it is asked for (the window's background, then the tiles), so
    // nothing behind it is painted for a frame. Scrolling repaints it whole (scrollContentsBy): the
    // background stays where the window has it while the tiles move.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The always-shown vertical scrollbar is subtracted from the right margin, so the right side's
    // total space stays near kSideInset.
    setViewportMargins(GridMetrics::kSideInset, 0, GridMetrics::kSideInset - verticalScrollBar()->sizeHint().width(),
                       0);
    setModel(&model);
    setItemDelegate(new CoverTileDelegate(*this, games));
    // The header becomes a child of the viewport so placeHeader can move it with the scrolled
    // rows.
    header_->setParent(viewport());
    header_->show();
    // For assistive tools: the header in its row's place, then one item per game that opens its page,
    // with its tile's menu.
    ItemViewAccess access;
    access.open = [this](const QModelIndex& index) {
        if (const GameEntry* game = model_.game(index.row())) games_.openGame(game->id);
    };
    access.showMenu = [this](const QModelIndex& index) {
        popUpTileMenu(index.row(), tileRect(index.row()).center().toPoint());
    };
    access.isItem = [this](const QModelIndex& index) { return model_.kind(index.row()) == GamesGridModel::Kind::game; };
    access.rowWidget = [this](const QModelIndex& index) -> QWidget* {
        return model_.kind(index.row()) == GamesGridModel::Kind::header ? header_ : nullptr;
    };
    setAccessibleItems(this, std::move(access));
    // A change of the header's rows (a line shown, chips wrapping) lays the grid out again.
    header_->installEventFilter(this);
    // After a reset the hovered game may no longer be shown, so the hover is dropped and the
    // covers in sight are looked up again.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        hovered_.reset();
        queueSightRefresh();
    });
}

QRectF CoverGridView::tileRect(int row) const {
    const QRect cell = visualRect(model_.index(row));
    // This matches the rectangle the delegate paints, so hit tests agree with what is drawn.
    return {double(cell.left()), double(cell.top()) + CoverTileMetrics::kLift, double(metrics_.columnWidth),
            double(metrics_.tileHeight)};
}

void CoverGridView::setHoveredGame(std::optional<QUuid> id) {
    if (id == hovered_) return;
    // The previous game's hover animates back to 0 while the new one animates towards 1.
    if (hovered_) animateHover(*hovered_, 0);
    hovered_ = id;
    if (id) {
        animateHover(*id, 1);
        if (const std::optional<GameEntry> game = games_.library().game(*id)) {
            const std::optional<Console> console = Console::find(game->consoleID);
            // The window glow takes the console maker's colour, or grey when the console is
            // unknown. Clearing the hover leaves the glow as it was.
            games_.appState().setGlow(console ? color(console->maker) : QColor(Qt::gray));
        }
    }
    viewport()->update();
}

void CoverGridView::animateHover(const QUuid& id, double to) {
    // A running animation for the same game is stopped, and the new one starts from the current
    // progress so the look does not jump.
    if (auto old = hoverAnimations_.take(id)) old->stop();
    const double from = hoverProgress_.value(id, 0);
    // With motion off, or with nothing to change, the end value is set at once. A zero is removed,
    // so the hash only holds games with some hover.
    if (!Motion::enabled() || from == to) {
        if (to == 0)
            hoverProgress_.remove(id);
        else
            hoverProgress_.insert(id, to);
        return;
    }
    // The hover look follows a spring (response 0.25 s, damping 0.75): it settles with a small overshoot.
    constexpr double kResponse = 0.25, kDamping = 0.75;
    const Motion::Curve spring = Motion::spring(kResponse, kDamping);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(int(std::lround(Motion::springDuration(kResponse, kDamping) * 1000)));
    connect(animation, &QVariantAnimation::valueChanged, this, [this, id, from, to, spring](const QVariant& v) {
        // The animation runs 0 to 1 through the spring curve and then maps into from..to. The
        // clamp allows overshoot up to 1.2; for example, 0 to 1 with a spring value of 1.1 gives
        // 1.1.
        hoverProgress_.insert(id, std::clamp(from + (to - from) * spring(v.toDouble()), 0.0, 1.2));
        viewport()->update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, id, to] {
        // A finished fade-out drops the game's entry. The animation deletes itself when stopped,
        // so it is also taken out of the hash.
        if (to == 0) hoverProgress_.remove(id);
        hoverAnimations_.remove(id);
    });
    hoverAnimations_.insert(id, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CoverGridView::relayout() {
    scheduleDelayedItemsLayout();
    placeHeader();
}

void CoverGridView::resizeEvent(QResizeEvent* event) {
    const GridMetrics next = GridMetrics::forWidth(viewport()->width());
    // Only a change of width lays the items out again; a height change just re-places the header
    // and refreshes the tiles in sight.
    const bool changed = next.width != metrics_.width;
    metrics_ = next;
    CoverTileList::resizeEvent(event);
    if (changed) scheduleDelayedItemsLayout();
    placeHeader();
    queueSightRefresh();
}

void CoverGridView::updateGeometries() {
    CoverTileList::updateGeometries();
    // The step is set again after the base class updates its geometry, so the wheel step stays at
    // 40 pixels.
    verticalScrollBar()->setSingleStep(40);
    placeHeader();
    queueSightRefresh();
}

void CoverGridView::doItemsLayout() {
    // The header height is recorded at layout time; placeHeader and eventFilter compare against it
    // to tell when the rows must be laid out again.
    laidHeaderHeight_ = games_.headerHeight(metrics_.width);
    CoverTileList::doItemsLayout();
    placeHeader();
}

bool CoverGridView::eventFilter(QObject* watched, QEvent* event) {
    // Layout requests that leave the header's height unchanged cause no new layout.
    if (watched == header_ && event->type() == QEvent::LayoutRequest &&
        games_.headerHeight(metrics_.width) != laidHeaderHeight_)
        relayout();
    return CoverTileList::eventFilter(watched, event);
}

void CoverGridView::scrollContentsBy(int dx, int dy) {
    CoverTileList::scrollContentsBy(dx, dy);
    viewport()->update();
    placeHeader();
    queueSightRefresh();
}

void CoverGridView::placeHeader() {
    if (model_.rowCount() == 0) return;
    QRect r = visualRect(model_.index(0));
    const int h = games_.headerHeight(metrics_.width);
    // Before row 0 has been laid out its rectangle is invalid, so the header goes to the content's
    // top, shifted by the scroll offset.
    if (!r.isValid()) r = QRect(0, -verticalOffset(), metrics_.width, h);
    header_->setGeometry(r.left(), r.top(), metrics_.width, h);
    // A header that grew or shrank since the rows were laid out (its chips went onto another line) moves
    // the tiles: they are laid out again, so none lies under it.
    if (h != laidHeaderHeight_) scheduleDelayedItemsLayout();
}

std::pair<int, int> CoverGridView::rowsInSight() const {
    const int games = int(model_.rows().size());
    // The pair {1, 0} has first past last, so loops over an empty grid do nothing.
    if (games == 0) return {1, 0};
    const QRect header = visualRect(model_.index(0));
    const int gridTop = header.bottom() + 1; // viewport coordinates of the first grid row
    const int cell = std::max(1, metrics_.cellHeight());
    const int firstLine = std::max(0, (0 - gridTop) / cell);
    // For example, with gridTop at -500, cells 300 high and a viewport 900 high, firstLine is 1
    // and lastLine is 4.
    const int lastLine = std::max(0, (viewport()->height() - gridTop) / cell);
    const int first = firstLine * metrics_.columns;
    // The extra line covers a partly shown row at the bottom. With 4 columns, the example gives
    // games 4 to 19, capped at the last game.
    const int last = std::min(games - 1, (lastLine + 1) * metrics_.columns - 1);
    // Game indices become model rows by skipping the header, so the example returns rows 5 to 20.
    return {first + 1, last + 1};
}

ArtworkStore* CoverGridView::tileArtwork() const { return &games_.artwork(); }

void CoverGridView::sightRefreshed() {
    bool running = false;
    // The pulse runs only while at least one running game is in sight.
    for (const QUuid& id : inSight()) running = running || games_.library().sessions().running().contains(id);
    // The pulse is created once and loops forever over 0 to 2 periods. Each step repaints only the
    // running tiles in sight, with 30 pixels of margin for the badge's glow.
    if (running && Motion::enabled() && !pulse_) {
        pulse_ = new QVariantAnimation(this);
        pulse_->setStartValue(0.0);
        pulse_->setEndValue(2 * kRunningPulsePeriod);
        pulse_->setDuration(int(2 * kRunningPulsePeriod * 1000));
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            pulseValue_ = runningPulse(v.toDouble());
            const auto [first, last] = rowsInSight();
            for (int row = first; row <= last; ++row)
                if (const GameEntry* game = model_.game(row);
                    game && games_.library().sessions().running().contains(game->id))
                    viewport()->update(tileRect(row).toAlignedRect().adjusted(-30, -30, 30, 30));
        });
        pulse_->start();
    } else if (!running && pulse_) {
        pulse_->stop();
        pulse_->deleteLater();
        pulse_ = nullptr;
        pulseValue_ = 1;
    }
}

void CoverGridView::paintEvent(QPaintEvent* event) { CoverTileList::paintEvent(event); }

QModelIndex CoverGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    // With no game current, any move goes to the first game row, or nowhere when no games are
    // shown.
    if (!current.isValid() || model_.kind(current.row()) != GamesGridModel::Kind::game)
        return model_.rows().isEmpty() ? QModelIndex() : model_.index(1);
    QModelIndex next = CoverTileList::moveCursor(action, modifiers);
    // Home and End jump to the first and last game instead of the header or footer rows.
    if (action == MoveHome) next = model_.index(1);
    if (action == MoveEnd) next = model_.index(int(model_.rows().size()));
    // A move that lands on the header, the footer or nothing keeps the current game.
    if (!next.isValid() || model_.kind(next.row()) != GamesGridModel::Kind::game) return current;
    return next;
}

const GameEntry* CoverGridView::tileGame(int row) const { return model_.game(row); }

bool CoverGridView::pointsAtAction(int row, const QPointF& point) const {
    // Only the Play button, the settings button and the cover block count as actions; the rest of
    // the cell does not.
    const QRectF tile = tileRect(row);
    return playButtonRect(tile).contains(point) || settingsButtonRect(tile).contains(point) ||
           coverBlockRect(tile).contains(point);
}

void CoverGridView::openTile(const GameEntry& game) { games_.openGame(game.id); }

void CoverGridView::playTile(const GameEntry& game) { games_.library().launches().launch(game); }

void CoverGridView::tileSettings(const GameEntry& game) { games_.openSettings(game); }

QMenu* CoverGridView::tileMenu(int row, QWidget* parent) {
    const GameEntry* found = model_.game(row);
    if (!found) return nullptr;
    // The menu's actions reach the view through a guarded pointer, so they do nothing once the
    // view is gone.
    QPointer<GamesView> view(&games_);
    return coverTileContextMenu(
        *found, games_.library(), games_.artwork(),
        [view](const QUuid& id) {
            if (view) view->openGame(id);
        },
        [view](const GameEntry& game) {
            if (view) view->openSettings(game);
        },
        parent);
}

void CoverGridView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry files are accepted; anything else is refused at entry.
    if (DropRules::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CoverGridView::dragMoveEvent(QDragMoveEvent* event) {
    if (!DropRules::carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    const GameEntry* game = model_.game(tileRowAt(event->position().toPoint()));
    const std::optional<QUuid> target = game ? std::optional<QUuid>(game->id) : std::nullopt;
    // The target is set only when it changes, so moving within one tile does not repaint the
    // viewport.
    if (target != dropTarget_) setDropTargetGame(target);
    event->acceptProposedAction();
}

void CoverGridView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargetGame(std::nullopt);
    CoverTileList::dragLeaveEvent(event);
}

void CoverGridView::dropEvent(QDropEvent* event) {
    const GameEntry* game = model_.game(tileRowAt(event->position().toPoint()));
    setDropTargetGame(std::nullopt);
    bool accepted = false;
    if (game) {
        // The entry is copied, so the callback holds the game by value and not as a pointer into
        // the library's games.
        const GameEntry target = *game;
        QPointer<ArtworkStore> artwork(&games_.artwork());
        accepted = handleFileDrop(event->mimeData(), this, [artwork, target](const QString& path) {
            if (artwork) artwork->startCoverCrop(path, target);
        });
    } else {
        QPointer<GamesView> view(&games_);
        accepted = handleFileDrop(event->mimeData(), this, [view](const QString& path) {
            if (view) view->importPath(path);
        });
    }
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

bool CoverGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = tileRowAt(help->pos());
        if (const GameEntry* game = model_.game(row)) {
            const QRectF tile = tileRect(row);
            // The buttons are drawn raised by kLift times the hover progress, so their hit areas
            // are shifted up by the same amount; the missing mark is not shifted.
            const QPointF lift(0, -CoverTileMetrics::kLift * hoverProgress(game->id));
            QString tip;
            if (playButtonRect(tile).translated(lift).contains(help->pos()))
                tip = localized(QStringLiteral("Play"));
            else if (settingsButtonRect(tile).translated(lift).contains(help->pos()))
                tip = localized(QStringLiteral("Game settings"));
            else if (games_.presence().isMissing(game->path.toString()) && missingMarkRect(tile).contains(help->pos()))
                tip = localized(QStringLiteral("File not found"));
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), tip, viewport());
                return true;
            }
        }
        // Without a tip for the point, any shown tooltip is hidden and the event is consumed, so
        // the base view shows no item tooltip.
        QToolTip::hideText();
        return true;
    }
    return CoverTileList::viewportEvent(event);
}

} // namespace quelm
