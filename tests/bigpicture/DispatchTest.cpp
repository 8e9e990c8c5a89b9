// The layers of the pad handler, the top bar, the games grid, section switching, the keyboard map, the
// hints and the power question.

#include "bigpicture/BigPictureFixture.h"

#include "bigpicture/BPSectionsModel.h"
#include "l10n/Localization.h"
#include "library/PlaySessions.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

using DispatchTest = BigPictureTest;

// Reads the grid position through the current selection, so -1 means no game is selected, which is
// the case on an empty page or after the only favourite leaves the shelf.
int position(const BigPictureModel& bp) { return bp.selection() ? bp.selection()->position : -1; }

// The controller test comes first and takes everything, back and menu included, since Big Picture
// is still on afterwards; the update overlay is then checked with the buttons that would move the
// grid, change section or mark a favourite.
TEST_F(DispatchTest, TheControllerTestAndTheUpdateOverlayTakeEveryButton) {
    addNumberedGames(5);
    offered = QStringLiteral("2.0");
    appear().mutableState().controllerTest = true;
    // Each pad event goes in while the test layer is open, and the checks after it show that the
    // grid, the section and the Big Picture switch all kept their values.
    for (PadEvent e : kAllPadEvents) model->handle(e);
    EXPECT_EQ(position(*model), 0);
    EXPECT_EQ(state().section, BPSection::games);
    EXPECT_TRUE(appState->bigPicture());

    // Closes one layer and opens the other on the same model, so the second half starts from the
    // grid position the first half kept.
    model->mutableState().controllerTest = false;
    model->mutableState().updateOpen = true;
    for (PadEvent e : {PadEvent::prevShelf, PadEvent::nextShelf, PadEvent::right, PadEvent::down, PadEvent::details})
        model->handle(e);
    EXPECT_EQ(position(*model), 0);
    EXPECT_EQ(state().section, BPSection::games);
    // Outside any layer, details on the grid toggles the selected game's favourite, so the first
    // game staying unmarked shows that the overlay swallowed it.
    EXPECT_FALSE(library->games().first().isFavorite());
    EXPECT_TRUE(state().updateOpen);
}

// The help list is clamped, not wrapped: up at article 0 stays at 0, and twenty downs stop at
// index 12.
TEST_F(DispatchTest, TheHelpArticlesStopAtTheirEndsAndAClosesThem) {
    appear().mutableState().guideOpen = true;
    model->handle(PadEvent::up);
    EXPECT_EQ(state().guideIndex, 0);
    for (int i = 0; i < 20; ++i) model->handle(PadEvent::down);
    EXPECT_EQ(state().guideIndex, 12); // thirteen articles
    // Left is not a help key, so it neither moves the article nor closes the guide; only confirm
    // closes it.
    model->handle(PadEvent::left);
    EXPECT_TRUE(state().guideOpen);
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(state().guideOpen);
    EXPECT_TRUE(appState->bigPicture());
}

// The bar reads, from the left, the section tabs starting with games, then the picker item in
// games only, then exit, then power.
TEST_F(DispatchTest, TheTopBarWalksWithoutWrapAndThePickerItemIsOnlyInGames) {
    addNumberedGames(3);
    // Up from the grid's first row moves the focus to the current section's tab, here games.
    appear().handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::games));
    model->handle(PadEvent::left);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::games));
    // Ten presses are more than the bar has items, and the focus stops at power on the right end
    // instead of wrapping to the games tab.
    for (int i = 0; i < 10; ++i) model->handle(PadEvent::right);
    EXPECT_EQ(state().topFocus, BPTopItem::power());
    model->handle(PadEvent::left);
    EXPECT_EQ(state().topFocus, BPTopItem::exit());
    model->handle(PadEvent::left);
    EXPECT_EQ(state().topFocus, BPTopItem::picker());

    // Favourites has no picker item, so left from exit lands directly on the last tab, settings.
    model->selectSection(BPSection::favorites);
    model->mutableState().topFocus = BPTopItem::exit();
    model->handle(PadEvent::left);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::settings));
    // Up inside the bar is ignored; down hands the focus back to the section's content and leaves
    // the section as it was.
    model->handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::settings));
    model->handle(PadEvent::down);
    EXPECT_FALSE(state().topFocus);
    EXPECT_EQ(state().section, BPSection::favorites);
}

