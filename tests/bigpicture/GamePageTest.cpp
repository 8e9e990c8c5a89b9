// A game's page in Big Picture: opening it, its tabs, top row and neighbours, the settings rows, the
// 60 FPS lookup, the controller set-up mark, starting the game and quitting a running one.

#include "bigpicture/BigPictureFixture.h"

#include "emulators/ControllerSetup.h"
#include "library/EmulatorHooks.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Fixture helpers for a game's page: open() sends A to the selected tile, appearing first if
// needed; pageGame() and settingsOf() dereference, so they need an open page and a game that has
// settings; setTab() switches the tab and clears the top-row focus.
class GamePageTest : public BigPictureTest {
protected:
    // Opens the page of the selected game with A.
    void open() {
        // Appears only when no model exists yet, so open() can be called again after closing a
        // page.
        if (!model) appear();
        model->handle(PadEvent::confirm);
        // A failed ASSERT returns from this helper only, and the calling test goes on with its
        // next line.
        ASSERT_TRUE(state().prelaunch);
    }
    GameEntry pageGame() const { return *model->pageGame(); }
    GameSettings settingsOf(const QString& title) const { return *gameTitled(title).settings; }
    void setTab(BPTab tab) {
        model->mutableState().tab = tab;
        model->mutableState().launchTop.reset();
    }
};

TEST_F(GamePageTest, OpensOnPlayWithThePlayRowAndTakesTheFocusFromTheTopBar) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    appear();
    BigPictureState& s = model->mutableState();
    // Stale page state is set on purpose, so the test can show that opening a page resets the tab,
    // the row and the top row.
    s.tab = BPTab::stats;
    s.launchFocus = BPLaunchRow::hud;
    s.launchTop = BPLaunchTop{BPLaunchTop::Kind::exit};
    s.topFocus = BPTopItem::tab(BPSection::games);
    // A click on a tile while the bar holds the focus: the page must take the pad.
    model->openGame(gameTitled(QStringLiteral("Rez")));
    EXPECT_TRUE(state().prelaunch);
    EXPECT_FALSE(state().topFocus);
    EXPECT_EQ(state().tab, BPTab::play);
    EXPECT_EQ(state().launchFocus, BPLaunchRow::play);
    EXPECT_FALSE(state().launchTop);
    EXPECT_EQ(pageGame().title, u"Rez");
    // Opening a page also moves the grid's selection to that game.
    EXPECT_EQ(selectedTitle(), QStringLiteral("Rez")) << "the grid behind shows the page's game";
    model->handle(PadEvent::right); // reaches the page, not an invisible bar
    EXPECT_FALSE(state().topFocus);
}

// A on a running game brings it back, so no page opens and the selection stays on it.
TEST_F(GamePageTest, AOnARunningGameBringsItBackAndOpensNoPage) {
    addGames({{"Ico", "ps2"}});
    play(gameTitled(QStringLiteral("Ico")), false);
    appear().handle(PadEvent::confirm);
    EXPECT_FALSE(state().prelaunch);
    EXPECT_EQ(selectedTitle(), QStringLiteral("Ico"));
}

TEST_F(GamePageTest, OneGameHasNoNeighboursTwoGamesShowTheOtherOnBothSides) {
    addGames({{"Ico", "ps2"}});
    open();
    // With one game, there is no neighbour on either side, and LT/RT stay on Ico.
    EXPECT_FALSE(model->neighbour(-1));
    EXPECT_FALSE(model->neighbour(1));
    model->handle(PadEvent::nextGame);
    model->handle(PadEvent::prevGame);
    EXPECT_EQ(pageGame().title, u"Ico");
    // The top row: the four tabs, then exit.
    model->handle(PadEvent::up);
    // Six rights are more than the four tabs and exit, and the focus stops on exit; left from
    // there reaches info, the last tab.
    for (int i = 0; i < 6; ++i) model->handle(PadEvent::right);
    EXPECT_EQ(state().launchTop, BPLaunchTop{BPLaunchTop::Kind::exit});
    model->handle(PadEvent::left);
    EXPECT_EQ(state().launchTop, (BPLaunchTop{BPLaunchTop::Kind::tab, BPTab::info}));

    // The LT RT hint is only offered when there is another game to move to.
    const auto otherGameHint = [&] {
        for (const BPHint& hint : model->pageHints().leading)
            if (hint.button == QStringLiteral("LT RT")) return true;
        return false;
    };
    EXPECT_FALSE(otherGameHint());

    // With two games, the lists wrap, so the other game is the neighbour on both sides.
    addGames({{"Rez", "ps2"}});
    EXPECT_EQ(model->neighbour(-1)->title, u"Rez");
    EXPECT_EQ(model->neighbour(1)->title, u"Rez");
    EXPECT_TRUE(otherGameHint());
}

