/*
 * Tests the text helpers of BuildTexts: labels for the build tool's stage names, duration and
 * time-left strings, the output-language labels, the target picker and 60 FPS rules, the rows and
 * badges shown for a scanned game, and the wording of the last update date. The app language is
 * global, so tests that switch it with setCurrentLanguage set it back to English at the end for
 * the tests that follow. GameRowsTest writes real files in SwitchScanTest's temporary home so
 * their sizes can be read, and UpdateDateTest pins the time zone, clock and system locale.
 */
#include "switchbuild/BuildTexts.h"

#include "BuildFixture.h"
#include "support/ScopedTimeZone.h"
#include "support/SwitchFixtures.h"
#include "support/fakes/FakeSystemLocale.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>
#include <limits>

using namespace quelm;

namespace {

// A stage name is matched by prefix, and the first matching entry wins. "pack DLC" gets its own
// label before the shorter "pack" entry can take it. What follows a shorter prefix is kept in
// parentheses, as with "packing", which gives "(ing)". A name that matches nothing is returned
// unchanged.
TEST(BuildTextsTest, StageNamesTakeTheFirstMatchingLabel) {
    setCurrentLanguage(AppLanguage::english);
    const struct {
        QString name;
        QString label;
    } cases[] = {
        {"survey: code modules 3/7", "Survey: game code (3/7)"},
        {"survey", "Surveying the game"},
        {"survey: something else", "Surveying the game (: something else)"},
        {"pack DLC", "Packing the DLC"},
        {"packing", "Packing the game files (ing)"}, // a prefix, not a word
        {"Mac app \t", "Creating the native app"}, // spaces and tabs trimmed
        {"extract\n", "Extracting the game (\n)"}, // line breaks are not
        {"link", "link"},
        {"mac app", "mac app"}, // case-sensitive
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(buildStageLabel(c.name), c.label) << c.name.toStdString();
    // The label table holds 20 entries.
    EXPECT_EQ(buildStageLabels().size(), 20);

    // In French an unknown name still comes back unchanged, while a known name gets a label other
    // than the English one.
    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(buildStageLabel(QStringLiteral("link")), QStringLiteral("link"));
    EXPECT_NE(buildStageLabel(QStringLiteral("pack DLC")), QStringLiteral("Packing the DLC"));
    setCurrentLanguage(AppLanguage::english);
}

// 59.5 rounds up to 60 and so becomes "1 min 00 s"; -2.5 rounds away from zero to -3; -0.4 gives
// "0 s", not "-0 s". Minutes never roll over into hours: 3600 is 60 min. NaN, infinity and ±1e19
// give empty text, while 9.2e18 still gives text. It splits into 153333333333333333 minutes and 20
// seconds (153333333333333333 × 60 + 20 = 9.2e18).
TEST(BuildTextsTest, DurationsRoundHalvesAwayFromZeroAndHaveNoHourUnit) {
    const struct {
        double seconds;
        QString text;
    } cases[] = {
        {0.4, "0 s"},
        {59.4, "59 s"},
        {59.5, "1 min 00 s"},
        {125, "2 min 05 s"},
        {3600, "60 min 00 s"},
        {-0.4, "0 s"},
        {-2.5, "-3 s"},
        {42, "42 s"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {1e19, ""},
        {-1e19, ""},
        {9.2e18, "153333333333333333 min 20 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(buildTimeText(c.seconds), c.text) << c.seconds;
}

// Exactly one second or less gives no text. 1.5 rounds to 2 and gets the "~" and "left" wording.
// No estimate and an infinite one both give empty text.
TEST(BuildTextsTest, TimeLeftShowsOnlyAboveOneSecond) {
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(timeLeftText(1.0), QString());
    EXPECT_EQ(timeLeftText(1.5), QStringLiteral("~2 s left"));
    EXPECT_EQ(timeLeftText(std::nullopt), QString());
    EXPECT_EQ(timeLeftText(std::numeric_limits<double>::infinity()), QString());
}

// In German only the first entry, whose code is empty, is translated ("Standard (Englisch)");
// every other language keeps its own name.
TEST(BuildTextsTest, OnlyTheDefaultLanguageIsTranslated) {
    setCurrentLanguage(AppLanguage::german);
    QStringList labels;
    for (const BuildLanguage& l : buildLanguages()) labels << buildLanguageLabel(l);
    EXPECT_EQ(labels, (QStringList{"Standard (Englisch)", "Français", "English (UK)", "Español", "Deutsch", "Italiano",
                                   "日本語", "한국어"}));
    EXPECT_EQ(buildLanguages().first().code, QString());
    setCurrentLanguage(AppLanguage::english);
}

// Makes a GameInfo with only the title ID, dump flag and support level set; every other field
// keeps its default.
GameInfo withTitle(std::optional<QString> titleID, bool dump = false, SupportLevel support = SupportLevel::unknown()) {
    GameInfo game;
    game.titleID = std::move(titleID);
    game.isDump = dump;
    game.support = support;
    return game;
}

// The picker stays open with no game or no title ID. It is closed for 04 titles in either letter
// case and for dumps. 60 FPS holds only when the kind is official or custom and its flag is true,
// so an unknown kind with the flag set still gives false.
TEST(BuildTextsTest, TheTargetPickerAndTheBuildWordingFollowTheGame) {
    EXPECT_TRUE(targetPickerEnabled(std::nullopt));
    EXPECT_TRUE(targetPickerEnabled(withTitle(QStringLiteral("0100ABCD00010000"))));
    EXPECT_TRUE(targetPickerEnabled(withTitle(std::nullopt)));
    EXPECT_FALSE(targetPickerEnabled(withTitle(QStringLiteral("0400ABCD00010000"))));
    EXPECT_FALSE(targetPickerEnabled(withTitle(QStringLiteral("04ab0000cd010000"))));
    EXPECT_FALSE(targetPickerEnabled(withTitle(std::nullopt, true)));

    EXPECT_FALSE(buildsAt60FPS(std::nullopt));
    EXPECT_TRUE(buildsAt60FPS(withTitle(std::nullopt, false, SupportLevel::official(true))));
    EXPECT_TRUE(buildsAt60FPS(withTitle(std::nullopt, false, SupportLevel::custom(true))));
    EXPECT_FALSE(buildsAt60FPS(withTitle(std::nullopt, false, SupportLevel::official(false))));
    EXPECT_FALSE(buildsAt60FPS(withTitle(std::nullopt, false, SupportLevel{SupportLevel::Kind::unknown, true})));
}

class GameRowsTest : public test::SwitchScanTest {};

// For a container the zone name is the file name with its extension. The base row shows the
// container's own size, and the update row shows its version both as text and as detail, not a
// size.
TEST_F(GameRowsTest, AContainerShowsItsNameAndTheVersionOfItsUpdate) {
    const QString nup = test::writeFile(home(QStringLiteral("Games/Sky Runner 2.nup")), test::sampleNup());
    const std::optional<GameInfo> game = GameScanner::scanNup(nup, std::nullopt);
    ASSERT_TRUE(game);
    EXPECT_EQ(gameZoneName(*game), QStringLiteral("Sky Runner 2.nup"));
    EXPECT_EQ(gameZoneKind(*game), QStringLiteral("NUP container (base, updates, DLC)"));
    const QList<FileRow> rows = gameFileRows(*game);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text, QStringLiteral("Base game"));
    EXPECT_EQ(rows[0].detail, fileSizeText(nup));
    EXPECT_EQ(rows[1], (FileRow{"arrow.down.circle.fill", "Update v65536", "v65536", true}));
}

// For a dump, each row's detail is the file's folder relative to the dump folder, with a trailing
// slash.
TEST_F(GameRowsTest, ADumpShowsItsFoldersAndThreeFilesTheirSizes) {
    GameInfo dump;
    dump.folder = home(QStringLiteral("Dump"));
    dump.isDump = true;
    dump.files = {
        GameFile{dump.folder + QStringLiteral("/base"), QStringLiteral("0400ABCDEF120000"), 0},
        GameFile{dump.folder + QStringLiteral("/updates/131072"), QStringLiteral("0400ABCDEF120800"), 131072}};
    EXPECT_EQ(gameZoneKind(dump), QStringLiteral("Game folder (base, updates, DLC)"));
    QList<FileRow> rows = gameFileRows(dump);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].detail, QStringLiteral("base/"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("updates/131072/"));

    // The base and update files are written with 2000 and 3000 bytes so their size texts are real.
    // The DLC file is never written; its row shows a count and an empty detail.
    GameInfo files;
    files.folder = home(QStringLiteral("Zelda"));
    const QString base = test::writeFile(files.folder + QStringLiteral("/b.nsp"), QByteArray(2000, 'b'));
    const QString update = test::writeFile(files.folder + QStringLiteral("/u.nsp"), QByteArray(3000, 'u'));
    files.files = {GameFile{base, QStringLiteral("0100000000010000"), 0},
                   GameFile{update, QStringLiteral("0100000000010800"), 65536},
                   GameFile{files.folder + QStringLiteral("/d.nsp"), QStringLiteral("0100000000011001"), std::nullopt}};
    EXPECT_EQ(gameZoneName(files), QStringLiteral("Zelda"));
    EXPECT_EQ(gameZoneKind(files), QStringLiteral("3 game files"));
    rows = gameFileRows(files);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].detail, fileSizeText(base));
    EXPECT_EQ(rows[1], (FileRow{"arrow.down.circle.fill", "Update v65536", fileSizeText(update), true}));
    EXPECT_EQ(rows[2], (FileRow{"plus.circle.fill", "1 DLC", QString(), true}));
}

// With two updates only the higher version, 131072, gets a row, with that file's size. With no
// file ending in 000, a "not found" base row comes first, with a false flag.
TEST_F(GameRowsTest, TheNewestUpdateCountsAndMissingFilesHaveTheirRows) {
    GameInfo game;
    game.folder = home(QStringLiteral("G"));
    game.files = {GameFile{QStringLiteral("/g/u1.nsp"), QStringLiteral("0100000000010800"), 65536},
                  GameFile{QStringLiteral("/g/u2.nsp"), QStringLiteral("0100000000010800"), 131072}};
    QList<FileRow> rows = gameFileRows(game);
    EXPECT_EQ(rows[0], (FileRow{"shippingbox", "Base game not found (file ending in …000)", QString(), false}));
    EXPECT_EQ(rows[1].text, QStringLiteral("Update v131072"));
    EXPECT_EQ(rows[1].detail, fileSizeText(QStringLiteral("/g/u2.nsp"))); // unreadable: zero bytes

    // An update with no version reads as v0.
    game.files = {GameFile{QStringLiteral("/g/u.nsp"), QStringLiteral("0100000000010800"), std::nullopt}};
    EXPECT_EQ(gameFileRows(game)[1].text, QStringLiteral("Update v0"));
    // With only the base, the second row says no update will be used, and its fourth field is
    // empty rather than true or false.
    game.files = {GameFile{QStringLiteral("/g/b.nsp"), QStringLiteral("0100000000010000"), 0}};
    rows = gameFileRows(game);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1],
              (FileRow{"arrow.down.circle", "No update (the base version will be built)", QString(), std::nullopt}));
}

