/*
 * Checks how a cover picture is framed in a portrait 3:4 crop. Zoom is held between 1 and 8, and
 * the offset a drag asks for is clamped to the picture's slack. cropRect turns the zoom and offset
 * into whole pixels of the source. Pinches and the slider work from zoomStart, wheel steps scale
 * the zoom directly, and reset returns everything to zoom 1 with no offset.
 */
#include "desktop/CoverCrop.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

TEST(CoverFraming, CropsOfAPortraitAndALandscapePicture) {
    struct Case {
        QSize pixels;
        double zoom;
        // The offset is given in view units, not source pixels: 226.11 for the landscape is (1600
        // · 440/900 − 330) / 2.
        QSizeF offset; // asked for; clamped
        QRect crop;
    };
    // For 1600x900 the crop is 900 high and 900 · 3/4 = 675 wide, centred at x = (1600 − 675) / 2
    // = 462.5. Its integer form reaches out to 462 and 1138, so it is 676 wide.
    const Case cases[] = {
        {{600, 800}, 1, {0, 0}, {0, 0, 600, 800}},
        {{600, 800}, 1, {40, -25}, {0, 0, 600, 800}}, // 3:4 at zoom 1: nothing to move
        {{600, 800}, 2, {0, 0}, {150, 200, 300, 400}},
        {{1600, 900}, 1, {0, 0}, {462, 0, 676, 900}}, // exactly (462.5, 0, 675, 900), widened outwards
        {{1600, 900}, 1, {1000, 50}, {0, 0, 675, 900}}, // pushed fully right: the picture's left edge
        {{1600, 900}, 1, {-1000, 0}, {925, 0, 675, 900}},
    };
    for (const Case& c : cases) {
        CoverFraming framing(c.pixels);
        framing.setZoom(c.zoom);
        framing.dragChanged(c.offset);
        EXPECT_EQ(framing.cropRect(), c.crop) << c.pixels.width() << "x" << c.pixels.height() << " zoom " << c.zoom;
    }
    CoverFraming landscape({1600, 900});
    EXPECT_DOUBLE_EQ(landscape.fillScale(), 440.0 / 900);
    EXPECT_NEAR(landscape.clampedOffset({1e6, 1e6}).width(), 226.11, 0.01);
    EXPECT_EQ(landscape.clampedOffset({1e6, 1e6}).height(), 0);
    const QRectF exact = landscape.exactCropRect();
    EXPECT_DOUBLE_EQ(exact.x(), 462.5);
    EXPECT_DOUBLE_EQ(exact.width(), 675);
}

TEST(CoverFraming, ZoomingOutPullsTheMovedPictureBack) {
    CoverFraming framing({600, 800});
    framing.setZoom(3);
    // The offset is clamped on each axis on its own: 400 becomes 330, and −400 is kept because it
    // lies within 440.
    framing.dragChanged({400, -400}); // beyond the slack at zoom 3: (990 - 330) / 2 = 330, (1320 - 440) / 2 = 440
    EXPECT_NEAR(framing.offset().width(), 330, 1e-9);
    EXPECT_NEAR(framing.offset().height(), -400, 1e-9);
    framing.dragEnded();
    // At zoom 2 the slack shrinks to 165 and 220. The offset is clamped again rather than scaled,
    // so 330 becomes 165 and not 220.
    framing.setZoom(2);
    EXPECT_NEAR(framing.offset().width(), 165, 1e-9);
    EXPECT_NEAR(framing.offset().height(), -220, 1e-9);
    // The drag origin moves with the clamped offset, so the next drag starts from where the
    // picture now sits.
    EXPECT_EQ(framing.dragStart(), framing.offset());
    framing.setZoom(1);
    EXPECT_EQ(framing.offset(), QSizeF(0, 0));
}

TEST(CoverFraming, ZoomStaysWithinItsBounds) {
    CoverFraming framing({600, 800});
    for (double z : {0.2, -3.0, 0.999}) {
        framing.setZoom(z);
        EXPECT_EQ(framing.zoom(), 1);
    }
    framing.setZoom(42);
    EXPECT_EQ(framing.zoom(), 8);
    // A pinch scale multiplies zoomStart and does not compound on the current zoom, so 100 is
    // clamped to 8.
    framing.pinchChanged(3); // from zoomStart 1
    EXPECT_EQ(framing.zoom(), 3);
    framing.pinchChanged(100);
    EXPECT_EQ(framing.zoom(), 8);
    framing.pinchEnded();
    framing.sliderChanged(2);
    framing.pinchChanged(1.5); // a pinch after the slider starts from the slider's zoom
    EXPECT_DOUBLE_EQ(framing.zoom(), 3);
}

TEST(CoverFraming, WheelStepsZoom) {
    struct Case {
        std::optional<double> pixel;
        double angle;
        double factor;
    };
    // An angle of 240 gives 1.12 and not 1.06² ≈ 1.1236, so the wheel factor grows linearly with
    // the angle. A pixel delta of ±10 gives 1 ± 0.1.
    const Case cases[] = {
        {10.0, 0, 1.1}, // precise scroll of +10
        {std::nullopt, 120, 1.06}, // one wheel step
        {std::nullopt, 240, 1.12},
        {-10.0, 0, 0.9},
    };
    for (const Case& c : cases) {
        CoverFraming framing({600, 800});
        framing.setZoom(2);
        framing.scrolled(c.pixel, c.angle);
        EXPECT_NEAR(framing.zoom(), 2 * c.factor, 1e-9);
        // A scroll also moves zoomStart, so a pinch that follows starts from the scrolled zoom.
        EXPECT_EQ(framing.zoomStart(), framing.zoom());
    }
}

TEST(CoverFraming, ResetAndEdgeCases) {
    CoverFraming framing({1600, 900});
    framing.setZoom(4);
    framing.dragChanged({100, 100});
    framing.reset();
    EXPECT_EQ(framing.zoom(), 1);
    EXPECT_EQ(framing.offset(), QSizeF(0, 0));
    EXPECT_EQ(framing.zoomStart(), 1);
    CoverFraming empty({0, 0});
    // A picture with no pixels yields an empty crop.
    EXPECT_TRUE(empty.cropRect().isEmpty());
}

} // namespace