// Each top bar item is checked with A and with the buttons it ignores: a tab, the shelf buttons on
// a tab, the picker item, power and exit.
TEST_F(DispatchTest, TheTopBarsButtons) {
    addNumberedGames(3);
    appear().mutableState().topFocus = BPTopItem::tab(BPSection::social);
    // A on a tab selects that section and gives the focus back to its content in the same step.
    model->handle(PadEvent::confirm);
    EXPECT_EQ(state().section, BPSection::social);
    EXPECT_FALSE(state().topFocus);

    model->mutableState().topFocus = BPTopItem::tab(BPSection::social);
    // With a tab focused, RB changes the section and moves the focus to the new tab, so the bar
    // stays in use; from settings it wraps to games.
    model->handle(PadEvent::nextShelf);
    EXPECT_EQ(state().section, BPSection::settings);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::settings));
    model->handle(PadEvent::nextShelf);
    EXPECT_EQ(state().section, BPSection::games);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::games));

    // A on the picker item opens the console picker and drops the bar focus; B then closes the
    // picker so the next part starts on the grid.
    model->mutableState().topFocus = BPTopItem::picker();
    model->handle(PadEvent::confirm);
    EXPECT_TRUE(state().picker);
    EXPECT_FALSE(state().topFocus);
    model->handle(PadEvent::back);

    model->mutableState().topFocus = BPTopItem::power();
    // Details, favourite and LT/RT do nothing on the power item: neither the focus moves nor the
    // question opens.
    for (PadEvent e : {PadEvent::details, PadEvent::favorite, PadEvent::prevGame, PadEvent::nextGame}) model->handle(e);
    EXPECT_EQ(state().topFocus, BPTopItem::power());
    EXPECT_FALSE(state().confirmPowerOff);
    // A on power only asks; B cancels the question, the focus stays on power, and the quit count
    // stays at zero.
    model->handle(PadEvent::confirm);
    EXPECT_TRUE(state().confirmPowerOff);
    EXPECT_EQ(state().topFocus, BPTopItem::power());
    model->handle(PadEvent::back);
    EXPECT_FALSE(state().confirmPowerOff);
    EXPECT_EQ(state().topFocus, BPTopItem::power());
    EXPECT_EQ(quits, 0);

    // A on exit leaves Big Picture and clears the bar focus as well.
    model->mutableState().topFocus = BPTopItem::exit();
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(state().topFocus);
    EXPECT_FALSE(appState->bigPicture());
}

// Ten games in four columns fill the rows 0–3, 4–7 and a short last row 8–9.
TEST_F(DispatchTest, GridMovesFollowTheRowRules) {
    addNumberedGames(10);
    appear().mutableState().gridColumns = 4;
    // Each case starts the grid at from, sends one event and expects the new position, or the tab
    // focus when to is -1.
    struct Case {
        int from;
        PadEvent event;
        int to; // -1: the focus went to the section's tab
    };
    // Down from 5 keeps column 1 and lands on 9; down from 7 has no column 3 in the last row and
    // clamps to 9; up from 2 leaves the grid for the tab; right from 9 wraps to 0, and right from
    // 3 goes on to 4 on the next row.
    const Case cases[] = {
        {5, PadEvent::down, 9},  {7, PadEvent::down, 9},     {9, PadEvent::down, 9},     {4, PadEvent::down, 8},
        {6, PadEvent::up, 2},    {2, PadEvent::up, -1},      {9, PadEvent::right, 0},    {0, PadEvent::left, 9},
        {3, PadEvent::right, 4}, {5, PadEvent::prevGame, 5}, {5, PadEvent::nextGame, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.from).arg(padEventName(c.event)).toStdString());
        // The up-from-2 case leaves the focus on the bar, which would take the next event, so each
        // case clears the focus first.
        model->mutableState().topFocus.reset();
        // The games section keeps its grid position under the key games:all, and each case sets
        // its start there.
        model->mutableState().itemIndex[QStringLiteral("games:all")] = c.from;
        model->handle(c.event);
        if (c.to < 0) {
            EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::games));
            EXPECT_EQ(position(*model), c.from);
        } else {
            EXPECT_FALSE(state().topFocus);
            EXPECT_EQ(position(*model), c.to);
        }
    }
    // One column: left and right do nothing.
    model->mutableState().gridColumns = 1;
    // With four columns, right from 3 moved to 4 on the next row; with a single column, the same
    // key is ignored.
    model->mutableState().itemIndex[QStringLiteral("games:all")] = 3;
    model->handle(PadEvent::right);
    EXPECT_EQ(position(*model), 3);
}