TEST_F(GamePageTest, RTFromTheLastGameWrapsToTheFirstOnTheSameTab) {
    addGames({{"Alpha", "ps2"}, {"Beta", "ps2"}, {"Gamma", "ps2"}});
    // Index 2 is Gamma, the last of the three by title.
    appear().mutableState().itemIndex[QStringLiteral("games:all")] = 2;
    open();
    model->handle(PadEvent::nextShelf); // Controller
    model->handle(PadEvent::nextShelf); // Stats
    // RT from the last game wraps to the first and keeps the Stats tab; launchDirection records
    // the move as 1, LT as -1, and the grid follows the page.
    model->handle(PadEvent::nextGame);
    EXPECT_EQ(pageGame().title, u"Alpha");
    EXPECT_EQ(state().tab, BPTab::stats);
    EXPECT_EQ(state().launchDirection, 1);
    EXPECT_EQ(selectedTitle(), QStringLiteral("Alpha"));
    model->handle(PadEvent::prevGame);
    EXPECT_EQ(pageGame().title, u"Gamma");
    EXPECT_EQ(state().launchDirection, -1);
}

TEST_F(GamePageTest, TabsCycleWithLBAndRBAndTheTopRowFollows) {
    addGames({{"Ico", "ps2"}});
    open();
    // Tabs run play, controller, stats, info; LB from play wraps to info.
    model->handle(PadEvent::prevShelf);
    EXPECT_EQ(state().tab, BPTab::info);
    model->handle(PadEvent::nextShelf);
    EXPECT_EQ(state().tab, BPTab::play);
    EXPECT_FALSE(state().launchTop);
    // Up from the Play row puts the top-row focus on the current tab's chip, and RB then moves the
    // chip with the tab.
    model->handle(PadEvent::up); // from the Play row: the Play tab's chip
    EXPECT_EQ(state().launchTop, (BPLaunchTop{BPLaunchTop::Kind::tab, BPTab::play}));
    model->handle(PadEvent::nextShelf);
    EXPECT_EQ(state().launchTop, (BPLaunchTop{BPLaunchTop::Kind::tab, BPTab::controller}));
    EXPECT_EQ(state().tab, BPTab::controller);
    model->handle(PadEvent::right);
    // A on a chip switches to its tab and drops the top-row focus.
    model->handle(PadEvent::confirm); // A on the Stats chip
    EXPECT_EQ(state().tab, BPTab::stats);
    EXPECT_FALSE(state().launchTop);
    model->handle(PadEvent::up);
    // B on the top row only returns the focus to the page; the page stays open.
    model->handle(PadEvent::back);
    EXPECT_FALSE(state().launchTop);
    EXPECT_TRUE(state().prelaunch);
}

TEST_F(GamePageTest, BClosesThePageAndMenuLeavesBigPicture) {
    addGames({{"Ico", "ps2"}});
    open();
    model->handle(PadEvent::back);
    EXPECT_FALSE(state().prelaunch);
    EXPECT_TRUE(appState->bigPicture());
    open();
    model->handle(PadEvent::menu);
    EXPECT_FALSE(appState->bigPicture());
}

TEST_F(GamePageTest, AnUnknownConsoleHasOnlyThePlayRowAndUpGoesToTheTopRow) {
    addGames({{"Mystery", "zx81"}});
    open();
    // launchRows is static; a console the table doesn't know gets only the Play row, so down stays
    // on it.
    EXPECT_EQ(BigPictureModel::launchRows(pageGame()), QList<BPLaunchRow>{BPLaunchRow::play});
    model->handle(PadEvent::down);
    EXPECT_EQ(state().launchFocus, BPLaunchRow::play);
    model->handle(PadEvent::up);
    EXPECT_EQ(state().launchTop, (BPLaunchTop{BPLaunchTop::Kind::tab, BPTab::play}));
    // Its hints keep "▲ ▼" for the frame counter row that shows.
    model->handle(PadEvent::down);
    bool choose = false;
    for (const BPHint& hint : model->pageHints().leading) choose |= hint.button == QStringLiteral("▲ ▼");
    EXPECT_TRUE(choose);
}

TEST_F(GamePageTest, QualityStepsClampAndACycles) {
    addGames({{"Ico", "ps2"}});
    open();
    ASSERT_TRUE(BigPictureModel::launchRows(pageGame()).contains(BPLaunchRow::quality));
    model->handle(PadEvent::down);
    ASSERT_EQ(state().launchFocus, BPLaunchRow::quality);
    // Right and left clamp: four rights stop at maximum, and left at minimum stays there; A steps
    // upward and wraps, so maximum goes to minimum and minimum to medium.
    for (int i = 0; i < 4; ++i) model->handle(PadEvent::right);
    EXPECT_EQ(settingsOf(QStringLiteral("Ico")).quality, QualityPreset::maximum);
    model->handle(PadEvent::confirm);
    EXPECT_EQ(settingsOf(QStringLiteral("Ico")).quality, QualityPreset::minimum);
    model->handle(PadEvent::left);
    EXPECT_EQ(settingsOf(QStringLiteral("Ico")).quality, QualityPreset::minimum);
    model->handle(PadEvent::confirm);
    EXPECT_EQ(settingsOf(QStringLiteral("Ico")).quality, QualityPreset::medium);
}

