/*
 * Tests GameScanner and GameFile for Switch-style games in this order: title id arithmetic, then
 * scans of a folder of tagged game files, a folder of .nup containers, and a dump laid out as
 * base, updates and dlc folders. After that it tests how support is found in a tool's list or a
 * game's own profile, and finally byte count texts. Fixtures from SwitchFixtures build the files
 * on disk. scan takes a folder and an optional tool folder, and each check reads fields of the
 * GameInfo it returns, which is nullopt when no game is found.
 */
#include "support/SwitchFixtures.h"

#include "library/GameScanner.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
// Wraps text as an optional<QString> so it compares directly with the optional title ids of
// GameFile and GameInfo.
std::optional<QString> id(const char* text) { return QString::fromUtf8(text); }

// Keeps only what follows the last '/', so the order of updates() can be checked by file name.
QStringList fileNames(const QList<GameFile>& files) {
    QStringList out;
    for (const GameFile& f : files) out << f.url.mid(f.url.lastIndexOf(QLatin1Char('/')) + 1);
    return out;
}

} // namespace

// ---- Title ids ----

TEST(GameFileTest, BaseTitleID) {
    struct Case {
        std::optional<const char*> titleID;
        std::optional<const char*> base;
    };
    // The base id is upper-cased and ends in 000. An update ending in 800 keeps its 13th digit,
    // while DLC lowers that digit by one: 124001 gives 123000 and B0FF gives A000, and a 0 stays
    // 0. A non-hex 13th digit, 15 characters or no id at all gives no base.
    const Case cases[] = {
        {"0100ABCDEF123000", "0100ABCDEF123000"}, // base
        {"0100abcdef123000", "0100ABCDEF123000"}, // upper-cased
        {"0100ABCDEF123800", "0100ABCDEF123000"}, // update
        {"0100ABCDEF124001", "0100ABCDEF123000"}, // DLC: 13th digit lowered by one
        {"0100ABCDEF12B0FF", "0100ABCDEF12A000"},
        {"0100ABCDEF120001", "0100ABCDEF120000"}, // 0 stays 0
        {"0100ABCDEF12Z001", std::nullopt}, // 13th not hexadecimal
        {"0100ABCDEF12300", std::nullopt}, // 15 characters
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        GameFile f{QStringLiteral("/x"), c.titleID ? id(*c.titleID) : std::nullopt, std::nullopt};
        const std::optional<QString> expected = c.base ? id(*c.base) : std::nullopt;
        EXPECT_EQ(f.baseTitleID(), expected) << (c.titleID ? *c.titleID : "none");
    }
}

// Changing only the version must break equality and keep both copies apart in a QSet, so version
// takes part in ==, and equal files must hash alike.
TEST(GameFileTest, EqualityAndHashCoverAllFields) {
    const GameFile a{QStringLiteral("/g/a.nsp"), id("0100ABCDEF123000"), 0};
    GameFile b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.version = std::nullopt;
    EXPECT_NE(a, b);
    QSet<GameFile> set{a, b};
    EXPECT_EQ(set.size(), 2);
}

// ---- Folders of tagged game files ----

class TaggedFolderTest : public SwitchScanTest {
protected:
    QString folder() const { return home(QStringLiteral("games/Star Fighter")); }
    void add(const char* name) { touch(folder() + QLatin1Char('/') + u(name)); }
};

