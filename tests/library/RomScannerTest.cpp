#include "library/RomScanner.h"

#include "platform/Log.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelm;
using quelm::test::writeFile;

namespace {

class RomScannerTest : public quelm::test::HomeTest {
protected:
    QString root() const { return home(QStringLiteral("Games")); }
    QString put(const QString& rel) { return writeFile(root() + QLatin1Char('/') + rel, "x"); }

    // "title|console" of each hit, for compact expectations.
    static QStringList summary(const RomScanner::Result& r) {
        QStringList out;
        for (const auto& hit : r.hits) out.append(hit.title + QLatin1Char('|') + hit.consoleID);
        return out;
    }

    CapturedLog capturedLog;
    QStringList& logged = capturedLog.lines;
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

    // A folder cut short is never remembered: each rescan walks it again and says so again.
    RomScanner::Memory memory;
    logged.clear();
    EXPECT_EQ(RomScanner::scan({big}, &memory).cutShort, QStringList{big});
    EXPECT_EQ(RomScanner::scan({big}, &memory).cutShort, QStringList{big});
    EXPECT_TRUE(memory.folders().isEmpty());
    EXPECT_EQ(logged.size(), 2);

    // Exactly at the cap nothing is cut.
    QFile::remove(big + QStringLiteral("/b/after.gba"));
    logged.clear();
    EXPECT_TRUE(RomScanner::scan({big}).cutShort.isEmpty());
    EXPECT_TRUE(logged.isEmpty());
}

// ---- disc images: track lists and playlists are one game each ----------------------------------------

namespace {

// A folder per console with real-style names: multi-track sheets, a ".gdi" with its tracks, playlists of
// sheets and of ".chd" discs, and PlayStation 2 CD games kept as ".cue" + ".bin".
class DiscImageTest : public RomScannerTest {
protected:
    void sheet(const QString& rel, const QStringList& tracks) {
        QByteArray text;
        const QString folder = rel.left(rel.lastIndexOf(QLatin1Char('/')) + 1);
        for (int i = 0; i < tracks.size(); ++i) {
            text += "FILE \"" + tracks[i].toUtf8() + "\" BINARY\r\n  TRACK " + QByteArray::number(i + 1) +
                    (i == 0 ? " MODE2/2352\r\n" : " AUDIO\r\n") + "    INDEX 01 00:00:00\r\n";
            put(folder + tracks[i]);
        }
        writeFile(root() + QLatin1Char('/') + rel, text);
    }
    void multiTrack(const QString& folder, const QString& title, int tracks) {
        QStringList names;
        for (int t = 1; t <= tracks; ++t) names << title + QStringLiteral(" (Track %1).bin").arg(t);
        sheet(folder + title + QStringLiteral(".cue"), names);
    }
    void playlist(const QString& rel, const QStringList& discs) {
        writeFile(root() + QLatin1Char('/') + rel, discs.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }
};

} // namespace

TEST_F(DiscImageTest, TracksAndDiscsBelongToTheirListAndListsTakeTheirDiscsConsole) {
    // PlayStation: a four-track sheet, a single-track sheet, and a two-disc game kept as a playlist of sheets.
    multiTrack(QStringLiteral("Sony - PlayStation/"), QStringLiteral("Actua Ice Hockey 2 (Europe)"), 4);
    sheet(QStringLiteral("Sony - PlayStation/Crash Bandicoot (USA).cue"),
          {QStringLiteral("Crash Bandicoot (USA).bin")});
    for (int disc = 1; disc <= 2; ++disc)
        multiTrack(QStringLiteral("Sony - PlayStation/Parasite Eve (USA)/"),
                   QStringLiteral("Parasite Eve (USA) (Disc %1)").arg(disc), 3);
    playlist(QStringLiteral("Sony - PlayStation/Parasite Eve (USA)/Parasite Eve (USA).m3u"),
             {QStringLiteral("Parasite Eve (USA) (Disc 1).cue"), QStringLiteral("Parasite Eve (USA) (Disc 2).cue")});
    // Dreamcast: a ".gdi" with its tracks, and a playlist of ".chd" discs (the ".m3u" is PlayStation's only
    // extension, yet the discs it lists decide).
    writeFile(root() + QStringLiteral("/Sega - Dreamcast/Sonic Adventure (USA)/Sonic Adventure (USA).gdi"),
              "3\n1 0 4 2352 \"Sonic Adventure (USA) (Track 1).bin\" 0\n"
              "2 756 0 2352 \"Sonic Adventure (USA) (Track 2).raw\" 0\n"
              "3 45000 4 2352 \"Sonic Adventure (USA) (Track 3).bin\" 0\n");
    put(QStringLiteral("Sega - Dreamcast/Sonic Adventure (USA)/Sonic Adventure (USA) (Track 1).bin"));
    put(QStringLiteral("Sega - Dreamcast/Sonic Adventure (USA)/Sonic Adventure (USA) (Track 2).raw"));
    put(QStringLiteral("Sega - Dreamcast/Sonic Adventure (USA)/Sonic Adventure (USA) (Track 3).bin"));
    QStringList shenmue;
    for (int disc = 1; disc <= 3; ++disc) {
        shenmue << QStringLiteral("Shenmue (USA) (Disc %1).chd").arg(disc);
        put(QStringLiteral("Sega - Dreamcast/") + shenmue.last());
    }
    playlist(QStringLiteral("Sega - Dreamcast/Shenmue (USA).m3u"), shenmue);
    // PlayStation 2: a DVD image and two CD games kept as ".cue" + ".bin" (one of them multi-track).
    put(QStringLiteral("Sony - PlayStation 2/Gran Turismo 4 (USA).iso"));
    sheet(QStringLiteral("Sony - PlayStation 2/Disney's Treasure Planet (Europe).cue"),
          {QStringLiteral("Disney's Treasure Planet (Europe).bin")});
    multiTrack(QStringLiteral("Sony - PlayStation 2/"), QStringLiteral("Gran Turismo Concept (Japan)"), 2);
    // Saturn and Sega CD: multi-track sheets.
    multiTrack(QStringLiteral("Sega - Saturn/"), QStringLiteral("Panzer Dragoon (USA)"), 2);
    multiTrack(QStringLiteral("Sega - Mega CD/"), QStringLiteral("Sonic CD (Europe)"), 35);
    // PC Engine CD: a playlist of one ".chd".
    put(QStringLiteral("NEC - PC Engine CD/Ys Book I & II (USA).chd"));
    playlist(QStringLiteral("NEC - PC Engine CD/Ys Book I & II (USA).m3u"),
             {QStringLiteral("Ys Book I & II (USA).chd")});
    // Cartridges beside them are unaffected.
    put(QStringLiteral("Nintendo - Game Boy Advance/Golden Sun (USA).gba"));

    const RomScanner::Result r = RomScanner::scan({root()});
    EXPECT_EQ(sorted(summary(r)), sorted({
                                      QStringLiteral("Actua Ice Hockey 2|ps1"),
                                      QStringLiteral("Crash Bandicoot|ps1"),
                                      QStringLiteral("Parasite Eve|ps1"),
                                      QStringLiteral("Sonic Adventure|dc"),
                                      QStringLiteral("Shenmue|dc"),
                                      QStringLiteral("Gran Turismo 4|ps2"),
                                      QStringLiteral("Disney's Treasure Planet|ps2"),
                                      QStringLiteral("Gran Turismo Concept|ps2"),
                                      QStringLiteral("Panzer Dragoon|saturn"),
                                      QStringLiteral("Sonic CD|segacd"),
                                      QStringLiteral("Ys Book I & II|tgcd"),
                                      QStringLiteral("Golden Sun|gba"),
                                  }));
    EXPECT_EQ(r.unrecognised, 0);
    // The game is the list itself.
    for (const RomScanner::Hit& hit : r.hits) {
        if (hit.title == QLatin1String("Parasite Eve"))
            EXPECT_TRUE(hit.url.endsWith(QLatin1String("Parasite Eve (USA).m3u")));
        if (hit.title == QLatin1String("Disney's Treasure Planet"))
            EXPECT_TRUE(hit.url.endsWith(QLatin1String(".cue")));
    }
}

TEST_F(DiscImageTest, ABinIsHiddenOnlyBehindASheetThatIsAGame) {
    // A sheet naming no track of its own and with no console: the ".bin" of its name is still a game.
    writeFile(root() + QStringLiteral("/Sony - PlayStation 2/Ico (USA).cue"), "REM nothing here\n");
    put(QStringLiteral("Sony - PlayStation 2/Ico (USA).bin"));
    const RomScanner::Result r = RomScanner::scan({root()});
    EXPECT_EQ(summary(r), QStringList{QStringLiteral("Ico|ps2")});
    EXPECT_TRUE(r.hits.first().url.endsWith(QLatin1String(".bin")));
}

// ---- only regular files, only names that are text ----------------------------------------------------

TEST_F(RomScannerTest, OnlyRegularFilesAreGames) {
    const QString gba = root() + QStringLiteral("/GBA");
    put(QStringLiteral("GBA/Real (USA).gba"));
    ASSERT_TRUE(QFile::link(gba + QStringLiteral("/Real (USA).gba"), gba + QStringLiteral("/Linked (USA).gba")));
    ASSERT_TRUE(QFile::link(home(QStringLiteral("nowhere.gba")), gba + QStringLiteral("/Dangling (USA).gba")));
    writeFile(home(QStringLiteral("Elsewhere/Inner/Deep (USA).gba")), "x");
    ASSERT_TRUE(QFile::link(home(QStringLiteral("Elsewhere")), gba + QStringLiteral("/Folder (USA).gba")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(gba + QStringLiteral("/Pipe (USA).gba")).constData(), 0600), 0);

    const RomScanner::Result r = RomScanner::scan({root()});
    EXPECT_EQ(summary(r), (QStringList{QStringLiteral("Linked|gba"), QStringLiteral("Real|gba")}));
    EXPECT_EQ(r.unrecognised, 0);
}

TEST_F(RomScannerTest, NamesThatAreNotTextArePassedOverAndNothingCollapses) {
    const QByteArray folder = QFile::encodeName(root() + QStringLiteral("/SNES/"));
    QDir().mkpath(root() + QStringLiteral("/SNES"));
    for (const QByteArray& name : {QByteArray("Caf\xe9 (USA).sfc"), QByteArray("Caf\xe8 (USA).sfc")}) {
        const int fd = ::open((folder + name).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    put(QStringLiteral("SNES/Café (USA).sfc"));
    logged.clear();

    const RomScanner::Result r = RomScanner::scan({root()});
    EXPECT_EQ(summary(r), QStringList{QStringLiteral("Café|snes")});
    for (const RomScanner::Hit& hit : r.hits) EXPECT_TRUE(QFile::exists(hit.url)) << hit.url.toStdString();
    EXPECT_EQ(r.undecodable, 2);
    EXPECT_EQ(logged.size(), 2);
}

// ---- the memory of a rescan ------------------------------------------------------------------------------

namespace {

class RescanMemoryTest;

struct TreeChange {
    const char* name;
    std::function<void(RescanMemoryTest&)> apply;
    friend void PrintTo(const TreeChange& change, std::ostream* out) { *out << change.name; }
};

class RescanMemoryTest : public RomScannerTest, public ::testing::WithParamInterface<TreeChange> {
public:
    using RomScannerTest::put;
    using RomScannerTest::root;
    // A tree with a playlist, a sheet and its tracks, a hinted folder and a file the hint decides.
    void makeTree() {
        put(QStringLiteral("GBA/Golden Sun (USA).gba"));
        put(QStringLiteral("Misc/Unknown.iso"));
        put(QStringLiteral("PS2/Ico (USA).iso"));
        put(QStringLiteral("PS1/Game (Track 1).bin"));
        put(QStringLiteral("PS1/Game (Track 2).bin"));
        writeFile(root() + QStringLiteral("/PS1/Game.cue"), "FILE \"Game (Track 1).bin\" BINARY\n");
    }
    // Sets a file's modification time to `seconds` after the epoch.
    void touchAt(const QString& rel, qint64 seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root() + QLatin1Char('/') + rel).constData(), times, 0), 0);
    }
};

} // namespace

// After any change to the tree, a rescan with the memory finds what a scan without it finds.
TEST_P(RescanMemoryTest, AChangedTreeIsScannedAgain) {
    makeTree();
    // The sheet's folder is dated in the past, so that a save moves its date however fast the test runs.
    touchAt(QStringLiteral("PS1"), 1000000);
    RomScanner::Memory memory;
    RomScanner::scan({root()}, &memory);
    ASSERT_EQ(memory.folders(), QStringList{root()});
    GetParam().apply(*this);
    const RomScanner::Result fresh = RomScanner::scan({root()});
    const RomScanner::Result remembered = RomScanner::scan({root()}, &memory);
    EXPECT_EQ(remembered.hits, fresh.hits);
    EXPECT_EQ(remembered.unrecognised, fresh.unrecognised);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RescanMemoryTest,
    ::testing::Values(
        TreeChange{"FileAdded", [](RescanMemoryTest& t) { t.put(QStringLiteral("GBA/Deep/Mother 3 (Japan).gba")); }},
        TreeChange{"FileRemoved",
                   [](RescanMemoryTest& t) { QFile::remove(t.root() + QStringLiteral("/PS2/Ico (USA).iso")); }},
        TreeChange{"FileRenamed",
                   [](RescanMemoryTest& t) {
                       QFile::rename(t.root() + QStringLiteral("/GBA/Golden Sun (USA).gba"),
                                     t.root() + QStringLiteral("/GBA/Golden Sun (Europe).gba"));
                   }},
        TreeChange{"FolderRenamedToAHint",
                   [](RescanMemoryTest& t) {
                       QDir().rename(t.root() + QStringLiteral("/Misc"), t.root() + QStringLiteral("/PlayStation 2"));
                   }},
        TreeChange{"SheetSavedThroughANewFile",
                   [](RescanMemoryTest& t) {
                       // The same length and names, another track: saved the usual way, a new file put
                       // in its place.
                       const QString sheet = t.root() + QStringLiteral("/PS1/Game.cue");
                       writeFile(sheet + QStringLiteral(".new"), "FILE \"Game (Track 2).bin\" BINARY\n");
                       ASSERT_EQ(::rename(QFile::encodeName(sheet + QStringLiteral(".new")).constData(),
                                          QFile::encodeName(sheet).constData()),
                                 0);
                   }}),
    [](const ::testing::TestParamInfo<TreeChange>& info) { return std::string(info.param.name); });

// An unchanged tree gives the remembered result after a listing: nothing is looked at again (the name
// that is not text is logged by the first scan only). The memory keeps the folders of the last scan.
TEST_F(RomScannerTest, AnUnchangedTreeGivesTheRememberedResult) {
    put(QStringLiteral("GBA/Golden Sun (USA).gba"));
    put(QStringLiteral("GBA/readme.xyz"));
    const QByteArray notText = QFile::encodeName(root() + QStringLiteral("/GBA/")) + QByteArray("Caf\xe9.gba");
    const int fd = ::open(notText.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString other = home(QStringLiteral("Other"));
    writeFile(other + QStringLiteral("/Ico (USA).gba"), "x");
    logged.clear();

    RomScanner::Memory memory;
    const RomScanner::Result first = RomScanner::scan({root(), other}, &memory);
    EXPECT_EQ(logged.size(), 1);
    const RomScanner::Result second = RomScanner::scan({root(), other}, &memory);
    EXPECT_EQ(logged.size(), 1);
    EXPECT_EQ(second.hits, first.hits);
    EXPECT_EQ(second.unrecognised, first.unrecognised);
    EXPECT_EQ(second.undecodable, 1);

    RomScanner::scan({other}, &memory);
    EXPECT_EQ(memory.folders(), QStringList{other});
}
