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
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    p.fillPath(continuousRoundedRect(r, radius_), fill_);
    if (stroke_) strokeContinuousRoundedRectInside(p, r, radius_, QPen(*stroke_, 1.0));
}

} // namespace quelm
