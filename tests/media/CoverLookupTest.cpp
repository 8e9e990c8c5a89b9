/*
 * Exercises how ArtworkStore finds, downloads, decodes, keeps and evicts game covers, using the
 * ArtworkTest fixture's local server, store and settle helpers. A lookup starts from a game entry
 * and tries, in turn, a user cover file, an application or build icon, a saved box-art file, or a
 * download matched against a served list of names. Each result lands in covers(), and icons also
 * land in squareCovers(). The tests check the order of those sources and that failed or finished
 * lookups are not repeated within one store. They also check how kept covers are limited by count,
 * by bytes and by what is in sight, and that a lookup ending late never overrides the user's crop
 * or reset.
 */
#include "ArtworkFixture.h"
#include "media/Images.h"

#include "platform/PropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

using namespace quelm;
using namespace quelm::test;

namespace {

const QString kSnes = QStringLiteral("Nintendo_-_Super_Nintendo_Entertainment_System");
// The served name that the title "Star & Moon" is expected to match, so "&" and "and" must count
// as the same word.
const QString kStarMoon = QStringLiteral("Star and Moon (USA, Europe).png");

class CoverLookupTest : public ArtworkTest {
protected:
    // The tests rely on separate calls giving separate ids, even for the same title.
    GameEntry game(const QString& title, const QString& console, const QString& path = QStringLiteral("/games/x.sfc")) {
        return GameEntry::make(title, console, path);
    }
    // Serves the box-art list with a near-miss name before the real match, and routes only the
    // match's picture. Status and body let a test serve a failing answer instead of a good one.
    void serveStarMoon(int status = 200, const QByteArray& body = solidPng(Qt::red)) {
        serveList(kSnes, {QStringLiteral("Star Moon Racing (USA).png"), kStarMoon});
        server.route(boxartPath(kSnes, kStarMoon), status, body);
    }
    // Makes "<name>.app" with an Info.plist of `info` and the given resources.
    QString makeBundle(const QString& name, const QVariantMap& info, const QHash<QString, QByteArray>& resources = {}) {
        // Only Info.plist and the listed resource files are written, so each test controls exactly
        // what the icon lookup can find inside the bundle.
        const QString bundle = home(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), Plist::serialize(info));
        for (auto it = resources.begin(); it != resources.end(); ++it)
            writeFile(bundle + QStringLiteral("/Contents/Resources/") + it.key(), it.value());
        return bundle;
    }
};

} // namespace

TEST_F(CoverLookupTest, DownloadsMatchedBoxArtAndKeepsIt) {
    serveStarMoon();
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    ASSERT_TRUE(store.covers().contains(g.id));
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::red));
    // A downloaded box art is not a square cover, unlike the application and build icons below.
    EXPECT_FALSE(store.squareCovers().contains(g.id));
    // The file on disk holds the served bytes unchanged rather than a re-encoded picture.
    EXPECT_EQ(readFile(ArtworkStore::boxartFilePath(g.id)), solidPng(Qt::red));
    const auto& last = server.requests().last();
    // Spaces in the matched name are sent as %20, while the parentheses and the comma stay
    // literal.
    EXPECT_EQ(last.rawPath, QByteArray("/libretro-thumbnails/" + kSnes.toUtf8() +
                                       "/master/Named_Boxarts/Star%20and%20Moon%20(USA,%20Europe).png"));
    EXPECT_EQ(last.userAgent, QByteArray("Quelm"));

    // The lookup runs once per run.
    const auto requests = server.requests().size();
    // A second load within the same store neither starts a lookup nor makes a request.
    store.loadCover(g);
    EXPECT_FALSE(store.isLookingUp(g.id));
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(CoverLookupTest, BigPicturesAreDecodedAtMost640Pixels) {
    // Pictures are decoded with the longer side capped at 640. Here 800 x 1600 scales by 640 /
    // 1600 = 0.4 to 320 x 640, keeping the ratio.
    serveStarMoon(200, solidPng(Qt::red, 800, 1600));
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    EXPECT_EQ(store.covers()[g.id].size(), QSize(320, 640));
    // The cap applies only to the decoded picture; the saved file keeps every downloaded byte.
    EXPECT_EQ(readFile(ArtworkStore::boxartFilePath(g.id)).size(), solidPng(Qt::red, 800, 1600).size());
}

