#pragma once

#include <QColor>

namespace quelm {

// `color` at `opacity` (0 to 1).
inline QColor translucent(const QColor& color, double opacity) {
    QColor out = color;
    out.setAlphaF(float(opacity));
    return out;
}

} // namespace quelm
