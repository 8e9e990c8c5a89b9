/*
 * Tests DonationNudge's timing rules on a manual scheduler, with its dates kept in the standard
 * UserDefaults under the test home. A long enough session raises a thanks banner at most once per
 * three days and the banner closes itself 25 seconds later; a home card becomes due from three
 * hours of play until postponed thirty days; an after-build card comes at most every fourteen
 * days; and saying you already donated silences all three. A value under a key that is not a date
 * is treated like a missing key.
 */
#include "settings/DonationNudge.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quelm;

namespace {

// The nudge on virtual time in a fresh home: every date below is relative to the fixed "now".
class DonationNudgeTest : public test::HomeTest {
protected:
    // Every key goes to the standard domain, which under HomeTest is a file in the test home.
    UserDefaults& defaults() { return UserDefaults::standard(); }
    // This is the scheduler's current time, so it moves whenever advance or setNow is called.
    Date start() const { return clock.scheduler.now(); }
    void storeDate(const char* key, Date date) { defaults().set(QString::fromLatin1(key), date.toDateTime()); }
    std::optional<Date> storedDate(const char* key) {
        const auto stored = defaults().date(QString::fromLatin1(key));
        // Gives nullopt when defaults().date yields nothing for the key.
        return stored ? std::optional<Date>(Date::fromDateTime(*stored)) : std::nullopt;
    }
    void advance(double seconds) { clock.scheduler.advance(seconds); }

    // Declared before nudge, so the scheduler is built first and destroyed last.
    ScopedManualScheduler clock;
    DonationNudge nudge;
};

TEST_F(DonationNudgeTest, OnlyASessionOfHalfAnHourOrMoreRaisesTheBanner) {
    // 1800 s is the boundary and raises; 1799.9 does not; NaN fails every comparison and raises
    // nothing; infinity raises; a negative length does not.
    const struct {
        double seconds;
        bool raised;
    } cases[] = {
        {1800, true},
        {1799.9, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), true},
        {-5000, false},
    };
    for (const auto& c : cases) {
        // Clearing the last-banner date and the banner keeps one case's three-day rule from
        // blocking the next.
        defaults().remove(QString::fromLatin1(DonationNudge::kBannerLastKey));
        nudge.setThanks(std::nullopt);
        nudge.sessionEnded(QStringLiteral("Ico"), c.seconds);
        EXPECT_EQ(nudge.thanks().has_value(), c.raised) << c.seconds;
        EXPECT_EQ(storedDate(DonationNudge::kBannerLastKey).has_value(), c.raised) << c.seconds;
        if (c.raised) {
            // The banner carries the title and the exact seconds passed in.
            EXPECT_EQ(*nudge.thanks(), (DonationNudge::Thanks{QStringLiteral("Ico"), c.seconds}));
        }
    }
}

TEST_F(DonationNudgeTest, ABannerWaitsThreeDaysAfterTheLastOne) {
    // 259200 s is three days, 3 × 86400; a date in the future blocks the banner just like a recent
    // one.
    const struct {
        const char* what;
        std::optional<double> lastAgo; // seconds before now; none: a text under the key
        bool raised;
    } cases[] = {
        {"exactly three days", 259200, true},
        {"a second short", 259199, false},
        {"a date in the future", -10, false},
        {"a text under the key", std::nullopt, true},
    };
    for (const auto& c : cases) {
        nudge.setThanks(std::nullopt);
        // Each case overwrites the key rather than removing it first.
        if (c.lastAgo)
            storeDate(DonationNudge::kBannerLastKey, start().addingSeconds(-*c.lastAgo));
        else
            defaults().set(QString::fromLatin1(DonationNudge::kBannerLastKey), QStringLiteral("yesterday"));
        nudge.sessionEnded(QStringLiteral("Okami"), 4000);
        EXPECT_EQ(nudge.thanks().has_value(), c.raised) << c.what;
        // When raised, the stored date becomes now; otherwise the old date stays, the future one
        // included; in the text case raised is true, so lastAgo is never dereferenced.
        const Date expected = c.raised ? start() : start().addingSeconds(-*c.lastAgo);
        EXPECT_EQ(storedDate(DonationNudge::kBannerLastKey), expected) << c.what;
    }
}

TEST_F(DonationNudgeTest, TheBannerLeavesAfterTwentyFiveSecondsOnlyWhileItIsTheSameRecord) {
    QSignalSpy changes(&nudge, &DonationNudge::thanksChanged);
    nudge.sessionEnded(QStringLiteral("Ico"), 2000);
    // A second long session 10 s later raises nothing (three-day rule); the first banner keeps its life.
    advance(10);
    nudge.sessionEnded(QStringLiteral("Rez"), 5000);
    EXPECT_EQ(nudge.thanks()->title, QStringLiteral("Ico"));
    // 10 + 14.9 = 24.9 s after the first banner it is still up; 0.1 s more reaches 25 s and it
    // closes, giving two signals in all, since the Rez session emitted none.
    advance(14.9);
    EXPECT_TRUE(nudge.thanks());
    advance(0.1);
    EXPECT_FALSE(nudge.thanks());
    EXPECT_EQ(changes.count(), 2);

    // Closed early: the pending step finds nothing and leaves it closed.
    advance(DonationNudge::kBannerInterval);
    // Advancing a full interval lets the three-day rule pass again.
    nudge.sessionEnded(QStringLiteral("Ico"), 2000);
    nudge.setThanks(std::nullopt);
    advance(30);
    EXPECT_FALSE(nudge.thanks());

    // Replaced by another record: the step leaves the new one alone.
    advance(DonationNudge::kBannerInterval);
    nudge.sessionEnded(QStringLiteral("Ico"), 2000);
    // Same title but 2001 seconds makes a different record, so the pending step leaves it in
    // place.
    nudge.setThanks(DonationNudge::Thanks{QStringLiteral("Ico"), 2001});
    advance(30);
    ASSERT_TRUE(nudge.thanks());
    EXPECT_EQ(nudge.thanks()->seconds, 2001);
}