// Games are listed by title, so Ico is the first selection and the target of A and X here.
TEST_F(DispatchTest, GridButtonsOpenFavouriteFilterAndLeave) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    // A on a game that isn't running opens its page on the Play tab.
    appear().handle(PadEvent::confirm);
    EXPECT_TRUE(state().prelaunch);
    EXPECT_EQ(state().tab, BPTab::play);
    model->handle(PadEvent::back); // closes the page
    EXPECT_FALSE(state().prelaunch);
    EXPECT_TRUE(appState->bigPicture());

    // Y on the games grid opens the console picker, and a second Y closes it again.
    model->handle(PadEvent::favorite);
    EXPECT_TRUE(state().picker);
    model->handle(PadEvent::favorite);
    EXPECT_FALSE(state().picker);

    // X marks the selected game as a favourite, which gives Favorites exactly one game for the
    // rest of the test.
    model->handle(PadEvent::details);
    EXPECT_TRUE(gameTitled(QStringLiteral("Ico")).isFavorite());
    model->selectSection(BPSection::favorites);
    model->handle(PadEvent::favorite); // nothing in Favorites
    EXPECT_FALSE(state().picker);
    model->handle(PadEvent::details); // the only favourite leaves the shelf
    EXPECT_FALSE(model->selection());
    // With no layer open and nothing to close, B leaves Big Picture.
    model->handle(PadEvent::back);
    EXPECT_FALSE(appState->bigPicture());
}

// Only a running game's tile turns Menu into a quit question; on any other tile Menu leaves Big
// Picture.
TEST_F(DispatchTest, MenuOnARunningGameAsksToQuitItElseLeaves) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    const GameEntry ico = gameTitled(QStringLiteral("Ico"));
    play(ico, false);
    // Menu on the running Ico stores its id as the open question.
    appear().handle(PadEvent::menu);
    EXPECT_EQ(state().confirmQuitID, ico.id);
    // While the question is open, moves, RB and up all leave the grid and the section unchanged.
    for (PadEvent e : {PadEvent::right, PadEvent::nextShelf, PadEvent::up}) model->handle(e);
    EXPECT_EQ(position(*model), 0);
    EXPECT_EQ(state().section, BPSection::games);
    model->handle(PadEvent::back);
    EXPECT_FALSE(state().confirmQuitID);

    // Right moves to Rez, which isn't running, so this Menu leaves instead of asking.
    model->handle(PadEvent::right);
    model->handle(PadEvent::menu);
    EXPECT_FALSE(appState->bigPicture());
}

TEST_F(DispatchTest, AQuitQuestionWhoseGameLeftTheLibraryClosesAndTakesNothing) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    const GameEntry ico = gameTitled(QStringLiteral("Ico"));
    play(ico, false);
    appear().handle(PadEvent::menu);
    ASSERT_TRUE(model->quitQuestionGame());
    // Removing the game clears the stored id without any pad event, so the question closes as soon
    // as the library changes.
    library->remove(ico.id);
    EXPECT_FALSE(state().confirmQuitID);
    EXPECT_FALSE(model->quitQuestionGame());
    // With no question left, right goes to the grid; Ico is gone, so Rez is now the selected game.
    model->handle(PadEvent::right); // reaches the grid again
    EXPECT_EQ(selectedTitle(), QStringLiteral("Rez"));

    // Set by hand to a game that is not there, the question is not a layer.
    model->mutableState().confirmQuitID = QUuid::createUuid();
    // RB reaches the section switch, showing that an id with no game behind it blocks nothing.
    model->handle(PadEvent::nextShelf);
    EXPECT_EQ(state().section, BPSection::favorites);
}

// With no games there is nothing to open, mark or filter, so only the top bar and leaving remain.
TEST_F(DispatchTest, TheEmptyPageOffersOnlyTheTopBarAndLeaving) {
    appear();
    // Confirm, left, details and favourite all do nothing here: no bar focus and no picker.
    for (PadEvent e : {PadEvent::confirm, PadEvent::left, PadEvent::details, PadEvent::favorite}) model->handle(e);
    EXPECT_FALSE(state().topFocus);
    EXPECT_FALSE(state().picker);
    model->handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::games));
    // Down returns the focus from the tab to the empty page, and Menu then leaves Big Picture.
    model->handle(PadEvent::down);
    model->handle(PadEvent::menu);
    EXPECT_FALSE(appState->bigPicture());
}

