/*
 * Tests play-session tracking in the library store, driven by the fake clock's scheduler so that
 * each advance fires the timer ticks that fall within it. A session pairs a game with a running
 * application. Each tick credits the seconds since the previous one to the game's total and to the
 * day the tick falls on. An application's end, whichever application it is, runs a tick at once.
 * That tick closes sessions whose application has ended, sets their count and last length, and
 * reports them through sessionEnded into nudge.ended. The statistics tests read play time, dates
 * and favourites already stored in the entries.
 */
#include "PlayingFixture.h"

#include "l10n/Localization.h"
#include "library/PlaySessions.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QTimeZone>

using namespace quelm;
using namespace quelm::test;
using namespace Qt::StringLiterals;

namespace {

class SessionsTest : public PlayingTest {
public:
    // Starts a session for `g` with a new application.
    RunningApp play(const GameEntry& g, const QString& name = u"Emu"_s) {
        // Each call makes a new application, so two games played here can be ended separately.
        RunningApp app = apps.makeApp(name);
        store->sessions().startSession(g.id, app);
        return app;
    }
};

// Built in the system time zone, so midnight and the day keys follow the local calendar whatever
// zone the machine is in.
Date localDate(int y, int m, int d, int h, int min, int s) {
    return Date::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::systemTimeZone()));
}

} // namespace

TEST_F(SessionsTest, FiftySecondsWithTicksAtTwentyAndForty) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    const RunningApp app = play(g);
    EXPECT_TRUE(store->sessions().running().contains(g.id));
    EXPECT_TRUE(store->sessions().timerActive());
    // The ticks at 20 and 40 credit 20 seconds each, so 40 is on record before the application
    // ends.
    clock.scheduler.advance(40);
    EXPECT_DOUBLE_EQ(store->game(g.id)->playSeconds.value_or(0), 40);
    // These ten seconds see no tick; only the termination tick credits them, which brings the
    // total to 50.
    clock.scheduler.advance(10);
    apps.end(app); // the termination notice runs the tick at once
    const GameEntry after = *store->game(g.id);
    EXPECT_DOUBLE_EQ(after.playSeconds.value_or(0), 50);
    EXPECT_EQ(after.sessionCount, 1);
    EXPECT_DOUBLE_EQ(after.lastSessionSeconds.value_or(0), 50);
    EXPECT_TRUE(store->sessions().running().isEmpty());
    EXPECT_TRUE(store->sessions().all().isEmpty());
    EXPECT_FALSE(store->sessions().timerActive());
    ASSERT_EQ(nudge.ended.size(), 1);
    EXPECT_EQ(nudge.ended.first().first, u"Okami"_s);
    EXPECT_DOUBLE_EQ(nudge.ended.first().second, 50);
    // Written to the library file, not only kept in memory.
    store->flush();
    // The file is read on its own here, so the 50 seconds are checked where they were written.
    LibraryFile file(libraryFilePath());
    const auto loaded = file.load();
    ASSERT_EQ(loaded.games.size(), 1);
    EXPECT_DOUBLE_EQ(loaded.games.first().playSeconds.value_or(0), 50);
    // No timer is left behind.
    const qint64 saves = store->saveCount();
    clock.scheduler.advance(100);
    EXPECT_EQ(store->saveCount(), saves);
}

TEST_F(SessionsTest, TickWithoutSessionsChangesAndWritesNothing) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    const qint64 saves = store->saveCount();
    store->sessions().tick();
    // Another application ending runs the tick too, which has nothing to do.
    apps.end(apps.makeApp(u"Calculator"_s));
    EXPECT_EQ(store->saveCount(), saves);
    // The entry still equals the one it was made from, so the empty tick left every field alone.
    EXPECT_EQ(*store->game(g.id), g);
}

TEST_F(SessionsTest, AnyApplicationEndingTicksTheRunningGames) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    play(g);
    clock.scheduler.advance(7);
    apps.end(apps.makeApp(u"Calculator"_s));
    // The Calculator ending credits the game's 7 seconds, but it does not close the session,
    // because the game's own application still runs.
    EXPECT_DOUBLE_EQ(store->game(g.id)->playSeconds.value_or(0), 7);
    EXPECT_TRUE(store->sessions().running().contains(g.id));
    EXPECT_FALSE(store->game(g.id)->sessionCount.has_value());
}

