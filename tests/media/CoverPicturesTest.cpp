// The one cache of pictures made from covers: each made once off the main thread, kept within its
// budget, and dropped when the artwork store lets go of the cover it was made from.

#include "media/CoverPictures.h"

#include "ArtworkFixture.h"
#include "platform/Background.h"

#include <QSignalSpy>
#include <atomic>

namespace quelm::test {
namespace {

class CoverPicturesTest : public ArtworkTest {
protected:
    // A picture of the cover's colour at the asked size (or the cover's own), counting the makings.
    CoverPictures pictures{[this](const QImage& cover, const QSize& size, quint64) {
                               ++made;
                               return solidImage(centre(cover), size.isValid() ? size.width() : cover.width(),
                                                 size.isValid() ? size.height() : cover.height());
                           },
                           {.megabytes = 1, .fewestKept = 2}};
    std::atomic<int> made = 0;
};

TEST_F(CoverPicturesTest, APictureIsMadeOnceInTheBackgroundAndKept) {
    QSignalSpy ready(&pictures, &CoverPictures::ready);
    const QUuid game = QUuid::createUuid();
    const QImage cover = solidImage(Qt::red);
    EXPECT_FALSE(pictures.picture(game, cover, {100, 50}));
    EXPECT_FALSE(pictures.picture(game, cover, {100, 50})); // its making already runs
    ASSERT_TRUE(Background::waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1);
    const std::optional<QImage> picture = pictures.picture(game, cover, {100, 50});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(100, 50));
    EXPECT_EQ(centre(*picture), QColor(Qt::red));
    EXPECT_EQ(made.load(), 1);
    // Another size is another picture; a null cover makes none.
    EXPECT_FALSE(pictures.picture(game, cover, {200, 100}));
    EXPECT_FALSE(pictures.picture(QUuid::createUuid(), QImage()));
    ASSERT_TRUE(Background::waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(pictures.keptCount(), 2);
}

TEST_F(CoverPicturesTest, SmallPicturesAreCountedByTheirBytesAndTheOldestGoFirst) {
    // 100 x 100 pictures take 40,000 bytes: 26 fit in a megabyte.
    QList<QUuid> games;
    for (int i = 0; i < 40; ++i) {
        games << QUuid::createUuid();
        pictures.keep({games.last(), {100, 100}, 1, 0}, solidImage(Qt::blue, 100, 100));
    }
    EXPECT_EQ(pictures.keptCount(), 26);
    EXPECT_FALSE(pictures.kept({games.first(), {100, 100}, 1, 0}));
    EXPECT_TRUE(pictures.kept({games.last(), {100, 100}, 1, 0}));
    // Pictures larger than the budget: never fewer than two are kept.
    for (int i = 0; i < 3; ++i) pictures.keep({QUuid::createUuid(), {800, 600}, 1, 0}, solidImage(Qt::blue, 800, 600));
    EXPECT_EQ(pictures.keptCount(), 2);
}

TEST_F(CoverPicturesTest, AGameWhoseCoverChangedLosesItsPictures) {
    pictures.followCovers(store);
    const QUuid game = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    store.storeCover(solidImage(Qt::red), game);
    store.storeCover(solidImage(Qt::green), other);
    pictures.picture(game, store.covers().value(game));
    pictures.picture(other, store.covers().value(other));
    ASSERT_TRUE(Background::waitUntilIdle());
    QCoreApplication::processEvents();
    ASSERT_EQ(pictures.keptCount(), 2);
    store.storeCover(solidImage(Qt::yellow), game);
    EXPECT_EQ(pictures.keptCount(), 1);
    EXPECT_FALSE(pictures.picture(game, store.covers().value(game))); // made anew from the new cover
    ASSERT_TRUE(Background::waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(centre(*pictures.picture(game, store.covers().value(game))), QColor(Qt::yellow));
    EXPECT_TRUE(pictures.picture(other, store.covers().value(other)));
}

} // namespace
} // namespace quelm::test
