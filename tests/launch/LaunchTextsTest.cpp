/*
 * Tests the pure text and geometry helpers of LaunchTexts. These cover the launch status priority,
 * the position of the loading-bar segment over time and the first-launch note threshold. They also
 * cover whole elapsed seconds, the animated dots after "Closing", relative saved-state texts under
 * a fixed zone and clock, and the accent colour taken from the console's maker. Most checks are
 * table-driven, with SCOPED_TRACE naming the failing case.
 */
#include "launch/LaunchTexts.h"

#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "support/ScopedTimeZone.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

TEST(LaunchStatusTextTest, TheFirstRuleThatAppliesWins) {
    struct Case {
        std::optional<QString> note;
        bool loading;
        QString engine;
        QString expected;
    };
    // Cases run from highest to lowest priority: a note beats loading, loading beats the engine
    // name, and with no engine the generic text remains.
    const QList<Case> cases{
        {QStringLiteral("Downloading the game from iCloud…"), true, QStringLiteral("PCSX2"),
         QStringLiteral("Downloading the game from iCloud…")},
        {std::nullopt, true, QStringLiteral("PCSX2"), QStringLiteral("Loading the game…")},
        {std::nullopt, false, QStringLiteral("PCSX2"), QStringLiteral("Opening PCSX2…")},
        {std::nullopt, false, QString(), QStringLiteral("Opening the game…")},
    };
    for (const Case& c : cases) {
        LibraryLaunch::Launching launching;
        launching.note = c.note;
        launching.loading = c.loading;
        launching.engine = c.engine;
        EXPECT_EQ(LaunchTexts::statusText(launching), c.expected);
    }
}

TEST(LoadingBarTest, TheSegmentCrossesTheBarEvery1Point4Seconds) {
    const double w = 360;
    // The segment is 0.32 of the bar and travels from -s to w over 1.4 s. With w=360 and s=115.2,
    // 0.7 s gives -s+(w+s)/2 = 122.4, which is 0.34w, and 0.35 s gives (w+s)/4-s = 3.6.
    const double s = 0.32 * w;
    struct Case {
        double time;
        double x;
    };
    for (const Case& c : QList<Case>{{0, -s}, {0.7, 0.34 * w}, {1.4, -s}, {2.1, 0.34 * w}, {0.35, (w + s) / 4 - s}}) {
        SCOPED_TRACE(c.time);
        const auto segment = LaunchTexts::loadingBarSegment(c.time, w);
        EXPECT_NEAR(segment.x, c.x, 1e-9);
        EXPECT_DOUBLE_EQ(segment.width, s);
    }
    // The phase keeps the sign of the time: before the start the segment lies further out of sight.
    EXPECT_LT(LaunchTexts::loadingBarSegment(-0.7, w).x, -s);
}

// Exactly 12.0 does not show the note. Elapsed time is truncated, so 12.99 reads "12 s".
TEST(LaunchProgressTest, TheNoteComesStrictlyAfterTwelveSecondsAndTheSecondsAreWhole) {
    EXPECT_FALSE(LaunchTexts::firstLaunchNoteShown(11.99));
    EXPECT_FALSE(LaunchTexts::firstLaunchNoteShown(12.0));
    EXPECT_TRUE(LaunchTexts::firstLaunchNoteShown(12.001));
    EXPECT_EQ(LaunchTexts::elapsedText(0), QStringLiteral("0 s"));
    EXPECT_EQ(LaunchTexts::elapsedText(12.99), QStringLiteral("12 s"));
}

TEST(ClosingTextTest, DotsCountTheQuarterSecondsAndSpacesKeepTheLength) {
    const QString word = localized(QStringLiteral("Closing"));
    // Adding 0.01 puts each sample just inside its quarter, away from a boundary. The quarter
    // index mod 4 gives zero to three dots, padded with spaces to three characters.
    const double base = 800000000.0; // a multiple of 4 quarter seconds
    const QStringList expected{word + QStringLiteral("   "), word + QStringLiteral(".  "), word + QStringLiteral(".. "),
                               word + QStringLiteral("...")};
    for (int quarter = 0; quarter < 8; ++quarter) {
        SCOPED_TRACE(quarter);
        const QString text = LaunchTexts::closingText(Date::fromSecondsSinceReference(base + quarter * 0.25 + 0.01));
        EXPECT_EQ(text, expected[quarter % 4]);
    }
}

TEST(ClosingTextTest, BeforeTwoThousandOneTheTextKeepsItsLength) {
    // A clock that starts in 1970 gives negative seconds: never more than three spaces.
    const QString word = localized(QStringLiteral("Closing"));
    // Every Unix time here is before the reference date, so the seconds are negative, yet the
    // length stays the word plus three characters.
    for (double unix : {0.0, 0.25, 0.5, 0.75, 123456.3}) {
        const QString text = LaunchTexts::closingText(Date::fromUnixSeconds(unix));
        EXPECT_EQ(text.size(), word.size() + 3) << unix;
        EXPECT_TRUE(text.startsWith(word));
    }
    // -0.25 s is the quarter before 0: three dots.
    EXPECT_EQ(LaunchTexts::closingText(Date::fromSecondsSinceReference(-0.25)), word + QStringLiteral("..."));
}

TEST(ClosingTextTest, TheWordIsTranslatedAndTheDotsFollowIt) {
    // TempHome keeps the language change in a throwaway home. 800000000.25 falls in quarter 1, so
    // one dot and two spaces follow.
    test::TempHome home;
    setCurrentLanguage(AppLanguage::german);
    const QString text = LaunchTexts::closingText(Date::fromSecondsSinceReference(800000000.25));
    EXPECT_EQ(text, localized(QStringLiteral("Closing")) + QStringLiteral(".  "));
    EXPECT_NE(localized(QStringLiteral("Closing")), QStringLiteral("Closing"));
    setCurrentLanguage(AppLanguage::english);
}

class SavedStateTextTest : public test::HomeTest {
protected:
    test::ScopedTimeZone zone{"Europe/Paris"};
    ScopedManualScheduler clock{Date::fromUnixSeconds(1729170240.0)}; // Thursday 17 October 2024, 15:04 in Paris
};

TEST_F(SavedStateTextTest, AMomentAgoAndYesterdayInTheInterfaceLanguage) {
    // No save date gives no text.
    EXPECT_EQ(LaunchTexts::savedStateText(std::nullopt), QString());
    EXPECT_EQ(LaunchTexts::savedStateText(now()), QStringLiteral("Saved now"));
    // Exactly 86400 seconds before the fixed clock falls on the previous calendar day in Paris.
    EXPECT_EQ(LaunchTexts::savedStateText(now().addingSeconds(-86400)), QStringLiteral("Saved yesterday"));
    setCurrentLanguage(AppLanguage::german);
    EXPECT_EQ(LaunchTexts::savedStateText(now().addingSeconds(-86400)),
              localized(QStringLiteral("Saved %@")).replace(QStringLiteral("%@"), QStringLiteral("gestern")));
    setCurrentLanguage(AppLanguage::english);
}

// Passing nullptr as the second argument, ps2 takes Sony's maker colour; an unknown console falls
// back to Palette::blue.
TEST(AccentColorTest, MakerColourElseBlue) {
    GameEntry game;
    game.id = QUuid::createUuid();
    game.consoleID = QStringLiteral("ps2");
    EXPECT_EQ(LaunchTexts::accentColor(game, nullptr), color(Maker::sony));
    game.consoleID = QStringLiteral("no-such-console");
    EXPECT_EQ(LaunchTexts::accentColor(game, nullptr), Palette::blue());
}

} // namespace