TEST_F(SessionsTest, SessionAcrossMidnightIsCreditedToTheDayOfEachTick) {
    // The session starts 30 seconds before midnight: 20 seconds go to the 14th at 23:59:50, then
    // 20 seconds go to the 15th at 00:00:10. The end at 00:00:15 adds 5 more, which makes 25 on
    // the 15th and 45 in all.
    clock.scheduler.setNow(localDate(2026, 3, 14, 23, 59, 30));
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    const RunningApp app = play(g);
    clock.scheduler.advance(20); // 23:59:50
    clock.scheduler.advance(20); // 00:00:10: the whole interval goes to the new day
    clock.scheduler.advance(5);
    apps.end(app);
    const DailyPlay daily = store->game(g.id)->daily.value_or(DailyPlay());
    EXPECT_DOUBLE_EQ(daily.value(u"2026-03-14"_s), 20);
    EXPECT_DOUBLE_EQ(daily.value(u"2026-03-15"_s), 25);
    EXPECT_DOUBLE_EQ(store->game(g.id)->playSeconds.value_or(0), 45);
}

TEST_F(SessionsTest, TwoGamesAtOnceBothEarnEveryInterval) {
    GameEntry a = game(u"A"_s, u"ps2"_s, u"Games/a.iso"_s);
    GameEntry b = game(u"B"_s, u"ps2"_s, u"Games/b.iso"_s);
    makeStore({a, b});
    const RunningApp appA = play(a);
    clock.scheduler.advance(10);
    const RunningApp appB = play(b);
    // B started at 10, so it earns 10 seconds at the tick at 20 and 20 at the tick at 40, giving
    // 30. A earns the full 40.
    clock.scheduler.advance(30); // ticks at 20 (timer phase kept from the first session) and 40
    EXPECT_DOUBLE_EQ(store->game(a.id)->playSeconds.value_or(0), 40);
    EXPECT_DOUBLE_EQ(store->game(b.id)->playSeconds.value_or(0), 30);
    apps.end(appA);
    EXPECT_EQ(store->sessions().running(), QSet<QUuid>{b.id});
    // The timer keeps running while any session remains.
    EXPECT_TRUE(store->sessions().timerActive());
    apps.end(appB);
    EXPECT_FALSE(store->sessions().timerActive());
}

TEST_F(SessionsTest, GameRemovedDuringItsSessionEarnsNothingButTheSessionCloses) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    const RunningApp app = play(g);
    clock.scheduler.advance(20);
    store->remove(g.id);
    clock.scheduler.advance(20);
    apps.end(app);
    EXPECT_TRUE(store->games().isEmpty());
    EXPECT_TRUE(store->sessions().running().isEmpty());
    // The entry is gone, so no end is reported for it, but the session still leaves the running
    // set.
    EXPECT_TRUE(nudge.ended.isEmpty());
    EXPECT_FALSE(store->sessions().timerActive());
}

TEST_F(SessionsTest, CurrentGameIsTheOneInFrontElseTheLatestStarted) {
    GameEntry a = game(u"A"_s, u"ps2"_s, u"Games/a.iso"_s);
    GameEntry b = game(u"B"_s, u"ps2"_s, u"Games/b.iso"_s);
    makeStore({a, b});
    EXPECT_FALSE(store->sessions().currentGame().has_value());
    const RunningApp appA = play(a);
    clock.scheduler.advance(5);
    const RunningApp appB = play(b);
    ASSERT_TRUE(store->sessions().currentGame().has_value());
    EXPECT_EQ(store->sessions().currentGame()->game.id, b.id); // started last
    // The frontmost application wins over the most recently started one.
    apps.frontmost = appA;
    EXPECT_EQ(store->sessions().currentGame()->game.id, a.id);
    EXPECT_EQ(store->sessions().currentGame()->app, appA);
    // endQuietly ends the application without the termination tick, so the session is still listed
    // but is already passed over.
    apps.endQuietly(appA); // ended, not yet ticked: no longer a candidate
    EXPECT_EQ(store->sessions().currentGame()->game.id, b.id);
    store->remove(b.id);
    // The only live candidate was removed from the library, so there is no current game.
    EXPECT_FALSE(store->sessions().currentGame().has_value());
}

