/*
 * Draws the Big Picture games section: a scrolling grid of cover tiles beside a panel about the
 * selected game. BPGamesSection splits its width between a BPCoverGrid and a BPSelectedGamePanel
 * and passes each Selection to both. The grid feeds the shelf's games to a ShelfItemModel, centres
 * and animates the selected tile, and asks the artwork store only for covers of the rows in sight.
 * Both views share one BPCoverImages, which scales covers on a background task into a byte-bounded
 * cache and keeps finished pictures (tiles, placeholders, panel texts) keyed by content, pixel
 * size and pixel ratio, so most repaints only copy images. Its ready signal and the store's
 * coversChanged signal repaint both views once background work lands.
 */
#include "bigpicture/views/BPGamesSection.h"

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "emulators/views/QualityTag.h"
#include "gamepage/GamePageData.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/TitleText.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/CoverBackdrops.h"
#include "media/views/CoverArt.h"
#include "platform/Background.h"
#include "platform/TextFormat.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleItemView.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Shadows.h"
#include "ui/views/Tag.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {

// Tile height is width / kAspect, so a tile 300 wide is 400 tall.
constexpr double kAspect = 0.75; // cover width : height
constexpr double kTileCorner = 16;
constexpr double kPanelCorner = 24;
// The panel cover's height cap in points; at this height it is 440 × 0.75 = 330 wide.
constexpr double kPanelCoverMax = 440;
// Counted into the room below the panel cover and used for the button's rectangle.
constexpr double kButtonHeight = 72;

// The tile's shadow colour when selected: the console maker's colour, white for an unknown console.
QColor makerShadow(const GameEntry& game) {
    // An unknown console ID gives no Console, which picks the white fallback.
    const std::optional<Console> console = Console::find(game.consoleID);
    return withAlpha(console ? color(console->maker) : QColor(Qt::white), 0.7);
}

// The key names only width, height and corner, so every shape of one size gives the same key
// whatever its colour or offset; with keep false no key is passed.
void paintRoundedShadow(QPainter& p, const QRectF& r, double corner, const QColor& colour, double radius,
                        const QPointF& offset, bool keep = true) {
    // A fully transparent shadow is skipped outright; the resting shadow's alpha 0.35 × (1 − s)
    // reaches zero at s = 1.
    if (colour.alphaF() <= 0) return;
    paintBlurredShape(p, r.translated(offset), colour, radius,
                      keep ? QStringLiteral("bpCover|%1|%2|%3").arg(r.width()).arg(r.height()).arg(corner) : QString(),
                      [corner](QPainter& painter, const QRectF& shape) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(shape, corner), Qt::black);
                      });
}

// A resting tile's picture reaches this far around the tile (its shadow: 12 around, 4 down).
constexpr double kTileMargin = 16;

// The first kind is 1, so the kinds run 1 to 6; the kind is the first field of a PictureKey and
// keeps pictures of equal size and content apart.
enum PictureKind { restingTile = 1, placeholderCover, selectedTile, panelTags, panelLines, panelButton };

// A selected tile's picture reaches this far around the tile: its glow (22 around, 10 down) and its
// growth by 5 %.
double selectedMargin(const QSizeF& tile) {
    // Worked example for a 300 × 400 tile: ceil(blurReach(22) + 10 + 0.025 × 400 + 2). The 0.025
    // is half of the 5 % growth, since the tile grows on both sides, and the 2 leaves room for
    // antialiased edges.
    return std::ceil(blurReach(22) + 10 + 0.025 * std::max(tile.width(), tile.height()) + 2);
}

// A picture's key content made of texts and colours.
quint64 contentOf(const QString& text) { return quint64(qHash(text, 0x51ed)) << 32 ^ quint64(qHash(text, 7)); }

// Rounds a logical point to whole device pixels: at ratio 1.5, x = 10.2 gives round(15.3) = 15, so
// x = 10.0.
QPointF snappedTo(const QPointF& point, qreal ratio) {
    return {std::round(point.x() * ratio) / ratio, std::round(point.y() * ratio) / ratio};
}

// The ratio in hundredths, so 1.25 becomes 125 and keys compare integers rather than floating
// values.
int ratioKey(qreal ratio) { return int(std::lround(ratio * 100)); }

// The game as Big Picture names it: its title, and its disc when another game of the library has the same
// title ("Alone in the Dark · Disc 2"), as the desktop's tiles tell them apart.
GameEntry namedWithDisc(const LibraryStore* library, const GameEntry& game) {
    // Without a library there is no disc text, and the game comes back unchanged.
    const QString disc = library ? gameDiscText(*library, game) : QString();
    if (disc.isEmpty()) return game;
    GameEntry named = game;
    named.title = game.title.toString() + QStringLiteral(" · ") + disc;
    return named;
}

// The same for a placeholder, whose title wraps onto several lines: the disc stays whole on its line
// ("Disc 2", not "Disc" above "2"), after the dot.
GameEntry placeholderNamed(const LibraryStore* library, const GameEntry& game) {
    const QString disc = library ? gameDiscText(*library, game) : QString();
    if (disc.isEmpty()) return game;
    GameEntry named = game;
    // Non-breaking spaces join the dot to the word before it and hold the disc's words together,
    // so a wrap can only fall at the title's ordinary spaces.
    named.title = game.title.toString() + QStringLiteral("\u00A0· ") + QString(disc).replace(u' ', QChar(0x00A0));
    return named;
}

// What a placeholder shows of its game.
quint64 placeholderContent(const GameEntry& game) {
    // Hashes only the title and the console ID; the disc suffix counts because callers pass a game
    // already named by placeholderNamed.
    return (quint64(qHash(game.title)) << 32) ^ quint64(qHash(game.consoleID));
}

