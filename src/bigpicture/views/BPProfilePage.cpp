/*
 * Paints the Profile section of the big-picture view: a list of screenshot groups on the left, the
 * chosen group's screenshots as a grid on the right, plus a full-screen viewer and a delete
 * confirmation. Both lists derive from BPPaintedItems, a QListView whose rows are drawn by hand at
 * itemRect positions offset by an animated scroll_, with ShotItemsModel supplying row names for
 * hit testing and accessibility. Screenshots go through FittedShots, which keeps copies already
 * scaled and rounded to their exact device-pixel size, made on a background thread from thumbnails
 * the store loads. BPProfileSection::refresh is called after the model changes; each view compares
 * the model with its shown* fields to redraw only the rows that changed and to scroll toward the
 * selection.
 */
#include "bigpicture/views/BPProfilePage.h"

#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/ScreenshotStore.h"
#include "media/Thumbnails.h"
#include "media/views/CoverArt.h"
#include "media/views/ProfileHeader.h"
#include "media/views/ShotThumb.h"
#include "platform/Background.h"
#include "platform/TextFormat.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {

// The faint fill a screenshot shows until its picture is there.
void paintShotPlaceholder(QPainter& p, const QRectF& rect, double corner) {
    // The cache key carries the corner radius, so placeholders with different corners never share
    // one cached shape.
    paintCachedShape(p, rect, QStringLiteral("bpShotFill|%1").arg(corner), [corner](QPainter& shape, const QRectF& r) {
        shape.fillPath(continuousRoundedRect(r, corner), withAlpha(Qt::white, 0.06));
    });
}

// The pixel ratio of what the painter draws on (an image when a widget is rendered into one).
qreal ratioOf(const QPainter& p) {
    // The engine's device comes first: when painting is redirected into an image, it is that
    // image, not the widget p.device() reports, whose ratio decides the pixel size.
    if (const QPaintEngine* engine = p.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    // With no device at all the ratio falls back to 1.0, so sizes are then taken as plain pixels.
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// `source` scaled to fill `pixels` (the overflow cut evenly from both sides) with its corners rounded by
// `corner` pixels. Any thread.
QImage fittedImage(const QImage& source, const QSize& pixels, double corner, qreal ratio) {
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    // A zero or unallocatable size yields a null image, which the caller in fit drops without
    // caching.
    if (out.isNull()) return {};
    out.fill(Qt::transparent);
    // Expanding keeps the aspect and covers both sides, e.g. a 1600x900 source into 200x200 gives
    // 355.6x200; rounding is lifted back to at least the target so no edge is left transparent.
    const QSizeF fill = QSizeF(source.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
    const QImage scaled =
        source.scaled(fill.toSize().expandedTo(pixels), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(scaled));
    // The brush is shifted back by half the overflow so the crop is centred: 356 wide into 200
    // gives an origin of -78, cutting 78 px on the left and 78 on the right.
    p.setBrushOrigin(QPointF(-(scaled.width() - pixels.width()) / 2, -(scaled.height() - pixels.height()) / 2));
    p.drawPath(continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), corner));
    p.end();
    // The ratio makes the image's logical size equal the rect it was made for, so drawImage at a
    // point later covers exactly that rect without further scaling.
    out.setDevicePixelRatio(ratio);
    return out;
}

} // namespace

// =====================================================================================================
// Screenshots at their drawn size
// =====================================================================================================

FittedShots::FittedShots(ScreenshotStore& shots, QWidget* viewport)
    : QObject(viewport),
      shots_(shots),
      viewport_(viewport) {
    // Every change to the screenshot listing prunes the fitted copies and the failure list.
    connect(&shots, &ScreenshotStore::allChanged, this, &FittedShots::listChanged);
}

void FittedShots::listChanged() {
    // A listing read anew may bring back a file that could not be read.
    failed_.clear();
    // The copies of screenshots no longer listed go: another file may come under the same name.
    QHash<QString, bool> kept;
    const QList<QString> keys = fitted_.keys();
    // Keys have the form "maxPixel|WxH|corner|path"; section 3 onward is the whole path, even if
    // the path itself contains a '|'. Each path starts as not listed.
    for (const QString& key : keys) kept.insert(key.section(QLatin1Char('|'), 3), false);
    for (const Screenshot& shot : shots_.all())
        if (auto found = kept.find(shot.url.toLocalFile()); found != kept.end()) *found = true;
    for (const QString& key : keys)
        if (!kept.value(key.section(QLatin1Char('|'), 3))) fitted_.remove(key);
}