TEST_F(SessionsTest, IsRunningIgnoresAnEndedApplicationBeforeTheTick) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    const RunningApp app = play(g);
    EXPECT_EQ(store->sessions().isRunning(g.id), app);
    apps.endQuietly(app);
    // isRunning asks the application whether it is alive, while running() changes only at the next
    // tick.
    EXPECT_EQ(store->sessions().isRunning(g.id), nullptr);
    EXPECT_TRUE(store->sessions().running().contains(g.id));
}

TEST_F(SessionsTest, ApplicationEndedBeforeItsSessionStartedIsClosedAtOnce) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    RunningApp app = apps.makeApp(u"Emu"_s);
    apps.end(app);
    store->sessions().startSession(g.id, app);
    EXPECT_TRUE(store->sessions().running().isEmpty());
    // The session is counted as soon as it is started, with no tick needed.
    EXPECT_EQ(store->game(g.id)->sessionCount, 1);
}

TEST_F(SessionsTest, MarkStateSavedKeepsAnOldPathWhenNoneIsGiven) {
    GameEntry g = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    makeStore({g});
    store->markStateSaved(g.id, u"/states/1.p2s"_s);
    EXPECT_EQ(store->game(g.id)->statePath, u"/states/1.p2s"_s);
    clock.scheduler.advance(3);
    // No path is given, so the old path stays; the time is still updated, and it differs because 3
    // seconds have passed.
    store->markStateSaved(g.id, std::nullopt);
    EXPECT_EQ(store->game(g.id)->statePath, u"/states/1.p2s"_s);
    EXPECT_EQ(store->game(g.id)->stateSavedAt, quelm::now());
    const qint64 saves = store->saveCount();
    // An unknown game id changes nothing and triggers no save.
    store->markStateSaved(QUuid::createUuid(), u"/x"_s);
    EXPECT_EQ(store->saveCount(), saves);
}

// ---- Statistics --------------------------------------------------------------------------------------------

TEST(DurationText, MinutesAreTruncated) {
    // English is set so the expected texts below are literal.
    setCurrentLanguage(AppLanguage::english);
    // Truncation: 119.9 shows as 1 min, and 3725 (1 h, 2 min, 5 s) shows as 1 h 02 min. Any
    // positive or negative value under a minute shows as "< 1 min", but exactly 0 shows as "0
    // min".
    const std::vector<std::pair<double, const char*>> rows = {
        {-5, "< 1 min"},      {0, "0 min"},
        {59.9, "< 1 min"},    {0.5, "< 1 min"},
        {60, "1 min"},        {119.9, "1 min"},
        {3599, "59 min"},     {3600, "1 h 00 min"},
        {3725, "1 h 02 min"}, {36000 + 59 * 60 + 59, "10 h 59 min"},
    };
    for (const auto& [seconds, text] : rows) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(durationText(seconds), QString::fromUtf8(text));
    }
}

TEST(DurationText, IsTranslated) {
    setCurrentLanguage(AppLanguage::french);
    // The expected texts come from the same localized formats, so the test does not depend on the
    // French wording.
    EXPECT_EQ(durationText(3725), format(localized(u"%ld h %02ld min"_s), 1, 2));
    EXPECT_EQ(durationText(10), localized(u"< 1 min"_s));
    // English is restored for the tests that follow.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(SessionsTest, RecentDaysEndWithToday) {
    clock.scheduler.setNow(localDate(2026, 3, 2, 15, 0, 0));
    EXPECT_TRUE(recentDays(0).isEmpty());
    // 2026 is not a leap year, so seven days ending on March 2 begin on February 24, each at local
    // midnight.
    const QList<Date> days = recentDays(7);
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.last(), localDate(2026, 3, 2, 0, 0, 0));
    EXPECT_EQ(days.first(), localDate(2026, 2, 24, 0, 0, 0));
    EXPECT_EQ(dayKey(days[4]), u"2026-02-28"_s);
}

