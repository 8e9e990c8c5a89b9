#pragma once

// The colour helpers Big Picture's pages paint with.

#include <QColor>

namespace quelm::bp {

// `c` at opacity `a` (0 to 1).
inline QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

inline QColor whiteAt(double a) { return alpha(Qt::white, a); }

} // namespace quelm::bp
