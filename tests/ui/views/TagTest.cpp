/*
 * Checks how tags and stat tiles size and draw themselves. tagSize is compared with and without a
 * symbol, StatTile::valuePoints is probed at several widths to see the value start at 20 points,
 * shrink and stop at 12, and a laid-out row of both widgets is rendered on dark, sampled for its
 * green and saved as an image.
 */
#include "ui/views/Tag.h"

#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;

TEST(TagTest, ATagWithoutIconIsNarrowerWithTheSameMargins) {
    // The copy differs only in its icon, so any change in width comes from the symbol alone.
    const TagContent plain{QStringLiteral("DLC"), Palette::blue(), Qt::white, std::nullopt};
    TagContent withIcon = plain;
    withIcon.icon = QStringLiteral("sparkles");
    EXPECT_LT(tagSize(plain).width(), tagSize(withIcon).width());
    EXPECT_EQ(tagSize(plain).height(), tagSize(withIcon).height());
}

TEST(TagTest, StatTileValueShrinksToSixtyPercentThenIsCut) {
    // At 200 wide the short value fits at the full 20 points.
    EXPECT_DOUBLE_EQ(StatTile::valuePoints(QStringLiteral("12 h"), 200), 20);
    const double shrunk = StatTile::valuePoints(QStringLiteral("123 h 45 min"), 90);
    EXPECT_LT(shrunk, 20);
    EXPECT_GE(shrunk, 12);
    // A value that cannot fit even at 12 points stays at 12 and is cut rather than shrunk further.
    EXPECT_DOUBLE_EQ(StatTile::valuePoints(QStringLiteral("A value far too long for any small tile at all"), 60), 12);
    // A value shrunk to fit is whole at the size it is given (above the least size, where it is cut).
    const QString title = QStringLiteral("Shadow of the Colossus");
    // Steps of 7 give fifteen widths, from 140 to 238.
    for (int width = 140; width <= 240; width += 7) {
        const double points = StatTile::valuePoints(title, width);
        // Only sizes above 12 are checked, since at 12 the title may be cut and so wider than the
        // tile.
        if (points > 12)
            EXPECT_LE(QFontMetricsF(Fonts::rounded(points, QFont::ExtraBold)).horizontalAdvance(title), width) << width;
    }
}

TEST(TagTest, Renders) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(14);
    auto* update = new Tag(QStringLiteral("UPDATE 1.02"), Palette::green(), QColor::fromRgbF(0, 0, 0, 0.85f),
                           QStringLiteral("checkmark.circle.fill"));
    layout->addWidget(update);
    layout->addWidget(new Tag(QStringLiteral("2 DLC"), Palette::white10(), Palette::nearWhite()));
    auto* tile = new StatTile(QStringLiteral("Play time"), QStringLiteral("12 h 05 min"), QStringLiteral("clock.fill"));
    tile->setFixedWidth(180);
    layout->addWidget(tile);
    // Thirteen digits in a 120-wide tile push the value to the shrink-or-cut path while it is
    // drawn.
    auto* narrow =
        new StatTile(QStringLiteral("Sessions"), QStringLiteral("1234567890123"), QStringLiteral("gamecontroller"));
    narrow->setFixedWidth(120);
    layout->addWidget(narrow);
    // Each widget gets its preferred room; processing events lays the row out and paints it before
    // the checks.
    row.resize(row.sizeHint());
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Play time: 12 h 05 min"));
    // The tag has the room its text and symbol ask for, and is filled with its green.
    EXPECT_GE(update->width(), int(tagSize(update->content()).width()));
    const int margin = 16;
    // The render adds a margin on every side, so widget geometry is shifted by the same margin to
    // find each one in the image.
    const QImage image = test::renderOnDark(row, margin);
    const QRect updateArea = update->geometry().translated(margin, margin);
    EXPECT_GT(test::shareOfColour(image, updateArea, Palette::green()), 0.5);
    // The tile's area holds almost no green, so the tag's fill stays within the tag.
    EXPECT_LT(test::shareOfColour(image, tile->geometry().translated(margin, margin), Palette::green()), 0.01);
    EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/tags-and-stat-tiles.png")));
}
