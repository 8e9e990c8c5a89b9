/*
 * Table-driven unit tests for the pure text helpers behind the 60 FPS feature. They cover deciding
 * from a patch's name and note whether it is a 60 FPS patch, reading YAML scalars, quoted keys and
 * comments one line at a time, checking serials, and reading a required vblank rate from notes.
 * They also cover parsing RPCS3's patch.yml into PS3PatchEntry records (with anchors), choosing
 * entries by serial or folded title, and editing patch_config.yml so that the user's own lines
 * survive. The last group parses and writes patch XML. The data flows parsePS3PatchList, then
 * choosePS3Patches, then editPatchConfig, which the real-list test runs end to end. Each row
 * streams its input into the failure message.
 */
#include "emulators/PatchText.h"
#include "Golden.h"
#include "emulators/PatchXml.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::FPSPatch;

// Spacing, hyphens and "Hz" all count with 60. Unlock, uncap and high-frame-rate wording counts
// without a number. A text naming only 30 does not, while "30/60" does because 60 is present.
TEST(Mentions60FPS, Table) {
    const QList<std::pair<const char*, bool>> cases{
        {"60FPS", true},
        {"60 fps", true},
        {"60-Hz", true},
        {"60 - FPS", true},
        {"Unlocked framerate", true},
        {"Unlock FPS", true},
        {"FPS Unlock", true},
        {"Framerate unlock", true},
        {"Frame-rate Unlock", true},
        {"Uncapped FPS", true},
        {"High FPS mode", true},
        {"30 FPS lock", false},
        {"FPS unlock (30 fps cap)", false}, // speaks of 30 and never of 60
        {"30/60 FPS toggle", true},
        {"Skip intro", false},
        {"60 apples", false},
        {"", false},
    };
    // fromUtf8 of the empty row gives an empty QString, which must be false.
    for (const auto& [text, expected] : cases) EXPECT_EQ(mentions60FPS(QString::fromUtf8(text)), expected) << text;
}