// The placeholder of `game` at `rect`'s size from the section's pictures, drawn once.
void paintKeptPlaceholder(QPainter& p, BPCoverImages& images, const QRectF& rect, double corner, const GameEntry& game,
                          qreal ratio) {
    // The corner is stored in hundredths, and the pixel size is at least 1 × 1, so a zero-sized
    // rectangle still gets a non-empty key; e.g. a 200 × 266.7 rect at ratio 2 becomes 400 × 533.
    const BPCoverImages::PictureKey key{placeholderCover,
                                        game.id,
                                        placeholderContent(game),
                                        uint(std::lround(corner * 100)),
                                        (rect.size() * ratio).toSize().expandedTo(QSize(1, 1)),
                                        ratioKey(ratio)};
    // The painter works in logical units because picture sets the image's pixel ratio before
    // painting; the lambda runs only on a cache miss.
    const QImage image = images.picture(key, ratio, [&](QPainter& q) {
        CoverArt::paintPlaceholder(q, QRectF(QPointF(0, 0), rect.size()), corner, game);
    });
    // Drawn at the snapped point so the kept pixels land on the same device grid as direct
    // painting.
    p.drawImage(snappedTo(rect.topLeft(), ratio), image);
}

} // namespace

// =====================================================================================================
// The item model
// =====================================================================================================

void ShelfItemModel::setGames(const QList<GameEntry>& games) {
    // The store hands the same shared list until the library changes.
    if (games.constData() == games_.constData() && games.size() == games_.size()) return;
    // The same ids in the same order mean only row contents changed (favourite, play time), so
    // dataChanged keeps the view's state; any other difference resets the model. E.g. [a, b] to
    // [a, b] with a new favourite emits dataChanged for rows 0–1, while [a, b] to [b, a] resets.
    bool sameGames = games.size() == games_.size();
    for (qsizetype i = 0; sameGames && i < games.size(); ++i) sameGames = games[i].id == games_[i].id;
    if (!sameGames) {
        beginResetModel();
        games_ = games;
        endResetModel();
        return;
    }
    games_ = games;
    // An empty list emits nothing, since index(-1) would not be a valid index.
    if (!games_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(games_.size()) - 1));
}

// A flat list: only the invalid root has rows.
int ShelfItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(games_.size()); }

QVariant ShelfItemModel::data(const QModelIndex& index, int role) const {
    // Rows past the list, such as a stale index after a reset, return an empty QVariant.
    if (!index.isValid() || index.row() >= games_.size()) return {};
    const GameEntry& game = games_[index.row()];
    switch (role) {
    // The display text carries the disc suffix only when another game shares the title.
    case Qt::DisplayRole: return namedWithDisc(library_, game).title.toString();
    case Qt::AccessibleTextRole: {
        // Read as the selected game's panel shows it: "Okami, PlayStation 2, 12 h 05 min played".
        QStringList parts{namedWithDisc(library_, game).title.toString(), data(index, ConsoleRole).toString()};
        // Play time is optional and left out under one minute.
        if (game.playSeconds && *game.playSeconds >= 60)
            parts << format(localized(QStringLiteral("%@ played")), durationText(*game.playSeconds));
        return parts.join(QStringLiteral(", "));
    }
    case ConsoleRole: {
        const std::optional<Console> console = Console::find(game.consoleID);
        // An unknown console falls back to its raw ID text.
        return console ? console->shownName() : game.consoleID.toString();
    }
    case GameIdRole: return game.id;
    case FavoriteRole: return game.isFavorite();
    default: return {};
    }
}

// =====================================================================================================
// Covers at their drawn size
// =====================================================================================================

BPCoverImages::BPCoverImages(QObject* parent)
    : QObject(parent) {
    // Both caches start at kStartBytes until fitTo sizes them from the grid's geometry.
    cache_.setMaxCost(kStartBytes);
    pictures_.setMaxCost(kStartBytes);
}

void BPCoverImages::fitTo(qint64 coverBytes, qint64 pictureBytes) {
    // Budgets never go below 1 byte, even for a zero or negative argument.
    cache_.setMaxCost(std::max<qint64>(coverBytes, 1));
    pictures_.setMaxCost(std::max<qint64>(pictureBytes, 1));
}

