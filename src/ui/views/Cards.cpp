/*
 * Paints the card background, the shadowed icon bubble and the info tile, each as a free paint and
 * size function used by its own small widget. The info tile composes the other two: the card
 * background over the whole rect, a bubble at the left, then a label over a value. The value's
 * font shrinks in whole pixel sizes to fit the width. The bubble's shadow reaches past its disc,
 * so IconBubble hands the shadow to an Underlay and its paintEvent draws only the disc.
 */
#include "ui/views/Cards.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace quelm {

namespace {
// Multiplies the existing alpha rather than replacing it: a half-transparent colour at 0.26 ends
// at 0.13.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
} // namespace

// ---- Card background ----

void paintCardBackground(QPainter& painter, const QRectF& rect, const QColor& color) {
    // The key holds only the colour. The gradient runs from the rect's top-left to its
    // bottom-right corner, so its angle follows the rect's shape.
    paintCachedShape(painter, rect, QStringLiteral("card|%1").arg(color.rgba(), 8, 16),
                     [&color](QPainter& p, const QRectF& r) {
                         QLinearGradient gradient(r.topLeft(), r.bottomRight());
                         gradient.setColorAt(0, withOpacity(color, CardMetrics::kTopOpacity));
                         gradient.setColorAt(1, withOpacity(color, CardMetrics::kBottomOpacity));
                         p.fillPath(continuousRoundedRect(r, CardMetrics::kRadius), gradient);
                         strokeContinuousRoundedRectInside(
                             p, r, CardMetrics::kRadius,
                             QPen(withOpacity(color, CardMetrics::kBorderOpacity), CardMetrics::kBorderWidth));
                     });
}

CardBackground::CardBackground(const QColor& color, QWidget* parent)
    : QWidget(parent),
      color_(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::Grouping);
}

void CardBackground::setColor(const QColor& color) {
    color_ = color;
    // A repaint is needed because nothing else reacts to the stored colour changing.
    update();
}

void CardBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCardBackground(painter, QRectF(rect()), color_);
}

// ---- Icon bubble ----

namespace {
// The shadow the whole bubble casts: its disc blurred, in `color` at 0.6.
void paintBubbleShadow(QPainter& painter, const QRectF& disc, const QColor& color) {
    // The callback draws only the disc's shape, in opaque black; the tint comes from the colour
    // argument, with its alpha scaled by the shadow opacity.
    paintBlurredShape(painter, disc, withOpacity(color, IconBubbleMetrics::kShadowOpacity),
                      IconBubbleMetrics::kShadowRadius, QStringLiteral("iconBubble"), [](QPainter& p, const QRectF& r) {
                          p.setPen(Qt::NoPen);
                          p.setBrush(Qt::black);
                          p.drawEllipse(r);
                      });
}
// The disc and its symbol.
void paintBubbleDisc(QPainter& painter, const QRectF& disc, const QString& icon, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(disc);
    painter.restore();
    // The symbol is black at 0.8 whatever the bubble's colour.
    drawSymbol(painter, icon, disc, IconBubbleMetrics::kSymbolPoints, QColor::fromRgbF(0, 0, 0, 0.8f));
}
} // namespace

QSizeF iconBubbleSize() { return {IconBubbleMetrics::kSide, IconBubbleMetrics::kSide}; }

void paintIconBubble(QPainter& painter, const QRectF& rect, const QString& icon, const QColor& color) {
    // The shadow goes first so the disc covers its middle.
    paintBubbleShadow(painter, rect, color);
    paintBubbleDisc(painter, rect, icon, color);
}

IconBubble::IconBubble(const QString& icon, const QColor& color, QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::Graphic);
    // The shadow reaches past the disc, so it is drawn by an underlay behind the widget.
    new Underlay(this, blurReach(IconBubbleMetrics::kShadowRadius),
                 [color](QPainter& painter, const QRectF& disc) { paintBubbleShadow(painter, disc, color); });
}

// Exactly the 46 x 46 disc; the shadow is drawn by the underlay outside this area.
QSize IconBubble::sizeHint() const { return iconBubbleSize().toSize(); }

void IconBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The disc keeps its size and is centred when the widget is larger.
    const QRectF disc(QPointF((width() - IconBubbleMetrics::kSide) / 2, (height() - IconBubbleMetrics::kSide) / 2),
                      iconBubbleSize());
    paintBubbleDisc(painter, disc, icon_, color_);
}

// ---- Info tile ----

namespace {
QFont labelFont() { return Fonts::style(TextStyle::callout); }
QFont valueFont(double points) {
    QFont font = Fonts::style(TextStyle::title3, QFont::Bold);
    // A pixel size lets the shrinking loop step in whole pixels, and qMax keeps it at least 1 for
    // zero or negative input. For example, 14.6 becomes 15.
    font.setPixelSize(qMax(1, qRound(points)));
    return font;
}
double valuePointsFull() { return textStyleMetrics(TextStyle::title3).points; }

// Label line, gap and value line, with the value at full size. The tile's height therefore stays
// fixed however far the value shrinks.
double columnHeight() {
    return QFontMetricsF(labelFont()).height() + InfoTileMetrics::kLineSpacing +
           QFontMetricsF(valueFont(valuePointsFull())).height();
}

// Padding above and below around the taller of bubble and text column; a 40-high column gives 36 +
// 46 = 82.
double tileHeight() { return 2 * InfoTileMetrics::kPadding + std::max(IconBubbleMetrics::kSide, columnHeight()); }

// Where the text starts: 18 of padding, a 46 bubble and 14 of spacing give 78.
double textLeft() { return InfoTileMetrics::kPadding + IconBubbleMetrics::kSide + InfoTileMetrics::kSpacing; }
} // namespace