// The hidden file and notes.txt are not game files, which leaves 3. The name is the text before
// the first tag, the game's title id is the base file's, the file ending in 800 is an update with
// version 131072, and the 124001 file is DLC.
TEST_F(TaggedFolderTest, BaseUpdateAndDlc) {
    add("Star Fighter [0100ABCDEF123000][v0].nsp");
    add("Star Fighter [0100ABCDEF123800][v131072].nsp");
    add("Star Fighter DLC [0100ABCDEF124001][v0].nsp");
    add(".hidden [0100ABCDEF123000].nsp");
    add("notes.txt");

    const std::optional<GameInfo> game = GameScanner::scan(folder(), std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->folder, folder());
    EXPECT_EQ(game->files.size(), 3);
    EXPECT_EQ(game->name, u("Star Fighter"));
    EXPECT_EQ(game->titleID, id("0100ABCDEF123000"));
    EXPECT_EQ(game->support, SupportLevel::unknown());
    EXPECT_FALSE(game->isDump);
    EXPECT_FALSE(game->nupFile);
    EXPECT_FALSE(game->problem);
    ASSERT_TRUE(game->baseFile());
    EXPECT_EQ(game->baseFile()->url, folder() + u("/Star Fighter [0100ABCDEF123000][v0].nsp"));
    ASSERT_EQ(game->updates().size(), 1);
    EXPECT_EQ(game->updates()[0].version, 131072);
    ASSERT_EQ(game->dlcs().size(), 1);
    EXPECT_EQ(game->dlcs()[0].titleID, id("0100ABCDEF124001"));
}

// A title id tag must be exactly 16 hex characters and is kept in the case written. A version tag
// needs a lower-case v and ASCII digits that fit in 64 bits. When a name has several tags, the
// first of each kind counts, and extensions match in any case.
TEST_F(TaggedFolderTest, TagParsing) {
    struct Case {
        const char* name;
        std::optional<const char*> titleID;
        std::optional<qint64> version;
    };
    const Case cases[] = {
        {"A [0100abcdef123000][v2].xci", "0100abcdef123000", 2}, // hex kept as written
        {"B [V2] [0100ABCDEF123000].nsz", "0100ABCDEF123000", std::nullopt}, // version tag case-sensitive
        {"C [v99999999999999999999].xcz", std::nullopt, std::nullopt}, // beyond 64 bits
        {"D [0100ABCDEF12300].nsp", std::nullopt, std::nullopt}, // 15 digits
        {"E [0100ABCDEF123000] [0100ABCDEF124001] [v1] [v7].NSP", "0100ABCDEF123000", 1}, // first match
        {"F [v٣].nsp", std::nullopt, std::nullopt}, // non-ASCII digit
    };
    for (const Case& c : cases) add(c.name);
    const std::optional<GameInfo> game = GameScanner::scan(folder(), std::nullopt);
    ASSERT_TRUE(game);
    // Every file counts as a game file whether or not its tags parse, so all six are present.
    ASSERT_EQ(game->files.size(), std::size(cases));
    for (const Case& c : cases) {
        const QString url = folder() + QLatin1Char('/') + u(c.name);
        const auto it =
            std::find_if(game->files.cbegin(), game->files.cend(), [&](const GameFile& f) { return f.url == url; });
        ASSERT_NE(it, game->files.cend()) << c.name;
        EXPECT_EQ(it->titleID, c.titleID ? id(*c.titleID) : std::nullopt) << c.name;
        EXPECT_EQ(it->version, c.version) << c.name;
    }
    // The first file (Finder order) without a title id or with one ending in 000 is the base.
    EXPECT_EQ(game->titleID, id("0100ABCDEF123000"));
    EXPECT_EQ(game->name, u("A"));
}

// Neither file is tagged, so there is no title id and the name is the first file's with " (USA)"
// dropped.
TEST_F(TaggedFolderTest, FilesWithoutTagsAndUpdatesOnly) {
    add("Puzzle Time (USA).nsp");
    add("Puzzle Time Extra.xci");
    std::optional<GameInfo> game = GameScanner::scan(folder(), std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->name, u("Puzzle Time"));
    EXPECT_FALSE(game->titleID);
    EXPECT_EQ(game->support, SupportLevel::unknown());

    // A folder holding only an update still makes a game: its title id is the update's base id,
    // its name comes from the update file, and it has no base file.
    const QString other = home(QStringLiteral("games/only update"));
    touch(other + u("/Star Fighter Update [0100ABCDEF123800][v65536].nsp"));
    game = GameScanner::scan(other, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->titleID, id("0100ABCDEF123000"));
    EXPECT_EQ(game->name, u("Star Fighter Update"));
    EXPECT_FALSE(game->baseFile());
    EXPECT_EQ(game->updates().size(), 1);
}