TEST_F(CoverLookupTest, FailedDownloadsLeaveNothingAndAreNotRepeated) {
    // Two kinds of failure: a 404 whose body would decode fine, so the status alone must reject
    // it, and a 200 whose body is no picture.
    const std::pair<int, QByteArray> answers[] = {{404, solidPng(Qt::red)}, {200, "<html>not a picture</html>"}};
    for (const auto& [status, body] : answers) {
        serveStarMoon(status, body);
        const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
        store.loadCover(g);
        ASSERT_TRUE(settle(g.id));
        EXPECT_FALSE(store.covers().contains(g.id));
        EXPECT_FALSE(QFileInfo::exists(ArtworkStore::boxartFilePath(g.id)));
        const auto requests = server.requests().size();
        // Within the same store a failed lookup counts as tried, so loading again makes no
        // request.
        store.loadCover(g);
        EXPECT_EQ(server.requests().size(), requests);
        // A new run (a new store) tries again.
        ArtworkStore next;
        next.loadCover(g);
        // The new store shares the disk and the server but not the tried state, so its lookup is
        // awaited directly.
        ASSERT_TRUE(waitUntil([&] { return !next.isLookingUp(g.id); }));
        EXPECT_GT(server.requests().size(), requests);
    }
}

TEST_F(CoverLookupTest, ConsolesWithoutBoxArtAndShortTitlesMakeNoRequest) {
    serveList(kSnes, {QStringLiteral("F1 (USA).png")});
    // A console with no box-art folder and an unknown console id both end without asking the
    // server anything, not even for the list.
    for (const GameEntry& g : {game(QStringLiteral("Some Game"), QStringLiteral("ps4")),
                               game(QStringLiteral("Some Game"), QStringLiteral("nope"))}) {
        store.loadCover(g);
        ASSERT_TRUE(settle(g.id));
        EXPECT_FALSE(store.covers().contains(g.id));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    // A title as short as "F1" may still fetch the list, but no box-art download follows, even
    // though the list holds a matching name.
    const GameEntry f1 = game(QStringLiteral("F1"), QStringLiteral("snes"));
    store.loadCover(f1);
    ASSERT_TRUE(settle(f1.id));
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.path.contains(QStringLiteral("Named_Boxarts/"))) << r.path.toStdString();
}

