/*
 * Checks how PARAM.SFO bytes become text entries: sfoBytes builds a file from key, data and
 * optional format and length items, parseParamSFO turns the bytes into a key-to-text map, and
 * readParamSFO and ps4GameFolder read it from disk. The field helpers sfoUInt32 and sfoText are
 * tested on their own. Damaged or hostile input is expected to yield fewer or no entries, never
 * reads past the end of the bytes.
 */
#include "library/ParamSFO.h"

#include "support/SfoBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::Emulators;
using quelm::test::sfoBytes;
using quelm::test::SfoItem;
using quelm::test::writeFile;

namespace {

// Decodes the literal as UTF-8, so that non-ASCII keys and values compare as the parser decodes
// them.
QString s(const char* text) { return QString::fromUtf8(text); }

} // namespace

TEST(ParamSFO, ReadsTheTextEntriesOfAValidFile) {
    const QByteArray bytes = sfoBytes({
        {"TITLE_ID", QByteArray("CUSA12345\0", 10)},
        {"TITLE", QByteArray("Gran Tour\0\0\0", 12)}, // 0x0204 stops at the first NUL
        {"APP_VER", QByteArray("01.02abc"), 0x0004, 4}, // 0x0004 with length 4 over 8 letters
        {"ATTRIBUTE", QByteArray("\x01\0\0\0", 4), 0x0404}, // integers are left out
        {"CATEGORY", QByteArray("gd\0", 3)},
        {"CATEGORY", QByteArray("gp\0", 3)}, // the later entry wins
    });
    const SFOEntries entries = parseParamSFO(bytes);
    // Four keys remain: TITLE_ID, TITLE, APP_VER and CATEGORY; the integer entry is dropped and
    // the two CATEGORY entries collapse into one.
    EXPECT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.value(s("TITLE_ID")), s("CUSA12345"));
    EXPECT_EQ(entries.value(s("TITLE")), s("Gran Tour"));
    // Format 0x0004 takes exactly the stated length with no NUL needed: 4 of the 8 letters,
    // "01.0".
    EXPECT_EQ(entries.value(s("APP_VER")), s("01.0"));
    EXPECT_FALSE(entries.contains(s("ATTRIBUTE")));
    EXPECT_EQ(entries.value(s("CATEGORY")), s("gp"));
}

TEST(ParamSFO, DamagedFilesGiveLessOrNothing) {
    const QByteArray valid = quelm::test::ps4Sfo();
    QByteArray badMagic = valid;
    badMagic[0] = 'X';
    QByteArray zeroCount = valid;
    // Offset 16 of the 20-byte header holds the entry count.
    quelm::test::putU32(zeroCount, 16, 0);
    const struct {
        const char* name;
        QByteArray bytes;
        int entries;
    } rows[] = {
        {"empty", QByteArray(), 0},
        {"bare header", valid.left(20), 0},
        {"wrong magic", badMagic, 0},
        {"count zero", zeroCount, 0},
        {"cut inside the index", valid.left(30), 0},
        {"cut inside the data", valid.left(valid.size() - 8), 2}, // TITLE ends at the end of the file
        {"cut before the data", valid.left(valid.size() - 21), 0},
    };
    for (const auto& row : rows) {
        const SFOEntries entries = parseParamSFO(row.bytes);
        EXPECT_EQ(entries.size(), row.entries) << row.name;
    }
    // The value is cut where the bytes end, so TITLE keeps only the letters still present.
    EXPECT_EQ(parseParamSFO(valid.left(valid.size() - 8)).value(s("TITLE")), s("Blo"));
}

TEST(ParamSFO, HostileOffsetsAndLengthsStayInsideTheFile) {
    // A count far beyond the file, offsets near 2^32, lengths of 4 GiB: nothing outside is read.
    QByteArray b = sfoBytes({{"TITLE", QByteArray("Okay\0", 5)}, {"TITLE_ID", QByteArray("X\0", 2)}}, 0xFFFFFFFEu);
    // Header 20 bytes, index entries 16 bytes each, and the data offset sits 12 bytes into an
    // entry: 20 + 16 + 12.
    quelm::test::putU32(b, 20 + 16 + 12, 0xFFFFFFF0u); // second entry's data offset
    quelm::test::putU32(b, 20 + 4, 0xFFFFFFFFu); // first entry's length: 4 GiB
    SFOEntries entries = parseParamSFO(b);
    // The huge count and length are clamped to the file: the first entry still reads up to its
    // NUL, and the second, pointing past the end, is dropped.
    EXPECT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.value(s("TITLE")), s("Okay"));

    QByteArray tables = quelm::test::ps4Sfo();
    // Offsets 8 and 12 hold the key table and data table offsets; either one out of range empties
    // the whole result.
    quelm::test::putU32(tables, 8, 0xFFFFFFFFu); // key table beyond the file
    EXPECT_TRUE(parseParamSFO(tables).isEmpty());
    tables = quelm::test::ps4Sfo();
    quelm::test::putU32(tables, 12, 0xFFFFFFFFu); // data table beyond the file
    EXPECT_TRUE(parseParamSFO(tables).isEmpty());
}

TEST(ParamSFO, CountAboveThreeHundredReadsTheFirstThreeHundred) {
    QList<SfoItem> items;
    for (int i = 0; i < 310; ++i) items.append({QByteArray("K") + QByteArray::number(i), QByteArray("v\0", 2)});
    // The header claims 1000 entries for 310 written; reading stops after 300, K0 through K299.
    const SFOEntries entries = parseParamSFO(sfoBytes(items, 1000));
    EXPECT_EQ(entries.size(), 300);
    EXPECT_TRUE(entries.contains(s("K299")));
    EXPECT_FALSE(entries.contains(s("K300")));
}