// On a miss, paints into a cleared image of key.pixels at the given ratio and keeps it if it fits
// the budget; a hit returns the kept image without painting.
QImage BPCoverImages::picture(const PictureKey& key, qreal ratio, const std::function<void(QPainter&)>& paint) {
    // An empty pixel size returns a null image, and no painter is ever made.
    if (key.pixels.isEmpty()) return {};
    if (const QImage* hit = pictures_.object(key)) return *hit;
    QImage image = clearImage(key.pixels);
    // Setting the ratio before painting lets callers paint in logical units at any density.
    image.setDevicePixelRatio(ratio);
    {
        // The inner scope ends the painter before the image is copied into the cache.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    const qint64 cost = std::max<qint64>(1, image.sizeInBytes());
    // A picture larger than the whole budget is drawn but not kept.
    if (cost <= pictures_.maxCost()) pictures_.insert(key, new QImage(image), cost);
    return image;
}

// Never blocks: returns the kept copy, or a null image while a background task makes it, after
// which ready is emitted and the caller's next paint hits the cache.
QImage BPCoverImages::scaled(const QUuid& game, const QImage& cover, const QSize& size, double corner) {
    if (cover.isNull() || size.isEmpty()) return {};
    // The cover's cacheKey changes when its image is replaced, so a new cover, size or corner
    // makes a new entry rather than returning a stale one.
    const QString key = QStringLiteral("%1|%2|%3x%4|%5")
                            .arg(game.toString(QUuid::WithoutBraces))
                            .arg(cover.cacheKey())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(corner);
    if (const QImage* hit = cache_.object(key)) return *hit;
    // A request already running returns null instead of starting a second background task for the
    // same key.
    if (pending_.contains(key)) return {};
    pending_.insert(key);
    runInBackground(
        this,
        [cover, size, corner, hook = scaleHook_] {
            // When scaleHook_ is set, it runs first inside the background task.
            if (hook) hook();
            // Filled: the cover scaled to cover the frame, centred, its corners cut.
            QImage out = clearImage(size);
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF frame(QPointF(0, 0), QSizeF(size));
            p.setClipPath(continuousRoundedRect(frame, corner));
            // Fills the frame without bars: a 600 × 900 cover in a 300 × 400 frame scales by 0.5
            // to 300 × 450, is drawn at y = −25 and is cut by the clip path.
            const QSizeF fill = QSizeF(cover.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
            // The floor of 1 × 1 keeps a tiny target from scaling to an empty image.
            const QImage smooth =
                cover.scaled(fill.toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p.drawImage(QPointF((size.width() - smooth.width()) / 2.0, (size.height() - smooth.height()) / 2.0),
                        smooth);
            p.end();
            return out;
        },
        [this, key](QImage image) {
            pending_.remove(key);
            const qint64 cost = std::max<qint64>(1, image.sizeInBytes());
            cache_.insert(key, new QImage(std::move(image)), cost);
            Q_EMIT ready();
        });
    return {};
}

// =====================================================================================================
// The grid
// =====================================================================================================

BPCoverGrid::BPCoverGrid(BigPictureModel& model, ArtworkStore* artwork, BPCoverImages& images, QWidget* parent)
    : QListView(parent),
      model_(model),
      artwork_(artwork),
      images_(images),
      items_(new ShelfItemModel(&model.library(), this)),
      selectAnimation_(new QVariantAnimation(this)),
      scrollAnimation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("gamesGrid"));
    setAccessibleName(localized(QStringLiteral("Games")));
    // Tiles are placed by this class's own geometry methods, not by QListView's layout.
    setLayoutMode(QListView::SinglePass);
    setUniformItemSizes(true);
    // The view keeps no selection or focus of its own; the selected tile comes from the Selection
    // given to refresh.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The hidden scroll bars still hold the offset that centreOn and the scroll animation set.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling lets centreOn land on any offset, not only on row boundaries.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setModel(items_);
    // selectProgress_ eases from 0 to 1 over kSelectSeconds, and each step repaints the grid.
    selectAnimation_->setStartValue(0.0);
    selectAnimation_->setEndValue(1.0);
    selectAnimation_->setEasingCurve(Motion::easeOut());
    selectAnimation_->setDuration(int(kSelectSeconds * 1000));
    connect(selectAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        selectProgress_ = v.toDouble();
        viewport()->update();
    });
    scrollAnimation_->setEasingCurve(Motion::easeOut());
    scrollAnimation_->setDuration(int(kFollowSeconds * 1000));
    // Animated values are doubles and are rounded to the scroll bar's integer steps.
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { verticalScrollBar()->setValue(int(std::lround(v.toDouble()))); });
    // Repaints when the store's covers change and when a scaled copy becomes ready.
    if (artwork_) connect(artwork_, &ArtworkStore::coversChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&images_, &BPCoverImages::ready, viewport(), qOverload<>(&QWidget::update));
    // For assistive tools a tile's Press opens the game's page, as A does (a click selects it first).
    ItemViewAccess access;
    access.itemRole = QAccessible::ListItem;
    access.open = [this](const QModelIndex& index) {
        const std::optional<Selection> selected = model_.selection();
        // When another tile is selected, the first tap moves the selection here and the second
        // opens the page.
        if (selected && selected->position != index.row()) model_.sections().tapGame(index.row());
        model_.sections().tapGame(index.row());
    };
    setAccessibleItems(this, std::move(access));
}

// At least one column, so the divisions by the column count below never divide by zero.
int BPCoverGrid::columns() const { return std::max(model_.state().gridColumns, 1); }

QSizeF BPCoverGrid::tileSize() const {
    const int n = columns();
    // With 4 columns, width = (W − 2·kPadding − 3·kColumnSpacing) / 4, never below 10.
    const double width = std::max(10.0, (viewport()->width() - 2.0 * kPadding - kColumnSpacing * (n - 1.0)) / n);
    return {width, width / kAspect};
}

double BPCoverGrid::rowPitch() const { return tileSize().height() + kRowSpacing; }

double BPCoverGrid::contentHeight() const {
    const int n = items_->rowCount();
    if (n == 0) return 0;
    // Rounds up: 10 games in 4 columns make 3 rows.
    const int rows = (n + columns() - 1) / columns();
    // Padding above and below, and spacing only between rows, not after the last.
    return 2.0 * kPadding + rows * tileSize().height() + (rows - 1) * kRowSpacing;
}

QRectF BPCoverGrid::tileRect(int position) const {
    const int n = columns();
    const QSizeF tile = tileSize();
    const int row = position / n, col = position % n;
    // Subtracting the scroll offset puts the rectangle in viewport coordinates.
    return {kPadding + col * (tile.width() + kColumnSpacing), kPadding + row * rowPitch() - verticalOffset(),
            tile.width(), tile.height()};
}

int BPCoverGrid::verticalOffset() const { return verticalScrollBar()->value(); }

QRect BPCoverGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= items_->rowCount()) return {};
    return tileRect(index.row()).toAlignedRect();
}

// The inverse of tileRect: a point in padding, in a gap between tiles or past the last game gives
// an invalid index.
QModelIndex BPCoverGrid::indexAt(const QPoint& point) const {
    const int count = items_->rowCount();
    if (count == 0) return {};
    const QSizeF tile = tileSize();
    const double x = point.x() - kPadding;
    const double y = point.y() + verticalOffset() - kPadding;
    if (x < 0 || y < 0) return {};
    const int col = int(x / (tile.width() + kColumnSpacing));
    const int row = int(y / rowPitch());
    // A remainder wider than the tile means the point fell in the gap after that column.
    if (col >= columns() || x - col * (tile.width() + kColumnSpacing) > tile.width()) return {};
    if (y - row * rowPitch() > tile.height()) return {};
    const int position = row * columns() + col;
    // A partly filled last row has positions past the game count, which map to no index.
    return position < count ? items_->index(position) : QModelIndex();
}

// Ignores the hint: every requested index is centred, without animation.
void BPCoverGrid::scrollTo(const QModelIndex& index, ScrollHint) {
    if (index.isValid()) centreOn(index.row(), false);
}

void BPCoverGrid::centreOn(int position, bool animated) {
    if (position < 0 || position >= items_->rowCount()) return;
    // Centres the tile's row: for a row top of 1000, a tile 400 tall and a viewport 800 tall, the
    // target is 1000 + 200 − 400 = 800, clamped to the scroll range.
    const double top = kPadding + (position / columns()) * rowPitch();
    const int target = std::clamp(int(std::lround(top + tileSize().height() / 2 - viewport()->height() / 2.0)), 0,
                                  verticalScrollBar()->maximum());
    // Stopping first keeps a running animation from overwriting the new target.
    scrollAnimation_->stop();
    // Jumps straight there when motion is off or the grid is hidden.
    if (!animated || !Motion::enabled() || !isVisible()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    scrollAnimation_->setStartValue(double(verticalScrollBar()->value()));
    scrollAnimation_->setEndValue(double(target));
    scrollAnimation_->start();
}

void BPCoverGrid::doItemsLayout() {
    // Rows are computed from the column count: there is nothing to lay out.
    QAbstractItemView::doItemsLayout();
}

void BPCoverGrid::updateGeometries() {
    // The base class sets up its geometry first, and this range then replaces any it set, because
    // the height comes from contentHeight rather than from a list layout.
    QAbstractItemView::updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setSingleStep(40);
    // Content shorter than the viewport gives a range of 0 to 0.
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight())) - page));
}

