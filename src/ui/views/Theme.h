#pragma once

// The program's own painting helpers: fonts standing in for the system fonts, symbols drawn from the
// icon font, the named images, capsules and glows, and the motion of the screens.

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace quelm {

namespace Fonts {
// The system font (Inter from Debian's fonts-inter when installed, else the default sans serif) at a
// size in points and a weight.
QFont system(double points, QFont::Weight weight = QFont::Normal);
// The rounded design; Inter with its heavier optical look stands in.
QFont rounded(double points, QFont::Weight weight = QFont::Normal);
} // namespace Fonts

// Draws the symbol `name` centred in `rect` at `points` in `color`. A name the table does not know, or
// a missing icon font, gives a small plain dot so the layout still holds.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, double points, const QColor& color);
// The symbol as a pixmap (square, `points` high) for labels and buttons.
QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio = 1.0);

// A named image of the program ("Logo", "XboxController", "RPCS3Welcome", "RPCS3Update"): its SVG
// drawing in the resources, rendered at `size`. A null pixmap for an unknown name.
QPixmap namedImage(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);
// Paints a named image into `rect` keeping its aspect ratio.
void drawNamedImage(QPainter& painter, const QString& name, const QRectF& rect);

// A capsule (fully rounded ends) filled and/or outlined; the outline is drawn inside the shape.
void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& fill);
void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& stroke, double width = 1.0);
// A radial glow from `color` at `opacity` to clear, centred at `center`, radius `radius`.
void paintGlow(QPainter& painter, const QRectF& area, const QPointF& center, double radius, const QColor& color,
               double opacity);

// Motion: durations in seconds and the curves the screens use. Off (everything jumps to its end) for
// renders in tests.
namespace Motion {
bool enabled();
void setEnabled(bool on);
inline QEasingCurve easeInOut() { return QEasingCurve(QEasingCurve::InOutCubic); }
inline QEasingCurve easeOut() { return QEasingCurve(QEasingCurve::OutCubic); }
inline QEasingCurve easeIn() { return QEasingCurve(QEasingCurve::InCubic); }
// Fades a widget in from clear over `seconds`.
void fadeIn(QWidget* widget, double seconds, const QEasingCurve& curve = easeInOut());
// Fades a widget out over `seconds`, then deletes it.
void fadeOutAndDelete(QWidget* widget, double seconds, const QEasingCurve& curve = easeInOut());
} // namespace Motion

} // namespace quelm