TEST_F(DispatchTest, LBAndRBSwitchSectionsEverywhereButInsideAPickerOverlayOrPage) {
    addNumberedGames(3);
    appear();
    // LB walks backwards from games: settings, social, profile, favorites, then games again, so
    // the order is games, favorites, profile, social, settings with wrapping.
    for (BPSection expected : {BPSection::settings, BPSection::social, BPSection::profile, BPSection::favorites}) {
        model->handle(PadEvent::prevShelf);
        EXPECT_EQ(state().section, expected);
    }
    model->handle(PadEvent::prevShelf); // the empty favourites page
    EXPECT_EQ(state().section, BPSection::games);

    struct Case {
        const char* name;
        std::function<void(BigPictureState&)> open;
    };
    // Each entry opens one layer that must keep RB from changing the section.
    const Case blocked[] = {
        {"picker", [](BigPictureState& s) { s.picker = true; }},
        {"game page", [](BigPictureState& s) { s.prelaunch = true; }},
        {"power", [](BigPictureState& s) { s.confirmPowerOff = true; }},
        {"help", [](BigPictureState& s) { s.guideOpen = true; }},
        {"controller test", [](BigPictureState& s) { s.controllerTest = true; }},
        {"update", [](BigPictureState& s) { s.updateOpen = true; }},
    };
    for (const Case& c : blocked) {
        SCOPED_TRACE(c.name);
        model->selectSection(BPSection::games);
        c.open(model->mutableState());
        model->handle(PadEvent::nextShelf);
        EXPECT_EQ(state().section, BPSection::games);
        // The whole state is replaced between cases, so no flag from one layer can leak into the
        // next.
        model->mutableState() = BigPictureState{.section = BPSection::games};
    }
}

// The settings menu, the profile viewer and the bar focus are per-visit state that selectSection
// drops; the per-section grid index survives.
TEST_F(DispatchTest, ChoosingASectionClosesTheSectionPagesListsButKeepsGridPositions) {
    addNumberedGames(3);
    appear().mutableState().itemIndex[QStringLiteral("games:all")] = 2;
    BigPictureState& s = model->mutableState();
    s.picker = true;
    s.settingsMenu = BPSettingRow::quality;
    s.profileViewer = true;
    s.profileDelete = true;
    s.profileShot = 4;
    s.topFocus = BPTopItem::exit();
    model->selectSection(BPSection::profile);
    EXPECT_EQ(state().section, BPSection::profile);
    EXPECT_FALSE(state().picker || state().profileViewer || state().profileDelete);
    EXPECT_FALSE(state().settingsMenu || state().profileShot || state().topFocus);
    // The app state also records the chosen section as its return point.
    EXPECT_EQ(BPSection(appState->bigPictureReturn().section), BPSection::profile);
    model->selectSection(BPSection::games);
    // Games still shows position 2 after the visit to profile, because itemIndex was not cleared.
    EXPECT_EQ(position(*model), 2);
}

TEST_F(DispatchTest, TheSectionPagesLeaveWithBAndGoUpToTheirTab) {
    for (BPSection section : {BPSection::profile, BPSection::social, BPSection::settings}) {
        SCOPED_TRACE(sectionName(section).toStdString());
        // The previous round ended by leaving Big Picture, so it is switched on again before
        // appearing.
        applyBigPicture(*appState, true);
        appear().selectSection(section);
        model->handle(PadEvent::up);
        EXPECT_EQ(state().topFocus, BPTopItem::tab(section));
        // The first B only takes the focus down from the tab; the second, with no focus or layer
        // left, leaves Big Picture.
        model->handle(PadEvent::back);
        EXPECT_FALSE(state().topFocus);
        model->handle(PadEvent::back);
        EXPECT_FALSE(appState->bigPicture());
    }
}