TEST_F(GamePageTest, AGameWithoutSettingsGetsTheDefaultsWithOneFieldChangedAndIsSaved) {
    // With default60FPS on, A on the FPS row leaves fps60 false, while every other field keeps its
    // default.
    UserDefaults::standard().set(QStringLiteral("default60FPS"), true);
    addGames({{"Bloodborne", "ps4"}});
    ASSERT_FALSE(gameTitled(QStringLiteral("Bloodborne")).settings);
    open();
    const qint64 saves = library->saveCount();
    // The FPS row's place depends on the console, so down is pressed until it is reached, at most
    // three times.
    for (int i = 0; i < 3 && state().launchFocus != BPLaunchRow::fps; ++i) model->handle(PadEvent::down);
    ASSERT_EQ(state().launchFocus, BPLaunchRow::fps);
    model->handle(PadEvent::confirm);
    const GameSettings s = settingsOf(QStringLiteral("Bloodborne"));
    EXPECT_FALSE(s.fps60);
    EXPECT_EQ(s.resolutionScale, 1);
    EXPECT_FALSE(s.widescreen);
    EXPECT_FALSE(s.showFPS);
    EXPECT_FALSE(s.quality);
    EXPECT_FALSE(s.fullScreen);
    // The save count grows, so the settings created for the game were written to the store.
    EXPECT_GT(library->saveCount(), saves);
}

TEST_F(GamePageTest, SwitchToMinimumWritesTheMinimumQuality) {
    addGames({{"Ico", "ps2"}});
    open();
    model->switchToMinimum(pageGame());
    EXPECT_EQ(settingsOf(QStringLiteral("Ico")).quality, QualityPreset::minimum);
}

TEST_F(GamePageTest, ChangesToAGameNoLongerInTheLibraryChangeNothing) {
    addGames({{"Ico", "ps2"}});
    const GameEntry ico = gameTitled(QStringLiteral("Ico"));
    appear();
    library->remove(ico.id);
    const qint64 saves = library->saveCount();
    // Both calls get the removed game's old entry; nothing is saved and the game is not added
    // back.
    model->toggleFPS60(ico);
    model->stepQuality(ico, 1);
    EXPECT_EQ(library->saveCount(), saves);
    EXPECT_TRUE(library->games().isEmpty());
}

TEST_F(GamePageTest, YMarksTheControllerOnPlayAndControllerAndTheFavouriteOnStatsAndInfo) {
    ScopedFoundEmulators found({QStringLiteral("dolphin")});
    addGames({{"Wind Waker", "gc"}});
    open();
    // Reads the mark from the page game's set-up guide each time, so every case sees the value
    // after Y.
    const auto configured = [&] { return ControllerSetup::guide(pageGame())->configured; };
    // The guide for this console and emulator is manual, so it has a mark that Y can toggle.
    ASSERT_TRUE(ControllerSetup::guide(pageGame())->manual);

    struct Case {
        BPTab tab;
        bool marks;
    };
    // On Play and Controller, Y toggles the set-up mark and bumps configTick; on Stats and Info,
    // it toggles the favourite instead.
    for (const Case& c : {Case{BPTab::play, true}, Case{BPTab::controller, true}, Case{BPTab::stats, false},
                          Case{BPTab::info, false}}) {
        SCOPED_TRACE(int(c.tab));
        setTab(c.tab);
        const bool before = configured();
        const bool favourite = pageGame().isFavorite();
        const int tick = state().configTick;
        model->handle(PadEvent::favorite);
        EXPECT_EQ(configured(), c.marks ? !before : before);
        EXPECT_EQ(state().configTick, c.marks ? tick + 1 : tick);
        EXPECT_EQ(pageGame().isFavorite(), c.marks ? favourite : !favourite);
    }
    // X on Play marks the favourite; on Controller it opens the emulator (nothing else changes).
    setTab(BPTab::play);
    const bool favourite = pageGame().isFavorite();
    model->handle(PadEvent::details);
    EXPECT_NE(pageGame().isFavorite(), favourite);
}

TEST_F(GamePageTest, AutomaticSetUpsHaveNoMarkToToggle) {
    // With this emulator, the set-up has no mark, so Y leaves configTick at 0; A on the Controller
    // tab still starts the test.
    ScopedFoundEmulators found({QStringLiteral("pcsx2")});
    addGames({{"Ico", "ps2"}});
    open();
    setTab(BPTab::controller);
    model->handle(PadEvent::favorite);
    EXPECT_EQ(state().configTick, 0);
    model->handle(PadEvent::confirm);
    EXPECT_TRUE(state().controllerTest);
}