// Updates sort by ascending version, compared as numbers (10 before 30). A version too large to
// parse counts as 0, which puts u2 first.
TEST_F(TaggedFolderTest, UpdatesSortByVersionWithNoneAsZero) {
    add("G [0100ABCDEF123000].nsp");
    add("G u1 [0100ABCDEF123800][v30].nsp");
    add("G u2 [0100ABCDEF123800][v99999999999999999999].nsp");
    add("G u3 [0100ABCDEF123800][v10].nsp");
    const std::optional<GameInfo> game = GameScanner::scan(folder(), std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(fileNames(game->updates()),
              (QStringList{u("G u2 [0100ABCDEF123800][v99999999999999999999].nsp"),
                           u("G u3 [0100ABCDEF123800][v10].nsp"), u("G u1 [0100ABCDEF123800][v30].nsp")}));
}

// A missing folder gives no game, and so does a folder holding only a text file and a hidden game
// file.
TEST_F(TaggedFolderTest, NothingToFind) {
    EXPECT_FALSE(GameScanner::scan(home(QStringLiteral("missing")), std::nullopt));
    add("readme.txt");
    add(".secret.nsp");
    EXPECT_FALSE(GameScanner::scan(folder(), std::nullopt));
}

// When tagged game files are present, the container beside them is left out: the game has one file
// and is not a dump.
TEST_F(TaggedFolderTest, GameFilesWinOverContainers) {
    add("Star Fighter [0100ABCDEF123000][v0].nsp");
    writeFile(folder() + u("/Other.nup"), sampleNup());
    const std::optional<GameInfo> game = GameScanner::scan(folder(), std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->isDump);
    EXPECT_EQ(game->files.size(), 1);
}

// ---- Containers in a folder ----

TEST_F(SwitchScanTest, FolderOfContainers) {
    const QString folder = home(QStringLiteral("games/sky"));
    writeFile(folder + u("/Sky Runner.nup"), sampleNup());
    writeFile(folder + u("/._Sky Runner.nup"), sampleNup()); // resource fork, hidden anyway
    // fake.nup does not read as a container and is skipped; the game's name "Sky Runner 2" comes
    // from inside the readable container, not from its file name.
    writeFile(folder + u("/fake.nup"), "not a container");
    std::optional<GameInfo> game = GameScanner::scan(folder, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->nupFile, folder + u("/Sky Runner.nup"));
    EXPECT_EQ(game->name, u("Sky Runner 2"));

    // Two that read, both with updates, neither named "[v0]": the first in Finder order ("2" < "10").
    const QString two = home(QStringLiteral("games/two"));
    writeFile(two + u("/Game 10.nup"), sampleNup("Ten"));
    writeFile(two + u("/Game 2.nup"), sampleNup("Two"));
    game = GameScanner::scan(two, std::nullopt);
    ASSERT_TRUE(game);
    // "Two" comes from the container of Game 2, which sorts first because its digits are compared
    // as a number.
    EXPECT_EQ(game->name, u("Two"));

    // One named with "[V0]" wins.
    writeFile(two + u("/Game 30 [V0].nup"), sampleNup("Base"));
    game = GameScanner::scan(two, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->name, u("Base"));

    // One without updates wins too; the others are not merged into it.
    NupBuilder plain;
    // A container with one bare entry and no update entries; the expected name is then its file's
    // base name, and it is the game's only file.
    plain.entries.append({0x0400000000111000ull, 0, 0, {}});
    writeFile(two + u("/Game 20.nup"), plain.build());
    game = GameScanner::scan(two, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->name, u("Game 20"));
    EXPECT_EQ(game->files.size(), 1);

    // Only unreadable containers: nothing.
    const QString bad = home(QStringLiteral("games/bad"));
    // Neither file reads as a container, and with no other game file to fall back on the scan
    // gives no game.
    writeFile(bad + u("/a.nup"), "NUP\x02");
    writeFile(bad + u("/b.nup"), "NUP\x01");
    EXPECT_FALSE(GameScanner::scan(bad, std::nullopt));
}

// ---- Switch 2 dumps ----

TEST_F(SwitchScanTest, DumpWithUpdatesAndDlc) {
    // Update folders count only when named in decimal digits, so "v2" and "notes" drop out. DLC
    // folders count only when named with 16 hex characters, and the title id is upper-cased, so
    // the 15-character name and the one ending in G drop out. Files come base first, then updates
    // by ascending version with a title id ending in 800, then DLC without a version; the name
    // drops " (Switch 2)".
    const QString root = home(QStringLiteral("dumps/Sky Runner (Switch 2)"));
    makeDump(root, 0x0400ABCDEF120000ull);
    for (const char* update : {"65536", "v2", "2", "notes"}) QDir().mkpath(root + u("/updates/") + u(update));
    for (const char* dlc : {"0400abcdef121001", "0400ABCDEF12100", "0400ABCDEF12100G"})
        QDir().mkpath(root + u("/dlc/") + u(dlc));

    const std::optional<GameInfo> game = GameScanner::scan(root, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->isDump);
    EXPECT_EQ(game->folder, root);
    EXPECT_EQ(game->name, u("Sky Runner"));
    EXPECT_EQ(game->titleID, id("0400ABCDEF120000"));
    EXPECT_FALSE(game->problem);
    EXPECT_EQ(game->support, SupportLevel::unknown());
    ASSERT_EQ(game->files.size(), 4);
    EXPECT_EQ(game->files[0], (GameFile{root + u("/base"), id("0400ABCDEF120000"), 0}));
    EXPECT_EQ(game->files[1], (GameFile{root + u("/updates/2"), id("0400ABCDEF120800"), 2}));
    EXPECT_EQ(game->files[2], (GameFile{root + u("/updates/65536"), id("0400ABCDEF120800"), 65536}));
    EXPECT_EQ(game->files[3], (GameFile{root + u("/dlc/0400abcdef121001"), id("0400ABCDEF121001"), std::nullopt}));
}

TEST_F(SwitchScanTest, DumpDroppedAsOneOfItsFolders) {
    const QString root = home(QStringLiteral("dumps/Sky Runner"));
    makeDump(root, 0x0400ABCDEF120000ull);
    QDir().mkpath(root + u("/updates/3"));
    // Dropping the dump root or its base folder both lead back to the root, with its updates.
    for (const char* inside : {"", "/base"}) {
        const std::optional<GameInfo> game = GameScanner::scan(root + u(inside), std::nullopt);
        ASSERT_TRUE(game) << inside;
        EXPECT_EQ(game->folder, root) << inside;
        EXPECT_EQ(game->updates().size(), 1) << inside;
    }
    // The exefs of a base folder: the base folder is a dump by itself, without the updates beside it.
    std::optional<GameInfo> game = GameScanner::scan(root + u("/base/exefs"), std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->folder, root + u("/base"));
    EXPECT_EQ(game->name, u("base"));
    EXPECT_TRUE(game->updates().isEmpty());

    // A dump without a base folder, dropped as its romfs or Exefs folder.
    const QString flat = home(QStringLiteral("dumps/Flat Game"));
    makeDump(flat, 0x0400000000222000ull, false);
    for (const char* inside : {"/romfs", "/exefs"}) {
        game = GameScanner::scan(flat + u(inside), std::nullopt);
        ASSERT_TRUE(game) << inside;
        EXPECT_EQ(game->folder, flat);
        // When there is no base folder, the root itself is the url of the first file.
        EXPECT_EQ(game->files[0].url, flat);
    }
}

TEST_F(SwitchScanTest, WhatIsNotADump) {
    // Game files beside the dump: a folder of game files.
    const QString mixed = home(QStringLiteral("dumps/mixed"));
    makeDump(mixed, 0x0400ABCDEF120000ull);
    touch(mixed + u("/Star Fighter [0100ABCDEF123000].NSP"));
    std::optional<GameInfo> game = GameScanner::scan(mixed, std::nullopt);
    ASSERT_TRUE(game);
    // The tagged NSP wins over the dump beside it, and the game takes the file's title id.
    EXPECT_FALSE(game->isDump);
    EXPECT_EQ(game->titleID, id("0100ABCDEF123000"));

    // No romfs folder: no dump, and no game.
    const QString noRomfs = home(QStringLiteral("dumps/noromfs"));
    writeFile(noRomfs + u("/base/exefs/main.npdm"), npdmBytes(0x0400ABCDEF120000ull));
    // Only base/exefs/main.npdm is written, so there is no romfs; without one the folder is
    // neither a dump nor a game.
    EXPECT_FALSE(GameScanner::hasRomfs(noRomfs));
    EXPECT_FALSE(GameScanner::scan(noRomfs, std::nullopt));

    // A program id of an update: not recognised.
    const QString update = home(QStringLiteral("dumps/update"));
    makeDump(update, 0x0400ABCDEF120800ull);
    EXPECT_TRUE(GameScanner::hasRomfs(update));
    // scanDump is called directly: the romfs check passes, so the refusal comes from the program
    // id alone.
    EXPECT_FALSE(GameScanner::scanDump(update, std::nullopt));
}

TEST_F(SwitchScanTest, IncompleteDumps) {
    const QString emptyRomfs = home(QStringLiteral("dumps/empty"));
    // An incomplete dump is still returned as a game. Its problem names each missing part relative
    // to the dump root and joins several parts with ", ".
    makeDump(emptyRomfs, 0x0400ABCDEF120000ull, true, true, false);
    // A romfs holding only .DS_Store counts as empty.
    writeFile(emptyRomfs + u("/base/romfs/.DS_Store"), "x");
    std::optional<GameInfo> game = GameScanner::scan(emptyRomfs, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->problem, u("Incomplete dump: base/romfs is missing or empty. Dump the game again from your console "
                               "(or copy the whole folder again: the transfer may have stopped halfway)."));

    const QString both = home(QStringLiteral("dumps/both"));
    makeDump(both, 0x0400ABCDEF120000ull, true, false, false);
    game = GameScanner::scan(both, std::nullopt);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->problem);
    EXPECT_TRUE(game->problem->startsWith(u("Incomplete dump: base/exefs/main, base/romfs is missing")));

    const QString flat = home(QStringLiteral("dumps/flat"));
    makeDump(flat, 0x0400ABCDEF120000ull, false, false, true);
    // In a dump without a base folder, the missing parts are named without the "base/" prefix.
    EXPECT_TRUE(GameScanner::dumpProblem(flat)->startsWith(u("Incomplete dump: exefs/main is")));

    // Nothing there at all: the base folder is assumed.
    EXPECT_TRUE(GameScanner::dumpProblem(home(QStringLiteral("nothing")))
                    ->startsWith(u("Incomplete dump: base/exefs/main, base/romfs")));

    // The message is translated.
    setCurrentLanguage(AppLanguage::french);
    // After the language switch the text differs from the English message but still names the path
    // base/romfs.
    const std::optional<QString> french = GameScanner::dumpProblem(emptyRomfs);
    ASSERT_TRUE(french);
    EXPECT_NE(*french, *game->problem);
    EXPECT_TRUE(french->contains(u("base/romfs")));
}

