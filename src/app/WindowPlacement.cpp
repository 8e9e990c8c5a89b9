/*
 * Works out the window's opening rectangle and its effective minimum size for one screen area, as
 * a pure function.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace quelm {

WindowPlacement placeWindow(const QRect& available, const QSize& preferred, const QSize& minimum) {
    if (available.isEmpty()) return {QRect(QPoint(0, 0), preferred), minimum};
    const QSize least(minimum.width(), std::min(minimum.height(), available.height()));
    // Area 1440x600, preferred 1280x820, minimum 1000x700: least is 1000x600, size is 1280x600,
    // and the window sits 80 px in from the left.
    const QSize size = preferred.boundedTo(available.size()).expandedTo(least);
    const QPoint topLeft(available.left() + std::max(0, (available.width() - size.width()) / 2),
                         available.top() + std::max(0, (available.height() - size.height()) / 2));
    return {QRect(topLeft, size), least};
}

} // namespace quelm