TEST_F(DispatchTest, ThePickerWalksItsEntriesAndChoosesAFilter) {
    addGames({{"Ico", "ps2"}, {"Metroid Prime", "gc"}, {"Rez", "dc"}});
    appear().sections().openPicker();
    // Three games on three consoles give four entries, and the first one is empty.
    const QList<std::optional<QString>> entries = model->sections().pickerEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_FALSE(entries[0]);
    // The first row has no row above it, and up in the picker never reaches the top bar.
    model->handle(PadEvent::up); // the first row: nothing, no top bar
    EXPECT_EQ(state().pickerIndex, 0);
    EXPECT_FALSE(state().topFocus);
    // One down moves the index from 0 to 3, and right at 3 leaves it there.
    model->handle(PadEvent::down);
    EXPECT_EQ(state().pickerIndex, 3);
    model->handle(PadEvent::right);
    EXPECT_EQ(state().pickerIndex, 3);
    // A stores the chosen entry as the console filter and closes the picker.
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(state().picker);
    EXPECT_EQ(state().consoleFilter, entries[3]);
    // When the picker opens again, it starts on the entry chosen before.
    model->sections().openPicker();
    EXPECT_EQ(state().pickerIndex, 3);
    // Menu only closes the picker here; Big Picture stays on.
    model->handle(PadEvent::menu);
    EXPECT_FALSE(state().picker);
    EXPECT_TRUE(appState->bigPicture());
}

