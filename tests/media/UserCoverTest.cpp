/*
 * Tests the cover a user picks for a game: the tint colour worked out from a cover image, how the
 * store keeps that tint, starting and reframing a crop from a chosen file, applying a crop over an
 * application icon, resetting to the downloaded box art, and the prompts that name the game. Each
 * test works on the one game entry g, through the store, home folder, fake server and outcome and
 * settle helpers of the ArtworkTest fixture. A crop runs in two steps: startCoverCrop saves a
 * source picture and raises a crop request, and applyCrop writes the user cover that hasUserCover
 * then reports.
 */
#include "ArtworkFixture.h"

#include "platform/PropertyList.h"

#include <QFileInfo>

using namespace quelm;
using namespace quelm::test;

namespace {

class UserCoverTest : public ArtworkTest {
protected:
    // One game for every test; its id keys the covers, tints and crop requests the tests check,
    // and its ampersand title shows up unchanged in the cover prompt at the end.
    GameEntry g =
        GameEntry::make(QStringLiteral("Star & Moon"), QStringLiteral("snes"), QStringLiteral("/games/x.sfc"));
    // Writes a 30×20 solid PNG into the test home folder and returns its path, so a crop request
    // has a known size to compare against.
    QString picture(const QColor& colour, const QString& name) {
        return writeFile(home(name), solidPng(colour, 30, 20));
    }
};

// Two colours side by side in equal shares.
QImage halves(const QColor& left, const QColor& right) {
    QImage image(32, 32, QImage::Format_ARGB32);
    // Columns 0–15 take the left colour and 16–31 the right, so each colour covers exactly 512 of
    // the 1024 pixels.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image.setPixelColor(x, y, x < 16 ? left : right);
    return image;
}

} // namespace

// Each case gives an image and the tint coverTint must return: hue in whole degrees, saturation
// and value as fractions checked to within 0.01.
TEST(CoverTintTest, Table) {
    struct Case {
        const char* what;
        QImage image;
        std::optional<int> hue; // degrees; nothing when there is no tint
        float saturation;
        float value;
    };
    // Grey, dark and very pale pixels give no tint at all. The expected tints lift a dark blue
    // (value 100/255 ≈ 0.39) to 0.85 and a pale red (saturation 95/255 ≈ 0.37) to 0.55, so the
    // tint is not just the average pixel.
    const Case cases[] = {
        {"grey, white and dark give none", halves(QColor(128, 128, 128), QColor(20, 0, 0)), std::nullopt, 0, 0},
        {"pale pixels give none", solidImage(QColor(255, 230, 230)), std::nullopt, 0, 0},
        {"equal red and blue: the first bucket", halves(Qt::red, Qt::blue), 0, 1, 1},
        {"pure green", solidImage(Qt::green), 120, 1, 1},
        {"magenta takes the red formula", solidImage(Qt::magenta), 300, 1, 1},
        {"dark saturated gets brightness 0.85", solidImage(QColor(0, 0, 100)), 240, 1, 0.85f},
        {"bright pale gets saturation 0.55", solidImage(QColor(255, 160, 160)), 0, 0.55f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tint = coverTint(c.image);
        // A mismatch in presence ends the whole test here, so the lines below never dereference an
        // empty optional.
        ASSERT_EQ(tint.has_value(), c.hue.has_value());
        if (!tint) continue;
        EXPECT_EQ(tint->hsvHue(), *c.hue);
        EXPECT_NEAR(tint->hsvSaturationF(), c.saturation, 0.01);
        EXPECT_NEAR(tint->valueF(), c.value, 0.01);
        // Every tint comes back fully opaque, whatever the source alpha.
        EXPECT_EQ(tint->alphaF(), 1.0f);
    }
    // A null image gives no tint rather than failing.
    EXPECT_EQ(coverTint(QImage()), std::nullopt);
}

// The tint is computed once per game and kept: plain storeCover calls leave the kept value alone,
// while applyCrop, a change by the user, replaces it.
TEST_F(UserCoverTest, TintIsCachedUntilTheCoverChanges) {
    EXPECT_EQ(store.tint(g.id), std::nullopt);
    store.storeCover(solidImage(Qt::red), g.id);
    ASSERT_TRUE(store.tint(g.id));
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 0);
    store.storeCover(solidImage(Qt::blue), g.id); // not a user change: the cached tint stays
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 0);
    // The crop reports through the completion callback; the test reads outcome's true as success.
    ASSERT_TRUE(outcome([&](auto done) { store.applyCrop(solidImage(Qt::green), g.id, done); }));
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 120);

    // A grey cover has no tint, and it is not remembered.
    const QUuid grey = QUuid::createUuid();
    // A fresh id, so the grey cover starts with nothing kept for it.
    store.storeCover(solidImage(Qt::gray), grey);
    EXPECT_EQ(store.tint(grey), std::nullopt);
    // Because no tint was kept for the grey cover, this second plain storeCover does compute one,
    // unlike the blue cover above.
    store.storeCover(solidImage(Qt::yellow), grey);
    ASSERT_TRUE(store.tint(grey));
    EXPECT_EQ(store.tint(grey)->hsvHue(), 60);
}