// ---- Support lookup ----

class SupportTest : public SwitchScanTest {
protected:
    // The folder passed to scan as its optional tool; its lists sit under dm/games, each named by
    // a title id.
    QString tool() const { return home(QStringLiteral("nxnative")); }
    QString toolList(const char* titleID, const QByteArray& text) {
        return writeList(tool() + u("/dm/games"), u(titleID), text);
    }
};

// The order is: the tool's list first, then the game's _build/profile. In these tests the
// SupportLevel flag is true only where fps_target reads exactly 60, so the tool's 30 gives
// official(false).
TEST_F(SupportTest, ToolListBeforeProfileAndProfileWithoutTool) {
    const QString folder = home(QStringLiteral("games/sf"));
    touch(folder + u("/Star Fighter [0100ABCDEF123000][v0].nsp"));
    writeList(folder + u("/_build/profile"), u("0100ABCDEF123000"), "name\tStar Fighter Custom\nfps_target\t60\n");

    // Without the tool: the game's own profile.
    std::optional<GameInfo> game = GameScanner::scan(folder, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->support, SupportLevel::custom(true));
    EXPECT_EQ(game->name, u("Star Fighter Custom"));

    // With a tool that doesn't list it: still the profile.
    QDir().mkpath(tool() + u("/dm/games"));
    game = GameScanner::scan(folder, tool());
    EXPECT_EQ(game->support, SupportLevel::custom(true));

    // Listed by the tool: the tool's list wins.
    toolList("0100ABCDEF123000", "# official\nname\tStar Fighter\nfps_target\t30\n");
    game = GameScanner::scan(folder, tool());
    EXPECT_EQ(game->support, SupportLevel::official(false));
    EXPECT_EQ(game->name, u("Star Fighter"));
}

