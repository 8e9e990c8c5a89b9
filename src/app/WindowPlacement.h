#pragma once

#include <QRect>
#include <QSize>

namespace quelm {

// Where the window opens on a screen: at its preferred size where the screen's available area (the
// screen less its panels) has room, never larger than that area, centred in it. Its minimum height gives
// way to a lower area (every page scrolls), its minimum width never: the top bar and the pages are made
// to fit from that width on, and a narrower window would cut them. On an area narrower than that the
// window opens at its left edge, as wide as its minimum.
struct WindowPlacement {
    QRect geometry;
    QSize minimum;
};

WindowPlacement placeWindow(const QRect& available, const QSize& preferred, const QSize& minimum);

} // namespace quelm
