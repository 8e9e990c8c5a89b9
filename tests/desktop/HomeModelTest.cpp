/*
 * Checks the Home screen model: the shelves and totals derived from a LibraryStore, the hero's
 * status line, tags and accent, and the hero carousel's paging, timer, sleep handling and glow.
 * The fixture pins the clock at kNow and waits until the store has finished loading, so each
 * setGames call acts on a settled library. Carousel tests move time by advancing the
 * ManualScheduler in seconds and observe the glow written into an AppState. The last two tests
 * check that homeLists gives, in one pass, the same hero, shelves and totals as the separate
 * functions. They also check that a shelf refers to places in the library rather than holding
 * copies of the games.
 */
#include "desktop/HomeModel.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// kNow is the fixed "now" in seconds since the reference date, and kDay is one day in seconds.
constexpr double kNow = 800000000;
constexpr double kDay = 86400;

// The path is built from the title, so two games with the same title also share a path.
GameEntry game(const QString& title, const QString& console = QStringLiteral("ps2")) {
    return GameEntry::make(title, console, QStringLiteral("/g/") + title);
}

QStringList titles(const QList<GameEntry>& games) {
    QStringList out;
    for (const GameEntry& g : games) out << g.title.toString();
    return out;
}
// A GamePlaces is turned into a list first, so titles can be read the same way as from plain
// entries.
QStringList titles(const GamePlaces& games) { return titles(games.toList()); }

// Titles are zero-padded to two digits so "Game 02" sorts before "Game 10". addedAt rises with the
// index: with count 3, Game 01 was added 3 days ago and Game 03 1 day ago.
QList<GameEntry> numbered(int count, const QString& prefix = QStringLiteral("Game ")) {
    QList<GameEntry> out;
    for (int i = 0; i < count; ++i) {
        GameEntry g = game(prefix + QString::number(i + 1).rightJustified(2, QLatin1Char('0')));
        g.addedAt = Date::fromSecondsSinceReference(kNow - (count - i) * kDay);
        out << g;
    }
    return out;
}

class HomeModelTest : public test::HomeTest {
protected:
    // waitUntil polls until library.loading() turns false, so tests never set games on a store
    // that is still loading.
    HomeModelTest() {
        clock.scheduler.setNow(Date::fromSecondsSinceReference(kNow));
        test::waitUntil([&] { return !library.loading(); });
    }
    QList<HomeShelf> shelves() { return homeShelves(library); }
    QStringList shelfTitles() {
        QStringList out;
        for (const HomeShelf& s : shelves()) out << s.title;
        return out;
    }
    // The shelves are kept in shelves_ so the returned pointer stays valid until the next call. It
    // returns nullptr when no shelf of that kind exists.
    const HomeShelf* shelf(HomeShelfKind kind) {
        shelves_ = shelves();
        for (const HomeShelf& s : shelves_)
            if (s.kind == kind) return &s;
        return nullptr;
    }

    ScopedManualScheduler clock;
    LibraryStore library{LibraryStore::Environment{}};
    // This is the storage behind the pointers that shelf() returns; each call to shelf() replaces
    // it.
    QList<HomeShelf> shelves_;
};

} // namespace

// An empty library gives no shelves, and homeTotals returns an empty optional rather than zero
// totals.
TEST_F(HomeModelTest, AnEmptyLibraryHasNoShelfAndNoTotals) {
    EXPECT_TRUE(shelves().isEmpty());
    EXPECT_FALSE(homeTotals(library));
}

// "Your games" is the fallback shelf. A single favourite replaces it with Favorites, and a single
// played game replaces it with Continue playing.
TEST_F(HomeModelTest, YourGamesOnlyWhileNothingWasPlayedAndNothingIsAFavourite) {
    library.setGames(numbered(13));
    ASSERT_EQ(shelfTitles(), QStringList{QStringLiteral("Your games")});
    // Cut to the first 12 in library order from 13 games on; 12 stay 12.
    EXPECT_EQ(titles(shelf(HomeShelfKind::yourGames)->games), titles(numbered(12)));
    library.setGames(numbered(12));
    EXPECT_EQ(shelf(HomeShelfKind::yourGames)->games.size(), 12);

    QList<GameEntry> games = numbered(12);
    games[5].favorite = true;
    library.setGames(games);
    EXPECT_EQ(shelfTitles(), QStringList{QStringLiteral("♥ Favorites")});

    games[5].favorite = false;
    games[7].lastPlayed = Date::fromSecondsSinceReference(kNow - 60);
    library.setGames(games);
    EXPECT_EQ(shelfTitles(), QStringList{QStringLiteral("Continue playing")});
}

