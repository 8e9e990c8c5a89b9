#pragma once

#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPainter;

namespace quelm {

// Paints `draw` into an image of `frame`'s size (at the painter's pixel ratio, `local` starting at the
// origin), keeps of it only what the alpha of `mask` (in the same local coordinates) lets through, and
// draws the result at `frame`: pictures that fade out towards their edges.
void paintMasked(QPainter& painter, const QRectF& frame,
                 const std::function<void(QPainter& painter, const QRectF& local)>& draw, const QBrush& mask);

// A panel filled with `color` on a rounded rectangle of `radius` with continuous corners; give it a
// layout.
class FilledPanel : public QWidget {
    Q_OBJECT
public:
    FilledPanel(const QColor& color, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    double radius_;
};

} // namespace quelm
