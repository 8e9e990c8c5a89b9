#pragma once

// The program's own painting helpers: fonts standing in for the system fonts, symbols drawn from the
// icon font, the named images, capsules and glows, and the motion of the screens.

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QPainterPath;
class QWidget;

namespace quelm {

namespace test {
class ScopedMotion;
}

// The named text styles of the screens, at the sizes of the system they were drawn for: title 22,
// title-2 17, title-3 15, headline 13 bold, body 13, callout 12, subheadline 11, footnote, caption and
// caption-2 10. Every screen takes its named fonts from this one table.
enum class TextStyle { title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };
struct TextStyleMetrics {
    double points;
    QFont::Weight weight;
};
TextStyleMetrics textStyleMetrics(TextStyle style);

namespace Fonts {
// The system font (Inter from Debian's fonts-inter when installed, else the default sans serif) at a
// size in points and a weight.
QFont system(double points, QFont::Weight weight = QFont::Normal);
// The rounded design; Inter with its heavier optical look stands in.
QFont rounded(double points, QFont::Weight weight = QFont::Normal);
// A named text style, in its own weight unless another is given ("title-3, bold").
QFont style(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
} // namespace Fonts

// Draws the symbol `name` centred in `rect` at `points` in `color`. A name the table does not know, or
// a missing icon font, gives a small plain dot so the layout still holds.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, double points, const QColor& color);
// The symbol as a pixmap (square, `points` high) for labels and buttons.
QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio = 1.0);

// A named image of the program ("Logo", "XboxController", "RPCS3Welcome", "RPCS3Update"): its SVG
// drawing in the resources, rendered at `size`. A null pixmap for an unknown name.
QPixmap namedImage(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);
// The drawing's own size (its proportions); empty for an unknown name.
QSizeF namedImageSize(const QString& name);
// Paints a named image into `rect` keeping its aspect ratio.
void drawNamedImage(QPainter& painter, const QString& name, const QRectF& rect);
// The same scaled to fill `rect` (proportions kept, the overflow left for the caller to clip).
void drawNamedImageFilling(QPainter& painter, const QString& name, const QRectF& rect);

// A text laid out once and kept, for labels drawn over and over (badges, hints): its glyphs and its
// size (advance and line height) in a font.
struct PreparedText {
    QStaticText text;
    QSizeF size;
};
PreparedText preparedText(const QFont& font, const QString& text);
// Draws `text` on one line, never clipped, vertically centred in `rect` and at its left, centre or
// right as `alignment` says, in `font` and `color` (left on the painter afterwards).
void drawPreparedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                      const QColor& color, const QString& text);
// The same for a text already prepared in `font`.
void drawPreparedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                      const QColor& color, const PreparedText& prepared);

// A capsule (fully rounded ends) filled and/or outlined; the outline is drawn inside the shape.
void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& fill);
void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& stroke, double width = 1.0);
// A rounded rectangle with continuous corners: each corner eases out of its straight edges instead of
// meeting them as a quarter circle. The radius is limited to half the shorter side, where the shape
// becomes a capsule.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
// Its outline drawn inside the shape: the path inset by half the line width, its radius with it.
void strokeContinuousRoundedRectInside(QPainter& painter, const QRectF& rect, double radius, const QPen& pen);

// A shape drawn once into an image and kept (per key, size and pixel ratio), then drawn at `rect`:
// `draw` paints it into a rect of `rect`'s size at the origin. Translucent antialiased fills are slow
// in the raster engine; the painted lists draw the same badges and cards hundreds of times. The key
// must name everything the drawing depends on besides the size (colours, radii).
void paintCachedShape(QPainter& painter, const QRectF& rect, const QString& key,
                      const std::function<void(QPainter&, const QRectF&)>& draw);

// A soft shadow or glow: `draw` paints a shape (in any opaque colour) into `bounds`; the shape's alpha
// is blurred with a Gaussian of `blurRadius` / 2 points standard deviation, tinted `color` and drawn
// in place, reaching up to 1.5 x `blurRadius` outside `bounds`. The blurred mask is kept under `key`
// (which must name the shape and its size) at the painter's pixel ratio. An empty key keeps nothing:
// for shapes drawn once into a picture that is itself kept (a cover's title), so the shared cache does
// not fill with one entry per game.
void paintBlurredShape(QPainter& painter, const QRectF& bounds, const QColor& color, double blurRadius,
                       const QString& key, const std::function<void(QPainter&, const QRectF&)>& draw);
// The bytes of the shapes kept now (cached and blurred shapes together).
qint64 keptShapeBytes();
// How far a blurred shape reaches outside its bounds.
inline double blurReach(double blurRadius) { return blurRadius * 1.5; }

// A radial glow from `color` at `opacity` to clear, centred at `center`, radius `radius`.
void paintGlow(QPainter& painter, const QRectF& area, const QPointF& center, double radius, const QColor& color,
               double opacity);

// Motion: durations in seconds and the curves the screens use.
namespace Motion {
// Whether the screens move: always in the program. Off, everything jumps to its end: the test programs
// run so, and a test that watches an animation turns it on for a scope (`test::ScopedMotion`, the one
// thing that sets it).
class Switch {
public:
    static bool on() { return on_; }

private:
    friend class test::ScopedMotion;
    static inline bool on_ = true;
};
inline bool enabled() { return Switch::on(); }
inline QEasingCurve easeInOut() { return QEasingCurve(QEasingCurve::InOutCubic); }
inline QEasingCurve easeOut() { return QEasingCurve(QEasingCurve::OutCubic); }
inline QEasingCurve easeIn() { return QEasingCurve(QEasingCurve::InCubic); }
// A damped spring (response in seconds: the period of the undamped swing; damping fraction below 1)
// as an easing curve of its own: the spring's position from 0 to 1 at `progress` (0 to 1) of
// springDuration, when it has settled within a thousandth.
using Curve = std::function<double(double progress)>;
Curve spring(double response, double damping);
double springDuration(double response, double damping);
// Runs `apply` on the animation clock with values from 0 to 1 shaped by `curve` over `seconds`; the
// animation belongs to `owner`. With motion off, `apply(1)` runs at once.
void animate(QObject* owner, double seconds, const Curve& curve, std::function<void(double)> apply);
// The same with one of Qt's curves.
void animate(QObject* owner, double seconds, const QEasingCurve& curve, std::function<void(double)> apply);
// Fades a widget in from clear over `seconds`.
void fadeIn(QWidget* widget, double seconds, const QEasingCurve& curve = easeInOut());
// Fades a widget out over `seconds`, then deletes it.
void fadeOutAndDelete(QWidget* widget, double seconds, const QEasingCurve& curve = easeInOut());
} // namespace Motion

} // namespace quelm