void BPCoverGrid::fitImages() {
    // The rows in sight, the next one asked for and a row either side, at the screen's pixel density;
    // the panel's cover and placeholder for a few games (its shadow is kept with the shared shapes).
    const qreal dpr = devicePixelRatioF();
    const QSizeF tile = tileSize();
    // Rows in sight rounded up, plus three: the next row asked for and one row either side.
    const int rows = int(std::ceil(viewport()->height() / rowPitch())) + 3;
    const qint64 tiles = qint64(rows) * columns();
    // Four bytes per pixel, at the device size rounded up.
    auto bytes = [dpr](double w, double h) { return qint64(std::ceil(w * dpr)) * qint64(std::ceil(h * dpr)) * 4; };
    const qint64 cover = bytes(tile.width(), tile.height());
    const qint64 resting = bytes(tile.width() + 2 * kTileMargin, tile.height() + 2 * kTileMargin);
    const double panelHeight = kPanelCoverMax, panelWidth = kPanelCoverMax * kAspect;
    const qint64 panelCover = bytes(panelWidth, panelHeight);
    // The selected tile's picture and the panel's tags, lines and button (the panel's width, as wide as
    // the grid at most).
    const double margin = selectedMargin(tile);
    const qint64 selected = bytes(tile.width() + 2 * margin, tile.height() + 2 * margin);
    const qint64 panelTexts =
        bytes(std::min(560.0, double(viewport()->width())) + 6, 2 * 26 + 8 + 26 + 18 + 22 + 72 + 24);
    constexpr int kPanelGames = 8;
    // The cover budget holds the scaled tile copies and eight panel covers. The picture budget
    // holds the resting tiles and, for each of eight games, a cover-sized placeholder, a panel
    // placeholder, a selected tile and the panel's texts.
    images_.fitTo(tiles * cover + kPanelGames * panelCover,
                  tiles * resting + kPanelGames * (cover + panelCover + selected + panelTexts));
}

void BPCoverGrid::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // The width reader: the grid's column count follows its width (and the tile size setting).
    model_.sections().updateGridColumns(viewport()->width());
    fitImages();
    updateGeometries();
    // Keeps the selected tile centred after a resize, with no animation.
    if (position_ >= 0) centreOn(position_, false);
    refreshSight();
}

// Tiles are painted from the offset, so the whole viewport repaints instead of scrolling its
// pixels, and covers are requested for the rows that came into sight.
void BPCoverGrid::scrollContentsBy(int, int) {
    viewport()->update();
    refreshSight();
}

void BPCoverGrid::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    // Showing the grid starts cover requests for the rows in sight.
    refreshSight();
}

void BPCoverGrid::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    // While hidden, refreshSight builds an empty set, so every pending cover request is cancelled.
    refreshSight();
}

// Returns the first and last positions worth loading, including one extra row below the view; {0,
// −1} is an empty range, so callers' loops do nothing.
std::pair<int, int> BPCoverGrid::wanted() const {
    const int count = items_->rowCount();
    if (count == 0 || viewport()->height() <= 0) return {0, -1};
    const double pitch = rowPitch();
    const int firstRow = std::max(0, int((verticalOffset() - kPadding) / pitch));
    const int lastRow = std::max(0, int((verticalOffset() + viewport()->height() - kPadding) / pitch)) + 1;
    // Both ends are clamped to the last game, so a short shelf never indexes past the list.
    return {std::min(count - 1, firstRow * columns()), std::min(count - 1, (lastRow + 1) * columns() - 1)};
}

// Compares the games in sight with those already requested: new ones are asked for, ones that left
// sight are cancelled, and loading_ becomes the new set.
void BPCoverGrid::refreshSight() {
    if (!artwork_) return;
    QSet<QUuid> now;
    if (isVisible()) {
        const auto [first, last] = wanted();
        const QList<GameEntry>& games = items_->games();
        for (int i = first; i <= last; ++i) {
            const GameEntry& game = games[i];
            now.insert(game.id);
            // Coming in sight: looked up, or made the most recently used when it is in memory.
            if (!loading_.contains(game.id)) artwork_->loadCover(game);
        }
    }
    for (const QUuid& id : std::as_const(loading_))
        if (!now.contains(id)) artwork_->cancelCover(id);
    loading_ = now;
}

void BPCoverGrid::refresh(const Selection& selection) {
    // A changed cover size (the settings section) asks the width reader again.
    if (model_.state().settingsTick != settingsTick_ && viewport()->width() > 0) {
        settingsTick_ = model_.state().settingsTick;
        model_.sections().updateGridColumns(viewport()->width());
        fitImages();
    }
    // Games must be set before updateGeometries so contentHeight counts the new list.
    items_->setGames(selection.shelf.games);
    updateGeometries();
    const bool newShelf = selection.shelf.id != shelfId_;
    const BigPictureState& s = model_.state();
    const bool shows = !s.topFocus && !s.picker;
    // A new shelf jumps to its selection with no previous tile and the selection fully grown.
    if (newShelf) {
        shelfId_ = selection.shelf.id;
        position_ = selection.position;
        previous_ = -1;
        selectProgress_ = 1;
        centreOn(position_, false);
    } else if (selection.position != position_) {
        // The old tile eases out only if the selection was on show; otherwise there is nothing to
        // shrink.
        previous_ = selectedShown_ ? position_ : -1;
        position_ = selection.position;
        centreOn(position_, true);
        selectAnimation_->stop();
        // With motion on and the grid visible, the new tile grows from 0; otherwise it is fully
        // selected at once.
        if (Motion::enabled() && isVisible()) {
            selectProgress_ = 0;
            selectAnimation_->start();
        } else {
            selectProgress_ = 1;
        }
    }
    // Updated only after previous_ has read the old value, so the order of these steps matters.
    selectedShown_ = shows;
    viewport()->update();
    refreshSight();
}