// Reframing needs a saved source, so it fails before any crop has started. Each start or reframe
// raises a request with a new id, and the saved source is replaced by the latest picture.
TEST_F(UserCoverTest, StartingACropSavesTheSourceAndAsksEveryTime) {
    EXPECT_FALSE(outcome([&](auto done) { store.reframeCover(g, done); }));
    EXPECT_FALSE(store.cropRequest());

    ASSERT_TRUE(
        outcome([&](auto done) { store.startCoverCrop(picture(Qt::red, QStringLiteral("one.png")), g, done); }));
    ASSERT_TRUE(store.cropRequest());
    const QUuid first = store.cropRequest()->id;
    EXPECT_EQ(store.cropRequest()->game, g);
    EXPECT_EQ(store.cropRequest()->cg.size(), QSize(30, 20));

    ASSERT_TRUE(
        outcome([&](auto done) { store.startCoverCrop(picture(Qt::blue, QStringLiteral("two.png")), g, done); }));
    EXPECT_NE(store.cropRequest()->id, first);
    // The saved source now decodes blue because the second start overwrote the first picture, and
    // starting a crop alone writes no user cover.
    EXPECT_EQ(centre(*decodeImageFile(ArtworkStore::coverSourcePath(g.id), 0)), QColor(Qt::blue));
    EXPECT_FALSE(ArtworkStore::hasUserCover(g.id));

    const QUuid second = store.cropRequest()->id;
    // Reframing reopens the saved blue source under a new request id.
    ASSERT_TRUE(outcome([&](auto done) { store.reframeCover(g, done); }));
    EXPECT_NE(store.cropRequest()->id, second);
    EXPECT_EQ(centre(store.cropRequest()->image), QColor(Qt::blue));
}

// Bytes that are not an image fail the start without raising a request or saving a source, and an
// empty crop image fails without writing a user cover.
TEST_F(UserCoverTest, FileThatIsNotAPictureChangesNothing) {
    const QString text = writeFile(home(QStringLiteral("notes.png")), "just text");
    EXPECT_FALSE(outcome([&](auto done) { store.startCoverCrop(text, g, done); }));
    EXPECT_FALSE(store.cropRequest());
    EXPECT_FALSE(QFileInfo::exists(ArtworkStore::coverSourcePath(g.id)));
    EXPECT_FALSE(outcome([&](auto done) { store.applyCrop(QImage(), g.id, done); }));
    EXPECT_FALSE(ArtworkStore::hasUserCover(g.id));
}

// An app bundle's icon, found through CFBundleIconFile in its Info.plist, serves as a square cover
// with its own tint until a crop is applied. After that the cover comes from the user's file,
// leaves the square set and takes the crop's tint.
TEST_F(UserCoverTest, ApplyingACropReplacesAnApplicationIcon) {
    const QString bundle = home(QStringLiteral("Applications/Game.app"));
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
              Plist::serialize(QVariantMap{{QStringLiteral("CFBundleIconFile"), QStringLiteral("Icon.png")}}));
    writeFile(bundle + QStringLiteral("/Contents/Resources/Icon.png"), solidPng(Qt::red, 128, 128));
    g.path = bundle;
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    ASSERT_TRUE(store.squareCovers().contains(g.id));
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 0);

    // A 900×1200 crop keeps its 3:4 shape when read back no taller than 640, hence 480×640.
    ASSERT_TRUE(outcome([&](auto done) { store.applyCrop(solidImage(Qt::green, 900, 1200), g.id, done); }));
    EXPECT_TRUE(ArtworkStore::hasUserCover(g.id));
    EXPECT_EQ(store.covers()[g.id].size(), QSize(480, 640)); // decoded again from the file, at most 640
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::green));
    EXPECT_FALSE(store.squareCovers().contains(g.id));
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 120);
}

// Resetting removes the user cover, its saved source, the cover in memory and its place in
// coverOrder at once; loading again fetches the same box art a second time.
TEST_F(UserCoverTest, ResetForgetsEverythingAndDownloadsAgain) {
    const QString repo = QStringLiteral("Nintendo_-_Super_Nintendo_Entertainment_System");
    const QString name = QStringLiteral("Star and Moon (USA).png");
    // The listed file name spells the title's ampersand as "and", and the lookup still finds it.
    serveList(repo, {name});
    server.route(boxartPath(repo, name), 200, solidPng(Qt::red));
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    ASSERT_TRUE(
        outcome([&](auto done) { store.startCoverCrop(picture(Qt::blue, QStringLiteral("mine.png")), g, done); }));
    ASSERT_TRUE(outcome([&](auto done) { store.applyCrop(solidImage(Qt::blue), g.id, done); }));
    // Blue is hue 240, so the applied crop's tint is in force before the reset.
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 240);

    store.resetCover(g);
    EXPECT_FALSE(ArtworkStore::hasUserCover(g.id));
    EXPECT_FALSE(QFileInfo::exists(ArtworkStore::coverSourcePath(g.id)));
    EXPECT_FALSE(store.covers().contains(g.id));
    EXPECT_FALSE(store.coverOrder().contains(g.id));
    ASSERT_TRUE(settle(g.id));
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::red));
    EXPECT_EQ(store.tint(g.id)->hsvHue(), 0);
    EXPECT_EQ(server.count(boxartPath(repo, name)), 2); // downloaded again, though the picture is the same
}

// Both prompts name their subject; only the first 13 characters of the logo prompt are pinned.
TEST_F(UserCoverTest, MessagesNameTheGame) {
    EXPECT_EQ(ArtworkStore::chooseCoverMessage(g), QStringLiteral("Choose a cover for Star & Moon"));
    EXPECT_EQ(ArtworkStore::chooseLogoMessage(*Console::find(u"snes")).left(13), QStringLiteral("Choose a logo"));
}