// The run is repeated with 12 and 13 played games. Game i was played i minutes before now, so Game
// 01 is the newest. Every game is a favourite and in the backlog, except Game 20 (playing) and
// Game 19 (completed).
TEST_F(HomeModelTest, ContinuePlayingIsCutFromThirteenTheOtherShelvesNever) {
    for (const int played : {12, 13}) {
        QList<GameEntry> games = numbered(20);
        for (int i = 0; i < played; ++i) games[i].lastPlayed = Date::fromSecondsSinceReference(kNow - i * 60);
        for (GameEntry& g : games) {
            g.favorite = true;
            g.status = GameStatus::backlog;
        }
        games[19].status = GameStatus::playing;
        games[18].status = GameStatus::completed;
        library.setGames(games);
        // The shelves appear in the fixed order Continue playing, Favorites, To finish.
        EXPECT_EQ(shelfTitles(), (QStringList{QStringLiteral("Continue playing"), QStringLiteral("♥ Favorites"),
                                              QStringLiteral("To finish")}));
        const HomeShelf* recent = shelf(HomeShelfKind::continuePlaying);
        ASSERT_TRUE(recent);
        EXPECT_EQ(recent->games.size(), 12) << played;
        // The 12 played last, newest first.
        EXPECT_EQ(recent->games.at(0)->title, QStringLiteral("Game 01"));
        EXPECT_EQ(recent->games.at(11)->title, QStringLiteral("Game 12"));
        // Favorites is not cut: all 20 favourite games are on it, well past twelve.
        EXPECT_EQ(shelf(HomeShelfKind::favorites)->games.size(), 20);
        // Playing and completed games are never on "To finish"; the rest in library order.
        const QList<GameEntry> toFinish = shelf(HomeShelfKind::toFinish)->games.toList();
        EXPECT_EQ(toFinish.size(), 18);
        EXPECT_EQ(titles(toFinish), titles(games.mid(0, 18)));
    }
}

// Each case puts the seconds on Game 02 both as total play time and as today's daily entry, so the
// week and total texts must match.
TEST_F(HomeModelTest, TotalsTellDurationsInWholeMinutesAndTheMostPlayedTitle) {
    struct Case {
        double seconds;
        QString text;
    };
    // Durations are floored to whole minutes. Anything between 0 and 60 s shows as "< 1 min", and
    // hours show zero-padded minutes: 90061 s is 25 h 1 min 1 s, which gives "25 h 01 min".
    const Case cases[] = {
        {0, QStringLiteral("0 min")},
        {59, QStringLiteral("< 1 min")},
        {3599, QStringLiteral("59 min")},
        {3600, QStringLiteral("1 h 00 min")},
        {3600 * 25 + 61, QStringLiteral("25 h 01 min")},
    };
    for (const Case& c : cases) {
        QList<GameEntry> games = numbered(3);
        games[1].playSeconds = c.seconds;
        games[1].daily = DailyPlay{{dayKey(quelm::now()), c.seconds}};
        library.setGames(games);
        const std::optional<HomeTotals> totals = homeTotals(library);
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->total, c.text) << c.seconds;
        EXPECT_EQ(totals->week, c.text) << c.seconds;
        EXPECT_EQ(totals->games, QStringLiteral("3"));
        // With zero seconds played no game is most played, so the placeholder dash is shown.
        EXPECT_EQ(totals->mostPlayed, c.seconds > 0 ? QStringLiteral("Game 02") : QStringLiteral("—"));
    }
    // The game count in plain digits, without grouping.
    library.setGames(numbered(1234));
    EXPECT_EQ(homeTotals(library)->games, QStringLiteral("1234"));
}