void BPCoverGrid::mousePressEvent(QMouseEvent* event) {
    // Only the left button counts; tapGame selects a tile or, if it is already selected, opens it.
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) model_.sections().tapGame(index.row());
}

void BPCoverGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int count = items_->rowCount();
    if (count == 0) return;
    const double pitch = rowPitch();
    // Starts 40 points above the view so a row scrolled just out of sight still paints the shadow
    // it casts into view.
    const int firstRow = std::max(0, int((verticalOffset() - kPadding - 40) / pitch));
    // The loop below also paints the row after this one, so a part row at the bottom is covered.
    const int lastRow = int((verticalOffset() + viewport()->height()) / pitch);
    const int first = firstRow * columns();
    const int last = std::min(count - 1, (lastRow + 1) * columns() - 1);
    const int selected = selectedShown_ ? position_ : -1;
    for (int i = first; i <= last; ++i) {
        // The selected and previous tiles are skipped here and painted last, on top of their
        // neighbours.
        if (i == selected || i == previous_) continue;
        paintTile(p, i, 0);
    }
    // The tile easing out of the selection, then the selected one above its neighbours.
    if (previous_ >= first && previous_ <= last && previous_ != selected) paintTile(p, previous_, 1 - selectProgress_);
    // The selected tile grows with the animation only when another tile is shrinking; otherwise it
    // is drawn fully selected.
    if (selected >= first && selected <= last) paintTile(p, selected, previous_ >= 0 ? selectProgress_ : 1);
}

void BPCoverGrid::paintTile(QPainter& p, int position, double s) {
    const GameEntry& game = items_->games()[position];
    // Without a paint device the ratio defaults to 1.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Tiles sit on whole device pixels, so a kept picture of one lands where it would be drawn.
    QRectF r = tileRect(position);
    r.moveTopLeft(snappedTo(r.topLeft(), dpr));
    TileLook look;
    look.running = model_.library().sessions().running().contains(game.id);
    look.favorite = game.isFavorite();
    look.platform = !model_.state().consoleFilter;
    look.disc = gameDiscText(model_.library(), game);
    // The cover: a tile-sized copy made off the main thread; the placeholder until it is there.
    if (artwork_) {
        look.form = CoverArt::form(game, *artwork_);
        if (look.form == CoverArt::Form::cover)
            look.cover = images_.scaled(game.id, artwork_->covers().value(game.id), (r.size() * dpr).toSize(),
                                        kTileCorner * dpr);
    }
    // A tile at rest, resting or selected: every layer drawn once into one picture, kept per game, look
    // and size, then only copied (on the same pixel grid as drawing it straight).
    const auto drawKept = [&](PictureKind kind, double margin,
                              const std::function<void(QPainter&, const QRectF&)>& paint) {
        // The flags pack four booleans into bits, so a running tile with a cover gives 1 | 8 = 9.
        // The content is the cover's cacheKey mixed with the disc text, or the placeholder's title
        // and console when there is no copy.
        const bool covered = look.form == CoverArt::Form::cover && !look.cover.isNull();
        const QSizeF whole = r.size() + QSizeF(2 * margin, 2 * margin);
        const BPCoverImages::PictureKey key{
            kind,
            game.id,
            covered ? quint64(look.cover.cacheKey()) ^ quint64(qHash(look.disc))
                    : placeholderContent(placeholderNamed(&model_.library(), game)),
            uint(look.running) | uint(look.favorite) << 1 | uint(look.platform) << 2 | uint(covered) << 3,
            QSize(int(std::ceil(whole.width() * dpr)), int(std::ceil(whole.height() * dpr))),
            ratioKey(dpr)};
        const QImage picture =
            images_.picture(key, dpr, [&](QPainter& q) { paint(q, QRectF(QPointF(margin, margin), r.size())); });
        // Offset by the margin so the tile inside the larger picture sits exactly at r.
        p.drawImage(r.topLeft() - QPointF(margin, margin), picture);
    };
    // Icon tiles are never kept and are drawn straight each time; a resting tile is kept with its
    // 0.82 opacity already painted in.
    if (s <= 0 && look.form != CoverArt::Form::icon) {
        drawKept(restingTile, kTileMargin, [&](QPainter& q, const QRectF& inside) {
            q.setOpacity(0.82);
            paintTileLayers(q, inside, game, 0, look, dpr);
        });
        return;
    }
    // A fully selected tile is kept with its 5 % growth about the centre painted in.
    if (s >= 1 && look.form != CoverArt::Form::icon) {
        drawKept(selectedTile, selectedMargin(r.size()), [&](QPainter& q, const QRectF& inside) {
            q.translate(inside.center());
            q.scale(1.05, 1.05);
            q.translate(-inside.center());
            paintTileLayers(q, inside, game, 1, look, dpr);
        });
        return;
    }
    // Mid-animation tiles are drawn straight: at s = 0.5 they are scaled 1.025 with opacity 0.91.
    p.save();
    const double scale = 1 + 0.05 * s;
    p.translate(r.center());
    p.scale(scale, scale);
    p.translate(-r.center());
    p.setOpacity(0.82 + 0.18 * s);
    paintTileLayers(p, r, game, s, look, dpr);
    p.restore();
}

