/*
 * Tests reading Switch dumps: .nup containers, the program id in main.npdm, and game.tsv lists. It
 * covers the byte-level parsers (Nup::readContents, Nup::controlDataTitle, Npdm::programID,
 * parseGameList) and the GameScanner calls that open files. Inputs come from fixture builders and
 * are patched at fixed header offsets with putU32 and putU64; files are written under the
 * fixture's home folder. Malformed, truncated or oversized input yields an empty result rather
 * than an error, and hostile sizes must be rejected within a second.
 */
#include "support/SwitchFixtures.h"

#include "library/ByteSource.h"
#include "library/GameListFile.h"
#include "library/GameScanner.h"
#include "library/Npdm.h"
#include "library/NupContainer.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Converts UTF-8 literals, so expected text with non-ASCII bytes matches what the parsers decode.
QString u(const char* text) { return QString::fromUtf8(text); }
// Wraps a literal as an optional, so it compares directly with optional title-id fields.
std::optional<QString> id(const char* text) { return QString::fromUtf8(text); }

// Parses from memory through the same byte-source interface the file reader uses.
std::optional<Nup::Contents> contentsOf(const QByteArray& bytes) {
    MemoryByteSource source(bytes);
    return Nup::readContents(source);
}

std::optional<quint64> programIDOf(const QByteArray& bytes) {
    MemoryByteSource source(bytes);
    return Npdm::programID(source);
}

} // namespace

// ---- .nup containers ----

TEST_F(SwitchScanTest, NupWithTwoEntriesAndControlData) {
    const QString file = writeFile(home(QStringLiteral("games/Sky Runner [v0].nup")), sampleNup());
    EXPECT_TRUE(GameScanner::isNup(file));
    const std::optional<GameInfo> game = GameScanner::scanNup(file, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->folder, home(QStringLiteral("games")));
    // The expected name is not the file's base name, so it comes from the container's control
    // data.
    EXPECT_EQ(game->name, u("Sky Runner 2"));
    EXPECT_EQ(game->titleID, id("0400ABCDEF120000"));
    EXPECT_TRUE(game->isDump);
    EXPECT_EQ(game->nupFile, file);
    EXPECT_FALSE(game->problem);
    EXPECT_EQ(game->support, SupportLevel::unknown());
    ASSERT_EQ(game->files.size(), 2);
    // The third GameFile field is the entry's version (7 for the update in the later test), and it
    // is nullopt for DLC.
    EXPECT_EQ(game->files[0], (GameFile{file, id("0400ABCDEF120000"), 0}));
    EXPECT_EQ(game->files[1], (GameFile{file, id("0400ABCDEF120800"), 65536}));
}

