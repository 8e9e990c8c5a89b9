#pragma once

#include <QRect>
#include <QSize>

namespace quelm {

// Where the window opens on a screen: at its preferred size where the screen's available area (the
// screen less its panels) has room, never larger than that area, centred in it; its minimum size is the
// program's own unless the area is smaller still, so that the whole window, edges and controls
// included, can always be on the screen.
struct WindowPlacement {
    QRect geometry;
    QSize minimum;
};

WindowPlacement placeWindow(const QRect& available, const QSize& preferred, const QSize& minimum);

} // namespace quelm
