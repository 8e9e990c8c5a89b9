#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractScrollArea;
class QPainter;
class QWidget;

namespace quelm {

// The desktop window's background: near-black with the accent's glow about a point near its top right.
// The window root draws it behind everything and keeps its colour here; a page that scrolls paints the
// same background behind its content itself, as the window shows it at the page's place, so that no page
// depends on what was drawn on the screen before it.
class WindowBackdrop : public QObject {
    Q_OBJECT
public:
    static constexpr double kGlowOpacity = 0.42;
    static constexpr double kGlowRadius = 820;

    static WindowBackdrop& shared();

    // The widget the background is laid out on (the desktop layer), and the glow's colour.
    void setSurface(QWidget* surface);
    QWidget* surface() const { return surface_; }
    QColor glow() const { return glow_; }
    void setGlow(const QColor& color);

    // Paints the background over `area` of `widget` (in its coordinates) as the window shows it there.
    void paint(QPainter& painter, const QWidget& widget, const QRect& area) const;
    // Paints it for a whole surface of `size` (the window root's own layer).
    static void paintSurface(QPainter& painter, const QRectF& area, const QSizeF& size, const QColor& glow);

    // Makes `area`'s viewport paint this background behind its content, and repaint when the glow changes.
    static void paintBehind(QAbstractScrollArea& area);
    // The same for any widget (a page that scrolls its own content).
    static void paintBehind(QWidget& widget);

Q_SIGNALS:
    void glowChanged();

private:
    WindowBackdrop() = default;
    QPointer<QWidget> surface_;
    QColor glow_;
};

} // namespace quelm