TEST_F(SwitchScanTest, NupEntriesAndBaseTitle) {
    // No base entry: the first update's id with its low 12 bits cleared; the name from the first entry.
    NupBuilder noBase;
    // Entries are {title id, version, kind, metadata}. Kind 0 is the base, 1 an update and 2 DLC.
    // With no base, the update id 0x0400000000555800 has its low 12 bits cleared, giving
    // 0x0400000000555000.
    noBase.entries.append({0x0400000000555800ull, 3, 1, metadataRecord(2, controlData({"Patch Title"}))});
    noBase.entries.append({0x0400000000556001ull, 0, 2, {}});
    noBase.entries.append({0x0400000000557001ull, 0, 9, {}}); // unknown kind, ignored
    std::optional<Nup::Contents> c = contentsOf(noBase.build());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->baseTitleID, 0x0400000000555000ull);
    // The kind-9 entry shows up in neither list.
    EXPECT_EQ(c->updateVersions, QList<qint64>{3});
    EXPECT_EQ(c->dlcTitleIDs, QList<quint64>{0x0400000000556001ull});
    EXPECT_EQ(c->controlTitle, u("Patch Title"));

    // A base entry with id 0 falls back to the update, yet its own metadata still names the game.
    NupBuilder zeroBase;
    zeroBase.entries.append({0x0400000000666800ull, 1, 1, metadataRecord(2, controlData({"Update"}))});
    zeroBase.entries.append({0, 0, 0, metadataRecord(2, controlData({"Zero Base"}))});
    c = contentsOf(zeroBase.build());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->baseTitleID, 0x0400000000666000ull);
    // The title id comes from the update, but the name comes from the zero-id base's metadata, not
    // from the update's "Update".
    EXPECT_EQ(c->controlTitle, u("Zero Base"));

    // Only DLC, or an update whose id is 0 after clearing: no base game.
    NupBuilder dlcOnly;
    dlcOnly.entries.append({0x0400000000556001ull, 0, 2, {}});
    EXPECT_FALSE(contentsOf(dlcOnly.build()));
    NupBuilder lowUpdate;
    // 0x800 with its low 12 bits cleared is 0, so no base game can be derived and the whole
    // container is rejected.
    lowUpdate.entries.append({0x0000000000000800ull, 0, 1, {}});
    EXPECT_FALSE(contentsOf(lowUpdate.build()));

    // The files of a scanned container: base, updates, DLC.
    NupBuilder full;
    // Entries are added as DLC, update, base, but the scanned files come out as base, update, DLC.
    full.entries.append({0x0400000000777002ull, 0, 2, {}});
    full.entries.append({0x0400000000777800ull, 7, 1, {}});
    full.entries.append({0x0400000000777000ull, 0, 0, {}});
    const QString file = writeFile(home(QStringLiteral("Full Game (EU).nup")), full.build());
    const std::optional<GameInfo> game = GameScanner::scanNup(file, std::nullopt);
    ASSERT_TRUE(game);
    // There is no control data, so the name is taken from the file name with the " (EU)" tag
    // dropped.
    EXPECT_EQ(game->name, u("Full Game"));
    ASSERT_EQ(game->files.size(), 3);
    EXPECT_EQ(game->files[1], (GameFile{file, id("0400000000777800"), 7}));
    EXPECT_EQ(game->files[2], (GameFile{file, id("0400000000777002"), std::nullopt}));
    EXPECT_EQ(game->dlcs().size(), 1);
}

TEST_F(SwitchScanTest, NupHeaderChecks) {
    const QByteArray good = sampleNup();
    ASSERT_TRUE(contentsOf(good));
    QByteArray bad = good;
    bad[3] = 2; // format version 2
    EXPECT_FALSE(contentsOf(bad));
    bad = good;
    // Offset 0x80 is where the table begins, right after the header.
    bad[0x80 + 3] = 2; // table magic
    EXPECT_FALSE(contentsOf(bad));

    NupBuilder b;
    b.entries.append({0x0400000000111000ull, 0, 0, {}});
    b.countOverride = 0;
    // A table that claims zero entries is rejected even though one entry is present.
    EXPECT_FALSE(contentsOf(b.build()));
    b.countOverride.reset();
    // One byte short of the 0x30 table header plus a single 64-byte entry.
    b.tableSizeOverride = 0x30 + 64 - 1;
    EXPECT_FALSE(contentsOf(b.build()));
    b.tableSizeOverride = quint64(1) << 28; // must stay below 256 MiB
    EXPECT_FALSE(contentsOf(b.build()));
    b.tableSizeOverride = 0x30 + 64 + 16; // a larger table than the file holds
    EXPECT_FALSE(contentsOf(b.build()));
    b.tableSizeOverride.reset();
    EXPECT_TRUE(contentsOf(b.build()));
}