TEST_F(DonationNudgeTest, TheHomeCardIsDueFromThreeHoursOfPlayUntilItIsPostponed) {
    const struct {
        const char* what;
        double played;
        std::optional<double> nextIn; // seconds from now; none: no key
        bool textUnderKey;
        bool due;
    } cases[] = {
        {"under three hours", 10799, std::nullopt, false, false},
        {"exactly three hours", 10800, std::nullopt, false, true},
        {"due again now", 20000, 0, false, true},
        {"due again in a second", 20000, 1, false, false},
        {"a text under the key", 20000, std::nullopt, true, true},
        {"play time not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        defaults().remove(QString::fromLatin1(DonationNudge::kCardNextKey));
        if (c.nextIn) storeDate(DonationNudge::kCardNextKey, start().addingSeconds(*c.nextIn));
        if (c.textUnderKey) defaults().set(QString::fromLatin1(DonationNudge::kCardNextKey), QStringLiteral("soon"));
        EXPECT_EQ(nudge.homeCardDue(c.played), c.due) << c.what;
    }
}

TEST_F(DonationNudgeTest, PostponingTheHomeCardBringsItBackThirtyDaysLaterExactly) {
    QSignalSpy ticks(&nudge, &DonationNudge::cardTickChanged);
    nudge.postponeHomeCard();
    // 2592000 s is 30 × 86400; postponing also raises cardTick from 0 to 1 with one signal.
    EXPECT_EQ(storedDate(DonationNudge::kCardNextKey), start().addingSeconds(2592000));
    EXPECT_EQ(nudge.cardTick(), 1);
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_FALSE(nudge.homeCardDue(20000));
    clock.scheduler.setNow(start().addingSeconds(2591999));
    EXPECT_FALSE(nudge.homeCardDue(20000));
    // start() reads the scheduler's current time, so this lands at 2591999 + 1 = 2592000 s after
    // postponing, exactly the stored date, which counts as due.
    clock.scheduler.setNow(start().addingSeconds(1));
    EXPECT_TRUE(nudge.homeCardDue(20000));
}

TEST_F(DonationNudgeTest, TheAfterBuildCardComesAtMostOnceEveryFourteenDays) {
    const struct {
        const char* what;
        std::optional<double> lastAgo;
        bool textUnderKey;
        bool due;
    } cases[] = {
        {"never shown", std::nullopt, false, true},           {"exactly 14 days ago", 1209600, false, true},
        {"a second short of 14 days", 1209599, false, false}, {"a date in the future", -60, false, false},
        {"a text under the key", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        defaults().remove(QString::fromLatin1(DonationNudge::kBuildLastKey));
        if (c.lastAgo) storeDate(DonationNudge::kBuildLastKey, start().addingSeconds(-*c.lastAgo));
        if (c.textUnderKey) defaults().set(QString::fromLatin1(DonationNudge::kBuildLastKey), 12);
        EXPECT_EQ(nudge.afterBuildCardDue(), c.due) << c.what;
    }
    nudge.afterBuildCardShown();
    // Showing the card records now, so it is not due again right away.
    EXPECT_EQ(storedDate(DonationNudge::kBuildLastKey), start());
    EXPECT_FALSE(nudge.afterBuildCardDue());
}

TEST_F(DonationNudgeTest, SayingYouAlreadyDonatedEndsEveryPrompt) {
    nudge.sessionEnded(QStringLiteral("Ico"), 2000);
    ASSERT_TRUE(nudge.thanks());
    // Besides closing the banner, this bumps cardTick to 1 and stores the flag under
    // kAlreadyGivenKey.
    nudge.alreadyDonated();
    EXPECT_FALSE(nudge.thanks());
    EXPECT_EQ(nudge.cardTick(), 1);
    EXPECT_TRUE(defaults().boolValue(QString::fromLatin1(DonationNudge::kAlreadyGivenKey)));

    advance(DonationNudge::kBannerInterval * 2);
    nudge.sessionEnded(QStringLiteral("Okami"), 1e6);
    EXPECT_FALSE(nudge.thanks());
    // After two intervals a banner would be allowed again, yet a huge session raises none, and no
    // banner date later than start is recorded.
    EXPECT_FALSE(storedDate(DonationNudge::kBannerLastKey) > start());
    EXPECT_FALSE(nudge.homeCardDue(1e6));
    EXPECT_FALSE(nudge.afterBuildCardDue());
}

} // namespace