// Tries three tiers in order: a fitted copy drawn 1:1, then a cached thumbnail drawn scaled while
// a fitted copy is queued, then a placeholder while the thumbnail is loaded. Each call needs only
// the rect, corner, url and thumbnail size; the rest follows from the painter.
void FittedShots::paint(QPainter& p, const QRectF& rect, double corner, const QUrl& url, int maxPixel) {
    if (rect.isEmpty()) return;
    const qreal ratio = ratioOf(p);
    // Device pixels are at least 1 on each side; a 46x62 rect at ratio 2 asks for a 92x124 copy.
    const QSize pixels(std::max(1, qRound(rect.width() * ratio)), std::max(1, qRound(rect.height() * ratio)));
    const QString path = url.toLocalFile();
    // The key holds every input that changes the pixels, so a change of size, screen ratio, corner
    // or thumbnail size makes a new copy rather than drawing a wrong one.
    const QString key =
        QStringLiteral("%1|%2x%3|%4|").arg(maxPixel).arg(pixels.width()).arg(pixels.height()).arg(corner * ratio) +
        path;
    if (const QImage* fitted = fitted_.object(key)) {
        // The position is snapped to a whole device pixel so the copy lands 1:1 without
        // resampling: left 10.3 at ratio 2 rounds 20.6 to 21, drawn at 10.5.
        p.drawImage(QPointF(std::round(rect.left() * ratio) / ratio, std::round(rect.top() * ratio) / ratio), *fitted);
        return;
    }
    const std::optional<QImage> source =
        failed_.contains(path) ? std::nullopt : shots_.thumbnails().cached(maxPixel, path);
    if (source && !source->isNull()) {
        // Drawn scaled this once while its fitted copy is made.
        p.save();
        p.setClipPath(continuousRoundedRect(rect, corner), Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fill = QSizeF(source->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(rect.center().x() - fill.width() / 2, rect.center().y() - fill.height() / 2, fill.width(),
                           fill.height()),
                    *source);
        p.restore();
        // fit ignores the call while the same key is still being made, so repeated paints queue
        // one job.
        fit(key, *source, pixels, corner * ratio, ratio);
        return;
    }
    paintShotPlaceholder(p, rect, corner);
    // pending_ holds both thumbnail load keys and fitted-copy keys; they are built differently, so
    // one kind does not block the other.
    const QString loadKey = ThumbnailCache::key(maxPixel, path);
    // A failed path keeps the placeholder and is not retried; a load already under way is not
    // asked for twice.
    if (failed_.contains(path) || pending_.contains(loadKey)) return;
    pending_.insert(loadKey);
    ++asked_;
    shots_.thumbnails().load(path, maxPixel, this,
                             [this, path, loadKey, key, pixels, corner, ratio](std::optional<QImage> image) {
                                 // The load key is freed first, so a later paint can ask again if
                                 // nothing was cached.
                                 pending_.remove(loadKey);
                                 if (!image || image->isNull())
                                     failed_.insert(path);
                                 else
                                     fit(key, *image, pixels, corner * ratio, ratio);
                                 // The viewport is repainted whether the load worked or not; on
                                 // success the next paint finds the thumbnail or the fitted copy.
                                 if (viewport_) viewport_->update();
                             });
}

// Makes the rounded, fitted copy off the GUI thread; the captured source and sizes are values, so
// the job depends on nothing that can change meanwhile.
void FittedShots::fit(const QString& key, const QImage& source, const QSize& pixels, double corner, qreal ratio) {
    if (pending_.contains(key)) return;
    pending_.insert(key);
    runInBackground(
        this, [source, pixels, corner, ratio] { return fittedImage(source, pixels, corner, ratio); },
        [this, key](QImage image) {
            pending_.remove(key);
            if (image.isNull()) return;
            // Nothing to draw again: what is on screen looks the same, drawn the slower way.
            const qint64 cost = std::max<qint64>(image.sizeInBytes(), 1);
            fitted_.insert(key, new QImage(std::move(image)), cost);
        });
}

// =====================================================================================================
// Painted item views
// =====================================================================================================

void ShotItemsModel::setNames(const QStringList& names) {
    // Leaving the mode where names come from a function always resets, since the rows' meaning
    // changes.
    if (name_) {
        beginResetModel();
        name_ = nullptr;
        count_ = 0;
        made_.clear();
        names_ = names;
        endResetModel();
        return;
    }
    // An identical list changes nothing and emits nothing.
    if (names == names_) return;
    // Same length: rows are updated in place with dataChanged rather than reset, so views keep
    // their state; an empty list emits nothing.
    if (names.size() == names_.size()) {
        names_ = names;
        if (!names_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(names_.size()) - 1));
        return;
    }
    beginResetModel();
    names_ = names;
    endResetModel();
}

// Switches to names made on demand from row numbers; a negative count is treated as 0.
void ShotItemsModel::setNamedRows(int count, std::function<QString(int)> name) {
    count = std::max(count, 0);
    // Only a switch between two function-backed lists of the same length avoids a reset; any other
    // change resets the model.
    const bool sameRows = name_ && count == count_;
    if (!sameRows) beginResetModel();
    names_.clear();
    count_ = count;
    name_ = std::move(name);
    // Names made by the previous function are dropped so every row is asked for again under the
    // new one.
    made_.clear();
    if (!sameRows)
        endResetModel();
    else if (count_ > 0)
        Q_EMIT dataChanged(index(0), index(count_ - 1));
}

int ShotItemsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return name_ ? count_ : int(names_.size());
}

QString ShotItemsModel::nameOf(int row) const {
    // In list mode the row must be in range; data checks that before calling.
    if (!name_) return names_[row];
    auto found = made_.constFind(row);
    // Each row's name is made at most once per function and kept in made_ until the rows are
    // replaced.
    if (found == made_.cend()) found = made_.insert(row, name_(row));
    return *found;
}

QVariant ShotItemsModel::data(const QModelIndex& index, int role) const {
    // Rows past rowCount and invalid indexes give an empty QVariant rather than reaching nameOf.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return nameOf(index.row());
    return {};
}

BPPaintedItems::BPPaintedItems(QWidget* parent)
    : QListView(parent),
      items_(new ShotItemsModel(this)),
      animation_(new QVariantAnimation(this)) {
    // The list view only provides the model plumbing and hit testing; items are painted by
    // subclasses and placed by itemRect, and scrolling runs through scroll_ rather than scroll
    // bars.
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setModel(items_);
    animation_->setEasingCurve(Motion::easeOut());
    animation_->setDuration(200);
    // Each animation step moves scroll_ and repaints the whole viewport; itemRect subtracts
    // scroll_, so every row moves with it.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scroll_ = v.toDouble();
        viewport()->update();
    });
}

void BPPaintedItems::drawScreenshotsFrom(ScreenshotStore& shots) {
    // One FittedShots per view, created on first call and owned by the viewport; later calls keep
    // the first.
    if (!fitted_) fitted_ = new FittedShots(shots, viewport());
}

QString BPPaintedItems::elided(const QString& text, const QFont& font, int width) const {
    // The key holds font, width and text, since each changes where the text is cut.
    const QString key = font.key() + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') + text;
    if (auto found = elided_.constFind(key); found != elided_.cend()) return *found;
    // Kept for the rows of a few screens' worth of paints; made again after that.
    if (elided_.size() > 4000) elided_.clear();
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    elided_.insert(key, cut);
    return cut;
}

void BPPaintedItems::setScroll(double target, bool animated) {
    // Already there: nothing moves, nothing to draw again.
    if (std::abs(target - scroll_) < 0.01 && animation_->state() != QAbstractAnimation::Running) return;
    // A running animation is stopped first so a new one starts from wherever scroll_ is now,
    // mid-flight if need be.
    animation_->stop();
    // Jumps straight to the target when no animation is wanted, motion is turned off, or the view
    // is hidden.
    if (!animated || !Motion::enabled() || !isVisible()) {
        scroll_ = target;
        viewport()->update();
        return;
    }
    animation_->setStartValue(scroll_);
    animation_->setEndValue(target);
    animation_->start();
}

QRect BPPaintedItems::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= items_->rowCount()) return {};
    return itemRect(index.row()).toAlignedRect();
}

QModelIndex BPPaintedItems::indexAt(const QPoint& point) const {
    // Hit testing scans every row through itemRect, which already includes scroll_; the first row
    // containing the point wins.
    for (int row = 0; row < items_->rowCount(); ++row)
        if (itemRect(row).contains(point)) return items_->index(row);
    return {};
}

// QAbstractItemView's versions are called instead of QListView's, so QListView's own item layout
// does not run; positions come only from itemRect.
void BPPaintedItems::doItemsLayout() { QAbstractItemView::doItemsLayout(); }

void BPPaintedItems::updateGeometries() { QAbstractItemView::updateGeometries(); }

// Scroll bars are off and positions come from scroll_, so any scroll request only repaints.
void BPPaintedItems::scrollContentsBy(int, int) { viewport()->update(); }

void BPPaintedItems::mousePressEvent(QMouseEvent* event) {
    // Only a left press acts; the base handler is not called, so no selection or pressed state is
    // kept.
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) clicked(index.row());
}

// =====================================================================================================
// Group list
// =====================================================================================================

BPShotGroupList::BPShotGroupList(BigPictureModel& model, ArtworkStore* artwork, ScreenshotStore& shots, QWidget* parent)
    : BPPaintedItems(parent),
      model_(model),
      artwork_(artwork),
      shots_(shots) {
    setObjectName(QStringLiteral("profileGroups"));
    setAccessibleName(localized(QStringLiteral("Screenshots")));
    drawScreenshotsFrom(shots);
    // Without an artwork store, groups are drawn from their screenshots alone and cover changes
    // are not followed.
    if (artwork_) connect(artwork_, &ArtworkStore::coversChanged, viewport(), qOverload<>(&QWidget::update));
}