// Any list under the title id counts as listed, even an empty one or one of only comments. Without
// a name line the name comes from the file, with " (EU)" and the tags dropped. An fps_target of
// "60.0" does not set the flag, but "60" does.
TEST_F(SupportTest, ListsThatCountAsFound) {
    const QString folder = home(QStringLiteral("games/sf"));
    touch(folder + u("/Star Fighter (EU) [0100ABCDEF123000][v0].nsp"));
    struct Case {
        QByteArray list;
        SupportLevel level;
        const char* name;
    };
    const Case cases[] = {
        {"# only comments\n", SupportLevel::official(false), "Star Fighter"},
        {"", SupportLevel::official(false), "Star Fighter"},
        {"fps_target\t60.0\n", SupportLevel::official(false), "Star Fighter"},
        {"fps_target\t60\nname\tSF\n", SupportLevel::official(true), "SF"},
    };
    for (const Case& c : cases) {
        toolList("0100ABCDEF123000", c.list);
        const std::optional<GameInfo> game = GameScanner::scan(folder, tool());
        ASSERT_TRUE(game);
        EXPECT_EQ(game->support, c.level) << c.list.constData();
        EXPECT_EQ(game->name, u(c.name)) << c.list.constData();
    }
    // A list that isn't UTF-8 can't be read: not listed.
    toolList("0100ABCDEF123000", "name\t\xff\xfe\n");
    EXPECT_EQ(GameScanner::scan(folder, tool())->support, SupportLevel::unknown());
}

