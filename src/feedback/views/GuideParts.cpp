/*
 * Draws the small pieces the help screens share. paintCloseGlyph fills a faint white circle and
 * draws the "xmark" symbol over it, and CloseGlyphButton paints that glyph, adding a ring whenever
 * HoverButton's hover() reports the pointer over it or the button has focus. GradientTile fills
 * its rounded square with a diagonal gradient and draws a white symbol on top, with an optional
 * blurred black copy of the symbol underneath. makePlainButton builds a flat QPushButton whose
 * colours on hover and focus come from a stylesheet.
 */
#include "feedback/views/GuideParts.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quelm {

QColor guideLightBlue() { return sRGBColor(0.7, 0.82, 1.0); }

void paintCloseGlyph(QPainter& painter, const QRectF& rect, double points) {
    // save and restore bracket only the circle fill, so the pen, brush and antialiasing changes
    // stay out of drawSymbol and out of the caller's painter; the symbol is drawn afterwards, over
    // the circle.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.08f));
    painter.drawEllipse(rect);
    painter.restore();
    drawSymbol(painter, QStringLiteral("xmark"), rect, points, Palette::nearWhite());
}

CloseGlyphButton::CloseGlyphButton(int side, double points, const QString& name, QWidget* parent)
    : HoverButton(parent),
      side_(side),
      points_(points) {
    // A fixed size, the same as sizeHint, so a layout never stretches the round glyph out of its
    // circle.
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // TabFocus: the keyboard can reach the button, but a click does not move focus onto it.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(name);
    setAccessibleName(name);
    setAccessibleRole(this, QAccessible::Button);
}

void CloseGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCloseGlyph(p, QRectF(rect()), points_);
    // Focus wins over hover when both hold: 80 % white against 25 %. The ellipse is inset by 1 px
    // so the 1.5-px stroke stays inside the widget.
    if (hasFocus() || hover()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, hasFocus() ? 0.8f : 0.25f), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

GradientTile::GradientTile(const QString& symbol, const QColor& from, const QColor& to, Look look, QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      from_(from),
      to_(to),
      look_(look) {
    // Look.side is a double and is truncated here, so 330.0 gives 330 × 330 and 26.5 would give
    // 26.
    setFixedSize(int(look.side), int(look.side));
    setAccessibleRole(this, QAccessible::Graphic);
}

void GradientTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The gradient runs along the diagonal, from the top-left corner to the bottom-right one.
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, from_);
    gradient.setColorAt(1, to_);
    p.fillPath(continuousRoundedRect(r, look_.radius), gradient);
    // The shadow goes down before the white symbol so it lies beneath it: the symbol's shape in
    // black, moved 6 points down, blurred with radius 10 at 25 %.
    if (look_.symbolShadow) {
        // Plain copies go into the shape lambda, so the callback does not reach back into the
        // tile. The key names the shape by symbol and size, for example "tileSymbol|tv.fill|120".
        const QString symbol = symbol_;
        const double points = look_.symbolPoints;
        paintBlurredShape(p, r.translated(0, 6), QColor::fromRgbF(0, 0, 0, 0.25f), 10,
                          QStringLiteral("tileSymbol|%1|%2").arg(symbol).arg(points),
                          [symbol, points](QPainter& painter, const QRectF& area) {
                              drawSymbol(painter, symbol, area, points, Qt::black);
                          });
    }
    drawSymbol(p, symbol_, r, look_.symbolPoints, Qt::white);
}

QPushButton* makePlainButton(const QString& text, const QString& symbol, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    // With an empty symbol the button carries text only.
    if (!symbol.isEmpty()) {
        // The symbol is rendered at 13 points and a pixel ratio of 2.0, then shown in a 14 × 14
        // icon slot.
        button->setIcon(QIcon(symbolPixmap(symbol, 13, color, 2.0)));
        button->setIconSize(QSize(14, 14));
    }
    // The button has no background or border, so the stylesheet marks its states with the text
    // alone: the given colour at rest, near white under the pointer, and underlined while it has
    // focus.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 4px; }"
                       "QPushButton:hover { color: %2; }"
                       "QPushButton:focus { text-decoration: underline; }")
            .arg(color.name(), Palette::nearWhite().name()));
    button->setFont(Fonts::system(13, QFont::Medium));
    return button;
}

} // namespace quelm
