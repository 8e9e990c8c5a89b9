#pragma once

#include "ui/Palette.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace quelm::test {

// The widget with its children rendered on the window's near-black background, `margin` pixels around.
inline QImage renderOnDark(QWidget& widget, int margin = 16) {
    QImage image(widget.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::nearBlack());
    QPainter p(&image);
    widget.render(&p, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace quelm::test
