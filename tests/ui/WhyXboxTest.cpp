/*
 * Checks the explanatory rows and the controller product link. There must be exactly five rows,
 * titled in a fixed order, each with a key illustration and text. The first three rows show drawn
 * glyphs, named by a kind, while the last two name a symbol image and a size.
 */
#include "ui/WhyXbox.h"

#include <gtest/gtest.h>

using namespace quelm;

TEST(WhyXboxTest, TheFiveRowsInOrder) {
    const QList<WhyXboxRow> rows = whyXboxRows();
    ASSERT_EQ(rows.size(), 5);
    QStringList titles;
    for (const WhyXboxRow& row : rows) titles << row.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Big Picture mode"), QStringLiteral("The in-game menu"),
                                   QStringLiteral("Every screen speaks Xbox"), QStringLiteral("Set up for you"),
                                   QStringLiteral("The Share button")}));
    // The first row's menu glyph is size 26 and the second row's share glyph is size 16. The third
    // row draws the face buttons and sets no size checked here.
    EXPECT_EQ(rows[0].keys.kind, WhyXboxRow::Keys::Kind::menuGlyph);
    EXPECT_DOUBLE_EQ(rows[0].keys.size, 26);
    EXPECT_EQ(rows[1].keys.kind, WhyXboxRow::Keys::Kind::shareGlyph);
    EXPECT_DOUBLE_EQ(rows[1].keys.size, 16);
    EXPECT_EQ(rows[2].keys.kind, WhyXboxRow::Keys::Kind::faceButtons);
    EXPECT_EQ(rows[3].keys.symbol, QStringLiteral("gamecontroller.fill"));
    EXPECT_EQ(rows[4].keys.symbol, QStringLiteral("camera.fill"));
    EXPECT_DOUBLE_EQ(rows[4].keys.size, 20);
    EXPECT_EQ(
        rows[4].text,
        QStringLiteral(
            "One press during a game: a screenshot of that exact moment. They're all in your Profile, game by game."));
}

// Only the scheme and the path are compared, so the host and any query are left unchecked.
TEST(WhyXboxTest, TheControllerPageIsTheMakersProductPage) {
    EXPECT_EQ(controllerPageURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(controllerPageURL().path(), QStringLiteral("/accessories/controllers/xbox-wireless-controller"));
}