// Official gets "Supported", custom gets amber "Custom profile" and unknown gets red "Not listed".
// The frame-rate badge reads "60 FPS" in blue when the flag is true and "Original FPS" when it is
// false.
TEST(BuildTextsTest, SupportLevelsHaveTheirBadges) {
    setCurrentLanguage(AppLanguage::english);
    const SupportRow official = supportRow(SupportLevel::official(true));
    EXPECT_EQ(official.level.text, QStringLiteral("Supported"));
    EXPECT_EQ(official.frameRate, (BadgeSpec{"60 FPS", Palette::blue()}));
    const SupportRow custom = supportRow(SupportLevel::custom(false));
    EXPECT_EQ(custom.level, (BadgeSpec{"Custom profile", Palette::amber()}));
    EXPECT_EQ(custom.frameRate.text, QStringLiteral("Original FPS"));
    EXPECT_EQ(supportRow(SupportLevel::unknown()).level, (BadgeSpec{"Not listed", Palette::red()}));
    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(supportRow(SupportLevel::official(true)).frameRate.text, QStringLiteral("60 FPS")); // never translated
    setCurrentLanguage(AppLanguage::english);
}

// Members are built in declaration order, so reference must stay above clock, which starts the
// manual scheduler at that instant. The fake locale is put in place as the SystemLocale service
// for the length of each test.
class UpdateDateTest : public test::HomeTest {
protected:
    // Thursday 17 October 2024, 13:04:00 UTC: 15:04 in Paris.
    const Date reference = Date::fromUnixSeconds(1729170240.0);
    test::ScopedTimeZone zone{"Europe/Paris"};
    ScopedManualScheduler clock{reference};
    FakeSystemLocale systemLocale;
    test::ScopedService<SystemLocale> systemLocaleInPlace{systemLocale};
};