TEST(ParamSFO, ZeroLengthReadsOneByte) {
    EXPECT_EQ(parseParamSFO(sfoBytes({{"A", QByteArray("xyz"), 0x0004, 0}})).value(s("A")), s("x"));
    const SFOEntries nul = parseParamSFO(sfoBytes({{"A", QByteArray("\0yz", 3), 0x0004, 0}}));
    ASSERT_TRUE(nul.contains(s("A")));
    // A leading NUL gives an entry that is present but empty.
    EXPECT_EQ(nul.value(s("A")), QString());
}

TEST(ParamSFO, InvalidUtf8DropsOnlyThatEntry) {
    const SFOEntries entries = parseParamSFO(sfoBytes({
        {"TITLE", QByteArray("Bad \xff\xfe\0", 7)},
        {"K\xc3", QByteArray("key is bad\0", 11)},
        {"OVERLONG", QByteArray("\xc0\xaf\0", 3)},
        {"SURROGATE", QByteArray("\xed\xa0\x80\0", 4)},
        {"TITLE_ID", QByteArray("CUSA1\0", 6)},
        {"NAME", QByteArray("Caf\xc3\xa9\0", 6)},
    }));
    // Invalid bytes in a value or a key, an overlong encoding and an encoded surrogate each drop
    // only their own entry, leaving TITLE_ID and NAME.
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value(s("TITLE_ID")), s("CUSA1"));
    EXPECT_EQ(entries.value(s("NAME")), s("Café"));
}

TEST(ParamSFO, FieldReaders) {
    const QByteArray b("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // Little-endian: bytes 01 02 03 04 read as 0x04030201.
    EXPECT_EQ(sfoUInt32(0, b), 0x04030201u);
    EXPECT_EQ(sfoUInt32(4, b), 0x08070605u);
    // Offset 5 would need bytes 5 to 8 of an 8-byte array, so the result is 0 rather than a
    // partial value; likewise 20 + 4 exceeds 23 below.
    EXPECT_EQ(sfoUInt32(5, b), 0u);
    EXPECT_EQ(sfoUInt32(-1, b), 0u);
    EXPECT_EQ(sfoUInt32(20, QByteArray(23, 'x')), 0u);
    const QByteArray t("abc\0def", 7);
    EXPECT_EQ(sfoText(0, 10, t), s("abc"));
    EXPECT_EQ(sfoText(4, 2, t), s("de"));
    // An offset on a NUL gives a present empty text; an offset at or past the end gives no value
    // at all.
    EXPECT_EQ(sfoText(3, 5, t), QString());
    EXPECT_FALSE(sfoText(7, 5, t).has_value());
    EXPECT_FALSE(sfoText(-1, 5, t).has_value());
    // A length beyond the bytes is clamped to the end: "def".
    EXPECT_EQ(sfoText(4, std::numeric_limits<qint64>::max(), t), s("def"));
}

TEST(ParamSFO, ReadsFilesAndRefusesOversizedOnes) {
    quelm::test::TempHome home;
    writeFile(home(s("ok.sfo")), quelm::test::ps4Sfo());
    EXPECT_EQ(readParamSFO(home(s("ok.sfo"))).value(s("TITLE_ID")), s("CUSA00001"));
    EXPECT_TRUE(readParamSFO(home(s("missing.sfo"))).isEmpty());
    EXPECT_TRUE(readParamSFO(home.path()).isEmpty()); // a folder

    QByteArray big = quelm::test::ps4Sfo();
    // Appending maxParamSFOSize bytes pushes the file past the size limit, so nothing is read.
    big.append(QByteArray(maxParamSFOSize, '\0'));
    writeFile(home(s("big.sfo")), big);
    EXPECT_TRUE(readParamSFO(home(s("big.sfo"))).isEmpty());
}

TEST(ParamSFO, PS4GameFolderLooksTwoFoldersUp) {
    quelm::test::TempHome home;
    const QString game = home(s("Games/CUSA00001"));
    writeFile(game + s("/sce_sys/param.sfo"), quelm::test::ps4Sfo());
    writeFile(game + s("/eboot.bin"), "x");
    writeFile(game + s("/a/b.bin"), "x");
    writeFile(game + s("/a/b/c.bin"), "x");
    writeFile(game + s("/a/b/c/d.bin"), "x");
    // The game folder is found from itself and from files one, two and three levels inside it;
    // d.bin sits four levels inside and is not.
    for (const QString& path : {game, game + s("/eboot.bin"), game + s("/a/b.bin"), game + s("/a/b/c.bin")}) {
        const auto found = ps4GameFolder(path);
        ASSERT_TRUE(found.has_value()) << path.toStdString();
        EXPECT_EQ(found->first, game);
        EXPECT_EQ(found->second.value(s("TITLE")), s("Bloodlines"));
    }
    EXPECT_FALSE(ps4GameFolder(game + s("/a/b/c/d.bin")).has_value());

    // A PARAM.SFO without text entries counts as absent.
    writeFile(home(s("Other/sce_sys/param.sfo")), QByteArray(20, '\0'));
    writeFile(home(s("Other/eboot.bin")), "x");
    EXPECT_FALSE(ps4GameFolder(home(s("Other/eboot.bin"))).has_value());
}