// PS4 patch names and notes as the community repository writes them.
TEST(SixtyFPSPatch, TheNameDecidesTheNoteOnlyForANameSilentOnFrameRateAndResolution) {
    // One row: a patch's name and note, and whether the pair counts as a 60 FPS patch.
    struct Case {
        const char* name;
        const char* note;
        bool fits;
    };
    // Three groups: a name about 60 FPS or unlocking decides alone, a neutral name leaves the
    // decision to the note, and a name about resolution, pacing, VSync or 30 FPS rejects the patch
    // whatever the note says.
    const Case cases[] = {
        // Named as 60 FPS patches, whatever the note says.
        {"60 FPS", "", true},
        {"60FPS", "Fidelity mode only.", true},
        {"60 FPS (Gameplay)", "Disable Frame Pacing Fix For 30FPS Modes when using this.", true},
        {"60 FPS (Resolution Drop)", "", true},
        {"Unlocked FPS", "", true},
        {"FPS Unlock", "", true},
        {"Uncapped FPS", "", true},
        {"Unlock Framerate", "", true},
        {"FPS Uncap", "Unlocks the frame rate, up to 60 FPS.", true},
        {"Frame Rate Limit: 60", "Sets the limit to 60 FPS.", true},
        {"Remove FPS Cap", "The game can run at 60 FPS.", true},
        {"High Framerate Mode", "Targets 60 FPS.", true},
        // A name silent on frame rate and resolution: the note decides.
        {"Performance Mode", "Runs at 60 FPS.", true},
        {"Physics Fix", "Required with the 60 FPS patch.", true},
        {"Skip Intro Logos", "", false},
        // A name about resolution or another frame rate: "60 FPS" in its note does not count.
        {"Resolution Patch (MASTER CODE)",
         "Required by the resolution patches below. For smooth gameplay use 60 FPS Patch.", false},
        {"1920x1080 Resolution", "Requires Resolution Patch (MASTER CODE), use 60 FPS Patch.", false},
        {"1440p", "Use 60 FPS Patch.", false},
        {"4K Output", "Use with 60 FPS", false},
        {"Frame Pacing Fix For 30FPS Modes", "Not needed with the 60 FPS patch.", false},
        {"Disable VSync", "Pairs with 60 FPS", false},
        // 30 FPS only.
        {"FPS unlock", "Caps at 30 fps", false},
        {"30 FPS Lock", "", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString note = QString::fromUtf8(c.note);
        // Checks isSixtyFPSPatch against the rows, so the name-first rule is tested in both
        // directions.
        EXPECT_EQ(isSixtyFPSPatch(name, note), c.fits) << c.name;
        // Only ever narrower than reading name and note as one text: no 60 FPS patch is lost.
        if (c.fits) EXPECT_TRUE(mentions60FPS(name + QLatin1Char(' ') + note)) << c.name;
    }
}

// yamlScalar trims blanks and one trailing colon. Double quotes take backslash escapes, and single
// quotes take a doubled quote. A lone quote character is kept as text. Plain scalars are not
// unquoted, so "Demon''s" gives "Demon's" only because '' folds.
TEST(YamlScalar, Table) {
    const QList<std::pair<const char*, const char*>> cases{
        {"  PPU-1234:  ", "PPU-1234"},
        {"\t\"60 FPS\":", "60 FPS"},
        {"\"Say \\\"hi\\\"\":", "Say \"hi\""},
        {"'Demon''s Souls'", "Demon's Souls"},
        {"Demon''s", "Demon's"},
        {"\"", "\""},
        {"''", ""},
        {"a:\r", "a:\r"}, // line ends are not trimmed
        {"01.00", "01.00"},
    };
    // Each row's input goes into the failure message.
    for (const auto& [in, out] : cases) EXPECT_EQ(yamlScalar(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A serial is exactly four ASCII capitals then five ASCII digits. The cases reject lower case, 8
// or 10 characters, path text, a digit among the letters, and a fullwidth capital that looks like
// B.
TEST(Serials, OnlyFourCapitalsAndFiveDigits) {
    for (const char* good : {"BLUS30443", "CUSA00001", "NPEB01234"})
        EXPECT_TRUE(isSerial(QString::fromUtf8(good))) << good;
    for (const char* bad :
         {"", "blus30443", "BLUS3044", "BLUS304430", "../../x", "CUSA0000/", "BLU530443", "ＢLUS30443"})
        EXPECT_FALSE(isSerial(QString::fromUtf8(bad))) << bad;
}

// Without a usable mention the rate is 60. A number is taken only in the same sentence as "vblank"
// and close to it, and of several numbers the nearest wins: "vblank 120 or 240" gives 120. "Half
// the vblank frequency" means 120, while "the default" gives 60.
TEST(VblankRate, Table) {
    const QList<std::pair<const char*, int>> cases{
        {"Runs great.", 60},
        {"Set the Vblank Rate to 240 Hz.", 240},
        {"Requires vblank at 120hz", 120},
        {"Needs half the vblank frequency", 120},
        {"Vblank must be set to the default", 60},
        {"Keep vblank rate 60 or it breaks; 120 is bad", 60},
        {"Vblank. Set 120 somewhere else", 60}, // after a full stop
        {"Vblank then a very long sentence without any stop at all 120", 60}, // beyond 40 characters
        {"vblank 120 or 240", 120}, // the nearest number
    };
    // Each note is streamed into the failure message with its expected rate.
    for (const auto& [notes, rate] : cases) EXPECT_EQ(requiredVblankRate(QString::fromUtf8(notes)), rate) << notes;
}

TEST(YamlQuoting, EscapesAndReadsBack) {
    EXPECT_EQ(yamlQuoted(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
    EXPECT_EQ(yamlQuoted(QStringLiteral("line\nbreak\ttab\x01")), QStringLiteral("\"line\\nbreak\\ttab\\x01\""));
    EXPECT_EQ(yamlQuoted(QString(QChar(0x2028))), QStringLiteral("\"\\u2028\""));
    for (const QString& text : {QStringLiteral("Demon's Souls"), QStringLiteral("a\"b\\c\nd\re\x7f"),
                                QStringLiteral("ü & 日本"), QStringLiteral("trailing:"), QStringLiteral("\\x41")})
        EXPECT_EQ(yamlKeyText(QStringLiteral("  ") + yamlQuoted(text) + QStringLiteral(":")), text)
            << text.toStdString();
}

// A "#" starts a comment only at the line start or after a blank, and only outside quotes. Blanks
// before it are trimmed. An unclosed double quote keeps the rest of the line as text, and an
// apostrophe inside a plain word opens no quote.
TEST(YamlComments, PlainScalarsEndBeforeTheComment) {
    const QList<std::pair<const char*, const char*>> cases{
        {"PPU-d626d98: # kingdom.self", "PPU-d626d98:"},
        {"        BCES00569: [ 01.12 ] # may work for us ver, idk", "        BCES00569: [ 01.12 ]"},
        {"    Author: \"illusion, BlaGe\" # https://forums.example.net/user-1272.html",
         "    Author: \"illusion, BlaGe\""},
        {"  \"Bug Fix: Quit to Menu Crash\": # TODO: port to PSN ver", "  \"Bug Fix: Quit to Menu Crash\":"},
        {"  # a whole comment line", ""},
        {"\t# after a tab", ""},
        {"  \"60 FPS #2\": # a quoted key keeps its #", "  \"60 FPS #2\":"},
        {"  'It''s #1': 'a # b' # c", "  'It''s #1': 'a # b'"},
        {"  - [ be32, 0x001e5db0, 0x60000000 ] # nop", "  - [ be32, 0x001e5db0, 0x60000000 ]"},
        {"  X: [ \"01.00\", '01.01 #b' ] # versions", "  X: [ \"01.00\", '01.01 #b' ]"},
        {"  Games: *souls # alias", "  Games: *souls"},
        {"  Notes: C# and F#", "  Notes: C# and F#"}, // "#" inside a plain scalar is text
        {"  Title: Demon's Souls # mid-word quote", "  Title: Demon's Souls"},
        {"  Notes: \"unclosed # on this line", "  Notes: \"unclosed # on this line"},
        {"  Notes: \"escaped \\\" quote # inside\" # out", "  Notes: \"escaped \\\" quote # inside\""},
        {"  Key: x#y", "  Key: x#y"},
        {"", ""},
    };
    // The expected text keeps the line's indentation and drops only the comment and the blanks
    // before it.
    for (const auto& [line, bare] : cases)
        EXPECT_EQ(yamlWithoutComment(QString::fromUtf8(line)), QString::fromUtf8(bare)) << line;
    // yamlKeyText drops a trailing comment before reading the key, while a "#" inside a quoted key
    // is kept.
    EXPECT_EQ(yamlKeyText(QStringLiteral("PPU-d626d98: # kingdom.self")), QStringLiteral("PPU-d626d98"));
    EXPECT_EQ(yamlKeyText(QStringLiteral("  \"60 FPS #2\": # x")), QStringLiteral("60 FPS #2"));
}

// RPCS3's list as it is written: hash lines and serial lines end in comments (quoted keys and values
// keep their "#"), titles take their serials from anchors, a few blocks are indented by odd steps.
TEST(PS3PatchList, TheFormsOfTheRealList) {
    // golden() reads the real-forms file, and parsePS3PatchList returns only the 60 FPS entries,
    // in file order, as hash/name pairs.
    const auto entries = parsePS3PatchList(QString::fromUtf8(test::golden(QStringLiteral("fps/patch-real-forms.yml"))));
    QStringList seen;
    for (const auto& e : entries) seen << e.hash + QLatin1Char('/') + e.name;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("PPU-d626d9832ed48d1ff0d8d97e53a4e23df50cfae6/60 FPS"),
                                 QStringLiteral("PPU-0cc2ddc637def2fe22b5e89563f773e4c0cae024/Unlock FPS"),
                                 QStringLiteral("PPU-9216b03cf8f4ff27a57ff44ede2bc43a9d3087c0/Unlock FPS"),
                                 QStringLiteral("PPU-61001081adb7948f3f4502599d486c3c1e6cf4ff/Unlock FPS #2 (Vblank)"),
                                 QStringLiteral("PPU-07b749cb166a9d6a924bb59428880e3836ab67c9/60 FPS"),
                                 QStringLiteral("PPU-85429af047d5428036843252ab5fc6f00ca81756/Unlock FPS"),
                                 QStringLiteral("PPU-7ef6294fa8672f1a7d78b776cbe3f4168b1452dd/60 FPS")}));
    // "All" appears as a version entry under BLUS31212.
    EXPECT_EQ(entries[0].serials.value(QStringLiteral("BLUS31212")), QStringList{QStringLiteral("All")});
    // This entry's notes name 120 Hz, which requiredVblankRate must find.
    EXPECT_EQ(requiredVblankRate(entries[1].notes), 120);
    EXPECT_EQ(entries[2].serials.value(QStringLiteral("BCES00569")), QStringList{QStringLiteral("01.12")});
    // Entry 3 has quoted keys and values with "#" and single quotes inside, which must survive
    // comment stripping.
    const PS3PatchEntry& quoted = entries[3];
    EXPECT_EQ(quoted.titles.value(QStringLiteral("BLES00526")), QStringLiteral("Damnation #1 'Edition'"));
    EXPECT_EQ(quoted.serials.value(QStringLiteral("BLES00526")),
              (QStringList{QStringLiteral("01.00"), QStringLiteral("01.01 #b")}));
    EXPECT_EQ(quoted.notes, QStringLiteral("Maximum framerate with the patch is half the Vblank frequency. See #42."));

    // A title whose serials are another anchor; blocks indented by one or three blanks.
    EXPECT_EQ(entries[4].serials.keys(), (QStringList{QStringLiteral("BCES01097"), QStringLiteral("BCUS98259")}));
    EXPECT_EQ(entries[4].titles.value(QStringLiteral("BCUS98259")), QStringLiteral("Shadow of the Colossus"));
    EXPECT_EQ(entries[5].serials.value(QStringLiteral("NPEB01324")), QStringList{QStringLiteral("01.01")});
    EXPECT_EQ(entries[5].titles.value(QStringLiteral("NPEB01324")), QStringLiteral("WRC Powerslide"));
    EXPECT_EQ(entries[6].titles.value(QStringLiteral("BLES00035")), QStringLiteral("F.E.A.R."));

    // The key written for RPCS3 is the bare hash.
    const auto chosen = choosePS3Patches(entries, QStringLiteral("BLUS31212"), QString());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(editPatchConfig(QString(), chosen, QStringLiteral("BLUS31212"), true),
              QStringLiteral("PPU-d626d9832ed48d1ff0d8d97e53a4e23df50cfae6:\n"
                             "  \"60 FPS\":\n"
                             "    \"Kingdom Hearts HD 1.5 ReMIX\":\n"
                             "      BLUS31212:\n"
                             "        \"All\": true\n"));
}

// ---- patch.yml --------------------------------------------------------------------------------------

namespace {

// Crafted to test edge cases: anchors for a game map and a two-line note, quoted and plain keys,
// non-60 FPS patches, comments at top level and inside Games, a blank line between a title and its
// serials, a serial line without a colon, a top-level "Version: 1.3" line that ends the SPU-9999
// block, and a hash line indented by a tab.
const char* kPatchList = R"(Version: 1.2

Anchors:
  Souls: &souls_games
    "Demon's Souls":
      BLUS30443: [ 01.00, 01.02 ]
      BLES00932: [ 01.00 ]
    Demon's Souls (Asia):
      BCAS20071: []
  Long note: &long_note
    "Set the Vblank Rate"
    'to 240 Hz.'

PPU-1234:
  "60 FPS":
    Games: *souls_games
    Author: Someone
    Notes: *long_note
    Patch Version: 1.0
    Patch:
      - [ be32, 0x001234, 0x60000000 ]
  Skip intro:
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.00 ]
    Notes: Makes the game reach 60 FPS sooner
  "30 FPS lock":
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.00 ]

# a comment at the top
SPU-9999:
  Unlock FPS:
    Games:
      # a comment inside
      'Tokyo ''Jungle''':

        NPUA80523: [ 01.00 ]
        NPUA80524
    Notes: "Plain note"
Version: 1.3
  "60 FPS after a version line":
    Games:
      Orphan:
        BLUS99999: [ 01.00 ]
PPU-5555:
  "60 FPS":
    Games:
      "Demon's Souls":
        BLUS30443: [ 01.05 ]
	PPU-tab:
  "60 FPS":
    Games:
      Tabbed:
        BLUS11111: [ 01.00 ]
)";

} // namespace

