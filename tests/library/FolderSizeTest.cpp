/*
 * Tests folderSize and playTimeText. folderSize is checked on a home directory supplied by the
 * HomeTest fixture, over missing, empty, nested, hidden, bundle and symlinked content.
 * playTimeText is checked against a table of second counts, including negative and non-finite
 * ones.
 */
#include "library/FolderSize.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>

using namespace quelm;
using quelm::test::writeFile;

class FolderSizeTest : public quelm::test::HomeTest {};

TEST_F(FolderSizeTest, CountsEveryFileOnce) {
    // A path that does not exist yields 0 rather than an error.
    EXPECT_EQ(folderSize(home(QStringLiteral("missing"))), 0);
    QDir().mkpath(home(QStringLiteral("empty")));
    EXPECT_EQ(folderSize(home(QStringLiteral("empty"))), 0);

    writeFile(home(QStringLiteral("one/file.bin")), QByteArray(1000, 'x'));
    QDir().mkpath(home(QStringLiteral("one/empty sub")));
    // The empty subfolder adds nothing, so the total is exactly the 1000 bytes of file.bin.
    EXPECT_EQ(folderSize(home(QStringLiteral("one"))), 1000);

    // Hidden files and bundle insides count; links are not followed.
    const QString app = home(QStringLiteral("Game.app"));
    writeFile(app + QStringLiteral("/Contents/MacOS/game"), QByteArray(300, 'x'));
    writeFile(app + QStringLiteral("/Contents/.hidden"), QByteArray(20, 'x'));
    writeFile(app + QStringLiteral("/.DS_Store"), QByteArray(4, 'x'));
    writeFile(home(QStringLiteral("big/huge.bin")), QByteArray(5000, 'x'));
    QFile::link(home(QStringLiteral("big")), app + QStringLiteral("/Contents/linked folder"));
    QFile::link(home(QStringLiteral("big/huge.bin")), app + QStringLiteral("/Contents/linked file"));
    // 300 + 20 + 4 = 324: both dot-files are counted, while the 5000-byte file reached through
    // either link is not.
    EXPECT_EQ(folderSize(app), 324);

    // A file is not a folder.
    EXPECT_EQ(folderSize(home(QStringLiteral("one/file.bin"))), 0);
}

// Minutes are truncated, not rounded, and padded to two digits once hours appear: 7530 s is 2 h
// 5.5 min, shown as "2 h 05". Negative, NaN and infinite inputs all fall back to "0 min".
TEST(PlayTimeText, Table) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0 min"},
        {59, "0 min"},
        {60, "1 min"},
        {3599, "59 min"},
        {3600, "1 h 00"},
        {7530, "2 h 05"},
        {43620, "12 h 07"},
        {359999, "99 h 59"},
        {360000, "100 h 00"},
        {59.999, "0 min"},
        {-30, "0 min"},
        {std::numeric_limits<double>::quiet_NaN(), "0 min"},
        {std::numeric_limits<double>::infinity(), "0 min"},
    };
    // Streaming the seconds value names the failing row in the failure message.
    for (const auto& c : cases) EXPECT_EQ(playTimeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}