// A game never played shows "Ready to play". 45 s is under a minute, so only the last-played part
// shows. 7200 s adds "2 h 00 min played" before it. Play time with no date shows the time alone.
TEST_F(HomeModelTest, HeroStatusLinesAndTags) {
    GameEntry fresh = game(QStringLiteral("Fresh"));
    EXPECT_EQ(heroStatusLine(fresh), QStringLiteral("Ready to play"));

    GameEntry short45 = fresh;
    short45.playSeconds = 45;
    short45.lastPlayed = Date::fromSecondsSinceReference(kNow - kDay);
    EXPECT_EQ(heroStatusLine(short45), QStringLiteral("Last played yesterday"));

    GameEntry long2h = short45;
    long2h.playSeconds = 7200;
    EXPECT_EQ(heroStatusLine(long2h), QStringLiteral("2 h 00 min played · Last played yesterday"));

    GameEntry noDate = fresh;
    noDate.playSeconds = 60;
    EXPECT_EQ(heroStatusLine(noDate), QStringLiteral("1 min played"));

    struct Case {
        QString console;
        QString path;
        bool fps60;
        bool favorite;
        bool consoleTag, fpsTag;
    };
    // Only catalog consoles get a console tag, "native" included and zx81 excluded. The 60 fps tag
    // needs the setting on and a path that is not a ".app". The favourite tag mirrors the flag.
    const Case cases[] = {
        {QStringLiteral("ps3"), QStringLiteral("/g/a.iso"), true, false, true, true},
        {QStringLiteral("ps3"), QStringLiteral("/g/a.iso"), false, true, true, false},
        {QStringLiteral("ps3"), QStringLiteral("/Applications/A.app"), true, false, true, false},
        {QStringLiteral("native"), QStringLiteral("/Applications/A.app"), true, false, true, false},
        {QStringLiteral("zx81"), QStringLiteral("/g/a.tap"), true, true, false, false},
    };
    for (const Case& c : cases) {
        GameEntry g = GameEntry::make(QStringLiteral("T"), c.console, c.path);
        GameSettings settings;
        settings.fps60 = c.fps60;
        g.settings = settings;
        g.favorite = c.favorite;
        const HeroTags tags = heroTags(g);
        EXPECT_EQ(tags.console.has_value(), c.consoleTag) << c.console.toStdString();
        EXPECT_EQ(tags.fps60, c.fpsTag) << c.console.toStdString() << c.path.toStdString();
        EXPECT_EQ(tags.favorite, c.favorite);
    }
    // An unknown console gets the blue accent; a known one its maker's colour.
    EXPECT_EQ(heroAccent(GameEntry::make(QStringLiteral("T"), QStringLiteral("zx81"), QStringLiteral("/t"))),
              Palette::blue());
    EXPECT_EQ(heroAccent(GameEntry::make(QStringLiteral("T"), QStringLiteral("ps2"), QStringLiteral("/t"))),
              color(Maker::sony));
}

// Paging wraps in both directions, and each page change writes that page's accent into the state's
// glow: page 5 (zx81) blue, page 0 (gc) Nintendo, page 1 (ps2) Sony.
TEST_F(HomeModelTest, TheCarouselWrapsAdvancesPausesUnderThePointerAndClamps) {
    AppState state;
    HeroCarouselModel carousel(&state);
    QList<GameEntry> pages = numbered(6);
    pages[0].consoleID = QStringLiteral("gc"); // Nintendo
    pages[5].consoleID = QStringLiteral("zx81"); // unknown: blue
    carousel.setGames(pages);
    carousel.startTimer();
    EXPECT_EQ(carousel.index(), 0);

    carousel.previous();
    EXPECT_EQ(carousel.index(), 5);
    EXPECT_EQ(state.glow(), Palette::blue());
    carousel.next();
    EXPECT_EQ(carousel.index(), 0);
    EXPECT_EQ(state.glow(), color(Maker::nintendo));

    // Every 7 s without the pointer, one page on.
    clock.scheduler.advance(6.9);
    EXPECT_EQ(carousel.index(), 0);
    clock.scheduler.advance(0.2);
    EXPECT_EQ(carousel.index(), 1);
    EXPECT_EQ(state.glow(), color(Maker::sony));
    // Under the pointer the timer runs but the page stays; the next tick after it leaves advances.
    carousel.setHover(true);
    // Two full intervals pass under the pointer without moving the page.
    clock.scheduler.advance(14);
    EXPECT_EQ(carousel.index(), 1);
    carousel.setHover(false);
    clock.scheduler.advance(7);
    EXPECT_EQ(carousel.index(), 2);

    // The list shrinks under the shown page: page 0, the glow untouched.
    carousel.select(5);
    state.setGlow(Qt::red);
    // Index 5 is past the end of four games, so the carousel falls back to page 0 rather than to
    // the last page.
    carousel.setGames(pages.mid(0, 4));
    EXPECT_EQ(carousel.index(), 0);
    EXPECT_EQ(state.glow(), QColor(Qt::red));
    // A change that keeps the count keeps the page.
    carousel.select(3);
    // The games change but the count is still 4, so index 3 stays valid and is kept.
    carousel.setGames(pages.mid(1, 4));
    EXPECT_EQ(carousel.index(), 3);
}