// The anchored note's two quoted lines are joined with one space, and an empty "[]" still records
// the serial with no versions.
TEST(PS3PatchList, SecondPassChoosesSixtyFPSPatchesWithAnchors) {
    const auto entries = parsePS3PatchList(QString::fromUtf8(kPatchList));
    QStringList seen;
    for (const auto& e : entries) seen << e.hash + QLatin1Char('/') + e.name;
    // Skip intro and 30 FPS lock are not 60 FPS patches; the block after "Version: 1.3" has no hash;
    // the tab-indented key counts as a top-level line (indentation 0).
    EXPECT_EQ(seen.join(QLatin1Char('|')),
              QStringLiteral("PPU-1234/60 FPS|SPU-9999/Unlock FPS|PPU-5555/60 FPS|PPU-tab/60 FPS"));

    // The first entry takes its games from the souls_games anchor, both quoted and plain titles.
    const PS3PatchEntry& souls = entries[0];
    EXPECT_EQ(souls.serials.value(QStringLiteral("BLUS30443")),
              (QStringList{QStringLiteral("01.00"), QStringLiteral("01.02")}));
    EXPECT_EQ(souls.serials.value(QStringLiteral("BLES00932")), QStringList{QStringLiteral("01.00")});
    EXPECT_TRUE(souls.serials.contains(QStringLiteral("BCAS20071")));
    EXPECT_TRUE(souls.serials.value(QStringLiteral("BCAS20071")).isEmpty());
    EXPECT_EQ(souls.titles.value(QStringLiteral("BCAS20071")), QStringLiteral("Demon's Souls (Asia)"));
    EXPECT_EQ(souls.notes, QStringLiteral("Set the Vblank Rate to 240 Hz."));

    // The title's doubled single quotes fold to one, and the blank line inside Games does not end
    // the title's serials.
    const PS3PatchEntry& tokyo = entries[1];
    EXPECT_EQ(tokyo.serials.keys(), QStringList{QStringLiteral("NPUA80523")}); // a line without a colon gives nothing
    EXPECT_EQ(tokyo.titles.value(QStringLiteral("NPUA80523")), QStringLiteral("Tokyo 'Jungle'"));
    EXPECT_EQ(tokyo.notes, QStringLiteral("Plain note"));
}

