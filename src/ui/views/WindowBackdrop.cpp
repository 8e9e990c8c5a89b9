/*
 * Paints one background across a window so that every widget painting its own piece lines up with
 * the rest. A widget's piece is found by mapping its origin onto a surface (the backdrop's surface
 * when that contains the widget, else the top-level window). The whole surface's background is
 * then painted, shifted back by that offset. BackdropPainter hooks a widget's paint events to do
 * this before the widget paints, and repaints it when the glow changes.
 */
#include "ui/views/WindowBackdrop.h"

#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

namespace quelm {

namespace {

// Paints the background under a widget before the widget paints itself.
class BackdropPainter final : public QObject {
public:
    BackdropPainter(QWidget& widget, WindowBackdrop* backdrop)
        : QObject(&widget),
          widget_(widget),
          backdrop_(backdrop) {
        // Not marked opaque: a scrolled view must paint again rather than move its pixels, since the
        // background stays where the window has it while the content moves.
        widget.setAutoFillBackground(false);
        widget.installEventFilter(this);
        // The connection belongs to this helper, which the widget owns, so it ends with the
        // widget.
        if (backdrop) connect(backdrop, &WindowBackdrop::glowChanged, this, [this] { widget_.update(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Paint) {
            QPainter p(&widget_);
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            // backdrop_ is a QPointer: once the backdrop is destroyed, the painter falls back to
            // the first glow laid out on the widget's window.
            if (backdrop_)
                backdrop_->paint(p, widget_, area);
            else
                WindowBackdrop::paintLaidOut(p, widget_, area, *widget_.window(), WindowBackdrop::firstGlow());
        }
        // Returning false lets the widget's own paintEvent run next, on top of the background.
        return false;
    }

private:
    QWidget& widget_;
    QPointer<WindowBackdrop> backdrop_;
};

} // namespace

WindowBackdrop::WindowBackdrop(QObject* parent)
    : QObject(parent),
      glow_(firstGlow()) {}

QColor WindowBackdrop::firstGlow() { return Palette::blue(); }

void WindowBackdrop::setSurface(QWidget* surface) { surface_ = surface; }

void WindowBackdrop::setGlow(const QColor& color) {
    if (color == glow_) return;
    glow_ = color;
    Q_EMIT glowChanged();
}

void WindowBackdrop::paintSurface(QPainter& painter, const QRectF& area, const QSizeF& size, const QColor& glow) {
    painter.fillRect(area, Palette::nearBlack());
    // The glow's centre is at 78% of the width and 5% of the height: (998.4, 40) on a 1280 x 800
    // surface.
    paintGlow(painter, area, QPointF(size.width() * 0.78, size.height() * 0.05), kGlowRadius, glow, kGlowOpacity);
}

void WindowBackdrop::paint(QPainter& painter, const QWidget& widget, const QRect& area) const {
    // Laid out on the surface when the widget is on it, else on the widget's window.
    const QWidget* surface = surface_ && surface_->isAncestorOf(&widget) ? surface_.data() : widget.window();
    paintLaidOut(painter, widget, area, *surface, glow_);
}

void WindowBackdrop::paintLaidOut(QPainter& painter, const QWidget& widget, const QRect& area, const QWidget& surface,
                                  const QColor& glow) {
    // A widget at (100, 60) on the surface paints its area (0, 0, 50, 50) as the surface's (100,
    // 60, 50, 50). The painter is shifted by (-100, -60), so that area lands back at the widget's
    // origin.
    const QPoint offset = widget.mapTo(&surface, QPoint(0, 0));
    painter.save();
    painter.translate(-offset);
    paintSurface(painter, QRectF(area.translated(offset)), QSizeF(surface.size()), glow);
    painter.restore();
}

void WindowBackdrop::paintBehind(QAbstractScrollArea& area, WindowBackdrop* backdrop) {
    paintBehind(*area.viewport(), backdrop);
}

void WindowBackdrop::paintBehind(QWidget& widget, WindowBackdrop* backdrop) { new BackdropPainter(widget, backdrop); }

void WindowBackdrop::setContent(QScrollArea& area, QWidget* content) {
    area.setWidget(content);
    content->setAutoFillBackground(false);
}

} // namespace quelm