// A single page stays at index 0 through ten intervals.
TEST_F(HomeModelTest, OnePageNeverMovesAndTheFirstGivenListNeverClamps) {
    AppState state;
    HeroCarouselModel carousel(&state);
    carousel.setGames(numbered(1));
    carousel.startTimer();
    clock.scheduler.advance(70);
    EXPECT_EQ(carousel.index(), 0);
    // Between a shrink and the clamp the page drawn is never past the end.
    HeroCarouselModel other(&state);
    other.setGames(numbered(3));
    other.select(2);
    EXPECT_EQ(other.shownIndex(), 2);
    EXPECT_TRUE(other.timerRunning() == false);
}

// Falling asleep before startTimer means the timer is held back rather than started: 30 s pass
// with no page change.
TEST_F(HomeModelTest, AsleepNoTimerRunsAndWakingCountsAFreshInterval) {
    AppState state;
    HeroCarouselModel carousel(&state);
    carousel.setGames(numbered(3));
    // Asleep before the timer is asked for: it starts only on waking.
    carousel.setAwake(false);
    carousel.startTimer();
    EXPECT_FALSE(carousel.timerRunning());
    clock.scheduler.advance(30);
    EXPECT_EQ(carousel.index(), 0);
    carousel.setAwake(true);
    EXPECT_TRUE(carousel.timerRunning());
    // Sleeping and waking 4 s into an interval restarts the count: 6.9 s later the page is still
    // 0, and at 7.0 s it moves.
    clock.scheduler.advance(4);
    carousel.setAwake(false);
    carousel.setAwake(true);
    clock.scheduler.advance(6.9);
    EXPECT_EQ(carousel.index(), 0);
    clock.scheduler.advance(0.1);
    EXPECT_EQ(carousel.index(), 1);
    // Waking a carousel whose timer was never started starts none.
    HeroCarouselModel idle(&state);
    idle.setGames(numbered(3));
    idle.setAwake(false);
    idle.setAwake(true);
    EXPECT_FALSE(idle.timerRunning());
}

// appear() re-applies the shown page's accent, so the red written after select is replaced by
// xbox's maker colour, Microsoft.
TEST_F(HomeModelTest, AppearingSetsTheGlowOfTheShownPage) {
    AppState state;
    HeroCarouselModel carousel(&state);
    QList<GameEntry> pages = numbered(2);
    pages[1].consoleID = QStringLiteral("xbox");
    carousel.setGames(pages);
    carousel.select(1);
    state.setGlow(Qt::red);
    carousel.appear();
    EXPECT_EQ(state.glow(), color(Maker::microsoft));
}

