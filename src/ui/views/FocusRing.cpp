#include "ui/views/FocusRing.h"

#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quelm {

namespace {
QPen ringPen(double width) {
    QPen pen(QColor(Qt::white), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void strokeCapsuleRing(QPainter& painter, const QRectF& frame) {
    const double inset = FocusRingMetrics::kCapsuleLineWidth / 2;
    const QRectF inner = frame.adjusted(inset, inset, -inset, -inset);
    const double r = std::min(inner.width(), inner.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(inner, r, r);
    painter.strokePath(path, ringPen(FocusRingMetrics::kCapsuleLineWidth));
}
} // namespace

double focusRingOutset(bool capsule) { return capsule ? blurReach(FocusRingMetrics::kGlowRadius) : 0.0; }

void paintFocusRing(QPainter& painter, const QRectF& frame, bool focused, bool capsule) {
    if (!focused || frame.isEmpty()) return;
    if (capsule) {
        paintBlurredShape(painter, frame, QColor::fromRgbF(1, 1, 1, float(FocusRingMetrics::kGlowOpacity)),
                          FocusRingMetrics::kGlowRadius, QStringLiteral("focusRing.capsule"), strokeCapsuleRing);
        paintCachedShape(painter, frame, QStringLiteral("focusRing.capsule"), strokeCapsuleRing);
    } else {
        paintCachedShape(painter, frame, QStringLiteral("focusRing.rect"), [](QPainter& p, const QRectF& r) {
            p.fillPath(continuousRoundedRect(r, FocusRingMetrics::kRadius),
                       QColor::fromRgbF(1, 1, 1, float(FocusRingMetrics::kFillOpacity)));
            strokeContinuousRoundedRectInside(p, r, FocusRingMetrics::kRadius, ringPen(FocusRingMetrics::kLineWidth));
        });
    }
}

FocusRing::FocusRing(QWidget* element, bool capsule, bool focused)
    : Underlay(element, focusRingOutset(capsule),
               [this, capsule](QPainter& painter, const QRectF& frame) {
                   painter.setOpacity(shown_);
                   paintFocusRing(painter, frame, true, capsule);
               }),
      capsule_(capsule),
      focused_(focused),
      shown_(focused ? 1 : 0) {
    setOn(focused);
}

void FocusRing::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    const int fade = ++fade_;
    const double from = shown_, to = focused ? 1 : 0;
    if (focused) setOn(true);
    Motion::animate(this, easeSeconds_, Motion::easeOut(), [this, fade, from, to](double t) {
        if (fade != fade_) return;
        shown_ = from + (to - from) * t;
        update();
        if (t >= 1 && to == 0) setOn(false);
    });
}

} // namespace quelm
