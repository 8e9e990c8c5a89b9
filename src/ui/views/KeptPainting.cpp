#include "ui/views/KeptPainting.h"

#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quelm {

void KeptPainting::draw(QPainter& painter, const QWidget& widget, const QString& key,
                        const std::function<void(QPainter&)>& paint) {
    // Pixels as the painter lays them down: its device's density, or the scale it draws at (a rendering
    // into a picture of another density).
    qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : widget.devicePixelRatioF();
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m11() == toDevice.m22())
        ratio = std::max(ratio, toDevice.m11());
    const QSize pixels(int(std::ceil(widget.width() * ratio)), int(std::ceil(widget.height() * ratio)));
    if (pixels.isEmpty()) return;
    if (image_.isNull() || key != key_ || image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        image_.fill(Qt::transparent);
        QPainter p(&image_);
        paint(p);
        p.end();
        key_ = key;
        ++paints_;
    }
    painter.drawImage(QPointF(0, 0), image_);
}

} // namespace quelm