QRectF BPShotGroupList::itemRect(int index) const {
    // Rows stack with a 4 px margin: row i's top is 4 + i × (kRowHeight + kSpacing) − scroll_,
    // across the viewport less 4 on each side.
    return {4, 4 + index * (kRowHeight + kSpacing) - scroll_, viewport()->width() - 8.0, kRowHeight};
}

void BPShotGroupList::clicked(int row) { model_.sections().selectProfileGroup(row); }

// Scrolls so the selected row is centred, clamped so the list neither starts above its top nor
// ends short of the bottom.
void BPShotGroupList::follow(bool animated) {
    const int count = int(model_.sections().profileGroups().size());
    if (count == 0) return;
    const int sel = model_.sections().profileSelected();
    const double height = viewport()->height();
    // Content is the rows plus a 4 px margin on each end, with spacing only between rows, so the
    // last row's spacing is taken off.
    const double content = 8 + count * (kRowHeight + kSpacing) - kSpacing;
    const double centre = 4 + sel * (kRowHeight + kSpacing) + kRowHeight / 2 - height / 2.0;
    setScroll(std::clamp(centre, 0.0, std::max(0.0, content - height)), animated);
}

void BPShotGroupList::refresh() {
    const QList<ScreenshotGroup>& groups = model_.sections().profileGroups();
    const BigPictureState& s = model_.state();
    const int sel = model_.sections().profileSelected();
    // The list counts as focused only when neither the top bar nor a screenshot has focus.
    const bool listFocused = !s.topFocus && !s.profileShot;
    // Held, the last list shown keeps its storage: the same storage is the same list.
    if (groups.constData() != shownGroups_.constData() || groups.size() != shownGroups_.size()) {
        QStringList names;
        names.reserve(groups.size());
        for (const ScreenshotGroup& group : groups) names.append(group.title);
        // The names feed hit testing and accessibility; painting reads the groups themselves.
        items()->setNames(names);
        shownGroups_ = groups;
        viewport()->update();
    }
    // Only the rows whose look changes are drawn again; a move of the list draws it all.
    if (sel != shownSelected_) {
        // Only the old and new selected rows are repainted, plus whatever the follow scroll moves.
        if (shownSelected_ >= 0) viewport()->update(itemRect(shownSelected_).toAlignedRect());
        viewport()->update(itemRect(sel).toAlignedRect());
        // While no row has been shown as selected (shownSelected_ below zero) the list jumps to
        // the selection instead of animating.
        follow(shownSelected_ >= 0);
        shownSelected_ = sel;
    }
    if (listFocused != shownListFocused_) {
        // Focus only changes the selected row's fill (1.0 focused, 0.85 not), so only that row is
        // repainted.
        viewport()->update(itemRect(sel).toAlignedRect());
        shownListFocused_ = listFocused;
    }
}

void BPShotGroupList::resizeEvent(QResizeEvent* event) {
    BPPaintedItems::resizeEvent(event);
    follow(false);
}

QString BPShotGroupList::countText(qsizetype count) const {
    // Each count's text is made once and kept for later paints.
    if (auto found = countTexts_.constFind(count); found != countTexts_.cend()) return *found;
    return *countTexts_.insert(count, screenshotCountText(count));
}