TEST_F(SupportTest, DumpsAndContainersAreNotMatchedByName) {
    // This list carries the dump's name under a different id. Dumps are matched only by title id,
    // so support stays unknown until a list under the dump's own id appears.
    toolList("0400ABCDEF129000", "name\tSky Runner\n");
    const QString root = home(QStringLiteral("dumps/Sky Runner"));
    makeDump(root, 0x0400ABCDEF120000ull);
    std::optional<GameInfo> game = GameScanner::scan(root, tool());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->support, SupportLevel::unknown());

    toolList("0400ABCDEF120000", "name\tSky Runner Deluxe\nfps_target\t60\n");
    game = GameScanner::scan(root, tool());
    EXPECT_EQ(game->support, SupportLevel::official(true));
    EXPECT_EQ(game->name, u("Sky Runner Deluxe"));

    const QString nupFolder = home(QStringLiteral("nup"));
    writeFile(nupFolder + u("/sky.nup"), sampleNup());
    // A profile beside a container gives custom support; scanNup reads the container file itself
    // rather than its folder.
    writeList(nupFolder + u("/_build/profile"), u("0400ABCDEF120000"), "fps_target\t60\n");
    game = GameScanner::scanNup(nupFolder + u("/sky.nup"), std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->support, SupportLevel::custom(true));
    EXPECT_EQ(game->name, u("Sky Runner 2")); // from the control data; the profile has no name
}

