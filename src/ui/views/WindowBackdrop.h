#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractScrollArea;
class QScrollArea;
class QPainter;
class QWidget;

namespace quelm {

// The desktop window's background: near-black with the accent's glow about a point near its top right.
// The window root owns it, draws it behind everything and keeps its colour here, and hands it to the
// pages it makes (RootStores); a page that scrolls paints the same background behind its content itself,
// as the window shows it at the page's place, so that no page depends on what was drawn on the screen
// before it.
class WindowBackdrop : public QObject {
    Q_OBJECT
public:
    static constexpr double kGlowOpacity = 0.42;
    static constexpr double kGlowRadius = 820;
    // The glow until a screen sets one.
    static QColor firstGlow();

    explicit WindowBackdrop(QObject* parent = nullptr);

    // The widget the background is laid out on (the desktop layer), and the glow's colour.
    void setSurface(QWidget* surface);
    QWidget* surface() const { return surface_; }
    QColor glow() const { return glow_; }
    void setGlow(const QColor& color);

    // Paints the background over `area` of `widget` (in its coordinates) as the window shows it there.
    void paint(QPainter& painter, const QWidget& widget, const QRect& area) const;
    // The same laid out on `surface` (an ancestor of `widget`) with `glow`.
    static void paintLaidOut(QPainter& painter, const QWidget& widget, const QRect& area, const QWidget& surface,
                             const QColor& glow);
    // Paints it for a whole surface of `size` (the window root's own layer).
    static void paintSurface(QPainter& painter, const QRectF& area, const QSizeF& size, const QColor& glow);

    // Makes `area`'s viewport paint `backdrop` behind its content, and repaint when its glow changes.
    // Without a backdrop (a page shown on its own) it paints the first glow laid out on its window.
    static void paintBehind(QAbstractScrollArea& area, WindowBackdrop* backdrop);
    // The same for any widget (a page that scrolls its own content).
    static void paintBehind(QWidget& widget, WindowBackdrop* backdrop);
    // Puts `content` in `area`, whose viewport paints the background behind it, so that the background
    // shows through: a scroll area fills the widget it is given with the window's plain colour.
    static void setContent(QScrollArea& area, QWidget* content);

Q_SIGNALS:
    void glowChanged();

private:
    QPointer<QWidget> surface_;
    QColor glow_;
};

} // namespace quelm
