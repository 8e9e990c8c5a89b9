/*
 * Draws Big Picture's guide as a dimmed full-size overlay: a title, a list of article titles on
 * the left with a white highlight, the pad hints, and the chosen article inside a scroll area on
 * the right. setIndex stores the new index, starts an ease-out animation that moves the fractional
 * shownIndex_ towards it, and swaps the article page. rowRect, listTop, hintsTop and listOffset
 * share one vertical geometry, which both painting and the accessible item rectangles use.
 * chosen() clamps the index to the articles, so an out-of-range index still draws and reads a
 * valid row.
 */
#include "feedback/views/BPGuideOverlay.h"

#include "feedback/GuideArticles.h"
#include "feedback/views/GuideArticleView.h"
#include "l10n/Localization.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessiblePaintedItems.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace quelm {

namespace {
// Outer margin on every side, in points.
constexpr double kPadding = 60;
// Horizontal space between the list column and the article scroll area.
constexpr double kGap = 40;
constexpr double kTitleHeight = 50; // "Guide" at 40 points
constexpr double kTitleBottom = 10;

QFont titleFont() { return Fonts::rounded(40, QFont::Black); }
} // namespace

BPGuideOverlay::BPGuideOverlay(int index, QWidget* parent)
    : QWidget(parent),
      index_(index),
      shownIndex_(index) {
    setObjectName(QStringLiteral("BPGuideOverlay"));
    setAccessibleRole(this, QAccessible::Pane);
    setAccessibleName(localized(QStringLiteral("Guide")));
    setFocusPolicy(Qt::NoFocus);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("guideArticleScroll"));
    setUpScrollArea(*scroll_, Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Transparent window and base colours let the overlay's dark fill show through the article
    // area.
    QPalette clear = scroll_->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::WindowText, Palette::nearWhite());
    scroll_->setPalette(clear);
    // The list's titles, the chosen one selected.
    PaintedItemsAccess access;
    access.itemRole = QAccessible::StaticText;
    // Each accessor reads guideArticles() afresh, so the count and names follow the current list.
    access.count = [] { return int(guideArticles().size()); };
    access.name = [](int i) {
        const QList<GuideArticle> articles = guideArticles();
        return i >= 0 && i < articles.size() ? articles[i].title : QString();
    };
    // Item rectangles come from rowRect, so they include the list's current scroll offset.
    access.rect = [this](int i) { return rowRect(i); };
    access.selected = [this](int i) { return i == chosen(); };
    setAccessiblePaintedItems(this, std::move(access));
    // Builds the first article page before the widget is shown.
    showPage();
}

QAccessibleInterface* BPGuideOverlay::accessibleArticle() const {
    // The const_cast is needed because the accessible-item helper takes a non-const widget.
    return accessiblePaintedItem(const_cast<BPGuideOverlay*>(this), chosen());
}

int BPGuideOverlay::chosen() const {
    const int count = int(guideArticles().size());
    // With no articles the upper bound is 0, so chosen() returns 0; with 13 articles, index 20
    // gives 12.
    return std::clamp(index_, 0, std::max(count - 1, 0));
}

void BPGuideOverlay::setIndex(int index) {
    if (index == index_) return;
    // The move starts from wherever the highlight is now, which may be in the middle of an earlier
    // move.
    const double from = shownIndex_;
    index_ = index;
    // move_ is a QPointer, so it is null once the previous animation has been deleted on stopping.
    if (move_) move_->stop();
    // The move follows the index itself; the row drawn is clamped.
    if (!Motion::enabled()) {
        // Without motion the highlight jumps straight to the new index.
        shownIndex_ = index;
    } else {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(from);
        animation->setEndValue(double(index));
        animation->setDuration(int(kMoveSeconds * 1000));
        animation->setEasingCurve(Motion::easeOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            shownIndex_ = v.toDouble();
            update();
        });
        move_ = animation;
        // DeleteWhenStopped frees the animation after it ends or after stop(), and that clears
        // move_.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    showPage();
    update();
}

void BPGuideOverlay::showPage() {
    const QList<GuideArticle> articles = guideArticles();
    // With no articles the current page is left as it is.
    if (articles.isEmpty()) return;
    const GuideArticle& article = articles[chosen()];
    setAccessibleDescription(article.title);
    const QString key = article.id + QLatin1Char('|') + article.title;
    // The key combines the id and the title; when the chosen article is unchanged, its page and
    // scroll position are kept.
    if (key == pageKey_) return;
    pageKey_ = key;
    // The previous page holder is deleted later rather than at once, because it may still be
    // handling an event.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    auto* holder = new QWidget();
    holder->setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new GuideArticleView(article, true, {}, holder);
    column->addWidget(page_);
    // The stretch keeps a short article at the top of the scroll area.
    column->addStretch(1);
    scroll_->setWidget(holder);
    // A newly shown article always starts scrolled to its top.
    scroll_->verticalScrollBar()->setValue(0);
}

