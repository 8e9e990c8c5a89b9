#include "ui/views/RoundedCard.h"

#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quelm {

RoundedCard::RoundedCard(double radius, const QColor& fill, std::optional<QColor> stroke, QWidget* parent)
    : QWidget(parent),
      radius_(radius),
      fill_(fill),
      stroke_(std::move(stroke)) {}

void RoundedCard::setColors(const QColor& fill, std::optional<QColor> stroke) {
    fill_ = fill;
    stroke_ = std::move(stroke);
    update();
}

void RoundedCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Kept as a picture: a page of cards made anew draws the same few frames again, and filling a tall
    // translucent shape straight is slow in the raster engine.
    const QString key = QStringLiteral("roundedCard|%1|%2|%3")
                            .arg(radius_)
                            .arg(quint64(fill_.rgba64()), 16, 16)
                            .arg(stroke_ ? QString::number(quint64(stroke_->rgba64()), 16) : QStringLiteral("-"));
    paintCachedShape(p, QRectF(rect()), key, [this](QPainter& shape, const QRectF& r) {
        shape.fillPath(continuousRoundedRect(r, radius_), fill_);
        if (stroke_) strokeContinuousRoundedRectInside(shape, r, radius_, QPen(*stroke_, 1.0));
    });
}

} // namespace quelm
