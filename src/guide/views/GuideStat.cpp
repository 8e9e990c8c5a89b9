/*
 * Paints one statistic card: a symbol, a value and a label stacked from the top, inside padding,
 * on a card background in the given colour. The accessible name joins label and value, and
 * setValue keeps it current. sizeHint and paintEvent add up the same line heights and spacings, so
 * the painted rows fill exactly the height the widget asks for. Only the value's font size changes
 * with the width; the value and the label are each cut with an ellipsis when they still do not
 * fit.
 */
#include "guide/views/GuideStat.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Cards.h"
#include "ui/views/Tag.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {
// The padding applies on all four sides, and the spacing separates the three rows.
constexpr double kGuideStatPadding = 14;
constexpr double kGuideStatSpacing = 5;
constexpr double kIconPoints = 14;
constexpr double kValuePoints = 20;

// The value's font: as the game pages' statistics tiles draw theirs, and shrunk the same way.
QFont valueFont(double points) { return Fonts::rounded(points, QFont::ExtraBold); }
// These line heights are shared by sizeHint and paintEvent, so the hint and the painted layout
// cannot drift apart.
double iconLine() { return QFontMetricsF(Fonts::system(kIconPoints, QFont::Bold)).height(); }
double valueLine() { return QFontMetricsF(valueFont(kValuePoints)).height(); }
double labelLine() { return QFontMetricsF(Fonts::style(TextStyle::caption)).height(); }
} // namespace

GuideStat::GuideStat(const QString& icon, const QString& value, const QString& label, const QColor& color,
                     QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      value_(value),
      label_(label),
      color_(color) {
    setAccessibleRole(this, QAccessible::StaticText);
    // Screen readers hear the statistic as one text, for example "Label: Value".
    setAccessibleName(label_ + QStringLiteral(": ") + value_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GuideStat::setValue(const QString& value) {
    // An unchanged value returns early, with no repaint and no change to the accessible name.
    if (value_ == value) return;
    value_ = value;
    setAccessibleName(label_ + QStringLiteral(": ") + value_);
    update();
}

QSize GuideStat::sizeHint() const {
    // The height is 2 × 14 of padding, plus the three line heights, plus 2 × 5 of spacing; ceil
    // rounds it up so the label line is never clipped.
    const double height =
        2 * kGuideStatPadding + iconLine() + kGuideStatSpacing + valueLine() + kGuideStatSpacing + labelLine();
    return {150, int(std::ceil(height))};
}

// A minimum width of 10 lets a narrow column squeeze the card, while the height stays fixed at the
// hint.
QSize GuideStat::minimumSizeHint() const { return {10, sizeHint().height()}; }

void GuideStat::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    paintCardBackground(painter, card, color_);
    // A card at its 150-point hint leaves 150 − 2 × 14 = 122 points of width for the texts.
    const QRectF inner = card.adjusted(kGuideStatPadding, kGuideStatPadding, -kGuideStatPadding, -kGuideStatPadding);
    double y = inner.top();
    // The symbol's box is a square whose side is the icon line height.
    const double iconBox = iconLine();
    drawSymbol(painter, icon_, QRectF(inner.left(), y, iconBox, iconBox), kIconPoints, color_);
    y += iconBox + kGuideStatSpacing;
    // The value's row keeps the height of the 20-point line, so a value shrunk to a smaller size
    // is centred vertically in that row.
    const QFont font = valueFont(StatTile::valuePoints(value_, inner.width()));
    painter.setFont(font);
    painter.setPen(Palette::nearWhite());
    painter.drawText(QRectF(inner.left(), y, inner.width(), valueLine()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(value_, Qt::ElideRight, inner.width()));
    y += valueLine() + kGuideStatSpacing;
    painter.setFont(Fonts::style(TextStyle::caption));
    painter.setPen(Palette::grey());
    painter.drawText(QRectF(inner.left(), y, inner.width(), labelLine()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(label_, Qt::ElideRight, inner.width()));
}

} // namespace quelm
