/*
 * Tests the functions behind the profile screen: the display name and avatar letter, the
 * member-since text, console counts and the favourite console, and the 30-day play chart. It also
 * covers how screenshot groups are split between chips and an overflow menu. A manual scheduler
 * pins the current time, so recentDays and the date keys do not depend on when the test runs.
 */
#include "media/ProfileModel.h"

#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeUserAccount.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Fixed clock value fed to the scheduler in the fixture constructor.
constexpr double kNow = 800000000;
constexpr double kDay = 86400;

// playSeconds stays unset unless seconds is positive, so a game can count as having no play at
// all.
GameEntry game(const QString& title, const QString& console, double seconds = 0) {
    GameEntry g = GameEntry::make(title, console, QStringLiteral("/g/") + title);
    if (seconds > 0) g.playSeconds = seconds;
    return g;
}

// A group keyed and titled by the same string, with shots at distinct local paths.
ScreenshotGroup group(const QString& title, int shots) {
    ScreenshotGroup g{title, title, std::nullopt, {}};
    for (int i = 0; i < shots; ++i)
        g.shots << Screenshot{QUrl::fromLocalFile(QStringLiteral("/p/%1 %2.png").arg(title).arg(i)), title, Date{}};
    return g;
}

class ProfileModelTest : public test::HomeTest {
protected:
    // Set before any test body runs, so every call that reads the current date sees kNow.
    ProfileModelTest() { clock.scheduler.setNow(Date::fromSecondsSinceReference(kNow)); }
    ScopedManualScheduler clock;
};

} // namespace

TEST_F(ProfileModelTest, TheDisplayNameIsTheFirstWordElseTheLoginName) {
    struct Case {
        const char* full;
        const char* display;
        const char* letter;
    };
    // The display name is the first space-separated word, and a tab does not end it; a blank name
    // falls back to the given login name. The letter is the name's first character uppercased,
    // kept whole even when it spans several code units, and it may grow longer when uppercased.
    const Case cases[] = {
        {"Ada Lovelace", "Ada", "A"},
        {"   élodie Marie Durand", "élodie", "É"},
        {"\tjean-luc\t Picard ", "jean-luc\t", "J"}, // a tab inside does not split
        {"Tab\tinside name", "Tab\tinside", "T"},
        {"    ", "player", "P"},
        {"", "player", "P"},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD thumbs", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
         "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"e\xCC\x81mile Zola", "e\xCC\x81mile", "E\xCC\x81"},
        {"\xC3\x9F"
         "ach",
         "\xC3\x9F"
         "ach",
         "SS"},
    };
    for (const Case& c : cases) {
        const QString full = QString::fromUtf8(c.full);
        const QString name = profileDisplayName(full, QStringLiteral("player"));
        EXPECT_EQ(name, QString::fromUtf8(c.display)) << c.full;
        EXPECT_EQ(avatarLetter(name), QString::fromUtf8(c.letter)) << c.full;
    }
    // An empty name gives an empty letter.
    EXPECT_EQ(avatarLetter(QString()), QString());

    // From the account the program runs under.
    FakeUserAccount account(QStringLiteral("Grace Brewster Hopper"), QStringLiteral("grace"));
    // With the fake account in place, the no-argument overload reads the full name and the login
    // from UserAccount; a blank full name gives the login.
    test::ScopedService<UserAccount> inPlace{account};
    EXPECT_EQ(profileDisplayName(), QStringLiteral("Grace"));
    account.set(QStringLiteral(" "), QStringLiteral("grace"));
    EXPECT_EQ(profileDisplayName(), QStringLiteral("grace"));
}