TEST_F(SessionsTest, Statistics) {
    clock.scheduler.setNow(localDate(2026, 3, 10, 12, 0, 0));
    QList<GameEntry> games;
    for (int i = 0; i < 10; ++i) {
        GameEntry g = game(QStringLiteral("G%1").arg(i), u"ps2"_s, QStringLiteral("Games/%1.iso").arg(i), false);
        g.addedAt = quelm::now().addingSeconds(-86400.0 * (10 - i)); // G9 newest
        games.append(g);
    }
    games[2].playSeconds = 100;
    games[5].playSeconds = 300;
    games[7].playSeconds = 300;
    games[2].daily = DailyPlay{{u"2026-03-10"_s, 60}, {u"2026-03-04"_s, 10}, {u"2026-03-03"_s, 1000}};
    games[5].daily = DailyPlay{{u"2026-03-09"_s, 5}};
    // Three recently played games, one of them a favourite.
    games[1].lastPlayed = quelm::now().addingSeconds(-30);
    games[3].lastPlayed = quelm::now().addingSeconds(-10);
    games[4].lastPlayed = quelm::now().addingSeconds(-20);
    games[4].favorite = true;
    makeStore(games);

    // 100 + 300 + 300; an entry with no play time adds nothing.
    EXPECT_DOUBLE_EQ(store->sessions().totalPlaySeconds(), 700);
    // The week is the seven days March 4 to 10: 60 + 10 + 5 = 75. The 1000 seconds on March 3 fall
    // outside it.
    EXPECT_DOUBLE_EQ(store->sessions().weekPlaySeconds(), 75);
    // G5 and G7 both have 300; G5 comes earlier both in the list and by its addedAt.
    EXPECT_EQ(store->sessions().mostPlayed()->id, games[5].id); // equal maxima: the earlier game

    QList<QUuid> recent;
    for (const GameEntry& g : store->sessions().recentlyPlayed()) recent.append(g.id);
    EXPECT_EQ(recent, (QList<QUuid>{games[3].id, games[4].id, games[1].id}));

    QList<QUuid> hero;
    for (const GameEntry& g : store->sessions().heroGames()) hero.append(g.id);
    // Played games come first, newest play first (G3, G4, G1), followed by the newest added (G9,
    // G8, G7). Being a favourite does not move G4 here.
    EXPECT_EQ(hero, (QList<QUuid>{games[3].id, games[4].id, games[1].id, games[9].id, games[8].id, games[7].id}));
}

TEST_F(SessionsTest, HeroGamesKeepOnlyTheNewestFourOfManyRecentGames) {
    QList<GameEntry> games;
    for (int i = 0; i < 9; ++i) {
        GameEntry g = game(QStringLiteral("G%1").arg(i), u"ps2"_s, QStringLiteral("Games/%1.iso").arg(i), false);
        g.addedAt = quelm::now().addingSeconds(-100.0 * (9 - i));
        if (i < 7) g.lastPlayed = quelm::now().addingSeconds(-10.0 * (i + 1)); // G0 newest play
        games.append(g);
    }
    games[6].favorite = true;
    makeStore(games);
    QList<QUuid> hero;
    for (const GameEntry& g : store->sessions().heroGames()) hero.append(g.id);
    // Of the seven played games only the four newest plays (G0 to G3) stay. G6 is played oldest
    // but is a favourite, so it stays too, and G8 comes in as the newest added. The list here
    // holds six.
    EXPECT_EQ(hero, (QList<QUuid>{games[0].id, games[1].id, games[2].id, games[3].id, games[6].id, games[8].id}));
}

TEST_F(SessionsTest, MostPlayedNeedsPlayTime) {
    GameEntry a = game(u"A"_s, u"ps2"_s, u"Games/a.iso"_s, false);
    GameEntry b = game(u"B"_s, u"ps2"_s, u"Games/b.iso"_s, false);
    b.playSeconds = 0;
    makeStore({a, b});
    // A has no play time and B has exactly zero, so neither is most played.
    EXPECT_FALSE(store->sessions().mostPlayed().has_value());
}