void BPShotGroupList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QList<ScreenshotGroup>& groups = model_.sections().profileGroups();
    const BigPictureState& s = model_.state();
    const int sel = model_.sections().profileSelected();
    const bool listFocused = !s.topFocus && !s.profileShot;
    // The first row that can show is found from scroll_ alone; with scroll_ at 4 + 2.5 row pitches
    // it is row 2, the one cut off at the top.
    const int first = std::max(0, int((scroll_ - 4) / (kRowHeight + kSpacing)));
    const QFont countFont = Fonts::style(TextStyle::callout);
    const QFont chosenFont = Fonts::rounded(19, QFont::Bold);
    const QFont otherFont = Fonts::rounded(19, QFont::DemiBold);
    const double ch = QFontMetricsF(countFont).height();
    const int height = viewport()->height();
    for (int i = first; i < groups.size(); ++i) {
        const QRectF row = itemRect(i);
        // Rows run top to bottom, so the first one starting below the viewport ends the loop.
        if (row.top() > height) break;
        const ScreenshotGroup& group = groups[i];
        const bool chosen = i == sel;
        // Three fills are possible (1.0, 0.85, 0.05), so the shape cache holds at most three row
        // backgrounds for a given row size.
        const double fill = chosen ? (listFocused ? 1.0 : 0.85) : 0.05;
        paintCachedShape(p, row, QStringLiteral("bpShotGroupRow|%1").arg(fill),
                         [fill](QPainter& shape, const QRectF& r) {
                             shape.fillPath(continuousRoundedRect(r, 16), withAlpha(Qt::white, fill));
                         });
        const QColor fg = chosen ? Palette::nearBlack() : Palette::nearWhite();
        const QRectF thumb(row.left() + 10, row.top() + 10, 46, 62);
        // A group with a game shows its cover; other groups show their first screenshot.
        if (group.game && artwork_) {
            CoverArt::paint(p, thumb, *group.game, *artwork_, 8);
            // A cover is requested only when it is not loaded, has not been tried and is not
            // already being looked up, so each paint asks at most once per game.
            if (!artwork_->covers().contains(group.game->id) && !artwork_->hasTriedCover(group.game->id) &&
                !artwork_->isLookingUp(group.game->id))
                artwork_->loadCover(*group.game);
        } else {
            fittedShots()->paint(p, thumb, 8, group.shots.first().url, 200);
        }
        const double left = thumb.right() + 14;
        // The chosen row leaves 24 px on the right for its chevron.
        const double right = row.right() - 10 - (chosen ? 24 : 0);
        const QFont& titleFont = chosen ? chosenFont : otherFont;
        const double th = QFontMetricsF(titleFont).height();
        // Title, a 3 px gap and the count line are centred as one block on the row's middle.
        const double top = row.center().y() - (th + 3 + ch) / 2;
        drawPreparedText(p, QRectF(left, top, right - left, th), Qt::AlignLeft, titleFont, fg,
                         elided(group.title, titleFont, int(right - left)));
        drawPreparedText(p, QRectF(left, top + th + 3, right - left, ch), Qt::AlignLeft, countFont,
                         chosen ? withAlpha(Palette::nearBlack(), 0.65) : Palette::grey(),
                         countText(group.shots.size()));
        if (chosen)
            drawSymbol(p, QStringLiteral("chevron.right"), QRectF(row.right() - 10 - 20, row.top(), 20, row.height()),
                       15, fg);
    }
}

// =====================================================================================================
// Screenshot grid
// =====================================================================================================

namespace {
QString shotDateText(const Screenshot& shot) {
    // The abbreviated date and short time, joined by a comma.
    return abbreviatedDateText(shot.date) + QStringLiteral(", ") + shortTimeText(shot.date);
}
} // namespace

BPShotGrid::BPShotGrid(BigPictureModel& model, ScreenshotStore& shots, QWidget* parent)
    : BPPaintedItems(parent),
      model_(model),
      shots_(shots) {
    setObjectName(QStringLiteral("profileShots"));
    drawScreenshotsFrom(shots);
}

QString BPShotGrid::dateText(const Screenshot& shot) const {
    // Texts are keyed by whole second, so two shots taken in the same second share one text.
    const auto second = qint64(std::floor(shot.date.secondsSinceReference));
    if (auto found = dateTexts_.constFind(second); found != dateTexts_.cend()) return *found;
    // Past 20000 entries the cache is emptied and built again from what is drawn.
    if (dateTexts_.size() > 20000) dateTexts_.clear();
    return *dateTexts_.insert(second, shotDateText(shot));
}

double BPShotGrid::tileWidth() const {
    // The columns split the width left after padding on both sides and the gaps between them,
    // never below 10 px.
    return std::max(10.0, (viewport()->width() - 2 * kPadding - (kColumns - 1) * kSpacing) / kColumns);
}

double BPShotGrid::rowPitch() const {
    // One grid row is a 16:9 tile, a 6 px gap, the date line and the spacing to the next row; a
    // 320 px tile gives 180 + 6 + date height + kSpacing.
    return tileWidth() * 9 / 16 + 6 + QFontMetricsF(Fonts::style(TextStyle::callout)).height() + kSpacing;
}

QRectF BPShotGrid::itemRect(int index) const {
    // Tiles fill row by row: with kColumns of 3, index 7 lands in row 2, column 1.
    const int row = index / kColumns, col = index % kColumns;
    return {kPadding + col * (tileWidth() + kSpacing), kPadding + row * rowPitch() - scroll_, tileWidth(),
            tileWidth() * 9 / 16};
}

void BPShotGrid::clicked(int row) { model_.sections().openShot(row); }

void BPShotGrid::follow(bool animated) {
    const QList<ScreenshotGroup>& groups = model_.sections().profileGroups();
    if (groups.isEmpty()) return;
    const int n = int(groups[model_.sections().profileSelected()].shots.size());
    const double height = viewport()->height();
    // Content holds ceil(n / kColumns) rows; the spacing after the last row is not counted.
    const double content = 2 * kPadding + ((n + kColumns - 1) / kColumns) * rowPitch() - kSpacing;
    // With no shot focused, the current offset is kept but clamped to the new content height.
    double target = std::clamp(scroll_, 0.0, std::max(0.0, content - height));
    if (const std::optional<int> shot = model_.state().profileShot; shot && *shot < n) {
        // tileWidth × 9/32 is half a tile's height, so this centres the focused tile's picture in
        // the viewport.
        const double centre = kPadding + (*shot / kColumns) * rowPitch() + tileWidth() * 9 / 32 - height / 2.0;
        target = std::clamp(centre, 0.0, std::max(0.0, content - height));
    }
    setScroll(target, animated);
}