TEST_F(GamePageTest, TheControllerTestDropsEveryPadEventAndEscapeLeavesIt) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    open();
    setTab(BPTab::controller);
    model->handle(PadEvent::confirm);
    ASSERT_TRUE(state().controllerTest);
    // The test drops even back, menu, shelf and LT/RT, so the tab, the page game and Big Picture
    // all stay as they were.
    for (PadEvent e :
         {PadEvent::back, PadEvent::menu, PadEvent::prevShelf, PadEvent::nextGame, PadEvent::confirm, PadEvent::left}) {
        model->handle(e);
        EXPECT_TRUE(state().controllerTest);
    }
    EXPECT_EQ(state().tab, BPTab::controller);
    EXPECT_EQ(pageGame().title, u"Ico");
    EXPECT_TRUE(appState->bigPicture());
    // Escape through the keyboard path is what leaves the test.
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(state().controllerTest);
    EXPECT_TRUE(state().prelaunch) << "Escape leaves the test, not the page";
}

TEST_F(GamePageTest, ThePageFollowsItsGameNotAPosition) {
    addGames({{"Beta", "ps2"}, {"Delta", "ps2"}});
    appear().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
    open();
    ASSERT_EQ(pageGame().title, u"Delta");
    // A game added before it in title order: the page stays on Delta, and so does the grid.
    addGames({{"Alpha", "ps2"}});
    EXPECT_EQ(pageGame().title, u"Delta");
    EXPECT_EQ(selectedTitle(), QStringLiteral("Delta"));

    // X in Favorites takes the game off the shelf: the page closes rather than show another game.
    library->toggleFavorite(gameTitled(QStringLiteral("Delta")).id);
    // Favourites now hold Alpha and Delta, so index 1 under the fav key is Delta.
    library->toggleFavorite(gameTitled(QStringLiteral("Alpha")).id);
    model->closePage();
    model->selectSection(BPSection::favorites);
    model->mutableState().itemIndex[QStringLiteral("fav")] = 1;
    open();
    ASSERT_EQ(pageGame().title, u"Delta");
    model->handle(PadEvent::details);
    EXPECT_FALSE(state().prelaunch);
    EXPECT_FALSE(model->pageGame());
}

TEST_F(GamePageTest, PlayStartsThePageGameEvenAfterTheShelfChanged) {
    EmulatorHooks services;
    QStringList launched;
    // Records the path of each launch request and returns an empty optional, which lets the launch
    // go on.
    services.launch = [&launched](const EmulatorLaunchRequest& request, EmulatorLaunchCompletion) {
        launched.append(request.path);
        return std::optional<QString>();
    };
    library->setEmulators(services);
    library->add(QStringLiteral("Beta"), QStringLiteral("ps2"), writeFile(home(QStringLiteral("Games/Beta.iso")), "b"));
    open();
    // Alpha is added while Beta's page is open and takes Beta's place at the front of the shelf.
    library->add(QStringLiteral("Alpha"), QStringLiteral("ps2"),
                 writeFile(home(QStringLiteral("Games/Alpha.iso")), "a"));
    // The focus is still on the Play row, so A launches and closes the page.
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(state().prelaunch);
    ASSERT_EQ(launched.size(), 1);
    EXPECT_TRUE(launched.first().endsWith(QStringLiteral("Beta.iso")))
        << "the page's game, not the one now at its place";
}

TEST_F(GamePageTest, ALate60FPSAnswerForAPageThatMovedOnIsDropped) {
    GameSettings on;
    on.fps60 = true;
    addGames({{"Bloodborne", "ps4"}, {"Driveclub", "ps4"}});
    // Every game gets fps60 on, so opening a page starts a 60 FPS lookup.
    for (const GameEntry& g : library->games()) {
        GameEntry changed = g;
        changed.settings = on;
        library->setGame(*library->index(g.id), changed);
    }
    open();
    ASSERT_EQ(state().launchStatus, FPSPatch::Status::checking()) << "a PS4 game looks its patch up";
    model->handle(PadEvent::nextGame); // another game, its own lookup
    model->handle(PadEvent::back); // and the page closes before either answers
    // Waits for the background lookups to finish; an empty status shows that both late answers
    // were dropped.
    Background::waitUntilIdle();
    EXPECT_FALSE(state().launchStatus);

    open();
    // After the wait, a page that is still open keeps its own lookup's answer.
    Background::waitUntilIdle();
    ASSERT_TRUE(state().launchStatus);
    EXPECT_EQ(state().launchStatus->kind, FPSPatch::Status::Kind::unavailable) << "no readable serial here";
}

} // namespace