TEST_F(CoverLookupTest, UserCoverComesBeforeBoxArtFile) {
    serveStarMoon();
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    writeFile(ArtworkStore::boxartFilePath(g.id), solidPng(Qt::blue));
    // A saved box art and a user cover both exist; the user cover is chosen.
    writeFile(ArtworkStore::userCoverPath(g.id), solidPng(Qt::green));
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::green));

    const GameEntry other = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    writeFile(ArtworkStore::boxartFilePath(other.id), solidPng(Qt::blue));
    // A user cover that fails to decode falls back to the saved box art instead of leaving the
    // game without a cover.
    writeFile(ArtworkStore::userCoverPath(other.id), "damaged");
    store.loadCover(other);
    ASSERT_TRUE(settle(other.id));
    EXPECT_EQ(centre(store.covers()[other.id]), QColor(Qt::blue));
    // Both games were served from files, so neither the list nor any box art was fetched.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CoverLookupTest, ApplicationIconIsCroppedAndSquare) {
    QImage icon = solidImage(Qt::white, 1024, 1024);
    for (int y = 200; y < 824; ++y)
        for (int x = 200; x < 824; ++x) icon.setPixelColor(x, y, Qt::magenta);
    // The icon key names AppIcon with no extension, and the lookup still finds AppIcon.png in
    // Resources.
    const QString bundle =
        makeBundle(QStringLiteral("Game"), {{QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")}},
                   {{QStringLiteral("AppIcon.png"), pngBytes(icon)}});
    // A native game whose path is a bundle takes its cover from the application icon, kept as a
    // square cover.
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("native"), bundle);
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    ASSERT_TRUE(store.covers().contains(g.id));
    EXPECT_TRUE(store.squareCovers().contains(g.id));
    // Drawn at 768 and cropped by 13.5 % a side (103.68 px): the whole pixels 103 to 664.
    EXPECT_EQ(store.covers()[g.id].size(), QSize(562, 562));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CoverLookupTest, ApplicationWithoutUsableIconGetsNoCoverAndNoBoxArt) {
    serveStarMoon();
    // An Info.plist without any icon key.
    const QString noKeys =
        makeBundle(QStringLiteral("Plain"), {{QStringLiteral("CFBundleName"), QStringLiteral("Plain")}});
    // Only an .icns form: it cannot be decoded here, so the icon is not available.
    const QString icnsOnly =
        makeBundle(QStringLiteral("Icns"), {{QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon.icns")}},
                   {{QStringLiteral("AppIcon.icns"), QByteArray("icns\0\0\0\x08", 8)}});
    // An icon name that points out of the bundle is not followed.
    writeFile(home(QStringLiteral("outside.png")), solidPng(Qt::red));
    const QString escaping = makeBundle(QStringLiteral("Escape"),
                                        {{QStringLiteral("CFBundleIconFile"), QStringLiteral("../../../../outside")}});
    // Each game is on a console with served box art, yet an existing bundle without a usable icon
    // ends with no cover instead of falling back to the download.
    for (const QString& path : {noKeys, icnsOnly, escaping}) {
        const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"), path);
        store.loadCover(g);
        ASSERT_TRUE(settle(g.id));
        EXPECT_FALSE(store.covers().contains(g.id)) << path.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CoverLookupTest, MissingApplicationGoesToBoxArt) {
    serveStarMoon();
    // The path names a bundle that does not exist, so the game is looked up like any other and
    // gets downloaded box art, which is not square.
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"), home(QStringLiteral("Gone.app")));
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    ASSERT_TRUE(store.covers().contains(g.id));
    EXPECT_FALSE(store.squareCovers().contains(g.id));
}

TEST_F(CoverLookupTest, NativeBuildIconFromTheFirstSortedFolder) {
    const QString source = home(QStringLiteral("src/Game"));
    QByteArray jpegA, jpegB;
    {
        // Encodes two JPEGs in memory; the buffers close when the scope ends, leaving the bytes in
        // jpegA and jpegB.
        QBuffer a(&jpegA), b(&jpegB);
        a.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        solidImage(Qt::green, 64, 64).save(&a, "JPEG");
        solidImage(Qt::blue, 64, 64).save(&b, "JPEG");
    }
    // b is written before a, so choosing a shows the choice follows sorted folder names, not
    // creation order. The Other folder is passed over for Game_build.
    writeFile(source + QStringLiteral("/Game_build/extract/b/icon.jpg"), jpegB);
    writeFile(source + QStringLiteral("/Game_build/extract/a/icon.jpg"), jpegA);
    writeFile(source + QStringLiteral("/Other/extract/0/icon.jpg"), jpegB);
    EXPECT_EQ(nativeBuildIcon(source),
              std::optional<QString>(source + QStringLiteral("/Game_build/extract/a/icon.jpg")));
    // A source folder that does not exist gives no icon.
    EXPECT_EQ(nativeBuildIcon(home(QStringLiteral("nowhere"))), std::nullopt);

    // An empty Info.plist gives the bundle no icon of its own, so the cover comes from the build
    // icon under sourceFolder.
    const QString bundle = makeBundle(QStringLiteral("Built"), {});
    GameEntry g = game(QStringLiteral("Built"), QStringLiteral("switch"), bundle);
    g.sourceFolder = source;
    store.loadCover(g);
    ASSERT_TRUE(settle(g.id));
    ASSERT_TRUE(store.covers().contains(g.id));
    EXPECT_TRUE(store.squareCovers().contains(g.id));
    // JPEG is lossy, so the colour is checked with thresholds rather than exactly.
    const QColor c = centre(store.covers()[g.id]);
    EXPECT_GT(c.green(), 200);
    EXPECT_LT(c.blue(), 60);
}

TEST_F(CoverLookupTest, KeepsTwoHundredCoversDroppingTheLeastRecentlyUsed) {
    QList<GameEntry> games;
    // A console with no box art, so only user cover files can supply covers and nothing is
    // fetched.
    for (int i = 0; i < 201; ++i) games << game(QStringLiteral("G%1").arg(i), QStringLiteral("ps4"));
    for (int i = 0; i < 200; ++i) {
        // Tiny 4 x 6 covers keep the byte budget out of play, leaving the 200-cover limit as the
        // only bound.
        writeFile(ArtworkStore::userCoverPath(games[i].id), solidPng(Qt::green, 4, 6));
        store.loadCover(games[i]);
        ASSERT_TRUE(settle(games[i].id));
    }
    ASSERT_EQ(store.covers().size(), 200);
    // Asking again for the first one makes it the most recently used; the second is now the oldest.
    store.loadCover(games[0]);
    EXPECT_EQ(store.coverOrder().last(), games[0].id);
    EXPECT_EQ(store.coverOrder().size(), 200);

    // The 201st cover pushes out the oldest, games[1], because games[0] was just touched. Dropping
    // it also clears its tried mark, so it can be looked up again.
    store.storeCover(solidImage(Qt::red), games[200].id);
    EXPECT_EQ(store.covers().size(), 200);
    EXPECT_FALSE(store.covers().contains(games[1].id));
    EXPECT_FALSE(store.hasTriedCover(games[1].id));
    EXPECT_TRUE(store.covers().contains(games[0].id));

    // Asked again, the dropped cover comes back from its file.
    store.loadCover(games[1]);
    ASSERT_TRUE(settle(games[1].id));
    EXPECT_TRUE(store.covers().contains(games[1].id));
    // Bringing games[1] back evicts the next oldest, games[2].
    EXPECT_FALSE(store.covers().contains(games[2].id));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CoverLookupTest, LargeCoversAreKeptWithinTheByteBudget) {
    // 480 x 640 covers (1.2 MB each): far fewer than 200 fit the budget; the most recently used stay.
    const qint64 each = 480LL * 640 * 4;
    // Each cover is 480 x 640 x 4 = 1,228,800 bytes, so fit is how many whole covers the budget
    // holds.
    const int fit = int(ArtworkStore::kCoverBudgetBytes / each);
    QList<QUuid> ids;
    for (int i = 0; i < fit + 20; ++i) {
        ids << QUuid::createUuid();
        QImage cover(480, 640, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor::fromHsv(i * 3, 200, 200));
        store.storeCover(cover, ids.last());
        // While all fit covers are still kept, touching ids[0] makes it the newest. The 20 covers
        // added afterwards then push out ids[1] to ids[20], and ids[0] survives.
        if (i == fit - 1) store.touchCover(ids[0]); // the first, used again while still kept
    }
    EXPECT_EQ(store.covers().size(), fit);
    // The byte count is the sum of the kept pictures' sizeInBytes, with no overhead added.
    EXPECT_EQ(store.coverBytes(), store.covers().size() * each);
    EXPECT_LE(store.coverBytes(), ArtworkStore::kCoverBudgetBytes);
    EXPECT_TRUE(store.covers().contains(ids.last()));
    EXPECT_TRUE(store.covers().contains(ids[0])); // used again late
    EXPECT_FALSE(store.covers().contains(ids[1]));
    EXPECT_FALSE(store.hasTriedCover(ids[1]));
    // A single cover larger than the whole budget is still shown.
    QImage huge(4000, 4500, QImage::Format_ARGB32_Premultiplied);
    huge.fill(Qt::blue);
    // Replacing ids[0] with a 4000 x 4500 picture (72,000,000 bytes) evicts every other cover, and
    // the picture itself is kept rather than refused.
    store.storeCover(huge, ids[0]);
    EXPECT_EQ(store.covers().size(), 1);
    EXPECT_TRUE(store.covers().contains(ids[0]));
    EXPECT_EQ(store.coverBytes(), huge.sizeInBytes());
}

// A screen showing more large covers than the budget holds keeps every one it shows; once they leave
// sight, the budget applies again.
TEST_F(CoverLookupTest, CoversInSightOutlastTheByteBudgetUntilTheyLeaveIt) {
    const qint64 each = 480LL * 640 * 4;
    const int fit = int(ArtworkStore::kCoverBudgetBytes / each);
    QList<GameEntry> shown;
    for (int i = 0; i < fit + 20; ++i) {
        // Loading each game puts it in sight, although no cover is found for these games.
        // waitUntilIdle lets those lookups end before the covers below are stored.
        shown << game(QStringLiteral("Shown %1").arg(i), QStringLiteral("native"));
        store.loadCover(shown.last());
    }
    Background::waitUntilIdle();
    for (int i = 0; i < shown.size(); ++i) {
        QImage cover(480, 640, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor::fromHsv(i * 3, 200, 200));
        store.storeCover(cover, shown[i].id);
    }
    // All fit + 20 covers stay, more than the budget holds, because every one is in sight.
    for (const GameEntry& game : shown) EXPECT_TRUE(store.covers().contains(game.id)) << game.title.toStdString();
    EXPECT_TRUE(store.isCoverInSight(shown[0].id));

    // They scroll away and others come: the budget holds again, the new ones kept first.
    for (const GameEntry& game : shown) store.cancelCover(game.id);
    QImage cover(480, 640, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::darkGreen);
    const QUuid next = QUuid::createUuid();
    // With nothing in sight the budget applies again: the oldest covers go first, so shown[0] is
    // dropped while the newest stay.
    store.storeCover(cover, next);
    EXPECT_LE(store.coverBytes(), ArtworkStore::kCoverBudgetBytes);
    EXPECT_TRUE(store.covers().contains(next));
    EXPECT_TRUE(store.covers().contains(shown.last().id));
    EXPECT_FALSE(store.covers().contains(shown[0].id));
}

// A lookup that ends after the user framed or reset the cover must not replace the user's choice.
TEST_F(CoverLookupTest, LateLookupNeverReplacesTheUsersCover) {
    serveList(kSnes, {kStarMoon});
    // The third Route field holds the answer until server.release(), keeping the lookup open while
    // the user acts.
    server.route(boxartPath(kSnes, kStarMoon), LocalServer::Route{200, solidPng(Qt::red), true});
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    int finished = 0;
    QObject::connect(&store, &ArtworkStore::coverLookupFinished, &store,
                     [&](const QUuid& id) { finished += id == g.id; });
    store.loadCover(g);
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1; }));

    // The crop completes through its done callback while the download is still held.
    ASSERT_TRUE(outcome([&](auto done) { store.applyCrop(solidImage(Qt::green), g.id, done); }));
    server.release();
    // The lookup still reports finishing once, but its picture is discarded and no box-art file is
    // written.
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::green));
    EXPECT_FALSE(QFileInfo::exists(ArtworkStore::boxartFilePath(g.id)));
}