// The one-pass lists are those of the library's own lists, whatever the library: also the favourites'
// title order, with titles equal but for case or accents (ties keep the library's order).
TEST_F(HomeModelTest, TheListsWorkedOutTogetherAreTheLibrarysOwn) {
    // These titles differ only by case or accents, plus two whose text order and number order
    // disagree, so sorting ties and collation are exercised.
    const QStringList alike = {"zelda", "Zelda",   "ZELDA",  "Élan",  "elan",
                               "Elan",  "Game 10", "Game 2", "Ärger", "apple"};
    // The library sizes are seed*7 % 40: 7, 14, 21, 28, 35, 2, 9 and 16 games.
    for (const int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        QList<GameEntry> games = numbered(seed * 7 % 40);
        // A small linear congruential generator seeded from the seed, with its low 8 bits dropped,
        // so each seed builds the same library on every run.
        quint32 x = quint32(seed) * 2654435761u;
        const auto next = [&] { return (x = x * 1664525u + 1013904223u) >> 8; };
        for (GameEntry& g : games) {
            if (next() % 2 == 0) g.title = alike[qsizetype(next() % alike.size())];
            if (next() % 3 == 0) g.lastPlayed = Date::fromSecondsSinceReference(kNow - (next() % 5) * 3600.0);
            if (next() % 4 == 0) g.favorite = true;
            // This draws a value from 0 to 2 and casts it to GameStatus.
            if (next() % 3 == 0) g.status = GameStatus(next() % 3);
            if (next() % 2 == 0) g.playSeconds = double(next() % 5000);
            // Only four distinct days are possible, so many games share addedAt and the tie
            // handling is exercised.
            g.addedAt = Date::fromSecondsSinceReference(kNow - (next() % 4) * kDay); // ties too
            if (next() % 2 == 0)
                g.daily = DailyPlay{{dayKey(quelm::now().addingSeconds(-(next() % 10) * kDay)), 100.0}};
        }
        library.setGames(games);
        // homeLists is compared field by field with heroGames, homeShelves and homeTotals computed
        // separately over the same library.
        const HomeLists lists = homeLists(library);
        EXPECT_EQ(titles(lists.hero), titles(library.sessions().heroGames())) << seed;
        const QList<HomeShelf> shelves = homeShelves(library);
        ASSERT_EQ(lists.shelves.size(), shelves.size()) << seed;
        for (qsizetype i = 0; i < shelves.size(); ++i) {
            EXPECT_EQ(lists.shelves[i].title, shelves[i].title) << seed;
            EXPECT_EQ(titles(lists.shelves[i].games), titles(shelves[i].games)) << seed;
        }
        EXPECT_EQ(lists.totals, homeTotals(library)) << seed;
    }
}

// A shelf holds the games' places in the library, not copies: it reads each game as the library has it
// now; until Home works its lists out again, a game that moved is found by its id and one that left
// is no game.
TEST_F(HomeModelTest, AShelfReadsItsGamesFromTheLibraryAndFollowsThemUntilWorkedOutAgain) {
    QList<GameEntry> games = numbered(6);
    // The favourites at indices 1, 3 and 5 are Game 02, Game 04 and Game 06.
    for (const int i : {1, 3, 5}) games[i].favorite = true;
    library.setGames(games);
    const HomeLists lists = homeLists(library);
    const HomeShelf* favorites = nullptr;
    for (const HomeShelf& s : lists.shelves)
        if (s.kind == HomeShelfKind::favorites) favorites = &s;
    ASSERT_TRUE(favorites);
    const GamePlaces& shelf = favorites->games;
    ASSERT_EQ(titles(shelf), (QStringList{"Game 02", "Game 04", "Game 06"}));

    // The rename is seen through the shelf built before it, with no new call to homeLists.
    library.rename(games[3].id, QStringLiteral("Renamed"));
    EXPECT_EQ(shelf.at(1)->title, QStringLiteral("Renamed")); // no copy of the old entry
    library.remove(games[0].id); // every favourite moves up one place
    library.remove(games[5].id); // the last one leaves
    const struct {
        qsizetype row;
        const char* title; // nullptr: no game
    } cases[] = {{0, "Game 02"}, {1, "Renamed"}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        const GameEntry* g = shelf.at(c.row);
        if (!c.title) {
            EXPECT_EQ(g, nullptr) << c.row;
            continue;
        }
        ASSERT_NE(g, nullptr) << c.row;
        EXPECT_EQ(g->title, QString::fromUtf8(c.title)) << c.row;
    }
    // A place whose game has left still answers id(), even though at() returns null for it.
    EXPECT_EQ(shelf.id(2), games[5].id); // the place remembers whose it was
    // titles() goes through toList, which leaves out the place whose game is gone.
    EXPECT_EQ(titles(shelf), (QStringList{"Game 02", "Renamed"}));
}
