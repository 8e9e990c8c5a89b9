// The backdrops behind Big Picture: made off the main thread once per game, size and accent, and the
// plain layers at once.

#include "media/CoverBackdrops.h"

#include "platform/Background.h"
#include "ui/Palette.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

QImage redCover() {
    QImage cover(60, 80, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::red);
    return cover;
}

TEST(CoverBackdropsTest, ACoversBackdropIsMadeInTheBackgroundOnceAndKept) {
    CoverBackdrops backdrops;
    QSignalSpy ready(&backdrops, &CoverBackdrops::ready);
    const QUuid game = QUuid::createUuid();
    const QSize size(320, 180);
    const QImage cover = redCover();
    EXPECT_FALSE(backdrops.backdrop(game, size, cover, Palette::blue())); // not made on the caller's thread
    EXPECT_FALSE(backdrops.backdrop(game, size, cover, Palette::blue())); // asked once
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(ready.count(), 1);
    const std::optional<QImage> made = backdrops.backdrop(game, size, cover, Palette::blue());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), size);
    // The cover shows through, reddened, in the middle; the shade darkens the foot.
    const QColor middle = made->pixelColor(160, 90);
    EXPECT_GT(middle.red(), middle.green() + 30);
    EXPECT_LT(made->pixelColor(160, 179).red(), middle.red());
    EXPECT_EQ(ready.count(), 1);
}

TEST(CoverBackdropsTest, WithoutACoverThePlainLayersComeAtOnceAndCarryTheAccent) {
    CoverBackdrops backdrops;
    EXPECT_FALSE(backdrops.backdrop(QUuid::createUuid(), {320, 180}, QImage(), Palette::blue()));
    const QImage blue = backdrops.plain({320, 180}, Palette::blue());
    ASSERT_EQ(blue.size(), QSize(320, 180));
    const QColor corner = blue.pixelColor(319, 0);
    EXPECT_GT(corner.blue(), corner.red() + 20); // the glow of the top-trailing corner
    EXPECT_EQ(backdrops.plain({320, 180}, Palette::blue()).cacheKey(), blue.cacheKey());
    EXPECT_NE(backdrops.plain({320, 180}, Palette::red()).cacheKey(), blue.cacheKey());
}

TEST(CoverBackdropsTest, KeepsAFewBackdropsOfTheScreensSize) {
    CoverBackdrops backdrops;
    // Forty accents at 1920 x 1080 (8 MB each): six are kept; at a far larger size never fewer than three.
    for (int i = 0; i < 40; ++i) backdrops.plain({1920, 1080}, QColor::fromHsv(i * 9, 200, 200));
    EXPECT_EQ(backdrops.keptCount(), 6);
    EXPECT_LE(backdrops.keptMegabytes(), 50);
    for (int i = 0; i < 5; ++i) backdrops.plain({5120, 2880}, QColor::fromHsv(i * 40, 200, 200));
    EXPECT_EQ(backdrops.keptCount(), 3);
}

TEST(CoverBackdropsTest, APlainBackdropReusesTheDroppedOnesPixelsOnlyWhenNothingHoldsThem) {
    CoverBackdrops backdrops;
    const QSize size(1920, 1080);
    QList<QImage> shown;
    for (int i = 0; i < 6; ++i) shown << backdrops.plain(size, QColor::fromHsv(i * 50, 200, 200));
    // While every one is still shown somewhere, a seventh accent is made in fresh memory.
    const QImage seventh = backdrops.plain(size, Palette::red());
    for (const QImage& image : shown) EXPECT_NE(seventh.constBits(), image.constBits());
    EXPECT_EQ(backdrops.keptCount(), 6);
    // Once nothing shows them, the least recently used one's pixels take the next accent.
    const uchar* oldest = shown[1].constBits();
    shown.clear();
    const QImage eighth = backdrops.plain(size, Palette::green());
    EXPECT_EQ(eighth.constBits(), oldest);
    EXPECT_EQ(backdrops.keptCount(), 6);
    // The glow carries the new accent; away from it the layers are near-black.
    const QColor corner = eighth.pixelColor(1919, 0);
    EXPECT_GT(corner.green(), corner.red() + 20);
    EXPECT_EQ(eighth.pixel(100, 1000), Palette::nearBlack().rgb());
    EXPECT_EQ(eighth.pixel(1919, 1079), Palette::nearBlack().rgb());
    const QColor red = seventh.pixelColor(1919, 0);
    EXPECT_GT(red.red(), red.green() + 20);
}

// A picture a tile or a backdrop is drawn into starts clear, whatever was drawn in the one before it.
TEST(CoverBackdropsTest, AClearImageStartsClear) {
    for (const QSize size : {QSize(64, 48), QSize(232, 332), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        for (int round = 0; round < 2; ++round) {
            QImage image = clearImage(size);
            ASSERT_EQ(image.size(), size);
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constBits());
            EXPECT_TRUE(std::all_of(pixels, pixels + qsizetype(size.width()) * size.height(),
                                    [](QRgb pixel) { return pixel == 0; }));
            image.fill(Qt::red);
            const QImage copy = image;
            image = QImage();
            EXPECT_EQ(copy.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
        }
    }
    EXPECT_TRUE(clearImage({0, 10}).isNull());
}

} // namespace
