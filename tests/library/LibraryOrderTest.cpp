/*
 * Checks the orders used for library lists. It covers the title order, the newest-first date
 * orders and the group-then-title plan order, then the store's favourites, console and status
 * lists built from a given set of games. The helpers build entries whose path comes from the
 * title, so every title gets its own path. The fixture builds a store with an empty environment
 * and sets the games only after the store's pending start-up tasks reach zero.
 */
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"

#include "platform/Scheduler.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Collects the titles in list order, so a whole order can be checked with one comparison.
QStringList titles(const QList<GameEntry>& games) {
    QStringList out;
    for (const GameEntry& g : games) out.append(g.title.toString());
    return out;
}

// The path is "/g/" plus the title, so two entries with different titles never share a path. The
// console defaults to ps2.
GameEntry game(const char* title, const char* console = "ps2") {
    return GameEntry::make(QString::fromUtf8(title), QString::fromUtf8(console),
                           QStringLiteral("/g/") + QString::fromUtf8(title));
}

class LibraryOrderTest : public quelm::test::HomeTest {
protected:
    std::unique_ptr<LibraryStore> store(const QList<GameEntry>& games) {
        auto s = std::make_unique<LibraryStore>(LibraryStore::Environment{});
        // Setting the games only once no start-up task is pending keeps the given list as the
        // store's contents.
        EXPECT_TRUE(quelm::test::waitUntil([&] { return s->pendingTasks() == 0; }));
        s->setGames(games);
        return s;
    }
    ScopedManualScheduler clock;
};

} // namespace

// The expected order shows four rules. Case is ignored. Equal titles keep their input order, so
// "alpha" stays before "ALPHA". "Élan" falls between "beta" and "Game 10". Digits compare as text,
// so "Game 10" comes before "game 2" because '1' is before '2'.
TEST(TitleOrder, CaseInsensitiveStableAndDigitsAsText) {
    QList<GameEntry> games{game("game 2"), game("Zelda"),     game("alpha"), game("Game 10"),
                           game("ALPHA"),  game("\u00c9lan"), game("beta")};
    sortByTitle(games);
    EXPECT_EQ(titles(games), (QStringList{QStringLiteral("alpha"), QStringLiteral("ALPHA"), QStringLiteral("beta"),
                                          QStringLiteral("\u00c9lan"), QStringLiteral("Game 10"),
                                          QStringLiteral("game 2"), QStringLiteral("Zelda")}));
    // The copy and the in-place sort use the same comparator.
    QList<GameEntry> again{game("ALPHA"), game("alpha")};
    // Given as ALPHA then alpha, the copy keeps that order: the two are equal, and the sort is
    // stable.
    EXPECT_EQ(titles(sortedByTitle(again)), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("alpha")}));
    EXPECT_TRUE(titleLessThan(QStringLiteral("Game 10"), QStringLiteral("Game 2")));
    // Titles that differ only in case are equal, so neither is less than the other.
    EXPECT_FALSE(titleLessThan(QStringLiteral("abc"), QStringLiteral("ABC")));
    EXPECT_FALSE(titleLessThan(QStringLiteral("ABC"), QStringLiteral("abc")));
}

// In the expected result, 30 comes first, then the two 20s in input order, then 10. The entry that
// was never played comes last.
TEST(DateOrders, NewestFirstAndStable) {
    QList<GameEntry> games{game("never"), game("old"), game("new"), game("sameA"), game("sameB")};
    games[1].lastPlayed = Date::fromSecondsSinceReference(10);
    games[2].lastPlayed = Date::fromSecondsSinceReference(30);
    games[3].lastPlayed = Date::fromSecondsSinceReference(20);
    games[4].lastPlayed = Date::fromSecondsSinceReference(20);
    QList<GameEntry> played = games;
    sortByLastPlayed(played);
    EXPECT_EQ(titles(played), (QStringList{QStringLiteral("new"), QStringLiteral("sameA"), QStringLiteral("sameB"),
                                           QStringLiteral("old"), QStringLiteral("never")}));

    // The first two entries get 5 and the rest get their index: never=5, old=5, new=2, sameA=3,
    // sameB=4. Newest first with ties kept in input order gives never, old, sameB, sameA, new.
    for (int i = 0; i < games.size(); ++i) games[i].addedAt = Date::fromSecondsSinceReference(i < 2 ? 5 : i);
    QList<GameEntry> added = games;
    sortByAdded(added);
    EXPECT_EQ(titles(added), (QStringList{QStringLiteral("never"), QStringLiteral("old"), QStringLiteral("sameB"),
                                          QStringLiteral("sameA"), QStringLiteral("new")}));
}