QRect BPShotGrid::tileArea(int index) const {
    // The focused tile grows by 3 % and glows around; its date sits under it.
    const double reach = blurReach(18) + tileWidth() * 0.03;
    const double dateHeight = QFontMetricsF(Fonts::style(TextStyle::callout)).height();
    return itemRect(index).adjusted(-reach, -reach, reach, reach + 6 + dateHeight).toAlignedRect();
}

void BPShotGrid::refresh() {
    const QList<ScreenshotGroup>& groups = model_.sections().profileGroups();
    const int group = model_.sections().profileSelected();
    // The list is copied so the naming function below keeps a list that does not change with the
    // model.
    const QList<Screenshot> shots = groups.isEmpty() ? QList<Screenshot>() : groups[group].shots;
    const BigPictureState& s = model_.state();
    const std::optional<int> shot = s.profileShot;
    // A shot chosen while the top bar has focus is not drawn as focused.
    const std::optional<int> focused = s.topFocus ? std::nullopt : shot;
    if (group != shownGroup_ || shots != shownShots_) {
        // The tiles' names are made when something asks for them, not on every step through the groups.
        items()->setNamedRows(int(shots.size()), [this, shots](int row) { return dateText(shots[row]); });
        shownShots_ = shots;
        viewport()->update();
    }
    if (group != shownGroup_) {
        // A new group starts at the top and jumps there; only moves within a group animate.
        scroll_ = 0;
        follow(false);
    } else if (shot != shownShot_ && shot) {
        follow(true);
    }
    // A focus moving between tiles draws those two again (a scroll draws everything).
    if (focused != shownFocused_) {
        if (shownFocused_) viewport()->update(tileArea(*shownFocused_));
        if (focused) viewport()->update(tileArea(*focused));
    }
    shownGroup_ = group;
    shownShot_ = shot;
    shownFocused_ = focused;
    // The grid is announced by its group's title; with no groups the previous name stays.
    if (!groups.isEmpty()) setAccessibleName(groups[group].title);
}

void BPShotGrid::resizeEvent(QResizeEvent* event) {
    BPPaintedItems::resizeEvent(event);
    follow(false);
}

void BPShotGrid::paintEvent(QPaintEvent*) {
    const QList<ScreenshotGroup>& groups = model_.sections().profileGroups();
    if (groups.isEmpty()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const ScreenshotGroup& group = groups[model_.sections().profileSelected()];
    const BigPictureState& s = model_.state();
    const QFont dateFont = Fonts::style(TextStyle::callout);
    const double dateHeight = QFontMetricsF(dateFont).height();
    // Scanning starts at the first tile of the first row that can show, rounded down to a whole
    // row.
    const int first = std::max(0, int((scroll_ - kPadding) / rowPitch())) * kColumns;
    const int height = viewport()->height();
    // Pass 0 draws every unfocused tile and pass 1 only the focused one, which skips everything
    // else.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = first; i < group.shots.size(); ++i) {
            const QRectF tile = itemRect(i);
            if (tile.top() > height) break;
            // Comparing the optional with i is false when no shot is focused.
            const bool focused = !s.topFocus && s.profileShot == i;
            // The focused tile is drawn last, above its neighbours.
            if ((pass == 0) == focused) continue;
            const Screenshot& shot = group.shots[i];
            if (focused) {
                // The glow's shape is cached per tile size; the key holds width and height.
                paintBlurredShape(p, tile, withAlpha(Palette::blue(), 0.6), 18,
                                  QStringLiteral("bpShot|%1|%2").arg(tile.width()).arg(tile.height()),
                                  [](QPainter& painter, const QRectF& r) {
                                      painter.setRenderHint(QPainter::Antialiasing);
                                      painter.fillPath(continuousRoundedRect(r, 14), Qt::black);
                                  });
                // Lifted by 3 %: drawn at the larger size rather than scaled.
                const double lift = 1.03;
                // The larger rect keeps the tile's centre: 320x180 becomes 329.6x185.4, growing
                // 4.8 and 2.7 px on each side.
                const QRectF big(tile.center().x() - tile.width() * lift / 2,
                                 tile.center().y() - tile.height() * lift / 2, tile.width() * lift,
                                 tile.height() * lift);
                // The corner grows with the tile, which also gives the fitted copy its own cache
                // key.
                fittedShots()->paint(p, big, 14 * lift, shot.url, 640);
                paintCachedShape(p, big, QStringLiteral("bpShotRing|%1").arg(lift),
                                 [lift](QPainter& ring, const QRectF& r) {
                                     strokeContinuousRoundedRectInside(ring, r, 14 * lift, QPen(Qt::white, 4 * lift));
                                 });
            } else {
                fittedShots()->paint(p, tile, 14, shot.url, 640);
            }
            // The date sits under the unlifted tile in both cases, so it does not jump when focus
            // moves.
            drawPreparedText(p, QRectF(tile.left(), tile.bottom() + 6, tile.width(), dateHeight), Qt::AlignLeft,
                             dateFont, focused ? Palette::nearWhite() : Palette::grey(),
                             elided(dateText(shot), dateFont, int(tile.width())));
        }
    }
}

