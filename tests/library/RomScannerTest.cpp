#include "library/RomScanner.h"

#include "platform/Log.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelm;
using quelm::test::writeFile;

namespace {

class RomScannerTest : public quelm::test::HomeTest {
protected:
    RomScannerTest() {
        Log::setSink([this](const QString& line) { logged.append(line); });
    }
    ~RomScannerTest() override { Log::setSink(nullptr); }

    QString root() const { return home(QStringLiteral("Games")); }
    QString put(const QString& rel) { return writeFile(root() + QLatin1Char('/') + rel, "x"); }

    // "title|console" of each hit, for compact expectations.
    static QStringList summary(const RomScanner::Result& r) {
        QStringList out;
        for (const auto& hit : r.hits) out.append(hit.title + QLatin1Char('|') + hit.consoleID);
        return out;
    }

    QStringList logged;
};

} // namespace

TEST(RomScannerHints, FolderNamesMatchWholeWordsInTableOrder) {
    const struct {
        const char* name;
        const char* console; // "" for none
    } rows[] = {
        {"Nintendo DS", "nds"},
        {"Nintendo", ""},
        {"Super Nintendo", "snes"},
        {"PlayStation Portable", "psp"},
        {"Sony-PlayStation_2 (EU)", "ps2"},
        {"PS2 Games", "ps2"},
        {"[PS2]", "ps2"},
        {"ps22", ""},
        {"Wii-U", "wiiu"},
        {"Wii", "wii"},
        {"Game Boy Advance", "gba"},
        {"GAMECUBE", "gc"},
        {"Mega-Drive", "genesis"},
        {"Atari 2600", "a2600"},
        {"", ""},
        {"PlayStation", "ps1"},
    };
    for (const auto& row : rows) {
        const auto hint = RomScanner::folderHint(QString::fromUtf8(row.name));
        EXPECT_EQ(hint.value_or(QString()), QString::fromUtf8(row.console)) << row.name;
    }
    EXPECT_EQ(RomScanner::folderHints().size(), 60);
    EXPECT_EQ(RomScanner::ignoredExtensions().size(), 21);
}

TEST_F(RomScannerTest, ConsolesFromExtensionsAndFolderHints) {
    put(QStringLiteral("PS2/Crash (USA).iso"));
    put(QStringLiteral("Crash.iso")); // no hint: unrecognised
    put(QStringLiteral("PS1/Game.bin")); // passed over for its .cue
    put(QStringLiteral("PS1/Game.cue"));
    put(QStringLiteral("PS1/Other.BIN")); // lowercased first, beside Other.cue
    put(QStringLiteral("PS1/Other.cue"));
    put(QStringLiteral("GB/Game Boy Advance/Tetris.gb")); // row 6 names gba; the parent decides
    put(QStringLiteral("Mixed/Pong.a26")); // a26, gba, nds never need a hint
    put(QStringLiteral("Mixed/[only tags] (USA).gba")); // the whole name becomes the title
    put(QStringLiteral("Mixed/Disc.chd")); // chd always needs a hint
    put(QStringLiteral("Mixed/Save.sav")); // ignored, never unrecognised
    put(QStringLiteral("Mixed/Switch.nsp"));
    put(QStringLiteral("Mixed/cover.PNG"));
    put(QStringLiteral("Mixed/README")); // no extension
    const RomScanner::Result r = RomScanner::scan({root()});
    // Each folder's entries are met in name order (byte order of the names).
    EXPECT_EQ(summary(r), (QStringList{QStringLiteral("Tetris|gb"), QStringLiteral("Pong|a2600"),
                                       QStringLiteral("[only tags] (USA).gba|gba"), QStringLiteral("Game|ps1"),
                                       QStringLiteral("Other|ps1"), QStringLiteral("Crash|ps2")}));
    EXPECT_EQ(r.unrecognised, 2);
    EXPECT_EQ(r.hits.last().url, root() + QStringLiteral("/PS2/Crash (USA).iso"));
}

