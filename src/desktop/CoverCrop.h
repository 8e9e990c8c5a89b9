#pragma once

// The framing of a chosen cover: a fixed 330 x 440 portrait frame over the picture, the picture
// zoomed from the smallest scale at which it covers the frame (zoom 1) up to 8 times that, and moved
// no further than keeps the frame covered. Widgets-free; the crop sheet draws and drives it.

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <optional>

namespace quelm {

class CoverFraming {
public:
    static constexpr double kFrameWidth = 330;
    static constexpr double kFrameHeight = 440;
    static constexpr double kMaxZoom = 8;
    // How much one wheel unit zooms: a precise scroll of +10 points gives x 1.1, a wheel step x 1.06.
    static constexpr double kZoomPerUnit = 0.01;
    static constexpr double kUnitsPerWheelStep = 6;
    static constexpr int kAnglePerWheelStep = 120;

    explicit CoverFraming(QSize pixels);

    QSize pixels() const { return pixels_; }
    double zoom() const { return zoom_; }
    QSizeF offset() const { return offset_; }
    double zoomStart() const { return zoomStart_; }
    QSizeF dragStart() const { return dragStart_; }

    // The smallest scale (points per pixel) at which the picture covers the frame.
    double fillScale() const;
    // zoom x fillScale.
    double scale() const;
    // `offset` held within what keeps the frame covered at the current zoom.
    QSizeF clampedOffset(QSizeF offset) const;
    // Zoom held within 1...8, the offset clamped again for it, and the drag counting from there.
    void setZoom(double zoom);

    // A drag moved by `translation` points from where it started.
    void dragChanged(QSizeF translation);
    void dragEnded() { dragStart_ = offset_; }
    // A pinch at `magnification` times the zoom it started from.
    void pinchChanged(double magnification) { setZoom(zoomStart_ * magnification); }
    void pinchEnded() { zoomStart_ = zoom_; }
    // The slider set `zoom`.
    void sliderChanged(double zoom);
    // A scroll over the frame: `pixelDelta` when the device scrolls precisely (trackpad), else the
    // wheel's angle in eighths of a degree (120 a step).
    void scrolled(std::optional<double> pixelDelta, double angleDelta);
    // Back to zoom 1 and the picture centred.
    void reset();

    // The framed part of the picture in its pixels (x from the left, y from the top): the exact
    // rectangle widened outwards to whole pixels, then cut to the picture. Empty when nothing is left.
    QRect cropRect() const;
    // The exact rectangle, before it is made whole.
    QRectF exactCropRect() const;

private:
    QSize pixels_;
    double zoom_ = 1;
    QSizeF offset_{0, 0}; // (QSizeF() is -1 x -1)
    QSizeF dragStart_{0, 0};
    double zoomStart_ = 1;
};

} // namespace quelm