// The patch lists Games directly and then through an anchor. A serial listed directly keeps its
// own versions (02.00), and the anchor only adds serials not yet present.
TEST(PS3PatchList, AnchorKeepsSerialsListedDirectly) {
    const QString text = QStringLiteral("A: &games\n"
                                        "  Game:\n"
                                        "    BLUS30443: [ 01.00 ]\n"
                                        "    BLES00932: [ 01.00 ]\n"
                                        "PPU-1:\n"
                                        "  60 FPS:\n"
                                        "    Games:\n"
                                        "      Game:\n"
                                        "        BLUS30443: [ 02.00 ]\n"
                                        "    Games: *games\n");
    const auto entries = parsePS3PatchList(text);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].serials.value(QStringLiteral("BLUS30443")), QStringList{QStringLiteral("02.00")});
    EXPECT_EQ(entries[0].serials.value(QStringLiteral("BLES00932")), QStringList{QStringLiteral("01.00")});
}

// A serial match ignores the title, and without a serial the title is compared after folding.
// Entries keep file order.
TEST(PS3PatchList, ChoiceBySerialOrFoldedTitle) {
    const auto entries = parsePS3PatchList(QString::fromUtf8(kPatchList));
    // By serial, whatever the title: both patches listing BLUS30443, in file order.
    auto chosen = choosePS3Patches(entries, QStringLiteral("BLUS30443"), QStringLiteral("Something else"));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].hash, QStringLiteral("PPU-1234"));
    EXPECT_EQ(chosen[0].title, QStringLiteral("Demon's Souls"));
    EXPECT_EQ(chosen[1].hash, QStringLiteral("PPU-5555"));

    // Without a serial, by the title folded (case, apostrophes, diacritics).
    for (const char* title : {"DEMON'S SOULS", "Demon’s Souls", "demons souls"}) {
        chosen = choosePS3Patches(entries, std::nullopt, QString::fromUtf8(title));
        ASSERT_EQ(chosen.size(), 2) << title;
        EXPECT_EQ(chosen[0].title, QStringLiteral("Demon's Souls")) << title;
    }
    // An unknown serial does not fall back to the title. "Orphan" sits under the hash-less block
    // after "Version: 1.3", so it was never parsed into an entry.
    EXPECT_TRUE(choosePS3Patches(entries, QStringLiteral("BLUS00000"), QStringLiteral("Unknown")).isEmpty());
    EXPECT_TRUE(choosePS3Patches(entries, std::nullopt, QStringLiteral("Orphan")).isEmpty());
}