QRectF BPGuideOverlay::rowRect(double position) const {
    // Rows are 46 high with 6 between them, starting 6 below listTop (120): with no offset, row 2
    // starts at 120 + 6 + 2 × 52 = 230.
    return {kPadding, listTop() - listOffset() + kRowSpacing + position * (kRowHeight + kRowSpacing),
            double(kColumnWidth), double(kRowHeight)};
}

// 60 padding + 50 title + 10 gap gives 120.
double BPGuideOverlay::listTop() const { return kPadding + kTitleHeight + kTitleBottom; }

double BPGuideOverlay::hintsTop() const {
    const double under = listTop() + kRowSpacing + double(guideArticles().size()) * (kRowHeight + kRowSpacing);
    // The hints sit just under the last row, but never lower than 88 points above the bottom edge
    // (padding plus hint height).
    return std::min(under, height() - kPadding - kHintsHeight);
}

double BPGuideOverlay::listOffset() const {
    // A screen too short for every article scrolls the list so that the white row stays in its middle,
    // between the title and the hints.
    const double room = hintsTop() - listTop();
    const double count = double(guideArticles().size());
    const double total = kRowSpacing + count * (kRowHeight + kRowSpacing);
    // A list that fits never scrolls.
    if (total <= room) return 0;
    const double shown = std::clamp(shownIndex_, 0.0, std::max(count - 1, 0.0));
    const double centred = kRowSpacing + shown * (kRowHeight + kRowSpacing) + kRowHeight / 2 - room / 2;
    // Example with 13 articles on a 600-high screen: hintsTop 512, room 392, total 682; for shown
    // 6 the centred value is 6 + 312 + 23 − 196 = 145, inside the range 0 to 290.
    return std::clamp(centred, 0.0, total - room);
}

void BPGuideOverlay::resizeEvent(QResizeEvent*) {
    // The article column starts at 60 + 400 + 40 = 500 and keeps the 60-point padding on its
    // right, top and bottom.
    const double left = kPadding + kColumnWidth + kGap;
    scroll_->setGeometry(
        QRectF(left, kPadding, std::max(0.0, width() - left - kPadding), std::max(0.0, height() - 2 * kPadding))
            .toRect());
}

void BPGuideOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.88f));
    drawPreparedText(p, QRectF(kPadding, kPadding, kColumnWidth, kTitleHeight), Qt::AlignLeft, titleFont(),
                     Palette::nearWhite(), localized(QStringLiteral("Guide")));

    const QList<GuideArticle> articles = guideArticles();
    const int count = int(articles.size());
    const int at = chosen();
    // The white row moves with the index (clamped to the list while it is drawn).
    const double shown = std::clamp(shownIndex_, 0.0, double(std::max(count - 1, 0)));
    p.save();
    // The clip keeps the scrolled list and its highlight inside the band between the title and the
    // hints.
    p.setClipRect(QRectF(0, listTop(), width(), hintsTop() - listTop()));
    // The highlight is painted first, so the row texts are drawn on top of it.
    if (count > 0) p.fillPath(continuousRoundedRect(rowRect(shown), 14), Qt::white);
    for (int i = 0; i < count; ++i) {
        const QRectF row = rowRect(i);
        // Only whole rows: one the scrolled list cuts at its edges is left out.
        if (row.top() < listTop() || row.bottom() > hintsTop()) continue;
        const bool on = i == at;
        const QColor ink = on ? Palette::nearBlack() : Palette::grey();
        drawSymbol(p, articles[i].icon, QRectF(row.left() + 16, row.top(), 28, row.height()), 17, ink);
        const QFont font = Fonts::system(19, on ? QFont::Bold : QFont::Medium);
        const double textLeft = row.left() + 16 + 28 + 14;
        const QString title =
            QFontMetricsF(font).elidedText(articles[i].title, Qt::ElideRight, row.right() - 16 - textLeft);
        drawPreparedText(p, QRectF(textLeft, row.top(), row.right() - 16 - textLeft, row.height()), Qt::AlignLeft, font,
                         ink, title);
    }
    p.restore();

    // The hints under the list.
    const QFont hintFont = Fonts::style(TextStyle::callout);
    const QString choose = localized(QStringLiteral("Choose"));
    const QString close = localized(QStringLiteral("Close"));
    const double y = hintsTop();
    const bool keys = hintsShowKeys(this);
    // The value paintHint returns, added to the padding with a 22-point gap, places the second
    // hint.
    const double x = paintHint(p, QPointF(kPadding, y), hintButtonShown(QStringLiteral("▲ ▼"), keys), choose, hintFont,
                               Palette::grey());
    paintHint(p, QPointF(kPadding + x + 22, y), hintButtonShown(QStringLiteral("B"), keys), close, hintFont,
              Palette::grey());
}

} // namespace quelm
