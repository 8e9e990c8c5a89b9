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
               [capsule](QPainter& painter, const QRectF& frame) { paintFocusRing(painter, frame, true, capsule); }),
      capsule_(capsule) {
    setOn(focused);
}

} // namespace quelm