TEST_F(SupportTest, MatchByName) {
    toolList("0100000000001000", "name\tStar Fighter\nfps_target\t60\n");
    toolList("0100000000002000", "name\tFighter\n");
    toolList("0100000000003000", "name\tStar Fighter Deluxe Plus\n");
    toolList("0100000000004000", "name\tX-1\n"); // key too short
    toolList("0100000000005000", "fps_target\t60\n"); // no name
    toolList("short", "name\tStar Fighter Deluxe\n"); // folder name not 16 characters

    // Among the lists, "Star Fighter" is picked over "Fighter", and the longer "Star Fighter
    // Deluxe Plus" is not taken. Lists with no name line, a key too short or a folder name that is
    // not 16 characters take no part, and the match carries the fps text "60".
    std::optional<GameListMatch> match = GameScanner::matchByName(u("Star Fighter Deluxe"), tool());
    ASSERT_TRUE(match);
    EXPECT_EQ(*match, (GameListMatch{u("0100000000001000"), u("Star Fighter"), u("60")}));

    toolList("0100000000006000", "name\tSTAR FIGHTER DELUXE!\n");
    // A list naming the whole game, ignoring case and the trailing '!', beats the shorter "Star
    // Fighter".
    match = GameScanner::matchByName(u("Star Fighter Deluxe"), tool());
    ASSERT_TRUE(match);
    EXPECT_EQ(match->titleID, u("0100000000006000"));

    // "X-1" finds nothing because its list's key is too short, "Puzzle" matches no list, and a
    // tool folder that does not exist gives no match.
    EXPECT_FALSE(GameScanner::matchByName(u("X-1"), tool()));
    EXPECT_FALSE(GameScanner::matchByName(u("Puzzle"), tool()));
    EXPECT_FALSE(GameScanner::matchByName(u("Star Fighter"), home(QStringLiteral("no tool"))));

    // A folder of untagged files takes the match's name and title id.
    const QString folder = home(QStringLiteral("games/sfd"));
    touch(folder + u("/Star Fighter Deluxe (USA).xci"));
    // The untagged folder takes the matched list's name and title id; that list has no fps_target,
    // so support is official(false).
    std::optional<GameInfo> game = GameScanner::scan(folder, tool());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->support, SupportLevel::official(false));
    EXPECT_EQ(game->name, u("STAR FIGHTER DELUXE!"));
    EXPECT_EQ(game->titleID, id("0100000000006000"));

    // An unlisted tagged game matched by name keeps its own title id.
    const QString tagged = home(QStringLiteral("games/tagged"));
    touch(tagged + u("/Fighter [0100AAAAAAAAA000].nsp"));
    // Its id has no list, but its name "Fighter" matches the "Fighter" list, which has no
    // fps_target: support is official(false), and the game keeps its own id.
    game = GameScanner::scan(tagged, tool());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->support, SupportLevel::official(false));
    EXPECT_EQ(game->name, u("Fighter"));
    EXPECT_EQ(game->titleID, id("0100AAAAAAAAA000"));

    // An unknown game without a checkout.
    game = GameScanner::scan(folder, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->support, SupportLevel::unknown());
    EXPECT_EQ(game->name, u("Star Fighter Deluxe"));
    EXPECT_FALSE(game->titleID);
}

// ---- Sizes ----

TEST_F(SwitchScanTest, ByteCountText) {
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Units step by 1000. KB values show no decimals (1499 gives 1 KB), larger units show up to
    // three significant digits (1,234,567,890 gives 1.23 GB), and a value that rounds to 1000
    // moves up a unit (999,999 gives 1 MB). Zero reads "Zero KB" while one byte reads "1 byte".
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"},
        {1'500'000, "1.5 MB"},
        {1'234'567'890, "1.23 GB"},
        {2'000'000'000, "2 GB"},
        {4'070'000'000'000, "4.07 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(byteCountText(c.bytes), u(c.text)) << c.bytes;

    // 1500 bytes rounds to "2 KB"; a folder and a missing path both read "Zero KB".
    const QString file = writeFile(home(QStringLiteral("f.bin")), QByteArray(1500, 'x'));
    EXPECT_EQ(fileSizeText(file), u("2 KB"));
    EXPECT_EQ(fileSizeText(home.path()), u("Zero KB"));
    EXPECT_EQ(fileSizeText(home(QStringLiteral("missing"))), u("Zero KB"));
}
