/*
 * Draws a tinted capsule label, either as the Badge widget or through paintBadge and badgeSize for
 * callers that paint lists themselves. The widget's sizeHint and paintEvent use that same
 * measuring and painting, so a badge in a layout matches a painted one.
 */
#include "ui/views/Badge.h"

#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <cmath>

namespace quelm {

QFont TagBadgeMetrics::font() { return Fonts::style(TextStyle::caption, QFont::Bold); }

QSizeF badgeSize(const QString& text) {
    const QSizeF label = preparedText(TagBadgeMetrics::font(), text).size;
    return {label.width() + 2 * TagBadgeMetrics::kHorizontalPadding,
            label.height() + 2 * TagBadgeMetrics::kVerticalPadding};
}

void paintBadge(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color) {
    // The shape key holds only the colour with its alpha, because the text is drawn afterwards,
    // outside the cached shape.
    const QString key = QStringLiteral("badge/") + color.name(QColor::HexArgb);
    paintCachedShape(painter, rect, key, [color](QPainter& p, const QRectF& r) {
        QColor fill = color;
        fill.setAlphaF(float(TagBadgeMetrics::kFillOpacity));
        QColor stroke = color;
        stroke.setAlphaF(float(TagBadgeMetrics::kStrokeOpacity));
        fillCapsule(p, r, fill);
        strokeCapsuleInside(p, r, stroke, 1.0);
    });
    drawPreparedText(painter, rect, Qt::AlignCenter, TagBadgeMetrics::font(), color, text);
}

Badge::Badge(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent),
      text_(text),
      color_(color) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Badge::sizeHint() const {
    const QSizeF size = badgeSize(text_);
    // Rounding up keeps the whole-pixel hint at least as large as the measured size, so the label
    // is never clipped; for example, 37.2 x 18.6 becomes 38 x 19.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBadge(p, QRectF(rect()), text_, color_);
}

} // namespace quelm