void BPCoverGrid::paintTileLayers(QPainter& p, const QRectF& r, const GameEntry& game, double s, const TileLook& look,
                                  qreal dpr) {
    // Shadow: black and close when resting, the maker's colour and wide when selected.
    if (s < 1) paintRoundedShadow(p, r, kTileCorner, withAlpha(Qt::black, 0.35 * (1 - s)), 8, QPointF(0, 4));
    if (s > 0) {
        QColor glow = makerShadow(game);
        // The glow's alpha scales with s, up to 0.7 at full selection.
        glow.setAlphaF(glow.alphaF() * float(s));
        paintRoundedShadow(p, r, kTileCorner, glow, 22, QPointF(0, 10));
    }

    // A picture of the game (its cover or its icon) names no disc: a badge does.
    const bool pictured =
        (look.form == CoverArt::Form::cover && !look.cover.isNull()) || (look.form == CoverArt::Form::icon && artwork_);
    if (look.form == CoverArt::Form::cover && !look.cover.isNull())
        p.drawImage(r, look.cover);
    else if (look.form == CoverArt::Form::icon && artwork_)
        CoverArt::paint(p, r, game, *artwork_, kTileCorner);
    else if (s > 0)
        paintKeptPlaceholder(p, images_, r, kTileCorner, placeholderNamed(&model_.library(), game), dpr);
    else // into the resting tile's own picture
        CoverArt::paintPlaceholder(p, r, kTileCorner, placeholderNamed(&model_.library(), game));

    // The heart (favourite or selected) with the "X" badge under it while selected.
    const bool favorite = look.favorite;
    // A favourite's heart is always full size; otherwise it grows with s, so a resting
    // non-favourite has no heart.
    const double heartScale = favorite ? 1.0 : s;
    if (heartScale > 0.001) {
        const QRectF heart(r.right() - 8 - 40, r.top() + 8, 40, 40);
        p.save();
        // Scales about the heart's centre: its top plus 20 is the middle of the 40-point circle.
        p.translate(heart.center().x(), heart.top() + 20);
        p.scale(heartScale, heartScale);
        p.translate(-heart.center().x(), -(heart.top() + 20));
        paintBlurredShape(p, heart.translated(0, 2), withAlpha(Qt::black, 0.5), 6, QStringLiteral("bpHeart"),
                          [](QPainter& painter, const QRectF& shape) {
                              painter.setRenderHint(QPainter::Antialiasing);
                              painter.setBrush(Qt::black);
                              painter.setPen(Qt::NoPen);
                              painter.drawEllipse(shape);
                          });
        p.setPen(Qt::NoPen);
        p.setBrush(favorite ? QColor::fromRgbF(1.0f, 0.3f, 0.48f) : withAlpha(Qt::black, 0.7));
        p.drawEllipse(heart);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(Qt::white, 0.9), 2));
        p.drawEllipse(heart.adjusted(1, 1, -1, -1));
        drawSymbol(p, favorite ? QStringLiteral("heart.fill") : QStringLiteral("heart"), heart, 19, Qt::white);
        p.restore();
        // The X badge grows with s below the heart.
        if (s > 0.001) {
            const QRectF x(heart.center().x() - 10, heart.bottom() + 4, 20, 20);
            p.save();
            p.translate(x.center());
            p.scale(s, s);
            p.translate(-x.center());
            p.setPen(Qt::NoPen);
            p.setBrush(buttonColor(QStringLiteral("X")).value_or(Palette::blue()));
            p.drawEllipse(x);
            drawPreparedText(p, x, Qt::AlignHCenter, Fonts::rounded(11, QFont::Black), Qt::white, QStringLiteral("X"));
            p.restore();
        }
    }
    // The platform badge shows only when no console filter is set.
    if (look.platform) {
        const std::optional<Console> console = Console::find(game.consoleID);
        const QSizeF size = platformBadgeSize(console);
        paintPlatformBadge(p, QRectF(r.topLeft() + QPointF(8, 8), size), console);
    }
    if (look.running) {
        const QSizeF size = runningBadgeSize(true);
        paintRunningBadge(p, QRectF(r.left() + 8, r.bottom() - 8 - size.height(), size.width(), size.height()), 1,
                          true);
    }
    if (!look.disc.isEmpty() && pictured) {
        const QSizeF size = discBadgeSize(look.disc);
        paintDiscBadge(
            p, QRectF(r.right() - 8 - size.width(), r.bottom() - 8 - size.height(), size.width(), size.height()),
            look.disc);
    }
    // The border: white and 4 points when selected, green and 3 while the game runs.
    if (s >= 0.5)
        strokeContinuousRoundedRectInside(p, r, kTileCorner, QPen(Qt::white, 4));
    else if (look.running)
        strokeContinuousRoundedRectInside(p, r, kTileCorner, QPen(Palette::green(), 3));
}

// =====================================================================================================
// The selected game's panel
// =====================================================================================================

BPSelectedGamePanel::BPSelectedGamePanel(BigPictureModel& model, ArtworkStore* artwork, BPCoverImages& images,
                                         QWidget* parent)
    : QWidget(parent),
      model_(model),
      artwork_(artwork),
      images_(images),
      title_(new FittingLabel(QString(), Fonts::rounded(38, QFont::Black), 3, 0.6, this)) {
    setObjectName(QStringLiteral("selectedGamePanel"));
    setAccessibleRole(this, QAccessible::Grouping);
    title_->setObjectName(QStringLiteral("selectedGameTitle"));
    title_->setColor(Palette::nearWhite());
    // Repaints when covers change or a scaled copy is ready.
    if (artwork_) connect(artwork_, &ArtworkStore::coversChanged, this, qOverload<>(&QWidget::update));
    connect(&images_, &BPCoverImages::ready, this, qOverload<>(&QWidget::update));
}

void BPSelectedGamePanel::setGame(const GameEntry& game, const QColor& accent, bool running) {
    // The new values are always stored, but the title and layout are redone only when something
    // changed.
    const bool same = game == game_ && accent == accent_ && running == running_;
    game_ = game;
    accent_ = accent;
    running_ = running;
    if (same) return;
    const QString title = namedWithDisc(&model_.library(), game).title.toString();
    setAccessibleName(title);
    title_->setText(title);
    relayout();
    update();
}

QString BPSelectedGamePanel::buttonText() const {
    return localized(running_ ? QStringLiteral("Resume") : QStringLiteral("Set up and play"));
}

// A full-width strip along the panel's bottom edge.
QRectF BPSelectedGamePanel::buttonRect() const { return {0, height() - kButtonHeight, double(width()), kButtonHeight}; }

namespace {
// The play button's parts across: the A disc (22 in, 38 wide, 14 to the label), the symbol at the end.
constexpr double kButtonLabelLeft = 22 + 38 + 14;
constexpr double kButtonSymbolWidth = 30;
} // namespace

// Room left for the label: for a panel 400 wide, 400 − 36 − 30 − 74 = 260.
double BPSelectedGamePanel::buttonLabelWidth() const {
    return std::max(0.0, buttonRect().width() - 36 - kButtonSymbolWidth - kButtonLabelLeft);
}

