/*
 * Tests how ArtworkStore fetches console logos. Each console's names are tried in turn against the
 * server, and the first decodable picture is saved under the console's own id. Later loads, and
 * later stores, read that file instead of the network. A user's custom logo takes precedence over
 * the download; resetting it brings the downloaded one back without a request, and a download that
 * ends after the user chose a logo is discarded.
 */
#include "ArtworkFixture.h"

#include <QFileInfo>

using namespace quelm;
using namespace quelm::test;

namespace {

class LogoTest : public ArtworkTest {
protected:
    // Dereferences the result of Console::find, so the tests pass only ids it knows.
    static Console console(const char* id) { return *Console::find(QString::fromLatin1(id)); }
};

} // namespace

TEST_F(LogoTest, DownloadsTheSystemIconOnceAndKeepsIt) {
    // The name contains spaces, which are sent percent-encoded as the request path below shows.
    server.route(logoPath(QStringLiteral("Sega - Mega Drive - Genesis")), 200, solidPng(Qt::blue, 64, 64));
    store.loadConsoleImage(console("genesis"));
    ASSERT_TRUE(settleLogo(QStringLiteral("genesis")));
    ASSERT_TRUE(store.consoleImages().contains(QStringLiteral("genesis")));
    EXPECT_EQ(readFile(ArtworkStore::downloadedLogoPath(QStringLiteral("genesis"))), solidPng(Qt::blue, 64, 64));
    EXPECT_EQ(
        server.requests().last().rawPath,
        QByteArray("/libretro/retroarch-assets/master/xmb/systematic/png/Sega%20-%20Mega%20Drive%20-%20Genesis.png"));
    // A second load in the same store makes no new request.
    store.loadConsoleImage(console("genesis"));
    EXPECT_EQ(server.requests().size(), 1);

    // The next run reads the file.
    ArtworkStore next;
    next.loadConsoleImage(console("genesis"));
    ASSERT_TRUE(waitUntil([&] { return next.consoleImages().contains(QStringLiteral("genesis")); }));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(LogoTest, FallsBackToTheNextNameAndKeepsItsOwnFile) {
    // The first name answers 200 with a body that is no picture, so the lookup moves on to the
    // next name.
    server.route(logoPath(QStringLiteral("Atari - Jaguar CD")), 200, "<html>not a picture</html>");
    server.route(logoPath(QStringLiteral("Atari - Jaguar")), 200, solidPng(Qt::red, 16, 16));
    server.route(logoPath(QStringLiteral("Nintendo - Nintendo Switch")), 200, solidPng(Qt::green, 16, 16));
    // Both consoles end up with a picture served under another name. Each file is saved under the
    // asking console's id, so no file appears for switch.
    for (const char* id : {"jaguarcd", "switch2"}) {
        store.loadConsoleImage(console(id));
        ASSERT_TRUE(settleLogo(QString::fromLatin1(id)));
        EXPECT_TRUE(store.consoleImages().contains(QString::fromLatin1(id))) << id;
    }
    EXPECT_EQ(readFile(ArtworkStore::downloadedLogoPath(QStringLiteral("jaguarcd"))), solidPng(Qt::red, 16, 16));
    EXPECT_EQ(readFile(ArtworkStore::downloadedLogoPath(QStringLiteral("switch2"))), solidPng(Qt::green, 16, 16));
    EXPECT_FALSE(QFileInfo::exists(ArtworkStore::downloadedLogoPath(QStringLiteral("switch"))));
    // The failed first name is asked only once.
    EXPECT_EQ(server.count(logoPath(QStringLiteral("Atari - Jaguar CD"))), 1);
}

TEST_F(LogoTest, ConsolesWithoutNamesMakeNoRequest) {
    // These consoles have no logo names, so no request is made.
    for (const char* id : {"ps4", "native"}) {
        store.loadConsoleImage(console(id));
        ASSERT_TRUE(settleLogo(QString::fromLatin1(id)));
        EXPECT_FALSE(store.consoleImages().contains(QString::fromLatin1(id)));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LogoTest, CustomLogoAndResetShowTheDownloadedOneWithoutTheNetwork) {
    const Console gb = console("gb");
    server.route(logoPath(QStringLiteral("Nintendo - Game Boy")), 200, solidPng(Qt::blue, 16, 16));
    store.loadConsoleImage(gb);
    ASSERT_TRUE(settleLogo(gb.id));

    EXPECT_FALSE(
        outcome([&](auto done) { store.setCustomLogo(writeFile(home(QStringLiteral("bad.png")), "text"), gb, done); }));
    EXPECT_FALSE(store.hasCustomLogo(gb));
    ASSERT_TRUE(outcome([&](auto done) {
        store.setCustomLogo(writeFile(home(QStringLiteral("mine.png")), solidPng(Qt::yellow, 50, 20)), gb, done);
    }));
    EXPECT_TRUE(store.hasCustomLogo(gb));
    EXPECT_EQ(centre(store.consoleImages()[gb.id]), QColor(Qt::yellow));
    // The custom logo is also saved to the user logo path, where it decodes on its own.
    EXPECT_EQ(centre(*decodeImageFile(ArtworkStore::userLogoPath(gb.id), 0)), QColor(Qt::yellow));

    // A user logo comes first in the next run.
    {
        ArtworkStore next;
        next.loadConsoleImage(gb);
        ASSERT_TRUE(waitUntil([&] { return next.consoleImages().contains(gb.id); }));
        EXPECT_EQ(centre(next.consoleImages()[gb.id]), QColor(Qt::yellow));
    }

    // Reset drops the shown image at once and reloads it from the downloaded file, so the request
    // count stays at one.
    store.resetLogo(gb);
    EXPECT_FALSE(store.hasCustomLogo(gb));
    EXPECT_FALSE(store.consoleImages().contains(gb.id));
    ASSERT_TRUE(settleLogo(gb.id));
    EXPECT_EQ(centre(store.consoleImages()[gb.id]), QColor(Qt::blue));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(LogoTest, LateDownloadNeverReplacesTheUsersLogo) {
    const Console gb = console("gb");
    // The held answer keeps the download open while the custom logo is set.
    server.route(logoPath(QStringLiteral("Nintendo - Game Boy")),
                 LocalServer::Route{200, solidPng(Qt::blue, 16, 16), true});
    int finished = 0;
    QObject::connect(&store, &ArtworkStore::logoLookupFinished, &store,
                     [&](const QString& id) { finished += id == gb.id; });
    store.loadConsoleImage(gb);
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1; }));
    ASSERT_TRUE(outcome([&](auto done) {
        store.setCustomLogo(writeFile(home(QStringLiteral("mine.png")), solidPng(Qt::yellow, 50, 20)), gb, done);
    }));
    server.release();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(centre(store.consoleImages()[gb.id]), QColor(Qt::yellow));
    // The late download writes no file and leaves the user's logo on screen.
    EXPECT_FALSE(QFileInfo::exists(ArtworkStore::downloadedLogoPath(gb.id)));
}