// English times put a narrow no-break space (U+202F) before AM/PM. One hour before the reference
// is 14:04 in Paris, the same day, so the time is shown. A full day back is the 16th, so the date
// is shown.
TEST_F(UpdateDateTest, TodayShowsTheTimeAndEarlierDaysTheDate) {
    systemLocale.regionCode = QString();
    const QString nnbsp = QString(QChar(0x202F));
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(nxUpdateDateText(reference.addingSeconds(-3600)), QStringLiteral("at 2:04") + nnbsp + "PM");
    EXPECT_EQ(nxUpdateDateText(reference.addingSeconds(-86400)), QStringLiteral("on Oct 16, 2024"));
    // Just after midnight in Paris, 23:30 the evening before is yesterday.
    clock.scheduler.setNow(Date::fromUnixSeconds(1729204200.0)); // 00:30 on the 18th in Paris
    // 1729200600 is 3600 seconds before the new now, 23:30 on the 17th in Paris, so it counts as
    // an earlier day and shows a date.
    EXPECT_EQ(nxUpdateDateText(Date::fromUnixSeconds(1729200600.0)), QStringLiteral("on Oct 17, 2024"));
    clock.scheduler.setNow(reference);
    // French uses a 24-hour time and a "le" date with an abbreviated month.
    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(nxUpdateDateText(reference), QStringLiteral("à 15:04"));
    EXPECT_EQ(nxUpdateDateText(reference.addingSeconds(-86400)), QStringLiteral("le 16 oct. 2024"));
    setCurrentLanguage(AppLanguage::english);
}

} // namespace
