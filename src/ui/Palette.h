#pragma once

#include <QColor>

namespace quelm {

// An opaque colour from sRGB components between 0 and 1.
QColor sRGBColor(double red, double green, double blue);

// `color` with the opacity `alpha` (0 to 1) in place of its own.
QColor withAlpha(QColor color, double alpha);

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

// The standard colours of the system the screens were drawn for (its dark appearance), fixed here.
const QColor& systemGrey();
const QColor& systemTeal();
const QColor& systemYellow();
const QColor& systemPink();
const QColor& systemOrange();
const QColor& systemIndigo();
} // namespace Palette

} // namespace quelm