// Width is measured with the value at full size, using whichever of label and value is wider.
QSizeF infoTileSize(const InfoTileContent& tile) {
    const double label = QFontMetricsF(labelFont()).horizontalAdvance(tile.label);
    const double value = QFontMetricsF(valueFont(valuePointsFull())).horizontalAdvance(tile.value);
    return {textLeft() + std::max(label, value) + InfoTileMetrics::kPadding, tileHeight()};
}

// Returns the full size when the value fits or has no width. Otherwise it starts from the
// proportional guess floor(full * available / needed), stepping down by one while above the
// minimum. With full 20, available 150 and needed 200, it tries 15, then 14, and so on down to
// above 12; if none fits it returns 12 and painting elides. With available zero or negative, the
// guess falls below the minimum and the minimum is returned at once.
double infoTileValuePoints(const InfoTileContent& tile, double width) {
    const double available = width - textLeft() - InfoTileMetrics::kPadding;
    const double full = valuePointsFull();
    const double needed = QFontMetricsF(valueFont(full)).horizontalAdvance(tile.value);
    if (needed <= available || needed <= 0) return full;
    const double minimum = full * InfoTileMetrics::kMinimumValueScale;
    // Whole pixel sizes, largest first, until the value fits.
    for (double points = std::floor(full * available / needed); points > minimum; points -= 1) {
        // Each candidate is measured for real, since text width need not scale exactly with font
        // size.
        if (QFontMetricsF(valueFont(points)).horizontalAdvance(tile.value) <= available) return points;
    }
    return minimum;
}

void paintInfoTile(QPainter& painter, const QRectF& rect, const InfoTileContent& tile) {
    paintCardBackground(painter, rect, tile.color);
    const QRectF content = rect.adjusted(InfoTileMetrics::kPadding, InfoTileMetrics::kPadding,
                                         -InfoTileMetrics::kPadding, -InfoTileMetrics::kPadding);
    // The bubble is left-aligned in the content area and centred vertically.
    const QRectF bubble(content.left(), content.center().y() - IconBubbleMetrics::kSide / 2, IconBubbleMetrics::kSide,
                        IconBubbleMetrics::kSide);
    paintIconBubble(painter, bubble, tile.icon, tile.color);

    const double left = rect.left() + textLeft();
    // Clamped at zero, so a tile narrower than the text's start gets an empty text rect rather
    // than a negative one.
    const double available = std::max(0.0, content.right() - left);
    const QFont label = labelFont();
    const QFont value = valueFont(infoTileValuePoints(tile, rect.width()));
    const QFontMetricsF labelMetrics(label);
    const QFontMetricsF valueMetrics(value);
    const double labelHeight = labelMetrics.height();
    // The value row keeps its full-size height even when the font shrinks, so the block's centring
    // and the label's position do not move.
    const double valueHeight = QFontMetricsF(valueFont(valuePointsFull())).height();
    // The label, gap and value block is centred vertically in the content area.
    const double top = content.center().y() - (labelHeight + InfoTileMetrics::kLineSpacing + valueHeight) / 2;

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(label);
    painter.setPen(Palette::grey());
    // The label is elided to the space left; the value below is elided only once shrinking has
    // reached the minimum.
    painter.drawText(QRectF(left, top, available, labelHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     labelMetrics.elidedText(tile.label, Qt::ElideRight, available));
    painter.setFont(value);
    painter.setPen(Palette::nearWhite());
    painter.drawText(QRectF(left, top + labelHeight + InfoTileMetrics::kLineSpacing, available, valueHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     valueMetrics.elidedText(tile.value, Qt::ElideRight, available));
    painter.restore();
}

InfoTile::InfoTile(const InfoTileContent& content, QWidget* parent)
    : QWidget(parent),
      content_(content) {
    // The tile takes any width it is given, but its height stays fixed.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleRole(this, QAccessible::StaticText);
    // Read as "label: value".
    setAccessibleName(content.label + QStringLiteral(": ") + content.value);
}

QSize InfoTile::sizeHint() const {
    const QSizeF size = infoTileSize(content_);
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

QSize InfoTile::minimumSizeHint() const {
    // Room for the bubble and a shrunken value; narrower than that the value is cut.
    const double value = QFontMetricsF(valueFont(valuePointsFull() * InfoTileMetrics::kMinimumValueScale))
                             .horizontalAdvance(content_.value);
    // The value's width counts for at most 120 here, so a tile with a long value may be laid out
    // narrower and have its value elided. The height is the same as the ideal height.
    return QSize(qCeil(textLeft() + std::min(value, 120.0) + InfoTileMetrics::kPadding), sizeHint().height());
}

void InfoTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintInfoTile(painter, QRectF(rect()), content_);
}

} // namespace quelm
