#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// The window opens on the screen's free area (the screen less its panels), whatever its size.
TEST(WindowPlacementTest, OpensWithinTheAvailableAreaCentredAtMostItsSize) {
    const QSize preferred(1280, 820), minimum(1000, 700);
    struct Case {
        QRect available;
        QRect geometry;
        QSize minimum;
    };
    const Case cases[] = {
        // Room enough: the preferred size, centred.
        {{0, 0, 1920, 1080}, {320, 130, 1280, 820}, minimum},
        // A panel at the top: centred in what is left below it.
        {{0, 32, 1920, 1048}, {320, 146, 1280, 820}, minimum},
        // 1024 x 700 free: the whole of it, never larger, the minimum kept.
        {{0, 0, 1024, 700}, {0, 0, 1024, 700}, minimum},
        // 1280 x 720 with a 30-point panel: as high as the free area.
        {{0, 30, 1280, 690}, {0, 30, 1280, 690}, {1000, 690}},
        // Lower than the program's minimum: the minimum height gives way, the width never (the top bar
        // breaks below it).
        {{0, 0, 1024, 600}, {0, 0, 1024, 600}, {1000, 600}},
        {{0, 0, 900, 600}, {0, 0, 1000, 600}, {1000, 600}},
        // A second screen to the right of the first.
        {{1920, 0, 2560, 1440}, {1920 + 640, 310, 1280, 820}, minimum},
    };
    for (const Case& c : cases) {
        const WindowPlacement placed = placeWindow(c.available, preferred, minimum);
        EXPECT_EQ(placed.geometry, c.geometry) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(placed.minimum, c.minimum) << c.available.width() << "x" << c.available.height();
        if (c.available.width() >= minimum.width()) EXPECT_TRUE(c.available.contains(placed.geometry));
    }
}

TEST(WindowPlacementTest, WithoutAScreenThePreferredSizeAtTheOrigin) {
    const WindowPlacement placed = placeWindow(QRect(), QSize(1280, 820), QSize(1000, 700));
    EXPECT_EQ(placed.geometry, QRect(0, 0, 1280, 820));
    EXPECT_EQ(placed.minimum, QSize(1000, 700));
}

} // namespace
