#include "app/WindowPlacement.h"

namespace quelm {

WindowPlacement placeWindow(const QRect& available, const QSize& preferred, const QSize& minimum) {
    if (available.isEmpty()) return {QRect(QPoint(0, 0), preferred), minimum};
    const QSize least = minimum.boundedTo(available.size());
    const QSize size = preferred.boundedTo(available.size()).expandedTo(least);
    const QPoint topLeft(available.left() + (available.width() - size.width()) / 2,
                         available.top() + (available.height() - size.height()) / 2);
    return {QRect(topLeft, size), least};
}

} // namespace quelm