// Shrinks the label's font to fit, never below 60 %: a full width of 300 in a room of 260 scales
// by 0.867, taking 28 pixels to 24.
QFont BPSelectedGamePanel::buttonFont() const {
    QFont font = Fonts::rounded(28, QFont::Black);
    const double full = QFontMetricsF(font).horizontalAdvance(buttonText());
    const double room = buttonLabelWidth();
    if (full <= room || full <= 0) return font;
    const double scale = std::max(0.6, room / full);
    // Scales whichever unit the font was made with: pixels or points.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

namespace {
constexpr double kTagRowHeight = 26;
QFont playLineFont() { return Fonts::style(TextStyle::title3); }
QFont emulatorFont() { return Fonts::style(TextStyle::callout); }
} // namespace

QRectF BPSelectedGamePanel::coverRect() const {
    // Everything under the cover, so the cover gives way on short screens.
    const double w = width();
    const double titleHeight = title_->heightForWidth(int(w));
    // A play line of more than two facts adds the emulator line underneath.
    const bool emulator = bannerPlayLine(game_).size() > 2;
    // Heights stacked under the cover: gap, two tag rows, gap, title, play line, the optional
    // emulator line, gap and button.
    const double below =
        18 + 2 * kTagRowHeight + 8 + 18 + titleHeight + 18 + 26 + (emulator ? 18 + 22 : 0) + 18 + kButtonHeight;
    // The cover shrinks to fit what is left: a panel 380 wide asks for 506.7, capped at 440; with
    // 300 left it is 300 tall and 225 wide, and with no room left its height is 0.
    const double h = std::clamp(std::min(kPanelCoverMax, w / kAspect), 0.0, std::max(0.0, height() - below));
    return {0, 0, h * kAspect, h};
}

void BPSelectedGamePanel::relayout() {
    const QRectF cover = coverRect();
    // Mirrors coverRect's sum: the title starts below the gap, the two tag rows and the spacing.
    titleTop_ = cover.bottom() + 18 + 2 * kTagRowHeight + 8 + 18;
    const int titleHeight = title_->heightForWidth(width());
    title_->setGeometry(0, int(titleTop_), width(), titleHeight);
    // paintEvent draws the lines from linesTop_, so relayout must run before painting after any
    // size or title change.
    linesTop_ = titleTop_ + titleHeight + 18;
}

void BPSelectedGamePanel::resizeEvent(QResizeEvent*) { relayout(); }

void BPSelectedGamePanel::mousePressEvent(QMouseEvent* event) {
    // Only clicks on the play button open the game; clicks elsewhere are ignored.
    if (event->button() == Qt::LeftButton && buttonRect().contains(event->position())) model_.page().openGame(game_);
}

void BPSelectedGamePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cover = coverRect();
    const qreal dpr = devicePixelRatioF();
    // An empty cover rectangle, on a screen too short, skips the cover and its shadow.
    if (!cover.isEmpty()) {
        // The shadow in the game's accent, kept as nine small pieces per accent (the edges of a blur this
        // wide only differ near the corners), drawn straight: no full-size picture to make per accent.
        paintBlurredRoundedRect(p, cover.translated(0, 18), kPanelCorner, withAlpha(accent_, 0.55), 40,
                                QStringLiteral("bpPanel|"));
        bool drawn = false;
        const CoverArt::Form form = artwork_ ? CoverArt::form(game_, *artwork_) : CoverArt::Form::placeholder;
        if (form == CoverArt::Form::cover) {
            // Null while the background copy is made; drawn stays false and the placeholder shows
            // instead.
            const QImage image = images_.scaled(game_.id, artwork_->covers().value(game_.id),
                                                (cover.size() * dpr).toSize(), kPanelCorner * dpr);
            if (!image.isNull()) {
                p.drawImage(cover, image);
                drawn = true;
            }
        } else if (form == CoverArt::Form::icon) {
            CoverArt::paint(p, cover, game_, *artwork_, kPanelCorner);
            drawn = true;
        }
        if (!drawn)
            paintKeptPlaceholder(p, images_, cover, kPanelCorner, placeholderNamed(&model_.library(), game_), dpr);
    }

    // Tags, lines and button: each kept as a picture of what it shows, drawn anew only when that changes.
    const auto kept = [&](int kind, const QRectF& drawn, const QString& content,
                          const std::function<void(QPainter&)>& paint) {
        // A little room around what is drawn for its antialiased edges; whole pixels, so the picture is
        // drawn at the same place on the pixel grid as the painting would be.
        const QRectF area = drawn.adjusted(-2, -2, 2, 2);
        // One extra point of size, so the snapped picture still covers the area after rounding.
        const QRectF pixels = QRectF(snappedTo(area.topLeft(), dpr), area.size() + QSizeF(1, 1));
        // No game id: the picture is keyed by what it shows, so games with identical tags or lines
        // reuse one picture.
        const BPCoverImages::PictureKey key{
            kind,
            QUuid(),
            contentOf(content),
            0,
            QSize(int(std::ceil(pixels.width() * dpr)), int(std::ceil(pixels.height() * dpr))),
            ratioKey(dpr)};
        const QImage picture = images_.picture(key, dpr, [&](QPainter& q) {
            // Shifting by the picture's corner lets paint use the panel's own coordinates.
            q.translate(-pixels.topLeft());
            paint(q);
        });
        p.drawImage(pixels.topLeft(), picture);
    };
    // A colour as hex ARGB text for the content strings.
    const auto colourText = [](const QColor& c) { return QString::number(c.rgba(), 16); };

    // Tags: the console's, then the status tags.
    const double tagsTop = cover.bottom() + 18;
    const std::optional<Console> console = Console::find(game_.consoleID);
    const std::optional<TagContent> quality = console ? qualityTagContent(*console) : std::nullopt;
    const QList<BannerTag> statusTags = bannerStatusTags(game_, running_);
    // The content string must name every input the tags' painting reads, or a kept picture of
    // other tags would be reused.
    QString tagsContent = console ? console->id : QString();
    if (quality)
        tagsContent += QLatin1Char('|') + quality->text + colourText(quality->fill) + colourText(quality->fg) +
                       quality->icon.value_or(QString());
    for (const BannerTag& tag : statusTags)
        tagsContent +=
            QLatin1Char('|') + tag.text + colourText(tag.fill) + colourText(tag.fg) + tag.icon.value_or(QString());
    // Two rows: the console tag and its quality tag, then the status tags.
    kept(panelTags, QRectF(0, tagsTop, width(), 2 * kTagRowHeight + 8), tagsContent, [&](QPainter& q) {
        double y = tagsTop;
        double x = 0;
        if (console) {
            const QSizeF size = consoleTagSize(*console);
            paintConsoleTag(q, QRectF(QPointF(x, y + (kTagRowHeight - size.height()) / 2), size), *console);
            x += size.width() + 8;
            if (quality) {
                const QSizeF qs = tagSize(*quality);
                paintTag(q, QRectF(QPointF(x, y + (kTagRowHeight - qs.height()) / 2), qs), *quality);
            }
        }
        // Status tags start a second row at the left edge.
        y += kTagRowHeight + 8;
        x = 0;
        for (const BannerTag& tag : statusTags) {
            const TagContent content{tag.text, tag.fill, tag.fg, tag.icon};
            const QSizeF size = tagSize(content);
            paintTag(q, QRectF(QPointF(x, y + (kTagRowHeight - size.height()) / 2), size), content);
            x += size.width() + 8;
        }
    });

    // The play line and the emulator line.
    const QList<GameFact> facts = bannerPlayLine(game_);
    QString linesContent;
    for (const GameFact& fact : facts) linesContent += fact.icon + QLatin1Char('|') + fact.value + QLatin1Char('|');
    // 26 for the play line, plus 18 and 22 when the emulator line follows.
    const double linesHeight = facts.size() > 2 ? 26 + 18 + 22 : 26;
    kept(panelLines, QRectF(0, linesTop_, width(), linesHeight), linesContent, [&](QPainter& q) {
        double y = linesTop_;
        double x = 0;
        const QFont lineFont = playLineFont();
        // At most two facts share the first line.
        for (int i = 0; i < std::min<qsizetype>(2, facts.size()); ++i) {
            // Symbols are sized at 90 % of the font's ascent.
            const double points = QFontMetricsF(lineFont).ascent() * 0.9;
            drawSymbol(q, facts[i].icon, QRectF(x, y, points + 4, 26), points, Palette::grey());
            x += points + 10;
            const PreparedText text = preparedText(lineFont, facts[i].value);
            drawPreparedText(q, QRectF(x, y, text.size.width(), 26), Qt::AlignLeft, lineFont, Palette::grey(), text);
            x += text.size.width() + 22;
        }
        // The third fact takes its own line, cut with an ellipsis to the panel's width less 40.
        if (facts.size() > 2) {
            y += 26 + 18;
            const QFont font = emulatorFont();
            const double points = QFontMetricsF(font).ascent() * 0.9;
            drawSymbol(q, facts[2].icon, QRectF(0, y, points + 4, 22), points, Palette::grey());
            drawPreparedText(q, QRectF(points + 12, y, width() - points - 12, 22), Qt::AlignLeft, font, Palette::grey(),
                             QFontMetrics(font).elidedText(facts[2].value, Qt::ElideRight, width() - 40));
        }
    });

    // The play button at the bottom.
    const QRectF button = buttonRect();
    // Keyed by accent, running state and label; the button's width enters the key through its
    // pixel size.
    kept(panelButton, button, colourText(accent_) + QLatin1Char(running_ ? 'r' : '-') + buttonText(), [&](QPainter& q) {
        q.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(button.topLeft(), button.topRight());
        fill.setColorAt(0, withAlpha(accent_, 0.5));
        fill.setColorAt(1, withAlpha(accent_, 0.12));
        q.fillPath(continuousRoundedRect(button, 22), fill);
        strokeContinuousRoundedRectInside(q, button, 22, QPen(withAlpha(Qt::white, 0.7), 1.5));
        // The A disc: 38 across, 22 in from the left, centred vertically.
        const QRectF a(button.left() + 22, button.center().y() - 19, 38, 38);
        q.setPen(Qt::NoPen);
        q.setBrush(buttonColor(QStringLiteral("A")).value_or(accent_));
        q.drawEllipse(a);
        drawPreparedText(q, a, Qt::AlignHCenter, Fonts::rounded(18, QFont::Black), Qt::white, QStringLiteral("A"));
        const QFont labelFont = buttonFont();
        const double labelLeft = button.left() + kButtonLabelLeft;
        const double symbolWidth = kButtonSymbolWidth;
        // The label runs from kButtonLabelLeft to the symbol at the right end.
        drawPreparedText(
            q, QRectF(labelLeft, button.top(), button.right() - 22 - symbolWidth - labelLeft, button.height()),
            Qt::AlignLeft, labelFont, Palette::nearWhite(),
            QFontMetrics(labelFont).elidedText(buttonText(), Qt::ElideRight, int(buttonLabelWidth())));
        drawSymbol(q, running_ ? QStringLiteral("play.fill") : QStringLiteral("slider.horizontal.3"),
                   QRectF(button.right() - 22 - symbolWidth, button.top(), symbolWidth, button.height()), 22,
                   Palette::nearWhite());
    });
}

