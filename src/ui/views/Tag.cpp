/*
 * Measures and paints small capsule tags, an optional symbol followed by bold spaced text, both
 * for the Tag widget and for callers that paint tags into their own rect. It also draws StatTile,
 * a rounded card that stacks a grey symbol, a large value and a caption. tagSize and paintTag
 * share the same margins, icon size and gap, so a rect of tagSize's size holds what paintTag
 * draws. StatTile's sizeHint and paintEvent stack the same rows, and valuePoints shrinks the
 * value's font toward the tile's width.
 */
#include "ui/views/Tag.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

namespace {

constexpr double kTagPoints = 12;
constexpr double kTagSpacing = 5;
constexpr double kTagMarginX = 12;
constexpr double kTagMarginY = 5;

QFont tagFont() {
    QFont font = Fonts::system(kTagPoints, QFont::Bold);
    // The letter spacing is part of the font used both to measure and to paint, so the measured
    // width matches the drawn text.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

constexpr double kTileMargin = 16;
constexpr double kTileSpacing = 8;
constexpr double kTileRadius = 18;
constexpr double kTagIconPoints = 15;
constexpr double kValuePoints = 20;
constexpr double kValueMinimumScale = 0.6;

QFont tagValueFont(double points) { return Fonts::rounded(points, QFont::ExtraBold); }

} // namespace

QSizeF tagSize(const TagContent& tag) {
    const QFontMetricsF metrics(tagFont());
    double width = metrics.horizontalAdvance(tag.text);
    // The icon takes a square as wide as the text's point size, plus the gap before the text.
    if (tag.icon) width += kTagPoints + kTagSpacing;
    // E.g. text 40 wide with an icon gives 40 + 17 + 24 = 81 wide, and the font height plus 10
    // high.
    return {width + 2 * kTagMarginX, metrics.height() + 2 * kTagMarginY};
}

void paintTag(QPainter& painter, const QRectF& rect, const TagContent& tag) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, rect, tag.fill);
    double x = rect.left() + kTagMarginX;
    if (tag.icon) {
        // The icon is centred vertically on the rect, and the text box starts after it and runs to
        // the right edge.
        drawSymbol(painter, *tag.icon, QRectF(x, rect.center().y() - kTagPoints / 2, kTagPoints, kTagPoints),
                   kTagPoints, tag.fg);
        x += kTagPoints + kTagSpacing;
    }
    drawPreparedText(painter, QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft, tagFont(), tag.fg,
                     tag.text);
    painter.restore();
}

Tag::Tag(const QString& text, const QColor& fill, const QColor& fg, std::optional<QString> icon, QWidget* parent)
    : QWidget(parent),
      content_{text, fill, fg, std::move(icon)} {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// toSize rounds to the nearest pixel, so 80.4 would become 80. The extra pixel keeps the
// fractional width inside the widget.
QSize Tag::sizeHint() const { return tagSize(content_).toSize() + QSize(1, 0); }

void Tag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTag(painter, rect(), content_);
}

StatTile::StatTile(const QString& label, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent),
      label_(label),
      value_(value),
      icon_(icon) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(label + QStringLiteral(": ") + value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double StatTile::valuePoints(const QString& value, double width) {
    const double natural = QFontMetricsF(tagValueFont(kValuePoints)).horizontalAdvance(value);
    // A value that fits, or an empty one, keeps the full 20 points.
    if (natural <= width || natural <= 0) return kValuePoints;
    // Widths do not shrink quite in step with the size (letters keep their whole pixels): from the size
    // the share gives, down by half points until the value fits.
    const double least = kValuePoints * kValueMinimumScale;
    // E.g. a value 160 wide at 20 points in 100 of room starts at 20 × 100 / 160 = 12.5 points,
    // then steps down by 0.5 to no less than 12.
    double points = std::max(least, kValuePoints * width / natural);
    while (points > least && QFontMetricsF(tagValueFont(points)).horizontalAdvance(value) > width)
        points = std::max(least, points - 0.5);
    return points;
}

QSize StatTile::sizeHint() const {
    // The height is the margins (32), the icon box (18.75), the value row and caption row at their
    // font heights, and two 8-point gaps, rounded up.
    const double height = 2 * kTileMargin + kTagIconPoints * 1.25 + kTileSpacing +
                          QFontMetricsF(tagValueFont(kValuePoints)).height() + kTileSpacing +
                          QFontMetricsF(Fonts::style(TextStyle::caption)).height();
    return {160, int(std::ceil(height))};
}

QSize StatTile::minimumSizeHint() const { return {80, sizeHint().height()}; }

void StatTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    painter.fillPath(continuousRoundedRect(card, kTileRadius), QColor::fromRgbF(1, 1, 1, 0.06f));
    strokeContinuousRoundedRectInside(painter, card, kTileRadius, QPen(Palette::white10(), 1));
    const QRectF inner = card.adjusted(kTileMargin, kTileMargin, -kTileMargin, -kTileMargin);
    double y = inner.top();
    const double iconBox = kTagIconPoints * 1.25;
    drawSymbol(painter, icon_, QRectF(inner.left(), y, iconBox, iconBox), kTagIconPoints, Palette::grey());
    y += iconBox + kTileSpacing;
    const double points = valuePoints(value_, inner.width());
    const QFont font = tagValueFont(points);
    // The value row keeps the 20-point height even when the font shrinks, so the caption stays
    // where sizeHint placed it.
    const QFontMetricsF valueMetrics(tagValueFont(kValuePoints));
    painter.setFont(font);
    painter.setPen(Palette::nearWhite());
    // Even at the smallest size, a value too wide is cut with an ellipsis.
    const QString shown = QFontMetricsF(font).elidedText(value_, Qt::ElideRight, inner.width());
    painter.drawText(QRectF(inner.left(), y, inner.width(), valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    y += valueMetrics.height() + kTileSpacing;
    painter.setFont(Fonts::style(TextStyle::caption));
    painter.setPen(Palette::grey());
    // The caption takes the rest of the inner area, top-aligned.
    painter.drawText(QRectF(inner.left(), y, inner.width(), inner.bottom() - y), Qt::AlignLeft | Qt::AlignTop, label_);
}

} // namespace quelm
