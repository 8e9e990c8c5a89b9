/*
 * Holds a picture's zoom and offset under a fixed frame. Every gesture goes through setZoom or
 * clampedOffset, so the frame stays covered. zoomStart and dragStart record where a pinch or drag
 * began, and each gesture is measured from there. cropRect maps the framed area back to the
 * picture's pixels.
 */
#include "desktop/CoverCrop.h"

#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// floor and ceil that treat a value a rounding error away from a whole number as that number, so that
// 330 / 1.1 counts as 300 and not as 300.00000000000006.
constexpr double kWholeTolerance = 1e-6;

double snapped(double value) {
    const double nearest = std::round(value);
    return std::abs(value - nearest) < kWholeTolerance ? nearest : value;
}

} // namespace

CoverFraming::CoverFraming(QSize pixels)
    : pixels_(pixels) {}

double CoverFraming::fillScale() const {
    // An empty picture gets scale 1, which avoids dividing by a zero width or height.
    if (pixels_.isEmpty()) return 1;
    // A 600 x 400 picture: max(0.55, 1.1) = 1.1, so it is drawn at 660 x 440 points and covers the
    // frame.
    return std::max(kFrameWidth / pixels_.width(), kFrameHeight / pixels_.height());
}

double CoverFraming::scale() const { return zoom_ * fillScale(); }

QSizeF CoverFraming::clampedOffset(QSizeF offset) const {
    const double s = scale();
    // Half the overhang. At scale 1.1 that 660-point width gives (660 - 330) / 2 = 165, so x stays
    // within ±165 and y within 0.
    const double slackX = std::max(0.0, (pixels_.width() * s - kFrameWidth) / 2);
    const double slackY = std::max(0.0, (pixels_.height() * s - kFrameHeight) / 2);
    return {std::clamp(offset.width(), -slackX, slackX), std::clamp(offset.height(), -slackY, slackY)};
}

void CoverFraming::setZoom(double zoom) {
    zoom_ = std::min(kMaxZoom, std::max(1.0, zoom));
    // Zooming out shrinks the slack, so the offset is clamped again. dragStart follows, so a drag
    // still under way continues from the new place.
    offset_ = clampedOffset(offset_);
    dragStart_ = offset_;
}

void CoverFraming::dragChanged(QSizeF translation) { offset_ = clampedOffset(dragStart_ + translation); }

void CoverFraming::sliderChanged(double zoom) {
    setZoom(zoom);
    zoomStart_ = zoom_;
}

void CoverFraming::scrolled(std::optional<double> pixelDelta, double angleDelta) {
    // A wheel step of 120 eighths gives 6 × 120 / 120 = 6 units, so the zoom is multiplied by
    // 1.06.
    const double d = pixelDelta ? *pixelDelta : kUnitsPerWheelStep * angleDelta / kAnglePerWheelStep;
    setZoom(zoom_ * (1 + kZoomPerUnit * d));
    zoomStart_ = zoom_;
}

void CoverFraming::reset() {
    zoom_ = 1;
    zoomStart_ = 1;
    offset_ = QSizeF(0, 0);
    dragStart_ = QSizeF(0, 0);
}

QRectF CoverFraming::exactCropRect() const {
    const double s = scale();
    // The 600 x 400 picture, centred at zoom 1: x = ((660 - 330) / 2 - 0) / 1.1 = 150, y = 0, size
    // 300 x 400.
    const double x = ((pixels_.width() * s - kFrameWidth) / 2 - offset_.width()) / s;
    const double y = ((pixels_.height() * s - kFrameHeight) / 2 - offset_.height()) / s;
    return {x, y, kFrameWidth / s, kFrameHeight / s};
}

QRect CoverFraming::cropRect() const {
    const QRectF exact = exactCropRect();
    const double left = std::floor(snapped(exact.left()));
    const double top = std::floor(snapped(exact.top()));
    const double right = std::ceil(snapped(exact.left() + exact.width()));
    const double bottom = std::ceil(snapped(exact.top() + exact.height()));
    // The widened rectangle is cut to the picture's bounds.
    const double l = std::max(left, 0.0), t = std::max(top, 0.0);
    const double r = std::min(right, double(pixels_.width())), b = std::min(bottom, double(pixels_.height()));
    // Nothing is left when the cut rectangle has no width or no height.
    if (r <= l || b <= t) return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

} // namespace quelm
