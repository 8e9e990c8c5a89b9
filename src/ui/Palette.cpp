/*
 * Builds the shared colours. Each accessor keeps a function-local static that is made on its first
 * call, so the returned reference lives until the program ends, and C++ makes that first
 * initialisation thread-safe. The translucent whites go through whiteAt, and every other colour
 * goes through sRGBColor with full opacity.
 */
#include "ui/Palette.h"

namespace quelm {

QColor sRGBColor(double red, double green, double blue) {
    // Qt's float overload takes the components as given, and the alpha is fixed at 1.
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

// The colour is taken by value, so the caller's copy keeps its own alpha, and a palette reference
// can be passed straight in.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

namespace Palette {

namespace {
// Builds white with the opacity given, so the two translucent whites differ only in alpha.
QColor whiteAt(double opacity) { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(opacity)); }
} // namespace

const QColor& nearBlack() {
    static const QColor c = sRGBColor(0.027, 0.031, 0.051);
    return c;
}
const QColor& blue() {
    static const QColor c = sRGBColor(0.25, 0.52, 1.0);
    return c;
}
const QColor& purple() {
    static const QColor c = sRGBColor(0.48, 0.3, 1.0);
    return c;
}
const QColor& nearWhite() {
    static const QColor c = sRGBColor(0.96, 0.96, 0.98);
    return c;
}
const QColor& grey() {
    static const QColor c = sRGBColor(0.72, 0.73, 0.79);
    return c;
}
const QColor& green() {
    static const QColor c = sRGBColor(0.42, 0.89, 0.63);
    return c;
}
const QColor& amber() {
    static const QColor c = sRGBColor(1.0, 0.73, 0.33);
    return c;
}
const QColor& red() {
    static const QColor c = sRGBColor(1.0, 0.42, 0.42);
    return c;
}
const QColor& splashBlue() {
    static const QColor c = sRGBColor(0.16, 0.42, 1.0);
    return c;
}
const QColor& gold() {
    static const QColor c = sRGBColor(1.0, 0.74, 0.28);
    return c;
}
const QColor& white05() {
    static const QColor c = whiteAt(0.05);
    return c;
}
const QColor& white10() {
    static const QColor c = whiteAt(0.1);
    return c;
}

// These are constants like the rest, never read from the running desktop, so its theme or accent
// changes none of them.
const QColor& systemGrey() {
    static const QColor c = sRGBColor(0.557, 0.557, 0.576);
    return c;
}
const QColor& systemTeal() {
    static const QColor c = sRGBColor(0.416, 0.769, 0.863);
    return c;
}
const QColor& systemYellow() {
    static const QColor c = sRGBColor(1.0, 0.839, 0.039);
    return c;
}
const QColor& systemPink() {
    static const QColor c = sRGBColor(1.0, 0.216, 0.373);
    return c;
}
const QColor& systemOrange() {
    static const QColor c = sRGBColor(1.0, 0.624, 0.039);
    return c;
}
const QColor& systemIndigo() {
    static const QColor c = sRGBColor(0.369, 0.361, 0.902);
    return c;
}

} // namespace Palette

} // namespace quelm
