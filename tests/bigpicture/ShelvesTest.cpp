// The shelves of the Games and Favorites sections, the selection on them and the title order.

#include "bigpicture/BigPictureFixture.h"
#include "library/LibraryOrder.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

using ShelvesTest = BigPictureTest;

// Collects each entry's title as text, in the list's order, so a whole shelf can be compared with
// a QStringList in one expectation; an empty list gives an empty result.
QStringList titles(const QList<GameEntry>& games) {
    QStringList out;
    for (const GameEntry& g : games) out.append(g.title.toString());
    return out;
}

TEST_F(ShelvesTest, EachSectionGivesItsOneShelfOrNone) {
    appear();
    EXPECT_TRUE(model->shelves().isEmpty()); // an empty library
    // With no shelf there is nothing to select, so selection() comes back empty.
    EXPECT_FALSE(model->selection());

    // The titles go in out of order and in mixed case, so the expected order apple, Banana, cherry
    // can only come from a sort that ignores case.
    addGames({{"cherry", "gc"}, {"apple", "ps2"}, {"Banana", "ps2"}});
    struct Case {
        BPSection section;
        std::optional<QString> filter;
        std::optional<QString> id;
        QStringList titles;
    };
    // Each row gives a section, a console filter, the one shelf id expected (none means no shelf
    // at all) and that shelf's titles: no filter gives "games:all", the ps2 filter gives
    // "games:ps2", a console with no games gives no shelf, and Favorites with no favourite gives
    // none, as do Profile, Social and Settings.
    const Case cases[] = {
        {BPSection::games, std::nullopt, QStringLiteral("games:all"), {"apple", "Banana", "cherry"}},
        {BPSection::games, QStringLiteral("ps2"), QStringLiteral("games:ps2"), {"apple", "Banana"}},
        {BPSection::games, QStringLiteral("n64"), std::nullopt, {}},
        {BPSection::favorites, std::nullopt, std::nullopt, {}},
        {BPSection::profile, std::nullopt, std::nullopt, {}},
        {BPSection::social, std::nullopt, std::nullopt, {}},
        {BPSection::settings, std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        model->selectSection(c.section);
        // The filter is written on every row, so a row without one clears the filter the previous
        // row left.
        model->mutableState().consoleFilter = c.filter;
        const QList<Shelf> shelves = model->shelves();
        // All the rows run in one test, so each failure is tagged with its section and filter.
        SCOPED_TRACE(sectionName(c.section).toStdString() + " " + c.filter.value_or(QString()).toStdString());
        if (!c.id) {
            EXPECT_TRUE(shelves.isEmpty());
            continue;
        }
        // ASSERT ends the row on a wrong count, so shelves[0] is never read from an empty list.
        ASSERT_EQ(shelves.size(), 1);
        EXPECT_EQ(shelves[0].id, *c.id);
        EXPECT_EQ(titles(shelves[0].games), c.titles);
    }

    // One favourite gives Favorites its single shelf, id "fav", holding only that game.
    library->toggleFavorite(gameTitled(QStringLiteral("cherry")).id);
    model->selectSection(BPSection::favorites);
    ASSERT_EQ(model->shelves().size(), 1);
    EXPECT_EQ(model->shelves()[0].id, QStringLiteral("fav"));
    EXPECT_EQ(titles(model->shelves()[0].games), QStringList{"cherry"});
    // Toggling the same game again takes it off, and the next shelves() call already shows no
    // shelf.
    library->toggleFavorite(gameTitled(QStringLiteral("cherry")).id);
    EXPECT_TRUE(model->shelves().isEmpty());
}

TEST_F(ShelvesTest, ARememberedPositionPastTheEndSelectsTheLastGameAndStaysStored) {
    addGames({{"A", "ps2"}, {"B", "ps2"}, {"C", "ps2"}});
    // Stores position 7 for a shelf of three games, whose positions run from 0 to 2.
    appear().mutableState().itemIndex[QStringLiteral("games:all")] = 7;
    // The position is held to the last game, index 2, so C is selected.
    EXPECT_EQ(selectedTitle(), QStringLiteral("C"));
    EXPECT_EQ(model->selection()->position, 2);
    // Reading the selection leaves the stored 7 as it was.
    EXPECT_EQ(state().itemIndex.value(QStringLiteral("games:all")), 7);
    // One step right from 2 wraps to 0, and only this move writes the new position back.
    model->moveSelection(1, *model->selection());
    EXPECT_EQ(state().itemIndex.value(QStringLiteral("games:all")), 0);
}

TEST_F(ShelvesTest, MovesWrapOverTheWholeShelfAndAShelfOfOneStays) {
    addGames({{"A", "ps2"}, {"B", "ps2"}, {"C", "gc"}});
    appear();
    // From A at 0, a step of -1 wraps to the last of the three games, C.
    model->moveSelection(-1, *model->selection());
    EXPECT_EQ(selectedTitle(), QStringLiteral("C"));
    model->moveSelection(1, *model->selection());
    EXPECT_EQ(selectedTitle(), QStringLiteral("A"));

    // With the gc filter the shelf holds C alone; a step on a shelf of one wraps onto the same
    // game and stores 0 under "games:gc".
    model->mutableState().consoleFilter = QStringLiteral("gc");
    model->moveSelection(1, *model->selection());
    EXPECT_EQ(selectedTitle(), QStringLiteral("C"));
    EXPECT_EQ(state().itemIndex.value(QStringLiteral("games:gc")), 0);
}

TEST_F(ShelvesTest, EachFilterKeepsItsOwnPosition) {
    addGames({{"A", "ps2"}, {"B", "ps2"}, {"C", "gc"}, {"D", "gc"}});
    // Position 3 of the four unfiltered games is D.
    appear().mutableState().itemIndex[QStringLiteral("games:all")] = 3;
    model->mutableState().consoleFilter = QStringLiteral("n64");
    EXPECT_FALSE(model->selection()); // a filter without games
    // "games:gc" has no stored position, so its first game, C, is selected.
    model->mutableState().consoleFilter = QStringLiteral("gc");
    EXPECT_EQ(selectedTitle(), QStringLiteral("C"));
    // Back on "games:all", the 3 stored before the filters still selects D.
    model->mutableState().consoleFilter.reset();
    EXPECT_EQ(selectedTitle(), QStringLiteral("D"));
}

TEST_F(ShelvesTest, TitlesSortIgnoringCaseAndEqualTitlesKeepLibraryOrder) {
    addGames({{"cherry", "gc"}, {"Banana", "ps2"}, {"apple", "ps2"}, {"Zelda", "gc"}});
    // A second title that differs from "Zelda" only in case, added last, must come after it on the
    // shelf.
    library->add(QStringLiteral("zelda"), QStringLiteral("n64"), home(QStringLiteral("Games/zelda-n64.z64")));
    appear();
    const QList<GameEntry> shelf = model->shelves()[0].games;
    EXPECT_EQ(titles(shelf), (QStringList{"apple", "Banana", "cherry", "Zelda", "zelda"}));
    // The library's sortedByTitle gives the same order as the shelf.
    EXPECT_EQ(titles(sortedByTitle(library->games())), titles(shelf));
}

TEST_F(ShelvesTest, AChangeThatKeepsEveryTitleDoesNotSortAgainButShowsAtOnce) {
    addGames({{"B", "ps2"}, {"A", "ps2"}, {"C", "ps2"}});
    appear();
    const GameEntry b = gameTitled(QStringLiteral("B"));
    (void)model->shelves();
    // A favourite changes no title: the order stays A, B, C, yet the entry read next already
    // carries the new favourite flag.
    library->toggleFavorite(b.id);
    const QList<GameEntry> shelf = model->shelves()[0].games;
    EXPECT_EQ(titles(shelf), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(shelf[1].isFavorite());
    // A rename does change a title, so B, renamed to D, moves to the end.
    library->rename(b.id, QStringLiteral("D"));
    EXPECT_EQ(titles(model->shelves()[0].games), (QStringList{"A", "C", "D"}));
}

} // namespace