TEST_F(SwitchScanTest, NupHostileNumbersAreRejectedWithoutReading) {
    struct Case {
        const char* what;
        std::optional<quint64> tableOffset;
        std::optional<quint64> tableSize;
        std::optional<quint32> count;
    };
    // Each case overrides one header field; nullopt keeps the builder's own value. In the "count
    // filling" case, (2^28 − 0x30 − 1) / 64 = 4194303 entries fit in the allowed table size, yet
    // they lie far beyond the file.
    const Case cases[] = {
        {"table offset at the end of 64 bits", ~quint64(0) - 3, std::nullopt, std::nullopt},
        {"table offset past the end", quint64(1) << 40, std::nullopt, std::nullopt},
        {"largest count", std::nullopt, (quint64(1) << 28) - 1, 0xFFFFFFFFu},
        {"count filling 256 MiB", std::nullopt, (quint64(1) << 28) - 1, ((1u << 28) - 0x30 - 1) / 64},
        {"table size near 2^64", std::nullopt, ~quint64(0), std::nullopt},
    };
    for (const Case& c : cases) {
        NupBuilder b;
        b.entries.append({0x0400000000111000ull, 0, 0, {}});
        b.tableOffsetOverride = c.tableOffset;
        b.tableSizeOverride = c.tableSize;
        b.countOverride = c.count;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(contentsOf(b.build())) << c.what;
        // The one-second limit means rejection must come from checking the numbers, not from
        // allocating or reading the claimed entries.
        EXPECT_LT(timer.elapsed(), 1000) << c.what;
    }

    // Metadata offsets and sizes beyond the file only cost the name.
    QByteArray bytes = sampleNup();
    // Offsets near 2^64 make offset plus size wrap around; size − 4 points just inside the end of
    // the file.
    for (quint64 metaOff : {~quint64(0), ~quint64(0) - 7, quint64(bytes.size()) - 4}) {
        // The first entry starts at 0x80 + 0x30, and its metadata offset sits 0x20 into the entry.
        putU64(bytes, 0x80 + 0x30 + 0x20, metaOff);
        const std::optional<Nup::Contents> c = contentsOf(bytes);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->controlTitle);
    }
    bytes = sampleNup();
    // The metadata size field of the first entry, at 0x28 into the entry.
    putU32(bytes, 0x80 + 0x30 + 0x28, 0xFFFFFFFFu); // block runs past the end
    EXPECT_FALSE(contentsOf(bytes)->controlTitle);
}

TEST_F(SwitchScanTest, ControlDataTitles) {
    struct Case {
        const char* what;
        QByteArray metadata;
        std::optional<QString> title;
    };
    // The title field spans 0x200 bytes, and this title fills it with no zero byte, so the whole
    // field is taken.
    QByteArray longTitle(0x200, 'L'); // fills the field without a zero byte
    // Titles are trimmed of spaces and tabs, and blank language entries are skipped. Each language
    // entry takes 0x300 bytes, so any cut inside the entry being read gives no title. Invalid
    // UTF-8 becomes U+FFFD. Only the first control record, of type 2, is consulted, even if it
    // holds no title.
    const Case cases[] = {
        {"first language", metadataRecord(2, controlData({"  \tFirst\t "})), u("First")},
        {"first blank, later named", metadataRecord(2, controlData({"   ", "", "Third"})), u("Third")},
        {"no title at all", metadataRecord(2, controlData({})), std::nullopt},
        {"shorter than one entry", metadataRecord(2, controlData({"Short"}).left(0x2FF)), std::nullopt},
        {"last entry cut short", metadataRecord(2, controlData({"", "Second"}, 2).left(0x5FF)), std::nullopt},
        {"invalid UTF-8 kept with replacements", metadataRecord(2, controlData({"Sky \xff Run"})),
         u("Sky \xef\xbf\xbd Run")},
        {"title without a zero byte", metadataRecord(2, controlData({longTitle})), QString(0x200, QLatin1Char('L'))},
        {"other records passed over",
         metadataRecord(7, "abc") + metadataRecord(0, {}) + metadataRecord(2, controlData({"Kept"})), u("Kept")},
        {"first control record taken", metadataRecord(2, controlData({})) + metadataRecord(2, controlData({"Later"})),
         std::nullopt},
        {"header cut", metadataRecord(1, "abc") + QByteArray(7, '\0'), std::nullopt},
        {"payload past the end", metadataRecord(2, controlData({"Cut"})).left(0x300), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Nup::controlDataTitle(c.metadata), c.title) << c.what;
}

TEST_F(SwitchScanTest, NupEveryTruncationPoint) {
    const QByteArray whole = sampleNup();
    // Offsets of the parts: header 0x80, table 0x80 + 0x30 + 2 × 64, then the base's metadata block.
    const qsizetype tableEnd = 0x80 + 0x30 + 2 * 64;
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        const std::optional<Nup::Contents> c = contentsOf(cut);
        if (length < tableEnd) {
            EXPECT_FALSE(c) << length;
            continue;
        }
        // Header and table are whole: the game is there, the metadata block is not.
        ASSERT_TRUE(c) << length;
        EXPECT_FALSE(c->controlTitle) << length;
        // totalSize comes from the header, not from the length actually read.
        EXPECT_EQ(c->totalSize, quint64(whole.size()));
    }

    // A truncated file on disk: still the game, named from its file, with the size problem.
    const QString file = writeFile(home(QStringLiteral("Sky Runner.nup")), whole.left(tableEnd + 10));
    const std::optional<GameInfo> game = GameScanner::scanNup(file, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->name, u("Sky Runner"));
    // The problem text shows the real size and the size the header claims.
    const QString expected = u("This .nup file is incomplete (%1 instead of %2): copy or download it again.")
                                 .arg(byteCountText(tableEnd + 10), byteCountText(whole.size()));
    EXPECT_EQ(game->problem, expected);

    // A header total size beyond signed 64 bits is shown as the largest count.
    QByteArray huge = whole;
    // Offset 0x40 holds the header's total size; ~0 exceeds qint64, so the message shows qint64's
    // maximum instead.
    putU64(huge, 0x40, ~quint64(0));
    const QString hugeFile = writeFile(home(QStringLiteral("huge.nup")), huge);
    const std::optional<GameInfo> hugeGame = GameScanner::scanNup(hugeFile, std::nullopt);
    ASSERT_TRUE(hugeGame && hugeGame->problem);
    EXPECT_TRUE(hugeGame->problem->contains(byteCountText(std::numeric_limits<qint64>::max())));
}

