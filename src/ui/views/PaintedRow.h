#pragma once

#include <QPainter>
#include <QWidget>
#include <functional>

namespace quelm {

// A row drawn by a function, as high as it says; it takes the width it is given and lets clicks through
// to what is under it.
class PaintedRow final : public QWidget {
public:
    PaintedRow(std::function<void(QPainter&, const QRectF&)> paint, int height, QWidget* parent)
        : QWidget(parent),
          paint_(std::move(paint)) {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> paint_;
};

} // namespace quelm
