#pragma once

#include <QColor>

namespace quelm {

// An opaque colour from sRGB components between 0 and 1.
QColor sRGBColor(double red, double green, double blue);

// The colours every screen shares, each made once on first use.
namespace Palette {
const QColor& nearBlack();
const QColor& blue();
const QColor& purple();
const QColor& nearWhite();
const QColor& grey();
const QColor& green();
const QColor& amber();
const QColor& red();
const QColor& gold();
const QColor& splashBlue(); // the blue of the logo splash, the controller banner and badge, the closing screen
const QColor& white05(); // white at opacity 0.05
const QColor& white10(); // white at opacity 0.1
} // namespace Palette

} // namespace quelm