// ---- patch_config.yml ---------------------------------------------------------------------------------

namespace {

// A patch for PPU-1234 named "60 FPS", with one serial and two versions. The last field is left
// empty.
PS3Patch soulsPatch() {
    return PS3Patch{QStringLiteral("PPU-1234"),
                    QStringLiteral("60 FPS"),
                    QStringLiteral("Demon's Souls"),
                    {{QStringLiteral("BLUS30443"), {QStringLiteral("01.00"), QStringLiteral("01.02")}}},
                    QString()};
}

} // namespace

// The block layout is the hash at column 0, the quoted name at 2, the quoted title at 4, the
// serial at 6, and each quoted version set to true at 8. Running it again on its own output
// changes nothing.
TEST(PatchConfig, WritesTheBlockOfAChosenPatch) {
    const QString out = editPatchConfig(QString(), {soulsPatch()}, QStringLiteral("BLUS30443"), true);
    EXPECT_EQ(out, QStringLiteral("PPU-1234:\n"
                                  "  \"60 FPS\":\n"
                                  "    \"Demon's Souls\":\n"
                                  "      BLUS30443:\n"
                                  "        \"01.00\": true\n"
                                  "        \"01.02\": true\n"));
    // The same launch again gives the same text.
    EXPECT_EQ(editPatchConfig(out, {soulsPatch()}, QStringLiteral("BLUS30443"), true), out);
}

// If the game's serial is among the patch's serials, only that serial is written. A serial with no
// versions gets "All". With no serial, or one the patch lacks, every serial is written in key
// order: BLES00932 comes before BLUS30443 though it was listed second.
TEST(PatchConfig, SerialsWrittenForTheGameOrAllInOrder) {
    PS3Patch patch = soulsPatch();
    patch.serials = {{QStringLiteral("BLUS30443"), {QStringLiteral("01.00")}}, {QStringLiteral("BLES00932"), {}}};
    EXPECT_EQ(
        editPatchConfig(QString(), {patch}, QStringLiteral("BLES00932"), true),
        QStringLiteral("PPU-1234:\n  \"60 FPS\":\n    \"Demon's Souls\":\n      BLES00932:\n        \"All\": true\n"));
    const QString all = QStringLiteral("PPU-1234:\n  \"60 FPS\":\n    \"Demon's Souls\":\n"
                                       "      BLES00932:\n        \"All\": true\n"
                                       "      BLUS30443:\n        \"01.00\": true\n");
    EXPECT_EQ(editPatchConfig(QString(), {patch}, std::nullopt, true), all);
    EXPECT_EQ(editPatchConfig(QString(), {patch}, QStringLiteral("BLUS00000"), true), all);
}

// Quotes, backslashes, newlines, carriage returns and control characters are escaped, so the title
// adds no line. Six newlines means six lines: hash, name, title, serial and two versions.
TEST(PatchConfig, StrangeNamesAndTitlesStayOnTheirLines) {
    PS3Patch patch = soulsPatch();
    patch.name = QStringLiteral("60 \"FPS\" \\ fix");
    patch.title = QStringLiteral("Evil\nTitle: \"x\"\r\x01");
    const QString out = editPatchConfig(QString(), {patch}, QStringLiteral("BLUS30443"), true);
    EXPECT_EQ(out.split(QLatin1Char('\n'))[1], QStringLiteral("  \"60 \\\"FPS\\\" \\\\ fix\":"));
    EXPECT_EQ(out.split(QLatin1Char('\n'))[2], QStringLiteral("    \"Evil\\nTitle: \\\"x\\\"\\r\\x01\":"));
    EXPECT_EQ(out.count(QLatin1Char('\n')), 6);
    // Taken out again by its name, escapes and all.
    EXPECT_EQ(editPatchConfig(out, {patch}, QStringLiteral("BLUS30443"), false), QStringLiteral("\n"));
}