TEST_F(DispatchTest, TheKeyboardMap) {
    addNumberedGames(6);
    appear().mutableState().gridColumns = 3;
    struct Case {
        int key;
        const char* text;
        std::optional<PadEvent> event;
    };
    // Arrows and Menu are matched by key alone; letter keys follow the text in either case, so
    // Key_F with two characters maps to nothing; W and Tab are not mapped.
    const Case cases[] = {
        {Qt::Key_Left, "", PadEvent::left},
        {Qt::Key_Right, "", PadEvent::right},
        {Qt::Key_Up, "", PadEvent::up},
        {Qt::Key_Down, "", PadEvent::down},
        {Qt::Key_Return, "\r", PadEvent::confirm},
        {Qt::Key_Enter, "\r", PadEvent::confirm},
        {Qt::Key_Space, " ", PadEvent::confirm},
        {Qt::Key_Escape, "\x1b", PadEvent::back},
        {Qt::Key_F, "f", PadEvent::favorite},
        {Qt::Key_Y, "Y", PadEvent::favorite},
        {Qt::Key_X, "x", PadEvent::details},
        {Qt::Key_I, "I", PadEvent::details},
        {Qt::Key_Q, "q", PadEvent::prevShelf},
        {Qt::Key_E, "E", PadEvent::nextShelf},
        {Qt::Key_Menu, "", PadEvent::menu},
        {Qt::Key_PageUp, "", PadEvent::prevGame},
        {Qt::Key_PageDown, "", PadEvent::nextGame},
        {Qt::Key_W, "w", std::nullopt},
        {Qt::Key_Tab, "\t", std::nullopt},
        {Qt::Key_F, "ff", std::nullopt},
        {Qt::Key_unknown, "é", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // padEventForKey is static, so the map is checked without sending anything to the model.
        EXPECT_EQ(BigPictureModel::padEventForKey(c.key, QString::fromUtf8(c.text)), c.event);
    }
    // Handled keys go straight to the handler, and repeats count.
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_TRUE(key(Qt::Key_Right));
    // Two rights from 0 in three columns stop at 2.
    EXPECT_EQ(position(*model), 2);
    EXPECT_EQ(activation.cursorHides, 1); // only the appearance hid the pointer
    EXPECT_FALSE(key(Qt::Key_W, QStringLiteral("w")));
    // E is RB, so it moves one section forward from games to favorites.
    EXPECT_TRUE(key(Qt::Key_E, QStringLiteral("E")));
    EXPECT_EQ(state().section, BPSection::favorites);
}

TEST_F(DispatchTest, TheHintsFollowTheContext) {
    addGames({{"Ico", "ps2"}, {"Rez", "ps2"}});
    appear();
    // Flattens the leading hints to button:text so the lists can be compared as strings.
    auto leading = [this] {
        QStringList out;
        for (const BPHint& h : model->hints(model->selection()).leading)
            out.append(h.button + QStringLiteral(":") + h.text);
        return out;
    };
    // These two hints end the leading list in every case below.
    const QStringList tail = {QStringLiteral("LB RB:Tabs"), QStringLiteral("▲:Turn off / exit")};
    // A game that is neither running nor a favourite offers to set up and play; the trailing B
    // hint says Exit.
    EXPECT_EQ(leading(), QStringList({"A:Set up and play", "X:Favorite", "Y:Consoles"}) + tail);
    EXPECT_EQ(model->hints(model->selection()).trailing, (BPHint{QStringLiteral("B"), QStringLiteral("Exit")}));

    library->toggleFavorite(gameTitled(QStringLiteral("Ico")).id);
    play(gameTitled(QStringLiteral("Ico")), false);
    // Once Ico is running and a favourite, A resumes it, X offers removal, and a Quit game hint
    // appears for Menu.
    EXPECT_EQ(leading(), QStringList({"A:Resume", "X:Remove from favorites", "Y:Consoles", "≡:Quit game"}) + tail);
    model->selectSection(BPSection::favorites);
    // Favorites has no console picker, so the Y hint drops out.
    EXPECT_EQ(leading(), QStringList({"A:Resume", "X:Remove from favorites", "≡:Quit game"}) + tail);

    struct Case {
        BPSection section;
        std::function<void(BigPictureState&)> set;
        QStringList hints;
    };
    // Profile, social and settings show their own hints, and a screenshot or an open settings menu
    // changes them again.
    const Case cases[] = {
        {BPSection::profile, [](BigPictureState&) {}, {"▲ ▼:Choose a game", "▶:Its screenshots"}},
        {BPSection::profile,
         [](BigPictureState& s) { s.profileShot = 0; },
         {"A:Full screen", "Y:Delete", "◀:Back to the games"}},
        {BPSection::social, [](BigPictureState&) {}, {"◀ ▶ ▲ ▼:Browse"}},
        {BPSection::settings, [](BigPictureState&) {}, {"▲ ▼:Choose", "A:Open / switch", "◀ ▶:Change"}},
        {BPSection::settings,
         [](BigPictureState& s) { s.settingsMenu = BPSettingRow::language; },
         {"▲ ▼:Choose", "A:Confirm", "B:Close"}},
    };
    for (const Case& c : cases) {
        model->selectSection(c.section);
        // Each case sets its state after selectSection, because selecting a section clears the
        // profile shot and the settings menu.
        c.set(model->mutableState());
        EXPECT_EQ(leading(), c.hints + tail);
    }
    // Nothing is running and both games are gone, so only the picker hint and the tail are left.
    library->sessions().setRunning({});
    model->selectSection(BPSection::games);
    library->remove(gameTitled(QStringLiteral("Ico")).id);
    library->remove(gameTitled(QStringLiteral("Rez")).id);
    EXPECT_EQ(leading(), QStringList{"Y:Consoles"} + tail); // an empty games section
}

TEST_F(DispatchTest, ThePowerQuestionClosesBeforeQuittingAndTakesEveryButton) {
    addNumberedGames(3);
    appear();
    // Starts at true so that only the hook writing false can pass the final check.
    bool openWhenQuitting = true;
    BigPictureHooks hooks;
    // Counts each quit and records whether the power question was still open when the hook ran.
    hooks.quitApp = [&] {
        ++quits;
        openWhenQuitting = model->state().confirmPowerOff;
    };
    model->setHooks(hooks);
    model->powerAction();
    EXPECT_TRUE(state().confirmPowerOff);
    // Every shelf, move, details and favourite button is ignored while the question is open; none
    // of them changes the section, the grid or the bar focus.
    for (PadEvent e : {PadEvent::prevShelf, PadEvent::nextShelf, PadEvent::details, PadEvent::favorite, PadEvent::left,
                       PadEvent::right, PadEvent::up, PadEvent::down, PadEvent::prevGame, PadEvent::nextGame})
        model->handle(e);
    EXPECT_TRUE(state().confirmPowerOff);
    EXPECT_EQ(position(*model), 0);
    EXPECT_EQ(state().section, BPSection::games);
    EXPECT_FALSE(state().topFocus);
    // Menu closes the question and does not leave Big Picture.
    model->handle(PadEvent::menu);
    EXPECT_FALSE(state().confirmPowerOff);
    EXPECT_TRUE(appState->bigPicture());

    model->powerAction();
    model->mutableState().updateOpen = true; // the update overlay lies above and answers first
    model->handle(PadEvent::confirm);
    EXPECT_EQ(quits, 0);
    model->mutableState().updateOpen = false;
    // With the overlay gone, A answers the question: one quit, and the hook saw the question
    // already closed.
    model->handle(PadEvent::confirm);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(openWhenQuitting);
}

} // namespace
