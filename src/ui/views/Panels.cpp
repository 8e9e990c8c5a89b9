/*
 * Draws masked pictures and plain rounded panels: paintMasked renders off screen and cuts the
 * result by a mask's alpha, and FilledPanel fills its whole rect with a continuous-cornered shape.
 */
#include "ui/views/Panels.h"

#include "ui/views/Theme.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

void paintMasked(QPainter& painter, const QRectF& frame,
                 const std::function<void(QPainter& painter, const QRectF& local)>& draw, const QBrush& mask) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image((frame.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A zero-sized frame gives a null image, and nothing is drawn then.
    if (image.isNull()) return;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const QRectF local(QPointF(0, 0), frame.size());
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(p, local);
        // DestinationIn scales each drawn pixel by the mask's alpha there, so a gradient to
        // transparent fades the picture out.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(local, mask);
    }
    // The inner painter ended at the closing brace, so the image is finished before it is drawn.
    painter.drawImage(frame.topLeft(), image);
}

FilledPanel::FilledPanel(const QColor& color, double radius, QWidget* parent)
    : QWidget(parent),
      color_(color),
      radius_(radius) {}

void FilledPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect(), radius_), color_);
}

} // namespace quelm