// Turning the patch off removes only its "60 FPS" subtree under PPU-1234 and leaves the comment,
// "Skip intro", and the other hash's 60 FPS entry. The two trailing blank lines are dropped too.
TEST(PatchConfig, KeepsTheUsersOtherChoices) {
    const QString before = QStringLiteral("# my patches\n"
                                          "PPU-1234:\n"
                                          "  Skip intro:\n"
                                          "    Demon's Souls:\n"
                                          "      BLUS30443:\n"
                                          "        01.00: true\n"
                                          "  \"60 FPS\":\n"
                                          "    \"Demon's Souls\":\n"
                                          "      BLUS30443:\n"
                                          "        \"01.00\": true\n"
                                          "PPU-7777:\n"
                                          "  \"60 FPS\":\n"
                                          "    Other:\n"
                                          "      BLUS00001:\n"
                                          "        01.00: true\n"
                                          "\n\n");
    const QString off = editPatchConfig(before, {soulsPatch()}, QStringLiteral("BLUS30443"), false);
    EXPECT_EQ(off, QStringLiteral("# my patches\n"
                                  "PPU-1234:\n"
                                  "  Skip intro:\n"
                                  "    Demon's Souls:\n"
                                  "      BLUS30443:\n"
                                  "        01.00: true\n"
                                  "PPU-7777:\n"
                                  "  \"60 FPS\":\n"
                                  "    Other:\n"
                                  "      BLUS00001:\n"
                                  "        01.00: true\n"));
    // Turning it on inserts the entry under the existing PPU-1234 key, after the user's Skip intro
    // entry, with both versions from soulsPatch.
    const QString on = editPatchConfig(off, {soulsPatch()}, QStringLiteral("BLUS30443"), true);
    EXPECT_EQ(on, QStringLiteral("# my patches\n"
                                 "PPU-1234:\n"
                                 "  Skip intro:\n"
                                 "    Demon's Souls:\n"
                                 "      BLUS30443:\n"
                                 "        01.00: true\n"
                                 "  \"60 FPS\":\n"
                                 "    \"Demon's Souls\":\n"
                                 "      BLUS30443:\n"
                                 "        \"01.00\": true\n"
                                 "        \"01.02\": true\n"
                                 "PPU-7777:\n"
                                 "  \"60 FPS\":\n"
                                 "    Other:\n"
                                 "      BLUS00001:\n"
                                 "        01.00: true\n"));
    EXPECT_EQ(editPatchConfig(on, {soulsPatch()}, QStringLiteral("BLUS30443"), true), on);
}

// Two chosen patches with one hash are written under a single hash key. Removing both leaves only
// "\n".
TEST(PatchConfig, TwoPatchesOfOneHashShareTheirKey) {
    PS3Patch second = soulsPatch();
    second.name = QStringLiteral("Unlock FPS");
    const QString out = editPatchConfig(QString(), {soulsPatch(), second}, QStringLiteral("BLUS30443"), true);
    EXPECT_EQ(out.count(QStringLiteral("PPU-1234:")), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("  \"Unlock FPS\":\n")));
    EXPECT_EQ(editPatchConfig(out, {soulsPatch(), second}, QStringLiteral("BLUS30443"), false), QStringLiteral("\n"));
}

// The new entry goes directly after the hash's last line, before the blank lines that separate
// blocks. Enabling and then disabling returns the input exactly.
TEST(PatchConfig, EmptyLinesBetweenBlocksStay) {
    const QString before = QStringLiteral("PPU-1234:\n  Skip intro: {}\n\n\nPPU-7777:\n  x: {}\n");
    const QString on = editPatchConfig(before, {soulsPatch()}, QStringLiteral("BLUS30443"), true);
    EXPECT_TRUE(on.startsWith(QStringLiteral("PPU-1234:\n  Skip intro: {}\n  \"60 FPS\":\n")));
    EXPECT_TRUE(on.contains(QStringLiteral("\"01.02\": true\n\n\nPPU-7777:\n")));
    EXPECT_EQ(editPatchConfig(on, {soulsPatch()}, QStringLiteral("BLUS30443"), true), on);
    EXPECT_EQ(editPatchConfig(on, {soulsPatch()}, QStringLiteral("BLUS30443"), false), before);
}