TEST_F(SwitchScanTest, IsNupAndFilesThatAreNoContainers) {
    // isNup only looks for the exact, case-sensitive bytes "NUP" at the start; scanNup still fails
    // on a file holding only those three bytes.
    EXPECT_FALSE(GameScanner::isNup(writeFile(home(QStringLiteral("a.nup")), "NU")));
    EXPECT_TRUE(GameScanner::isNup(writeFile(home(QStringLiteral("b.nup")), "NUP")));
    EXPECT_FALSE(GameScanner::isNup(writeFile(home(QStringLiteral("c.nup")), "nup-ish")));
    EXPECT_FALSE(GameScanner::isNup(home(QStringLiteral("missing.nup"))));
    EXPECT_FALSE(GameScanner::isNup(home.path()));
    EXPECT_FALSE(GameScanner::scanNup(home(QStringLiteral("b.nup")), std::nullopt));
    EXPECT_FALSE(GameScanner::scanNup(home.path(), std::nullopt));
    EXPECT_FALSE(GameScanner::scanNup(home(QStringLiteral("missing.nup")), std::nullopt));
}

// ---- main.npdm ----

TEST_F(SwitchScanTest, NpdmProgramID) {
    EXPECT_EQ(programIDOf(npdmBytes(0x0400ABCDEF120000ull)), 0x0400ABCDEF120000ull);
    // The section is placed at 0x78 with 24 bytes, and the file ends right after it, so a section
    // ending exactly at the end of the file is accepted.
    EXPECT_EQ(programIDOf(npdmBytes(0x0400ABCDEF120000ull, 0x78, 24).left(0x78 + 24)), 0x0400ABCDEF120000ull);
    // A program id with any of its low 12 bits set is not a base program and gives none.
    EXPECT_FALSE(programIDOf(npdmBytes(0x0400ABCDEF120001ull))); // low 12 bits set: not a base program
    EXPECT_FALSE(programIDOf(npdmBytes(0x0400ABCDEF120800ull)));
    EXPECT_FALSE(programIDOf(npdmBytes(0x0400ABCDEF120000ull, 0x80, 23))); // section too short
    QByteArray bad = npdmBytes(0x0400ABCDEF120000ull);
    bad[0] = 'X';
    EXPECT_FALSE(programIDOf(bad));
    bad = npdmBytes(0x0400ABCDEF120000ull);
    // Byte 0x80 is where the default section's magic begins.
    bad[0x80] = 'X';
    EXPECT_FALSE(programIDOf(bad));
    bad = npdmBytes(0x0400ABCDEF120000ull);
    putU32(bad, 0x70, 0xFFFFFFFFu); // section past the end
    EXPECT_FALSE(programIDOf(bad));

    // Every truncation before the end of the program id gives none; after it, the id.
    const QByteArray whole = npdmBytes(0x0400ABCDEF120000ull);
    // Every prefix, including the whole file, is tried; the id appears only once the section's 24
    // bytes are complete.
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        const std::optional<quint64> pid = programIDOf(whole.left(length));
        if (length < 0x80 + 24)
            EXPECT_FALSE(pid) << length;
        else
            EXPECT_EQ(pid, 0x0400ABCDEF120000ull) << length;
    }

    const QString file = writeFile(home(QStringLiteral("exefs/main.npdm")), whole);
    EXPECT_EQ(GameScanner::readProgramID(file), 0x0400ABCDEF120000ull);
    // A directory or a missing path gives no id rather than an error.
    EXPECT_FALSE(GameScanner::readProgramID(home(QStringLiteral("exefs"))));
    EXPECT_FALSE(GameScanner::readProgramID(home(QStringLiteral("missing"))));
}