TEST_F(ProfileModelTest, MemberSinceIsTheEarliestAdditionInMonthAndYear) {
    // An empty library gives a generic line instead of a date.
    EXPECT_EQ(memberSinceText({}), QStringLiteral("Your Quelm profile"));
    QList<GameEntry> games{game(QStringLiteral("A"), QStringLiteral("ps2")),
                           game(QStringLiteral("B"), QStringLiteral("gba"))};
    games[0].addedAt = Date::fromUnixSeconds(1729170240.0); // 17 October 2024
    games[1].addedAt = Date::fromUnixSeconds(1577880000.0); // 1 January 2020, noon UTC
    // The earliest addedAt wins, whatever the list order.
    EXPECT_EQ(memberSince(games), games[1].addedAt);
    EXPECT_EQ(memberSinceText(games), QStringLiteral("Playing on Quelm since January 2020"));
}

TEST_F(ProfileModelTest, ConsolesCountUnknownIdsAndTheFavouriteNeedsAKnownWinner) {
    QList<GameEntry> games{
        game(QStringLiteral("A"), QStringLiteral("ps2"), 100), game(QStringLiteral("B"), QStringLiteral("gba"), 50),
        game(QStringLiteral("C"), QStringLiteral("zx81"), 10), game(QStringLiteral("D"), QStringLiteral("ps2"))};
    // Three distinct ids: ps2 twice, gba, and zx81, which counts even though it is no known
    // console.
    EXPECT_EQ(consoleCount(games), 3);
    // Play is summed per console: ps2 100 (D has none), gba 50 and zx81 10, so ps2 wins with 100.
    std::optional<FavoriteConsole> fav = favoriteConsole(games);
    ASSERT_TRUE(fav);
    EXPECT_EQ(fav->console.id, QStringLiteral("ps2"));
    EXPECT_EQ(fav->seconds, 100);

    // The unknown console leads: no card, the runner-up is not tried.
    games[2].playSeconds = 500;
    EXPECT_FALSE(favoriteConsole(games));

    // A tie goes to the console met first in library order, every time.
    games[2].playSeconds.reset();
    games[1].playSeconds = 100;
    // ps2 and gba both total 100; ps2 comes first in the list, and repeated calls agree.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(favoriteConsole(games)->console.id, QStringLiteral("ps2"));
    std::swap(games[0], games[1]);
    // Swapping the order hands the tie to gba.
    EXPECT_EQ(favoriteConsole(games)->console.id, QStringLiteral("gba"));

    // No play at all: none.
    for (GameEntry& g : games) g.playSeconds.reset();
    EXPECT_FALSE(favoriteConsole(games));
    EXPECT_EQ(consoleCount({}), 0);
}

TEST_F(ProfileModelTest, TheChartScalesToItsPeakNeverUnderAMinute) {
    const QList<Date> days = recentDays(30);
    auto withDays = [&](std::initializer_list<std::pair<int, double>> entries) {
        GameEntry g = game(QStringLiteral("A"), QStringLiteral("ps2"));
        DailyPlay daily;
        for (const auto& [day, seconds] : entries) daily.insert(dayKey(days[day]), seconds);
        // A day just outside the 30 days counts nowhere.
        daily.insert(dayKey(days[0].addingSeconds(-kDay)), 99999);
        g.daily = daily;
        return g;
    };
    // A single 30-second day: the scale never drops under 60, so its bar is 30 / 60 of the full
    // 104 height, 52.
    ProfileActivity peak30 = profileActivity({withDays({{29, 30}})});
    ASSERT_EQ(peak30.values.size(), 30);
    EXPECT_EQ(peak30.scale, 60);
    EXPECT_DOUBLE_EQ(peak30.barHeight(peak30.values[29]), 52);
    EXPECT_EQ(peak30.barHeight(peak30.values[0]), 0);

    // The 36000-second peak sets the scale and fills the full 104. A one-second day still shows a
    // 5-high bar, and the other game's zero adds nothing.
    ProfileActivity tenHours = profileActivity({withDays({{0, 36000}, {5, 1}}), withDays({{5, 0}})});
    EXPECT_EQ(tenHours.scale, 36000);
    EXPECT_DOUBLE_EQ(tenHours.barHeight(tenHours.values[0]), 104);
    EXPECT_DOUBLE_EQ(tenHours.barHeight(tenHours.values[5]), 5);

    // Two games on the same day add up; play time without daily records is not in the chart.
    GameEntry noDaily = game(QStringLiteral("B"), QStringLiteral("ps2"), 5000);
    // Two 60-second entries on day 10 sum to 120, which becomes the scale; the game with only
    // playSeconds adds nothing to values.
    ProfileActivity both = profileActivity({withDays({{10, 60}}), withDays({{10, 60}}), noDaily});
    EXPECT_EQ(both.values[10], 120);
    EXPECT_EQ(both.scale, 120);
    EXPECT_TRUE(both.helpText(10).endsWith(QStringLiteral(" · 2 min")));
    // An empty library keeps the 60-second minimum scale.
    EXPECT_EQ(profileActivity({}).scale, 60);
}

