#include "ui/views/WindowBackdrop.h"

#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace quelm {

namespace {

// Paints the background under a widget before the widget paints itself.
class BackdropPainter final : public QObject {
public:
    explicit BackdropPainter(QWidget& widget)
        : QObject(&widget),
          widget_(widget) {
        // Not marked opaque: a scrolled view must paint again rather than move its pixels, since the
        // background stays where the window has it while the content moves.
        widget.setAutoFillBackground(false);
        widget.installEventFilter(this);
        connect(&WindowBackdrop::shared(), &WindowBackdrop::glowChanged, this, [this] { widget_.update(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Paint) {
            QPainter p(&widget_);
            WindowBackdrop::shared().paint(p, widget_, static_cast<QPaintEvent*>(event)->rect());
        }
        return false;
    }

private:
    QWidget& widget_;
};

} // namespace

WindowBackdrop& WindowBackdrop::shared() {
    static WindowBackdrop* backdrop = [] {
        auto* made = new WindowBackdrop;
        made->glow_ = Palette::blue();
        return made;
    }();
    return *backdrop;
}

void WindowBackdrop::setSurface(QWidget* surface) { surface_ = surface; }

void WindowBackdrop::setGlow(const QColor& color) {
    if (color == glow_) return;
    glow_ = color;
    Q_EMIT glowChanged();
}

void WindowBackdrop::paintSurface(QPainter& painter, const QRectF& area, const QSizeF& size, const QColor& glow) {
    painter.fillRect(area, Palette::nearBlack());
    paintGlow(painter, area, QPointF(size.width() * 0.78, size.height() * 0.05), kGlowRadius, glow, kGlowOpacity);
}

void WindowBackdrop::paint(QPainter& painter, const QWidget& widget, const QRect& area) const {
    // Laid out on the surface when the widget is on it, else on the widget's window.
    const QWidget* surface = surface_ && surface_->isAncestorOf(&widget) ? surface_.data() : widget.window();
    const QPoint offset = widget.mapTo(surface, QPoint(0, 0));
    painter.save();
    painter.translate(-offset);
    paintSurface(painter, QRectF(area.translated(offset)), QSizeF(surface->size()), glow_);
    painter.restore();
}

void WindowBackdrop::paintBehind(QAbstractScrollArea& area) { paintBehind(*area.viewport()); }

void WindowBackdrop::paintBehind(QWidget& widget) { new BackdropPainter(widget); }

} // namespace quelm
