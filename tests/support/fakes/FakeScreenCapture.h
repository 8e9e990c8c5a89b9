#pragma once

#include "platform/ScreenCapture.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace quelm {

// For tests: answers every capture with a picture of one colour (the window's or the area's size), or
// a null image when `fails` is set, and records what was asked. Any thread.
class FakeScreenCapture final : public ScreenCapture {
public:
    QImage captureWindow(std::uint32_t window) const override {
        QMutexLocker lock(&mutex_);
        windows.append(window);
        return fails ? QImage() : picture(windowSize);
    }
    QImage captureArea(const QRect& area) const override {
        QMutexLocker lock(&mutex_);
        areas.append(area);
        return fails ? QImage() : picture(area.size());
    }

    bool fails = false;
    QSize windowSize{640, 360};
    QColor color{30, 144, 255};
    mutable QList<std::uint32_t> windows;
    mutable QList<QRect> areas;

private:
    QImage picture(const QSize& size) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }
    mutable QMutex mutex_;
};

} // namespace quelm