TEST_F(RomScannerTest, HintSearchStopsAtTheScannedFolderAfterLookingAtIt) {
    const QString ps2Root = home(QStringLiteral("PS2"));
    writeFile(ps2Root + QStringLiteral("/a.iso"), "x");
    writeFile(ps2Root + QStringLiteral("/Games/b.iso"), "x");
    EXPECT_EQ(summary(RomScanner::scan({ps2Root})), (QStringList{QStringLiteral("b|ps2"), QStringLiteral("a|ps2")}));
    // Scanning the folder below it: the hint above the scanned folder is not used.
    const RomScanner::Result below = RomScanner::scan({ps2Root + QStringLiteral("/Games")});
    EXPECT_TRUE(below.hits.isEmpty());
    EXPECT_EQ(below.unrecognised, 1);
    EXPECT_EQ(RomScanner::consoleFor(ps2Root + QStringLiteral("/Games/b.iso"), QStringLiteral("iso"),
                                     ps2Root + QStringLiteral("/Games")),
              std::nullopt);
    EXPECT_EQ(RomScanner::consoleFor(ps2Root + QStringLiteral("/Games/b.iso"), QStringLiteral("iso"), home.path()),
              QStringLiteral("ps2"));
    EXPECT_EQ(RomScanner::consoleFor(QStringLiteral("/x/y.txt"), QStringLiteral("txt"), QStringLiteral("/x")),
              std::nullopt);
}

TEST_F(RomScannerTest, HiddenPackagesBuildFoldersAndDepth) {
    put(QStringLiteral("GBA/.hidden.gba"));
    put(QStringLiteral(".cache/GBA/x.gba"));
    put(QStringLiteral("Tool.app/Contents/y.gba"));
    put(QStringLiteral("game_build/z.gba"));
    put(QStringLiteral("w_survey"));
    put(QStringLiteral("Backup_survey/w.gba"));
    put(QStringLiteral("1/2/3/4/5/six.gba")); // depth 6: seen
    put(QStringLiteral("1/2/3/4/5/6/seven.gba")); // depth 7: never seen
    const RomScanner::Result r = RomScanner::scan({root()});
    EXPECT_EQ(summary(r), QStringList{QStringLiteral("six|gba")});
    EXPECT_EQ(r.unrecognised, 0);
}

TEST_F(RomScannerTest, OverlappingFoldersGiveDuplicatesAndUnreadableFoldersNothing) {
    put(QStringLiteral("GBA/a.gba"));
    const RomScanner::Result r =
        RomScanner::scan({root(), home(QStringLiteral("missing")), root() + QStringLiteral("/GBA/")});
    EXPECT_EQ(summary(r), (QStringList{QStringLiteral("a|gba"), QStringLiteral("a|gba")}));
}

TEST_F(RomScannerTest, TheFileCapCutsOneFolderShortAndIsLogged) {
    const QString big = home(QStringLiteral("Big"));
    QDir().mkpath(big + QStringLiteral("/a"));
    QDir().mkpath(big + QStringLiteral("/b"));
    // 20,000 files in "a" (every file counts, games or not), then a game in "b" that is never reached.
    for (int i = 0; i < RomScanner::maxFilesPerFolder - 1; ++i) {
        QFile f(big + QStringLiteral("/a/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    writeFile(big + QStringLiteral("/a/last.gba"), "x"); // the 20,000th file: seen
    writeFile(big + QStringLiteral("/b/after.gba"), "x"); // the 20,001st: not seen
    put(QStringLiteral("other.gba")); // a second folder is walked from its start

    const RomScanner::Result r = RomScanner::scan({big, root()});
    EXPECT_EQ(summary(r), (QStringList{QStringLiteral("last|gba"), QStringLiteral("other|gba")}));
    EXPECT_EQ(r.cutShort, QStringList{big});
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(big)) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("20000"))) << logged[0].toStdString();

    // Exactly at the cap nothing is cut.
    QFile::remove(big + QStringLiteral("/b/after.gba"));
    logged.clear();
    EXPECT_TRUE(RomScanner::scan({big}).cutShort.isEmpty());
    EXPECT_TRUE(logged.isEmpty());
}