// The group decides first: "A" before "B" even though "zzz" is after "aaa". Within group "G",
// "Zed" comes before "alpha" because 'Z' is before 'a', so this order, unlike the title order,
// does not fold case.
TEST(PlanOrder, GroupThenTitleInPlainTextOrder) {
    EXPECT_TRUE(
        planOrderLessThan(QStringLiteral("A"), QStringLiteral("zzz"), QStringLiteral("B"), QStringLiteral("aaa")));
    EXPECT_TRUE(
        planOrderLessThan(QStringLiteral("G"), QStringLiteral("Zed"), QStringLiteral("G"), QStringLiteral("alpha")));
    EXPECT_FALSE(planOrderLessThan(QStringLiteral("G"), QStringLiteral("x"), QStringLiteral("G"), QStringLiteral("x")));
    // Canonically equivalent texts are equal; otherwise scalar values decide (U+FF21 before U+1F600).
    EXPECT_EQ(plainTextCompare(QStringLiteral("Pok\u00e9mon"), QStringLiteral("Poke\u0301mon")), 0);
    // U+FF21 is a single UTF-16 unit, while U+1F600 begins with a surrogate below it. Comparing
    // UTF-16 units would put the emoji first, so this pair shows that scalar values decide.
    EXPECT_LT(plainTextCompare(QStringLiteral("\uFF21"), QStringLiteral("\U0001F600")), 0);
}

TEST_F(LibraryOrderTest, StoreListsFilterAndOrder) {
    // The favourites are b and a (both gba), and c is set false explicitly. The backlog games are
    // b and B, A is playing, and B's console is written "GBA".
    QList<GameEntry> games{game("b", "gba"), game("A", "ps2"), game("c", "gba"), game("a", "gba"), game("B", "GBA")};
    games[0].favorite = true;
    games[2].favorite = false;
    games[3].favorite = true;
    games[0].status = GameStatus::backlog;
    games[1].status = GameStatus::playing;
    games[4].status = GameStatus::backlog;
    auto s = store(games);

    EXPECT_EQ(titles(s->favorites()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(titles(s->consoleGames(QStringLiteral("gba"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Console ids match with case, so "GBA" finds only B, and "gba" leaves B out.
    EXPECT_EQ(titles(s->consoleGames(QStringLiteral("GBA"))), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(s->consoleGames(QStringLiteral("snes")).isEmpty());
    // b and B are equal ignoring case, so they keep their library order: b at index 0 before B at
    // index 4.
    EXPECT_EQ(titles(s->gamesWithStatus(GameStatus::backlog)), (QStringList{QStringLiteral("b"), QStringLiteral("B")}));
    EXPECT_TRUE(s->gamesWithStatus(GameStatus::completed).isEmpty());

    // The lists follow every change of the library.
    s->toggleFavorite(games[2].id);
    EXPECT_EQ(titles(s->favorites()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // "0 first" sorts before every letter, so the renamed c leads both lists it belongs to.
    s->rename(games[2].id, QStringLiteral("0 first"));
    EXPECT_EQ(s->favorites().first().title, QStringLiteral("0 first"));
    EXPECT_EQ(s->consoleGames(QStringLiteral("gba")).first().title, QStringLiteral("0 first"));
    s->remove(games[3].id);
    EXPECT_EQ(titles(s->favorites()), (QStringList{QStringLiteral("0 first"), QStringLiteral("b")}));
}

// With no favourite set, the list is empty.
TEST_F(LibraryOrderTest, NoFavouritesGivesAnEmptyList) {
    auto s = store({game("a"), game("b")});
    EXPECT_TRUE(s->favorites().isEmpty());
}