// =====================================================================================================
// The section
// =====================================================================================================

BPGamesSection::BPGamesSection(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      model_(model),
      grid_(new BPCoverGrid(model, artwork, images_, this)),
      panel_(new BPSelectedGamePanel(model, artwork, images_, this)) {
    setObjectName(QStringLiteral("gamesSection"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Games")));
}

// About a third of the width, kept between 380 and 560: 1600 gives 544, 1000 gives 380, 2000 gives
// 560.
double BPGamesSection::panelWidth(double width) { return std::min(std::max(0.34 * width, 380.0), 560.0); }

void BPGamesSection::resizeEvent(QResizeEvent*) {
    const int panel = int(panelWidth(width()));
    // The grid takes what the panel and kSpacing leave, never a negative width.
    grid_->setGeometry(0, 0, std::max(0, width() - panel - kSpacing), height());
    panel_->setGeometry(width() - panel, 0, panel, height());
}

void BPGamesSection::refresh(const Selection& selection) {
    grid_->refresh(selection);
    // Looks the game up again so the panel shows current library data, falling back to the
    // selection's copy.
    const std::optional<GameEntry> current = model_.library().game(selection.game.id);
    const GameEntry& game = current ? *current : selection.game;
    panel_->setGame(game, model_.accent(selection), model_.library().sessions().running().contains(game.id));
}

} // namespace quelm