// =====================================================================================================
// The section
// =====================================================================================================

BPProfileSection::BPProfileSection(BigPictureModel& model, LibraryStore& library, ArtworkStore* artwork,
                                   ScreenshotStore& shots, QWidget* parent)
    : QWidget(parent),
      model_(model),
      header_(new ProfileHeader(true, library, shots, this)),
      empty_(new ScreenshotsEmpty(true, this)),
      list_(new BPShotGroupList(model, artwork, shots, this)),
      grid_(new BPShotGrid(model, shots, this)) {
    setObjectName(QStringLiteral("BigPictureView.profileSection"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Profile")));
}

void BPProfileSection::relayout() {
    // Everything starts kRoom from the left; widths are clamped at 0 for very narrow sections.
    const int left = kRoom, w = std::max(0, width() - kRoom);
    const int headerHeight = header_->sizeHint().height();
    header_->setGeometry(left, 0, w, headerHeight);
    const int top = headerHeight + 26;
    const int rest = std::max(0, height() - top);
    // The empty placeholder gets its size hint but at least 200 px, never more than the height
    // left.
    empty_->setGeometry(left, top, w, std::min(rest, std::max(empty_->sizeHint().height(), 200)));
    // The group list has a fixed width; the grid takes the rest after a 30 px gap.
    list_->setGeometry(left, top, int(BPShotGroupList::kWidth), rest);
    grid_->setGeometry(left + int(BPShotGroupList::kWidth) + 30, top,
                       std::max(0, w - int(BPShotGroupList::kWidth) - 30), rest);
}

void BPProfileSection::resizeEvent(QResizeEvent*) { relayout(); }

void BPProfileSection::refresh() {
    // With no groups only the placeholder shows, and the list and grid are not refreshed, since
    // both index the selected group.
    const bool none = model_.sections().profileGroups().isEmpty();
    empty_->setVisible(none);
    list_->setVisible(!none);
    grid_->setVisible(!none);
    if (!none) {
        list_->refresh();
        grid_->refresh();
    }
}

// =====================================================================================================
// Viewer
// =====================================================================================================

BPShotViewer::BPShotViewer(const ScreenshotGroup& group, int index, ScreenshotStore& shots, QWidget* parent)
    : QWidget(parent),
      group_(group),
      image_(new ShotThumb(QUrl(), 3000, true, shots.thumbnails(), this)) {
    setAccessibleRole(this, QAccessible::Dialog);
    setShot(group, index);
}

void BPShotViewer::setShot(const ScreenshotGroup& group, int index) {
    group_ = group;
    // The index is clamped into the group: 7 in a group of 5 becomes 4; an empty group gives 0 and
    // returns before the image or names are set.
    index_ = std::clamp(index, 0, std::max(0, int(group.shots.size()) - 1));
    if (group_.shots.isEmpty()) return;
    image_->setUrl(shot().url);
    setAccessibleName(group_.title);
    setAccessibleDescription(caption());
    update();
}

// Reads like "<long date>, <time> · 3 / 5", with the position counted from 1.
QString BPShotViewer::caption() const {
    if (group_.shots.isEmpty()) return {};
    return longDateText(shot().date) + QStringLiteral(", ") + shortTimeText(shot().date) + QStringLiteral(" · ") +
           QString::number(index_ + 1) + QStringLiteral(" / ") + QString::number(group_.shots.size());
}

// The image keeps 40 px on each side, 30 at the top and 110 at the bottom for the text and hints
// bar.
void BPShotViewer::resizeEvent(QResizeEvent*) { image_->setGeometry(rect().adjusted(40, 30, -40, -110)); }

void BPShotViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // The bottom bar: the title over the caption, then the hints.
    const QFont hints = Fonts::style(TextStyle::callout);
    QList<std::pair<QString, QString>> row{{QStringLiteral("◀ ▶"), localized(QStringLiteral("Other screenshots"))},
                                           {QStringLiteral("Y"), localized(QStringLiteral("Delete"))},
                                           {QStringLiteral("B"), localized(QStringLiteral("Close"))}};
    // Each hint label is swapped for what it should show, keyboard or controller, before any width
    // is measured.
    for (auto& hint : row) hint.first = hintButtonShown(hint.first, hintsShowKeys(this));
    double hintsWidth = 0;
    // Each hint is counted with 26 px after it, so the title and caption know how much room is
    // left.
    for (const auto& [button, text] : row) hintsWidth += hintSize(button, text, hints).width() + 26;
    const QFont titleFont = Fonts::rounded(26, QFont::Black);
    const QFont captionFont = Fonts::style(TextStyle::title3);
    const double th = QFontMetricsF(titleFont).height(), ch = QFontMetricsF(captionFont).height();
    const double bottom = height() - 34;
    const double top = bottom - (th + 4 + ch);
    // Text runs from 50 px in, up to the start of the hints, with another 50 px kept for the right
    // margin.
    const double textWidth = width() - 100 - hintsWidth;
    drawPreparedText(p, QRectF(50, top, textWidth, th), Qt::AlignLeft, titleFont, Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(group_.title, Qt::ElideRight, int(textWidth)));
    drawPreparedText(p, QRectF(50, top + th + 4, textWidth, ch), Qt::AlignLeft, captionFont, Palette::grey(),
                     QFontMetrics(captionFont).elidedText(caption(), Qt::ElideRight, int(textWidth)));
    // Starting 26 px in cancels the gap counted after the last hint, so the row ends exactly 50 px
    // from the right edge.
    double x = width() - 50 - hintsWidth + 26;
    for (const auto& [button, text] : row) {
        const QSizeF size = hintSize(button, text, hints);
        // Each hint is centred vertically on the title-and-caption block; x moves by the width
        // paintHint returns plus the 26 px gap.
        x += paintHint(p, QPointF(x, bottom - (th + 4 + ch) / 2 - size.height() / 2), button, text, hints,
                       Palette::nearWhite()) +
             26;
    }
}

// =====================================================================================================
// Delete confirmation
// =====================================================================================================

BPDeleteShotConfirm::BPDeleteShotConfirm(const QUrl& shot, ScreenshotStore& shots, QWidget* parent)
    : QWidget(parent),
      url_(shot),
      image_(new ShotThumb(shot, 900, false, shots.thumbnails(), this)) {
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(localized(QStringLiteral("Delete this screenshot?")));
    image_->setCornerRadius(18);
}

QRectF BPDeleteShotConfirm::thumbRect() const {
    const double titleHeight = QFontMetricsF(Fonts::rounded(40, QFont::Black)).height();
    const double lineHeight = QFontMetricsF(Fonts::style(TextStyle::title3)).height();
    // The thumbnail is at most 480 px wide and keeps 50 px on each side in narrower windows.
    const double width = std::min(480.0, this->width() - 100.0);
    // The full stack is the 16:9 picture, title, explanation line and buttons with their gaps; it
    // is centred vertically and the thumbnail is its top.
    const double total = width * 9 / 16 + 24 + titleHeight + 24 + lineHeight + 24 + 6 + 28;
    return {(this->width() - width) / 2, (height() - total) / 2, width, width * 9 / 16};
}

// The thumbnail widget sits on the same rect the paint event frames and stacks the text under.
void BPDeleteShotConfirm::resizeEvent(QResizeEvent*) { image_->setGeometry(thumbRect().toAlignedRect()); }

void BPDeleteShotConfirm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), withAlpha(Qt::black, 0.82));
    const QRectF thumb = thumbRect();
    strokeContinuousRoundedRectInside(p, thumb, 18, QPen(withAlpha(Qt::white, 0.2), 1));
    const QFont titleFont = Fonts::rounded(40, QFont::Black);
    const QFont line = Fonts::style(TextStyle::title3);
    double y = thumb.bottom() + 24;
    const double th = QFontMetricsF(titleFont).height();
    drawPreparedText(p, QRectF(0, y, width(), th), Qt::AlignHCenter, titleFont, Palette::nearWhite(),
                     localized(QStringLiteral("Delete this screenshot?")));
    y += th + 24;
    const double lh = QFontMetricsF(line).height();
    drawPreparedText(p, QRectF(0, y, width(), lh), Qt::AlignHCenter, line, Palette::grey(),
                     localized(QStringLiteral("It goes to the Trash: you can still put it back from there.")));
    y += lh + 24 + 6;
    const QString move = localized(QStringLiteral("Move to Trash"));
    const QString keep = localized(QStringLiteral("Keep it"));
    const bool keys = hintsShowKeys(this);
    const QString a = hintButtonShown(QStringLiteral("A"), keys);
    const QString b = hintButtonShown(QStringLiteral("B"), keys);
    // The two hints and the 30 px between them are centred horizontally as one row.
    const double total = hintSize(a, move, line).width() + 30 + hintSize(b, keep, line).width();
    double x = (width() - total) / 2;
    x += paintHint(p, QPointF(x, y), a, move, line, Palette::nearWhite()) + 30;
    paintHint(p, QPointF(x, y), b, keep, line, Palette::nearWhite());
}

} // namespace quelm