TEST_F(CoverLookupTest, LateLookupAfterResetIsDroppedAndTheNewOneWins) {
    serveList(kSnes, {kStarMoon});
    server.route(boxartPath(kSnes, kStarMoon), LocalServer::Route{200, solidPng(Qt::red), true});
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    int finished = 0;
    QObject::connect(&store, &ArtworkStore::coverLookupFinished, &store,
                     [&](const QUuid& id) { finished += id == g.id; });
    store.loadCover(g);
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1; }));

    // The user resets; the new lookup gets a blue picture while the old one still waits for red.
    store.resetCover(g);
    // The new route is not held, so the new lookup gets blue right away while the old request
    // keeps waiting.
    server.route(boxartPath(kSnes, kStarMoon), 200, solidPng(Qt::blue));
    ASSERT_TRUE(settle(g.id));
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::blue));
    server.release();
    // Both lookups report finishing, the released old one last. Its red picture is dropped, so
    // blue stays in memory and on disk.
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    EXPECT_EQ(centre(store.covers()[g.id]), QColor(Qt::blue));
    EXPECT_EQ(readFile(ArtworkStore::boxartFilePath(g.id)), solidPng(Qt::blue));
}

TEST_F(CoverLookupTest, StoppedDownloadIsTriedAgainWhenTheTileComesBack) {
    serveList(kSnes, {kStarMoon});
    server.route(boxartPath(kSnes, kStarMoon), LocalServer::Route{200, solidPng(Qt::red), true});
    const GameEntry g = game(QStringLiteral("Star & Moon"), QStringLiteral("snes"));
    store.loadCover(g);
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1; }));

    store.cancelCover(g.id); // the tile scrolled away
    EXPECT_FALSE(store.isLookingUp(g.id));
    // Cancelling a running download leaves the cover untried, unlike a finished failure, so the
    // next load tries again.
    EXPECT_FALSE(store.hasTriedCover(g.id));
    server.release();

    server.route(boxartPath(kSnes, kStarMoon), 200, solidPng(Qt::red));
    store.loadCover(g); // the tile is back
    ASSERT_TRUE(settle(g.id));
    EXPECT_TRUE(store.covers().contains(g.id));
    // Both the cancelled request and the new one reached the server.
    EXPECT_EQ(server.count(boxartPath(kSnes, kStarMoon)), 2);
}