// ---- game.tsv ----

TEST_F(SwitchScanTest, GameListParsing) {
    struct Case {
        QByteArray text;
        std::optional<QString> name;
        std::optional<QString> fps;
    };
    // The key must be exactly "name" or "fps_target" followed by a tab. The value is the rest of
    // the line, untrimmed and tabs included. Lines split only on "\n", so "\r" stays in the value.
    // The last "name" wins, a BOM is skipped, and empty text still parses.
    const Case cases[] = {
        {"name\tStar\tFighter\n", u("Star\tFighter"), std::nullopt},
        {"\tname\tStar\n", u("Star"), std::nullopt},
        {"name\t\n", std::nullopt, std::nullopt},
        {"Name\tX\n", std::nullopt, std::nullopt},
        {"name X\n", std::nullopt, std::nullopt},
        {"# name\tX\n\n\nfps_target\t 60 \n", std::nullopt, u(" 60 ")},
        {"name\tA\nname\tB\r\n", u("B\r"), std::nullopt},
        {"name\tLast", u("Last"), std::nullopt},
        {"\xef\xbb\xbfname\tBOM\n", u("BOM"), std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<GameList> list = parseGameList(c.text);
        ASSERT_TRUE(list) << c.text.constData();
        EXPECT_EQ(list->name, c.name) << c.text.constData();
        EXPECT_EQ(list->fpsTarget, c.fps) << c.text.constData();
    }
    // Invalid or cut UTF-8 fails the whole list, unlike control-data titles, which keep
    // replacement characters.
    EXPECT_FALSE(parseGameList("name\tBad \xc3\n"));
    EXPECT_FALSE(parseGameList("name\tCut \xe2\x82"));

    EXPECT_FALSE(GameScanner::readGameList(home(QStringLiteral("missing.tsv"))));
    EXPECT_FALSE(GameScanner::readGameList(home.path()));
    EXPECT_EQ(GameScanner::readGameList(writeFile(home(QStringLiteral("g.tsv")), "name\tG\n")),
              (GameList{u("G"), std::nullopt}));
}

// ---- Files that are not what their names say ----

TEST_F(SwitchScanTest, PipesAndOversizedListsAreNotRead) {
    // A pipe named like a container or a metadata file is passed over at once instead of waiting for
    // a writer.
    const QString folder = home(QStringLiteral("pipes"));
    // The folder gets exefs and romfs subfolders, so scan treats it as a game folder and reaches
    // the pipes.
    QDir().mkpath(folder + u("/exefs"));
    QDir().mkpath(folder + u("/romfs"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u("/game.nup")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u("/exefs/main.npdm")).constData(), 0600), 0);
    EXPECT_FALSE(GameScanner::isNup(folder + u("/game.nup")));
    EXPECT_FALSE(GameScanner::readProgramID(folder + u("/exefs/main.npdm")));
    EXPECT_FALSE(GameScanner::scan(folder, std::nullopt));

    // A list far larger than any real one counts as unreadable.
    QByteArray big = "name\tBig\n";
    // The text exceeds kGameListSizeLimit by the length of its first line, so a valid name line
    // does not save it.
    big += QByteArray(qsizetype(kGameListSizeLimit), '#');
    EXPECT_FALSE(GameScanner::readGameList(writeFile(home(QStringLiteral("big.tsv")), big)));
}