// Earlier versions wrote a commented hash line as one quoted key; its entries are taken out and
// written again under the bare hash, and the user's entries beside them stay.
TEST(PatchConfig, AKeyHoldingTheHashLinesCommentIsReplaced) {
    // The old quoted key is dropped with its entries. The patch is appended at the end under the
    // bare hash, with the versions from the patch, not the old 01.00 line alone.
    PS3Patch patch = soulsPatch();
    patch.hash = QStringLiteral("PPU-d626d98");
    const QString before = QStringLiteral("\"PPU-d626d98: # kingdom.self\":\n"
                                          "  \"60 FPS\":\n"
                                          "    \"Demon's Souls\":\n"
                                          "      BLUS30443:\n"
                                          "        \"01.00\": true\n"
                                          "PPU-7777: # mine\n"
                                          "  Skip intro: {}\n");
    const QString on = editPatchConfig(before, {patch}, QStringLiteral("BLUS30443"), true);
    EXPECT_EQ(on, QStringLiteral("PPU-7777: # mine\n"
                                 "  Skip intro: {}\n"
                                 "PPU-d626d98:\n"
                                 "  \"60 FPS\":\n"
                                 "    \"Demon's Souls\":\n"
                                 "      BLUS30443:\n"
                                 "        \"01.00\": true\n"
                                 "        \"01.02\": true\n"));
    // A commented key of a chosen hash is the hash's own block.
    patch.hash = QStringLiteral("PPU-7777");
    // An unquoted key followed by a comment is the hash's own block, so the entry is inserted
    // under it and the comment stays.
    EXPECT_TRUE(editPatchConfig(QStringLiteral("PPU-7777: # mine\n  Skip intro: {}\n"), {patch},
                                QStringLiteral("BLUS30443"), true)
                    .startsWith(QStringLiteral("PPU-7777: # mine\n  Skip intro: {}\n  \"60 FPS\":\n")));
}

