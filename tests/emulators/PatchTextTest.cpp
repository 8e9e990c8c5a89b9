#include "emulators/PatchText.h"
#include "emulators/PatchXml.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::FPSPatch;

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
    for (const auto& [text, expected] : cases) EXPECT_EQ(mentions60FPS(QString::fromUtf8(text)), expected) << text;
}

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
    for (const auto& [in, out] : cases) EXPECT_EQ(yamlScalar(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Serials, OnlyFourCapitalsAndFiveDigits) {
    for (const char* good : {"BLUS30443", "CUSA00001", "NPEB01234"})
        EXPECT_TRUE(isSerial(QString::fromUtf8(good))) << good;
    for (const char* bad :
         {"", "blus30443", "BLUS3044", "BLUS304430", "../../x", "CUSA0000/", "BLU530443", "ＢLUS30443"})
        EXPECT_FALSE(isSerial(QString::fromUtf8(bad))) << bad;
}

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

// ---- patch.yml --------------------------------------------------------------------------------------

namespace {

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

TEST(PS3PatchList, SecondPassChoosesSixtyFPSPatchesWithAnchors) {
    const auto entries = parsePS3PatchList(QString::fromUtf8(kPatchList));
    QStringList seen;
    for (const auto& e : entries) seen << e.hash + QLatin1Char('/') + e.name;
    // Skip intro and 30 FPS lock are not 60 FPS patches; the block after "Version: 1.3" has no hash;
    // the tab-indented key counts as a top-level line (indentation 0).
    EXPECT_EQ(seen.join(QLatin1Char('|')),
              QStringLiteral("PPU-1234/60 FPS|SPU-9999/Unlock FPS|PPU-5555/60 FPS|PPU-tab/60 FPS"));

    const PS3PatchEntry& souls = entries[0];
    EXPECT_EQ(souls.serials.value(QStringLiteral("BLUS30443")),
              (QStringList{QStringLiteral("01.00"), QStringLiteral("01.02")}));
    EXPECT_EQ(souls.serials.value(QStringLiteral("BLES00932")), QStringList{QStringLiteral("01.00")});
    EXPECT_TRUE(souls.serials.contains(QStringLiteral("BCAS20071")));
    EXPECT_TRUE(souls.serials.value(QStringLiteral("BCAS20071")).isEmpty());
    EXPECT_EQ(souls.titles.value(QStringLiteral("BCAS20071")), QStringLiteral("Demon's Souls (Asia)"));
    EXPECT_EQ(souls.notes, QStringLiteral("Set the Vblank Rate to 240 Hz."));

    const PS3PatchEntry& tokyo = entries[1];
    EXPECT_EQ(tokyo.serials.keys(), QStringList{QStringLiteral("NPUA80523")}); // a line without a colon gives nothing
    EXPECT_EQ(tokyo.titles.value(QStringLiteral("NPUA80523")), QStringLiteral("Tokyo 'Jungle'"));
    EXPECT_EQ(tokyo.notes, QStringLiteral("Plain note"));
}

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
    EXPECT_TRUE(choosePS3Patches(entries, QStringLiteral("BLUS00000"), QStringLiteral("Unknown")).isEmpty());
    EXPECT_TRUE(choosePS3Patches(entries, std::nullopt, QStringLiteral("Orphan")).isEmpty());
}

// ---- patch_config.yml ---------------------------------------------------------------------------------

namespace {

PS3Patch soulsPatch() {
    return PS3Patch{QStringLiteral("PPU-1234"),
                    QStringLiteral("60 FPS"),
                    QStringLiteral("Demon's Souls"),
                    {{QStringLiteral("BLUS30443"), {QStringLiteral("01.00"), QStringLiteral("01.02")}}},
                    QString()};
}

} // namespace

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

TEST(PatchConfig, TwoPatchesOfOneHashShareTheirKey) {
    PS3Patch second = soulsPatch();
    second.name = QStringLiteral("Unlock FPS");
    const QString out = editPatchConfig(QString(), {soulsPatch(), second}, QStringLiteral("BLUS30443"), true);
    EXPECT_EQ(out.count(QStringLiteral("PPU-1234:")), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("  \"Unlock FPS\":\n")));
    EXPECT_EQ(editPatchConfig(out, {soulsPatch(), second}, QStringLiteral("BLUS30443"), false), QStringLiteral("\n"));
}

TEST(PatchConfig, EmptyLinesBetweenBlocksStay) {
    const QString before = QStringLiteral("PPU-1234:\n  Skip intro: {}\n\n\nPPU-7777:\n  x: {}\n");
    const QString on = editPatchConfig(before, {soulsPatch()}, QStringLiteral("BLUS30443"), true);
    EXPECT_TRUE(on.startsWith(QStringLiteral("PPU-1234:\n  Skip intro: {}\n  \"60 FPS\":\n")));
    EXPECT_TRUE(on.contains(QStringLiteral("\"01.02\": true\n\n\nPPU-7777:\n")));
    EXPECT_EQ(editPatchConfig(on, {soulsPatch()}, QStringLiteral("BLUS30443"), true), on);
    EXPECT_EQ(editPatchConfig(on, {soulsPatch()}, QStringLiteral("BLUS30443"), false), before);
}

// ---- patch XML ----------------------------------------------------------------------------------------

TEST(PatchXml, DamagedDocumentsAreRefused) {
    const QList<QByteArray> damaged{
        "<Patch><Metadata Name=\"a\"></Patch>", "<!DOCTYPE Patch [<!ENTITY x \"y\">]><Patch/>",
        "<Patch>&undeclared;</Patch>",          QByteArray("<Patch><Metadata isE\0\x01nabled=\"true\"/></Patch>", 45),
        "<Patch><ID>a\x01</ID></Patch>",        "<Patch/><Second/>",
    };
    for (const QByteArray& bytes : damaged) EXPECT_FALSE(parseXml(bytes)) << bytes.constData();
    EXPECT_EQ(patchTitleIDs("<Patch><TitleID><ID>CUSA1</ID></TitleID>"), std::nullopt);
    EXPECT_EQ(patchTitleIDs("<Other><TitleID><ID>CUSA1</ID></TitleID></Other>"), QStringList{});
}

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
