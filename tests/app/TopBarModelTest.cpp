/*
 * Checks TopBarMetrics::forWidth, which maps the window width to layout values in two steps: one
 * at 1300, one at 1600, each boundary counted in the upper step. The widths run as parameterised
 * rows. It also checks TopBarActions and TopBarSearchReaction, which turn top-bar clicks and
 * typing into AppState changes such as tab, selected console, open game page, search and full
 * screen.
 */
#include "app/TopBarModel.h"

#include "AppFixture.h"
#include "library/Console.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// One width and every metric expected for it, in the same order as the columns in the table below.
struct WidthRow {
    double width;
    bool wide, widest;
    int spacing, logo;
    bool name;
    double nameSize;
    int logoPadding;
    bool bigPictureText, compactBadge;
    int searchMax;
    bool compactChip;
};

class TopBarWidths : public ::testing::TestWithParam<WidthRow> {};

TEST_P(TopBarWidths, FollowTheTwoStepsWithTheBoundariesIncluded) {
    const WidthRow& r = GetParam();
    const TopBarMetrics m = TopBarMetrics::forWidth(r.width);
    EXPECT_EQ(m.wide, r.wide);
    EXPECT_EQ(m.widest, r.widest);
    EXPECT_EQ(m.spacing, r.spacing);
    EXPECT_EQ(m.logoSide, r.logo);
    EXPECT_EQ(m.showName, r.name);
    // nameSize is a double, so it is compared with a floating-point tolerance.
    EXPECT_DOUBLE_EQ(m.nameSize, r.nameSize);
    EXPECT_EQ(m.logoTrailingPadding, r.logoPadding);
    EXPECT_EQ(m.bigPictureText, r.bigPictureText);
    EXPECT_EQ(m.compactBadge, r.compactBadge);
    EXPECT_EQ(m.searchMaximumWidth, r.searchMax);
    EXPECT_EQ(m.compactChip, r.compactChip);
}

// Each boundary is paired with a width just below it. At 1299.5 the bar is still narrow, so the
// first step is width >= 1300 with no rounding. At 1300 only the logo size, name, badge and
// big-picture text change. Spacing 20, search 240, the larger name and the full chip wait for
// 1600.
INSTANTIATE_TEST_SUITE_P(Boundaries, TopBarWidths,
                         ::testing::Values(
                             // width   wide   widest sp  logo name   size pad  bpText compBadge search compChip
                             WidthRow{1000, false, false, 12, 40, false, 26, 4, false, true, 190, true},
                             WidthRow{1299.5, false, false, 12, 40, false, 26, 4, false, true, 190, true},
                             WidthRow{1300, true, false, 12, 46, true, 26, 4, true, false, 190, true},
                             WidthRow{1599, true, false, 12, 46, true, 26, 4, true, false, 190, true},
                             WidthRow{1600, true, true, 20, 46, true, 30, 10, true, false, 240, false},
                             WidthRow{2400, true, true, 20, 46, true, 30, 10, true, false, 240, false}));

class TopBarActionsTest : public test::AppTest {
protected:
    // Each test gets a new AppState, so tab, search and selections start from their defaults.
    TopBarActionsTest() { appState = std::make_unique<AppState>(); }
    AppState& state() { return *appState; }
};

TEST_F(TopBarActionsTest, ConsolesAgainReturnsToTheGridButFromAnotherTabKeepsTheConsole) {
    // The optional from find is dereferenced directly, so the "ps2" console must exist.
    const Console ps2 = *Console::find(u"ps2");
    state().openConsole(ps2);
    ASSERT_EQ(state().tab(), AppTab::consoles);
    // Choosing Consoles while a console is open on that tab clears the selection, which goes back
    // to the grid; from another tab the open console is kept.
    TopBarActions::selectTab(state(), AppTab::consoles);
    EXPECT_FALSE(state().selectedConsole());
    EXPECT_EQ(state().tab(), AppTab::consoles);

    state().openConsole(ps2);
    TopBarActions::selectTab(state(), AppTab::home);
    TopBarActions::selectTab(state(), AppTab::consoles);
    ASSERT_TRUE(state().selectedConsole());
    EXPECT_EQ(state().selectedConsole()->id, QStringLiteral("ps2"));
}

TEST_F(TopBarActionsTest, GamesOnAGamePageClosesThePageAndStays) {
    const QUuid game = QUuid::createUuid();
    state().openGame(game);
    ASSERT_EQ(state().detailGame(), game);
    // Choosing Games with a game page open closes the page and leaves the tab on Games.
    TopBarActions::selectTab(state(), AppTab::games);
    EXPECT_EQ(state().tab(), AppTab::games);
    EXPECT_FALSE(state().detailGame());
}

TEST_F(TopBarActionsTest, AnOpenGamePageHighlightsGamesBesideTheCurrentTab) {
    state().setTab(AppTab::profile);
    state().setDetailGame(QUuid::createUuid());
    QList<AppTab> lit;
    for (AppTab tab : allAppTabs()) {
        // Tabs are collected in allAppTabs order. An open game page lights Games as well as the
        // current tab, so the expected order also fixes Games before Profile in that list.
        if (TopBarActions::isHighlighted(state(), tab)) lit << tab;
    }
    EXPECT_EQ(lit, (QList<AppTab>{AppTab::games, AppTab::profile}));
    state().setDetailGame(std::nullopt);
    state().setTab(AppTab::social);
    EXPECT_TRUE(TopBarActions::isHighlighted(state(), AppTab::social));
    EXPECT_FALSE(TopBarActions::isHighlighted(state(), AppTab::games));
}

TEST_F(TopBarActionsTest, TypingShowsGamesWithoutAPageAndEmptyingStaysPut) {
    // While the reaction lives, a non-empty search switches to Games and closes any page; emptying
    // the search leaves the tab where it is.
    TopBarSearchReaction reaction(state());
    state().setDetailGame(QUuid::createUuid()); // a game page open, on Home
    state().setSearch(QStringLiteral("z"));
    EXPECT_EQ(state().tab(), AppTab::games);
    EXPECT_FALSE(state().detailGame());

    state().setTab(AppTab::consoles);
    state().setSearch(QString()); // the last letter deleted
    EXPECT_EQ(state().tab(), AppTab::consoles);
}

TEST_F(TopBarActionsTest, WithoutTheBarSearchChangesNothing) {
    { TopBarSearchReaction gone(state()); }
    state().setSearch(QStringLiteral("zelda"));
    EXPECT_EQ(state().tab(), AppTab::home);
}

TEST_F(TopBarActionsTest, ReturnShowsGamesEvenWithAnEmptyField) {
    state().setTab(AppTab::essentials);
    // showGames switches to Games even when the search field is empty.
    TopBarActions::showGames(state());
    EXPECT_EQ(state().tab(), AppTab::games);
    EXPECT_TRUE(state().search().isEmpty());
}

TEST_F(TopBarActionsTest, TheBigPictureButtonGoesThroughTheSwitch) {
    // Entering big-picture mode also puts the fixture window into full screen.
    TopBarActions::enterBigPicture(state());
    EXPECT_TRUE(state().bigPicture());
    EXPECT_TRUE(windows.window.fullScreen);
}

} // namespace