TEST_F(ProfileModelTest, TheShownGroupFallsBackToTheFirst) {
    const QList<ScreenshotGroup> groups{group(QStringLiteral("A"), 1), group(QStringLiteral("B"), 2)};
    // No chosen group shows the first one, a chosen name picks its index, and an empty list gives
    // none.
    EXPECT_EQ(shownGroupIndex(groups, std::nullopt), 0);
    EXPECT_EQ(shownGroupIndex(groups, QStringLiteral("B")), 1);
    // After a delete emptied the chosen group it is gone from the list: the first one shows.
    EXPECT_EQ(shownGroupIndex({groups[0]}, QStringLiteral("B")), 0);
    EXPECT_EQ(shownGroupIndex({}, QStringLiteral("B")), std::nullopt);
}

TEST_F(ProfileModelTest, TheGroupBarTriesSixFourThreeThenOneChip) {
    // Every chip 100 wide and 12 apart; the menu 150 wide after a gap of 12.
    auto bar = [](int groups) {
        return
            [groups](int chips) { return chips * 100 + std::max(0, chips - 1) * 12 + (chips < groups ? 12 + 150 : 0); };
    };
    struct Case {
        int groups;
        int width;
        int chips;
    };
    // With 7 groups, 6 chips need 600 + 60 + 162 = 822, so 821 falls to 4 (598) and 597 to 3
    // (486); five is never tried, and one chip is the floor even at width 100. Six or fewer groups
    // need no menu.
    const Case cases[] = {
        {5, 10000, 5}, {6, 10000, 6}, {7, 10000, 6}, {7, 822, 6}, {7, 821, 4}, {7, 598, 4},
        {7, 597, 3},   {7, 100, 1},   {2, 10, 1},    {1, 10, 1},  {0, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chippedGroupCount(c.groups, c.width, bar(c.groups)), c.chips) << c.groups << " " << c.width;
}

TEST_F(ProfileModelTest, TheOverflowLabelNamesTheShownGroupOrCountsTheRest) {
    QList<ScreenshotGroup> groups;
    for (int i = 0; i < 7; ++i) groups << group(QStringLiteral("Game %1").arg(i), i + 1);
    // Seven groups with 6 chips leave one for the menu, named with a singular noun; with 4 chips,
    // three remain.
    EXPECT_EQ(overflowLabel(groups, 6, 0), QStringLiteral("1 more game"));
    EXPECT_EQ(overflowLabel(groups, 4, 0), QStringLiteral("3 more games"));
    EXPECT_FALSE(shownInOverflow(7, 6, 0));
    // When the shown group, index 5, has no chip, the label names it instead of counting.
    EXPECT_EQ(overflowLabel(groups, 4, 5), QStringLiteral("Game 5"));
    EXPECT_TRUE(shownInOverflow(7, 4, 5));
    // Widened until the shown group gets a chip: the label counts again.
    EXPECT_EQ(overflowLabel(groups, 6, 5), QStringLiteral("1 more game"));
    // A menu entry is the group's title and its shot count; group 2 holds 3 shots.
    EXPECT_EQ(overflowEntryText(groups[2]), QStringLiteral("Game 2 · 3"));
}