// Files the editor does not fully understand: the user's lines stay byte for byte and in order, only
// the entries of the enabled patch change, enabling twice changes nothing, and taking the patch out
// after enabling it gives what taking it out at once gives.
TEST(PatchConfig, OddlyLaidOutFilesKeepTheUsersLines) {
    // Minimal odd patch: a hash that is just "SPU-", a title that is a lone apostrophe, and one
    // serial with no versions, so it is written as "All".
    PS3Patch unlock{QStringLiteral("SPU-"),
                    QStringLiteral("Unlock FPS"),
                    QStringLiteral("'"),
                    {{QStringLiteral("U"), {}}},
                    QString()};
    // One row: a layout the editor does not fully parse, the patch, the serial, and lines that
    // must survive.
    struct Case {
        const char* name;
        QString text;
        PS3Patch patch;
        QString serial;
        QStringList kept; // lines that must stay, in this order, whether the patch is enabled or taken out
    };
    // Lines indented by single blanks, beneath a hash line without a colon, so nothing in it is an
    // entry of the patch.
    const QString oneBlank = QStringLiteral("SPU-\n Unlock FPS\n  Games:\n #\n   '\n    U:\n ]\n  Unlock FPS\n");
    const QList<Case> cases{
        // Indented by one blank, with a key that opens nothing ("SPU-" without a colon).
        {"one-blank steps", oneBlank, unlock, QStringLiteral("U"), oneBlank.split(u'\n')},
        // The same below a real key: texts without a colon are no entries of the patch.
        {"texts that are no keys",
         QStringLiteral("SPU-:\n Unlock FPS\n  Games:\n #\n   '\n    U:\n ]\n  Unlock FPS\n"),
         unlock,
         QStringLiteral("U"),
         {QStringLiteral("SPU-:"), QStringLiteral(" Unlock FPS"), QStringLiteral("  Games:"), QStringLiteral(" #"),
          QStringLiteral("   '"), QStringLiteral("    U:"), QStringLiteral(" ]"), QStringLiteral("  Unlock FPS")}},
        // A comment beside the entries, amid the lines of the patch's old entry.
        {"comment amid the old entry",
         QStringLiteral("PPU-1234:\n  \"60 FPS\":\n  # mine\n    Old:\n      BLUS30443:\n        \"01.00\": true\n"
                        "  Skip intro: {}\n"),
         soulsPatch(),
         QStringLiteral("BLUS30443"),
         {QStringLiteral("PPU-1234:"), QStringLiteral("  # mine"), QStringLiteral("  Skip intro: {}")}},
        // An entry less indented than the first: not a mapping this editor changes; a block of its own
        // is written after it.
        {"entry less indented than the first",
         QStringLiteral("PPU-1234:\n    \"60 FPS\":\n      x:\n  \"60 FPS\":\n    y: true\n"),
         soulsPatch(),
         QStringLiteral("BLUS30443"),
         {QStringLiteral("PPU-1234:"), QStringLiteral("    \"60 FPS\":"), QStringLiteral("      x:"),
          QStringLiteral("  \"60 FPS\":"), QStringLiteral("    y: true")}},
        // The patch's name with its value on the line, and a line indented with a tab.
        {"value on the key's line and a tab",
         QStringLiteral("PPU-1234:\n  \"60 FPS\": {}\n\t\"60 FPS\":\n  Skip intro: {}\n"),
         soulsPatch(),
         QStringLiteral("BLUS30443"),
         {QStringLiteral("PPU-1234:"), QStringLiteral("  \"60 FPS\": {}"), QStringLiteral("\t\"60 FPS\":"),
          QStringLiteral("  Skip intro: {}")}},
        // Lines ended by a carriage return.
        {"carriage returns",
         QStringLiteral("PPU-1234:\r\n  \"60 FPS\":\r\n    x: true\r\n"),
         soulsPatch(),
         QStringLiteral("BLUS30443"),
         {QStringLiteral("PPU-1234:\r"), QStringLiteral("  \"60 FPS\":\r"), QStringLiteral("    x: true\r")}},
    };
    // Whether `kept` appears in `text`'s lines in its order.
    auto keeps = [](const QString& text, const QStringList& kept) {
        const QStringList lines = text.split(u'\n');
        qsizetype at = 0;
        for (const QString& line : kept) {
            while (at < lines.size() && lines[at] != line) ++at;
            if (at++ >= lines.size()) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        // Both directions start from the same text, so "off" is the result of removing the patch
        // at once.
        const QString on = editPatchConfig(c.text, {c.patch}, c.serial, true);
        const QString off = editPatchConfig(c.text, {c.patch}, c.serial, false);
        EXPECT_TRUE(keeps(on, c.kept)) << c.name << "\n" << on.toStdString();
        EXPECT_TRUE(keeps(off, c.kept)) << c.name << "\n" << off.toStdString();
        // Enabling twice changes nothing, and removing after enabling gives the same text as
        // removing at once.
        EXPECT_EQ(editPatchConfig(on, {c.patch}, c.serial, true), on) << c.name;
        EXPECT_EQ(editPatchConfig(on, {c.patch}, c.serial, false), off) << c.name;
        const QString entry = QStringLiteral("\"") + c.patch.name + QStringLiteral("\":\n");
        // Enabling adds exactly one quoted name entry beyond what removal leaves.
        EXPECT_EQ(on.count(entry), off.count(entry) + 1) << c.name;
    }
    // The one-blank file is left whole, with the patch written after it.
    EXPECT_EQ(editPatchConfig(oneBlank, {unlock}, QStringLiteral("U"), true),
              oneBlank + QStringLiteral("SPU-:\n  \"Unlock FPS\":\n    \"'\":\n      U:\n        \"All\": true\n"));
}

// ---- patch XML ----------------------------------------------------------------------------------------

TEST(PatchXml, DamagedDocumentsAreRefused) {
    // parseXml refuses each of these: an unclosed element, a DTD declaring an entity, an
    // undeclared entity reference, control bytes inside an attribute name, a control character in
    // text, and two root elements.
    const QList<QByteArray> damaged{
        "<Patch><Metadata Name=\"a\"></Patch>", "<!DOCTYPE Patch [<!ENTITY x \"y\">]><Patch/>",
        "<Patch>&undeclared;</Patch>",          QByteArray("<Patch><Metadata isE\0\x01nabled=\"true\"/></Patch>", 45),
        "<Patch><ID>a\x01</ID></Patch>",        "<Patch/><Second/>",
    };
    for (const QByteArray& bytes : damaged) EXPECT_FALSE(parseXml(bytes)) << bytes.constData();
    // patchTitleIDs gives nullopt when the XML cannot be parsed, and an empty list when it parses
    // with a root other than Patch.
    EXPECT_EQ(patchTitleIDs("<Patch><TitleID><ID>CUSA1</ID></TitleID>"), std::nullopt);
    EXPECT_EQ(patchTitleIDs("<Other><TitleID><ID>CUSA1</ID></TitleID></Other>"), QStringList{});
}

// After setting an attribute and writing the document out, parsing again keeps entity-decoded
// attributes, CDATA as plain text, and the top-level comment. The ID is read with its blanks
// trimmed.
TEST(PatchXml, WritesWhatItReadWithEscapes) {
    auto doc = parseXml(
        "<?xml version=\"1.0\"?><!-- top --><Patch><TitleID><ID> CUSA00001 </ID></TitleID>"
        "<Metadata Name=\"a &amp; &quot;b&quot;&#10;c\" Note=\"&lt;x&gt;\"><![CDATA[raw <data>]]></Metadata></Patch>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->metadata().size(), 1);
    doc->metadata()[0]->setAttribute(QStringLiteral("isEnabled"), QStringLiteral("true"));
    const QByteArray out = serializeXml(*doc);
    const auto again = parseXml(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->metadata()[0]->attribute(QStringLiteral("Name")), QStringLiteral("a & \"b\"\nc"));
    EXPECT_EQ(again->metadata()[0]->attribute(QStringLiteral("isEnabled")), QStringLiteral("true"));
    EXPECT_EQ(again->metadata()[0]->textContent(), QStringLiteral("raw <data>"));
    EXPECT_EQ(patchTitleIDs(out), QStringList{QStringLiteral("CUSA00001")});
    EXPECT_TRUE(out.contains("<!-- top -->"));
}
