/*
 * Checks the shared palette colours: each accessor's float components within 1e-4, that an
 * accessor hands back the same object on every call, and that sRGBColor builds an equal colour
 * from the same components.
 */
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace quelm;

TEST(PaletteTest, SharedColoursAreMadeOnceWithTheirComponents) {
    struct Case {
        const char* name;
        // A reference binds to the shared colour itself, so the component checks read the object
        // the accessor hands out.
        const QColor& colour;
        double r, g, b, a;
    };
    const Case cases[] = {
        {"nearBlack", Palette::nearBlack(), 0.027, 0.031, 0.051, 1},
        {"blue", Palette::blue(), 0.25, 0.52, 1.0, 1},
        {"purple", Palette::purple(), 0.48, 0.3, 1.0, 1},
        {"nearWhite", Palette::nearWhite(), 0.96, 0.96, 0.98, 1},
        {"grey", Palette::grey(), 0.72, 0.73, 0.79, 1},
        {"green", Palette::green(), 0.42, 0.89, 0.63, 1},
        {"amber", Palette::amber(), 1.0, 0.73, 0.33, 1},
        {"red", Palette::red(), 1.0, 0.42, 0.42, 1},
        {"gold", Palette::gold(), 1.0, 0.74, 0.28, 1},
        {"white05", Palette::white05(), 1, 1, 1, 0.05},
        {"white10", Palette::white10(), 1, 1, 1, 0.1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.colour.redF(), c.r, 1e-4) << c.name;
        EXPECT_NEAR(c.colour.greenF(), c.g, 1e-4) << c.name;
        EXPECT_NEAR(c.colour.blueF(), c.b, 1e-4) << c.name;
        EXPECT_NEAR(c.colour.alphaF(), c.a, 1e-4) << c.name;
    }
    // Equal addresses show blue() returns one stored instance rather than a new colour per call.
    EXPECT_EQ(&Palette::blue(), &Palette::blue());
    // sRGBColor with blue's table components gives a colour equal to the shared one.
    EXPECT_EQ(sRGBColor(0.25, 0.52, 1.0), Palette::blue());
}
