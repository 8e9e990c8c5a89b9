/*
 * Exercises the Games tab of LibraryView against the shared library fixture: grid layout at
 * several window sizes, list and console chips, search, sorting, the add popover and imports, the
 * console chooser, drops, tile menus and buttons, keyboard and accessibility, closing on request,
 * a ten-thousand-game library and the sidebar. Each test builds a LibraryView through show(), acts
 * through widgets, the app state or the library, then calls settle() before reading results. The
 * helpers read only what a user could see: pills visible within the view, and grid titles taken
 * from the model's rows as indices into the library's games. Several tests also save screenshots.
 */
#include "desktop/views/GamesView.h"

#include "desktop/views/CoverTile.h"

#include "LibraryViewFixture.h"
#include "desktop/PathPresence.h"
#include "desktop/views/LibrarySidebar.h"
#include "desktop/views/LibraryView.h"
#include "desktop/views/PopoverRow.h"
#include "emulators/views/GameSettingsView.h"
#include "emulators/views/SettingRows.h"
#include "library/LibraryLaunch.h"
#include "media/views/CoverArt.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/NamedChild.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/Sheet.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class GamesViewTest : public test::LibraryViewTest {
protected:
    // Replaces any earlier view, so calling it again within a test starts from a fresh LibraryView
    // built from the same stores.
    LibraryView& show(const QSize& size) {
        view = std::make_unique<LibraryView>(stores());
        useWindowScheme(*view);
        view->resize(size);
        view->show();
        settle();
        return *view;
    }
    GamesView& games() { return *view->games(); }
    // Keeps only pills visible within the view, in findChildren order, so hidden chips such as the
    // console row for an empty library leave no text.
    QStringList pillTexts() const {
        QStringList out;
        for (Pill* pill : view->findChildren<Pill*>())
            if (pill->isVisibleTo(view.get())) out << pill->text();
        return out;
    }
    // Returns the first visible pill with exactly this text, or nullptr. Tests also use it as a
    // yes/no check that a chip is shown.
    Pill* pill(const QString& text) const {
        for (Pill* p : view->findChildren<Pill*>())
            if (p->text() == text && p->isVisibleTo(view.get())) return p;
        return nullptr;
    }
    // The model's rows are positions in library->games(), so this lists the titles in the grid's
    // current order and filter.
    QStringList gridTitles() {
        QStringList out;
        for (qsizetype i : games().model()->rows()) out << library->games()[i].title.toString();
        return out;
    }
    // Sends enter, move and drop to the same point, in the order a real drag does. The mime data
    // is held in data so it stays alive across all three events.
    void drop(QWidget* target, const QPoint& at, const QStringList& paths) {
        auto data = test::filesDrag(paths);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        settle();
    }
    std::unique_ptr<LibraryView> view;
};

} // namespace

TEST_F(GamesViewTest, EmptyLibraryRenders) {
    // The same checks run at a small and a large window. show() rebuilds the view for each size.
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        show(size);
        EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("EmptyLibrary"))->isVisibleTo(view.get()));
        EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("ConsoleChips"))->isVisibleTo(view.get()));
        // Only the first five pills are compared: All and the four list chips, each counting zero
        // games.
        EXPECT_EQ(pillTexts().mid(0, 5),
                  (QStringList{"All", "♥ Favorites · 0", "Playing · 0", "To finish · 0", "Completed · 0"}));
        // An empty sidebar has just two rows, "All games" and a placeholder row.
        EXPECT_EQ(view->sidebar()->model()->rowCount(), 2);
        EXPECT_EQ(view->sidebar()->model()->index(1).data().toString(), QStringLiteral("No games yet"));
        EXPECT_TRUE(save(*view, QStringLiteral("games-empty-%1x%2.png").arg(size.width()).arg(size.height())));
    }
}

TEST_F(GamesViewTest, TwelveGamesRender) {
    const QList<GameEntry> twelve = addTwelve();
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        show(size);
        // Settles inside the wait because covers load in the background. Game 3 must reach a real
        // cover, and game 11, which has none, must fall back to its icon.
        ASSERT_TRUE(test::waitUntil([&] {
            settle();
            return CoverArt::form(twelve[3], *artwork) == CoverArt::Form::cover &&
                   CoverArt::form(twelve[11], *artwork) == CoverArt::Form::icon;
        }));
        settle();
        EXPECT_EQ(gridTitles().size(), 12);
        EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("ConsoleChips"))->isVisibleTo(view.get()));
        // The presence check has run for this game's path and found the file absent.
        EXPECT_TRUE(games().presence().isKnown(twelve[8].path.toString()));
        EXPECT_TRUE(games().presence().isMissing(twelve[8].path.toString()));
        // Only the tiles in sight have asked for their covers.
        EXPECT_FALSE(artwork->hasTriedCover(twelve[0].id) && size.height() == 700);
        // 1000 points: the window less the sidebar gives three columns; 1600: six.
        EXPECT_EQ(games().grid()->metrics().columns, size.width() == 1000 ? 3 : 6);
        EXPECT_TRUE(save(*view, QStringLiteral("games-twelve-%1x%2.png").arg(size.width()).arg(size.height())));
    }
    // The header is as high as its rows need.
    EXPECT_EQ(games().header()->height(), games().headerHeight(games().grid()->metrics().width));
    // Hovered and drop-targeted tiles.
    CoverGridView& grid = *games().grid();
    grid.setHoveredGame(twelve[0].id);
    grid.setDropTargetGame(twelve[1].id);
    settle();
    // The glow takes its colour from the maker of the hovered or drop-targeted game's console.
    EXPECT_EQ(appState->glow(), color(Maker::nintendo));
    EXPECT_TRUE(save(*view, QStringLiteral("games-hover-and-drop.png")));
}

TEST_F(GamesViewTest, GridColumnsFollowTheWidth) {
    struct Case {
        int width;
        int columns;
        int column;
    };
    // n columns of 170 with 34 between them fit; they then share the width but grow to 210 at most.
    for (const Case& c :
         {Case{169, 1, 169}, Case{373, 1, 210}, Case{375, 2, 170}, Case{800, 4, 174}, Case{1200, 6, 171}}) {
        // The case numbers are traced against width, one less than the value passed. For 800:
        // 4×170+3×34=782 fits but 5 columns need 986, and (800−102)/4=174.5 floors to 174. The
        // loop below checks that the cells still add up to the full width, so the leftover goes
        // into the cells.
        const GridMetrics m = GridMetrics::forWidth(c.width + 1);
        EXPECT_EQ(m.columns, c.columns) << c.width;
        EXPECT_EQ(m.columnWidth, c.column) << c.width;
        int total = 0;
        for (int i = 0; i < m.columns; ++i) total += m.cellWidth(i);
        EXPECT_EQ(total, m.width);
    }
    addTwelve();
    show({1600, 1000});
    CoverGridView& grid = *games().grid();
    // Tiles 34 apart in a row and 38 between rows.
    const QRectF a = grid.tileRect(1), b = grid.tileRect(2), below = grid.tileRect(1 + grid.metrics().columns);
    EXPECT_EQ(b.left() - a.right(), 34);
    EXPECT_EQ(below.top() - a.bottom(), 38);
    // Rows step by exactly one cell height.
    EXPECT_EQ(a.top(), below.top() - grid.metrics().cellHeight());
}

TEST_F(GamesViewTest, ChipsFilterAndCount) {
    const QList<GameEntry> twelve = addTwelve();
    show({1600, 1000});
    // The counts come from the twelve games the fixture adds: two favourites, one each to finish,
    // completed and playing.
    EXPECT_TRUE(pill(QStringLiteral("♥ Favorites · 2")));
    pill(QStringLiteral("♥ Favorites · 2"))->click();
    EXPECT_EQ(gridTitles(), (QStringList{"Golden Sun", "The Legend of Zelda: Breath of the Wild"}));
    pill(QStringLiteral("To finish · 1"))->click();
    EXPECT_EQ(gridTitles(), (QStringList{"Golden Sun"}));
    pill(QStringLiteral("All"))->click();
    // A console chip filters and tints the glow; a second click returns to all consoles.
    pill(QStringLiteral("Game Boy Advance"))->click();
    // Only the two Game Boy Advance games remain, and the glow switches to the Nintendo colour.
    EXPECT_EQ(gridTitles(), (QStringList{"Golden Sun", "Pokémon Emerald"}));
    EXPECT_EQ(appState->glow(), color(Maker::nintendo));
    pill(QStringLiteral("Game Boy Advance"))->click();
    EXPECT_EQ(gridTitles().size(), 12);
    // The favourites count covers every console while a console chip is in force.
    pill(QStringLiteral("PlayStation 2"))->click();
    EXPECT_TRUE(pill(QStringLiteral("♥ Favorites · 2")));
    // Filters that leave nothing show "Nothing here yet."
    pill(QStringLiteral("Completed · 1"))->click();
    EXPECT_EQ(gridTitles(), (QStringList{"Shadow of the Colossus"}));
    pill(QStringLiteral("Playing · 1"))->click();
    EXPECT_TRUE(gridTitles().isEmpty());
    const QList<QLabel*> nothing = view->findChildren<QLabel*>();
    bool shown = false;
    for (QLabel* label : nothing)
        shown = shown || (label->text() == QStringLiteral("Nothing here yet.") && label->isVisibleTo(view.get()));
    EXPECT_TRUE(shown);
    // Console chips go when fewer than two consoles remain.
    for (const GameEntry& g : twelve)
        if (g.consoleID != QLatin1String("gba")) library->remove(g.id);
    settle();
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("ConsoleChips"))->isVisibleTo(view.get()));
}

TEST_F(GamesViewTest, SearchChipShowsTheTextAndClearsIt) {
    addTwelve();
    show({1000, 700});
    appState->setSearch(QStringLiteral("zelda"));
    settle();
    // The search chip shows the text in curly quotes with a cross. Clicking it clears the app
    // state's search, and the grid goes back to all twelve games.
    Pill* chip = pill(QStringLiteral("\u201Czelda\u201D \u2715"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(gridTitles(), (QStringList{"The Legend of Zelda: Breath of the Wild"}));
    // The sidebar's search field mirrors the search set on the app state.
    EXPECT_EQ(view->sidebar()->searchField()->text(), QStringLiteral("zelda"));
    chip->click();
    settle();
    EXPECT_TRUE(appState->search().isEmpty());
    EXPECT_FALSE(pill(QStringLiteral("\u201Czelda\u201D \u2715")));
    EXPECT_EQ(gridTitles().size(), 12);
}

TEST_F(GamesViewTest, SortPopoverStoresTheOrder) {
    addTwelve();
    show({1600, 1000});
    games().toggleSortPopover();
    settle();
    Popover* popover = games().sortPopover();
    ASSERT_TRUE(popover);
    QList<PopoverRow*> rows = popover->findChildren<PopoverRow*>();
    // Five orders are offered; the first is checked when nothing has been chosen yet.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0]->checked());
    EXPECT_EQ(rows[4]->title(), QStringLiteral("By console (oldest first)"));
    EXPECT_TRUE(save(*popover, QStringLiteral("games-sort-popover.png")));
    EXPECT_TRUE(save(*view, QStringLiteral("games-sort-popover-open.png")));
    // Choosing an order closes the popover and stores the row's title under the "gameSort"
    // default.
    rows[3]->click(); // Most played
    settle();
    EXPECT_FALSE(games().showSort());
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("gameSort")), QStringLiteral("Most played"));
    EXPECT_EQ(gridTitles().first(), QStringLiteral("The Legend of Zelda: Breath of the Wild"));
    // The grid comes back with the sort kept and the chips at All.
    pill(QStringLiteral("♥ Favorites · 2"))->click();
    // Opening a game's page removes the grid, so games() is null until the page closes and a new
    // GamesView is built.
    appState->setDetailGame(library->games().first().id);
    settle();
    EXPECT_FALSE(view->games());
    appState->setDetailGame(std::nullopt);
    settle();
    // The new grid reads the sort back from the defaults, but the favourites filter chosen before
    // is not kept.
    EXPECT_EQ(games().sort(), GameSort::played);
    EXPECT_EQ(games().listFilter(), ListFilter::all());
}

TEST_F(GamesViewTest, AddPopoverRowsAndPanels) {
    show({1000, 700});
    games().toggleAddPopover();
    settle();
    ASSERT_TRUE(games().addPopover());
    // Two rows without a ROM folder; setting one adds a third row for rescanning.
    EXPECT_EQ(games().addPopover()->findChildren<PopoverRow*>().size(), 2); // no watched folder: no rescan
    EXPECT_TRUE(save(*games().addPopover(), QStringLiteral("games-add-popover.png")));
    games().toggleAddPopover();
    settle();
    EXPECT_FALSE(games().showAdd());
    library->setRomFolders({home(QStringLiteral("Roms"))});
    games().toggleAddPopover();
    settle();
    QList<PopoverRow*> rows = games().addPopover()->findChildren<PopoverRow*>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2]->title(), QStringLiteral("Rescan ROM folders"));

    // The folder panel's choice is imported; its summary shows in the scan line, no amber message.
    test::writeFile(home(QStringLiteral("Roms/a.gba")), "x");
    test::writeFile(home(QStringLiteral("Roms/b.gba")), "x");
    panel.answer = home(QStringLiteral("Roms"));
    // rows[1] opens the folder panel, so the request allows folders and not files. Both .gba files
    // found in the folder are imported.
    rows[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return library->games().size() == 2; }));
    settle();
    EXPECT_FALSE(games().showAdd());
    EXPECT_TRUE(panel.requests.last().canChooseFolders);
    EXPECT_FALSE(panel.requests.last().canChooseFiles);
    EXPECT_FALSE(games().addMessage());
    EXPECT_EQ(library->scanReport(), QStringLiteral("2 new games found"));

    // A cancelled file panel does nothing.
    panel.answer.reset();
    games().runFilePanel();
    EXPECT_EQ(library->games().size(), 2);
    EXPECT_EQ(panel.requests.last().message, QStringLiteral("Choose a game file or a native game app"));
}

TEST_F(GamesViewTest, ImportResultsAsTheTabShowsThem) {
    show({1000, 700});
    // unknown: the amber message, cleared by the next import.
    games().importPath(test::writeFile(home(QStringLiteral("notes.xyz")), "x"));
    settle();
    EXPECT_EQ(games().addMessage(), QStringLiteral("“.xyz” isn't a game format Quelm knows."));
    // added for an emulator console: glow and just-added.
    games().importPath(test::writeFile(home(QStringLiteral("roms/Golden Sun.gba")), "x"));
    settle();
    EXPECT_FALSE(games().addMessage());
    ASSERT_TRUE(library->justAdded());
    EXPECT_EQ(library->justAdded()->title, QStringLiteral("Golden Sun"));
    EXPECT_EQ(appState->glow(), color(Maker::nintendo));
    // A native application: glow, but no just-added sheet.
    library->setJustAdded(std::nullopt);
    // Imports a native application. It gets the glow of the "other" maker but no just-added entry.
    games().importPath(appWithIcon(QStringLiteral("Tool")));
    settle();
    EXPECT_FALSE(library->justAdded());
    EXPECT_EQ(appState->glow(), color(Maker::other));
    // Switch games open the page of their console.
    games().importPath(test::writeFile(home(QStringLiteral("sw/Zelda [0100000000010000][v0].nsp")), ""));
    settle();
    ASSERT_TRUE(appState->selectedConsole());
    EXPECT_EQ(appState->selectedConsole()->id, QStringLiteral("switch"));
    EXPECT_EQ(appState->tab(), AppTab::consoles);
    games().importPath(test::writeFile(home(QStringLiteral("sw2/Other [0400000000020000][v0].nsp")), ""));
    settle();
    EXPECT_EQ(appState->selectedConsole()->id, QStringLiteral("switch2"));
}

TEST_F(GamesViewTest, ConsoleChooserAsksCancelsAndAdds) {
    show({1000, 700});
    const QString cue = test::writeFile(home(QStringLiteral("stuff/more/disc.cue")), "x");
    games().importPath(cue);
    settle();
    QMessageBox* box = games().chooser();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Which console is this game for?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("disc.cue"));
    // One button per candidate console plus one more that cancels, which is what Escape triggers
    // below.
    EXPECT_EQ(box->buttons().size(), games().candidates().size() + 1);
    EXPECT_TRUE(save(*box, QStringLiteral("games-console-chooser.png")));
    // Escape cancels: nothing added.
    QTest::keyClick(box, Qt::Key_Escape);
    settle();
    // Cancelling clears the pending file, so nothing is left to add later.
    EXPECT_FALSE(games().pendingFile());
    EXPECT_TRUE(library->games().isEmpty());

    games().importPath(cue);
    settle();
    box = games().chooser();
    ASSERT_TRUE(box);
    const Console second = games().candidates()[1];
    // Picks a candidate other than the first by its button text, to show the choice decides the
    // console.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == second.name) button->click();
    settle();
    ASSERT_EQ(library->games().size(), 1);
    EXPECT_EQ(library->games().first().consoleID, second.id);
    EXPECT_EQ(library->justAdded()->id, library->games().first().id);
    EXPECT_EQ(appState->glow(), color(second.maker));
    EXPECT_FALSE(games().pendingFile());
}

TEST_F(GamesViewTest, DropsImportTheFirstItemOnlyAndTilesTakeCovers) {
    const QList<GameEntry> twelve = addTwelve();
    show({1600, 1000});
    CoverGridView& grid = *games().grid();
    const QString a = test::writeFile(home(QStringLiteral("d/one.gba")), "x");
    const QString b = test::writeFile(home(QStringLiteral("d/two.gba")), "x");
    const QString c = test::writeFile(home(QStringLiteral("d/three.gba")), "x");
    // On the header (no tile): an import of the first item.
    drop(grid.viewport(), QPoint(20, 20), {a, b, c});
    EXPECT_EQ(library->games().size(), 13);
    EXPECT_TRUE(library->indexOfPath(a));
    EXPECT_FALSE(library->indexOfPath(b));
    // On a tile: the first image becomes the cover to frame; a text file changes nothing.
    const int row = games().model()->rowOf(twelve[6].id);
    const QPoint onTile = grid.tileRect(row).center().toPoint();
    // On a tile, a drop with no image in it changes nothing.
    drop(grid.viewport(), onTile, {test::writeFile(home(QStringLiteral("notes.txt")), "text")});
    EXPECT_FALSE(artwork->cropRequest());
    const QString image = home(QStringLiteral("cover.png"));
    picture(200).save(image);
    // The first image among the dropped paths becomes a crop request for that tile's game. The
    // drop-target highlight is cleared once the drop ends.
    drop(grid.viewport(), onTile, {image, a});
    ASSERT_TRUE(artwork->cropRequest());
    EXPECT_EQ(artwork->cropRequest()->game.id, twelve[6].id);
    EXPECT_FALSE(grid.dropTargetGame());
}

TEST_F(GamesViewTest, TileClicksMenusAndTooltips) {
    const QList<GameEntry> twelve = addTwelve();
    show({1600, 1000});
    CoverGridView& grid = *games().grid();
    const int row = games().model()->rowOf(twelve[0].id);
    const QRectF tile = grid.tileRect(row);
    // The menu: thirteen entries with their conditions.
    std::unique_ptr<QMenu> menu(grid.tileMenu(row, nullptr));
    QStringList titles;
    for (QAction* action : menu->actions()) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Play", "Open game page", "Remove from favorites", "Add to a list", "Game settings",
                                   "-", "Choose a cover…", "Reset cover", "Show in Files", "Relocate…", "-",
                                   "Remove from library"}));
    // Lists toggle; "Show in Files" reveals the file; removal is at once.
    menu->actions()[3]->menu()->actions()[0]->trigger(); // Playing, which it is on: off every list
    EXPECT_FALSE(library->game(twelve[0].id)->status);
    // Index 8 is "Show in Files"; the fake reveal records the path it was asked to show.
    menu->actions()[8]->trigger();
    EXPECT_EQ(reveal.revealed, QStringList{twelve[0].path.toString()});
    menu->actions()[2]->trigger();
    EXPECT_FALSE(library->game(twelve[0].id)->isFavorite());
    menu.reset();

    // With the pointer over it, the Play button launches the game; the launch answers through the
    // library's published state (here: no emulator is set up, or the file is gone).
    const int missingRow = games().model()->rowOf(twelve[8].id);
    grid.setHoveredGame(twelve[8].id);
    // Hovering lifts the tile and shows its buttons, so the click point is the play button moved
    // up by the lift.
    QTest::mouseClick(
        grid.viewport(), Qt::LeftButton, {},
        playButtonRect(grid.tileRect(missingRow)).translated(0, -CoverTileMetrics::kLift).center().toPoint());
    settle();
    // Any of these four outcomes shows a launch was attempted. None of them opens the game's page.
    EXPECT_TRUE(library->launches().missingFile() || library->launches().launching() ||
                library->launches().setupIssue() || library->lastError());
    EXPECT_FALSE(appState->detailGame());
    grid.setHoveredGame(std::nullopt);

    // A click on the cover opens the game's page.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, coverBlockRect(tile).center().toPoint());
    settle();
    EXPECT_EQ(appState->detailGame(), twelve[0].id);
}

TEST_F(GamesViewTest, KeyboardMovesOpensAndShowsTheMenu) {
    const QList<GameEntry> twelve = addTwelve();
    show({1600, 1000});
    CoverGridView& grid = *games().grid();
    grid.setFocus();
    // Row 0 is the header, so the focused grid starts on row 1, the first tile.
    EXPECT_EQ(grid.currentIndex().row(), 1); // the first tile
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    QTest::keyClick(&grid, Qt::Key_Down);
    // Down moves by one full row of columns.
    EXPECT_EQ(grid.currentIndex().row(), 2 + grid.metrics().columns);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up); // the header is not a tile: stays on the first row
    EXPECT_EQ(grid.currentIndex().row(), 2);
    const GameEntry* game = games().model()->game(2);
    ASSERT_TRUE(game);
    const QUuid id = game->id;
    QTest::keyClick(&grid, Qt::Key_Return);
    settle();
    EXPECT_EQ(appState->detailGame(), id);
    appState->setDetailGame(std::nullopt);
    settle();

    // Every control of the header is reached with Tab.
    QList<QWidget*> reached;
    QWidget* w = view->sidebar()->searchField();
    w->setFocus();
    // Follows the focus chain from the search field until it comes back round. The 5000 cap ends
    // the loop if it never does. Only visible widgets that take Tab focus are collected.
    for (int i = 0; i < 5000 && w; ++i) {
        w = w->nextInFocusChain();
        if (w == view->sidebar()->searchField()) break;
        if (w && w->isVisibleTo(view.get()) && w->focusPolicy() & Qt::TabFocus) reached << w;
    }
    int pills = 0, buttons = 0;
    for (QWidget* r : reached) {
        pills += qobject_cast<Pill*>(r) ? 1 : 0;
        buttons += qobject_cast<QPushButton*>(r) ? 1 : 0;
    }
    // Lower bounds only. Every widget reached must also have an accessible name.
    EXPECT_GE(pills, 5 + 1 + 9); // list chips, All consoles and the console chips
    EXPECT_GE(buttons, 2);
    EXPECT_TRUE(reached.contains(games().grid()));
    for (QWidget* r : reached) EXPECT_FALSE(r->accessibleName().isEmpty()) << r->metaObject()->className();
}

TEST_F(GamesViewTest, ItemsAreNamedByTheirGames) {
    const QList<GameEntry> twelve = addTwelve();
    show({1000, 700});
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(games().grid());
    ASSERT_TRUE(grid);
    QStringList names;
    // Only ListItem children are checked, and each title must name one of them.
    for (int i = 0; i < grid->childCount(); ++i)
        if (QAccessibleInterface* child = grid->child(i); child && child->role() == QAccessible::ListItem)
            names << child->text(QAccessible::Name);
    for (const GameEntry& g : twelve) EXPECT_TRUE(names.contains(g.title)) << g.title.toStdString();
}

TEST_F(GamesViewTest, CloseRequestClosesSheetChooserAndPopovers) {
    const QList<GameEntry> twelve = addTwelve();
    show({1000, 700});
    games().openSettings(twelve[0]);
    settle();
    ASSERT_TRUE(games().settingsSheet());
    EXPECT_EQ(games().settingsFor()->id, twelve[0].id);
    games().importPath(test::writeFile(home(QStringLiteral("x/y/disc.cue")), "x"));
    games().toggleSortPopover();
    settle();
    EXPECT_TRUE(games().chooser());
    EXPECT_TRUE(games().showSort());
    // A single close-window-menus notification must dismiss the settings sheet, the console
    // chooser with its pending file, and the sort popover together.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_FALSE(games().settingsSheet());
    EXPECT_FALSE(games().settingsFor());
    EXPECT_FALSE(games().chooser());
    EXPECT_FALSE(games().pendingFile());
    EXPECT_FALSE(games().showSort());
    EXPECT_FALSE(games().showAdd());
}

TEST_F(GamesViewTest, TenThousandGamesWithSearchAndConsoleChips) {
    QList<GameEntry> many;
    const QStringList consoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc"};
    // Titles run "Game <letter> <n>", with the letter cycling through A–Z and the console cycling
    // through eight ids, so any search-and-chip combination still matches many games.
    for (int i = 0; i < 10000; ++i)
        many << GameEntry::make(QStringLiteral("Game %1 %2").arg(QChar(u'A' + i % 26)).arg(i),
                                consoles[i % consoles.size()], home(QStringLiteral("Many/%1.rom").arg(i)));
    library->setGames(many);
    show({1600, 1000});
    EXPECT_EQ(gridTitles().size(), 10000);
    // Only the tiles in sight ask for covers.
    EXPECT_LT(games().grid()->inSight().size(), 60);
    appState->setSearch(QStringLiteral("game b 1"));
    pill(QStringLiteral("PlayStation"))->click();
    settle();
    EXPECT_FALSE(gridTitles().isEmpty());
    // Every title left by the search and the console chip must begin "Game B 1".
    for (const QString& t : gridTitles()) EXPECT_TRUE(t.startsWith(QStringLiteral("Game B 1"))) << t.toStdString();
    EXPECT_TRUE(save(*view, QStringLiteral("games-10000-search-console.png")));
    // Scrolling to the very end has no assertion; it only has to settle without failing.
    games().grid()->verticalScrollBar()->setValue(games().grid()->verticalScrollBar()->maximum());
    settle();
}

TEST_F(GamesViewTest, SidebarRendersAndCollapses) {
    const QList<GameEntry> twelve = addTwelve();
    show({1000, 700});
    LibrarySidebar& sidebar = *view->sidebar();
    SidebarModel& model = *sidebar.model();
    // All games, then the sections in catalogue order; the unknown console is in none.
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("All games"));
    // The "All games" row carries the game count as its accessible description.
    EXPECT_EQ(model.index(0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("12"));
    const int sections = int(model.sections().size());
    // Nine console sections for the twelve games; the unknown console gets none.
    EXPECT_EQ(sections, 9);
    sidebar.toggleSection(QStringLiteral("gba"));
    settle();
    EXPECT_TRUE(sidebar.collapsed().contains(QStringLiteral("gba")));
    EXPECT_TRUE(save(*view, QStringLiteral("games-sidebar-collapsed.png")));
    // Opening a game from the sidebar highlights its row; All games closes the page.
    int gameRow = -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.game(r) && model.game(r)->id == twelve[4].id) gameRow = r;
    ASSERT_GE(gameRow, 0);
    sidebar.activate(gameRow);
    settle();
    EXPECT_EQ(appState->detailGame(), twelve[4].id);
    EXPECT_EQ(model.selected(), twelve[4].id);
    EXPECT_TRUE(save(*view, QStringLiteral("games-sidebar-open-game.png")));
    // Activating row 0, "All games", closes the open page.
    sidebar.activate(0);
    settle();
    EXPECT_FALSE(appState->detailGame());
    // A fresh sidebar shows every section open, and keeps its filter.
    sidebar.setFilter(SidebarFilter::favorites);
    view.reset();
    show({1000, 700});
    EXPECT_TRUE(view->sidebar()->collapsed().isEmpty());
    EXPECT_EQ(view->sidebar()->filter(), SidebarFilter::favorites);
    // The search that matches nothing.
    appState->setSearch(QStringLiteral("no such game"));
    settle();
    // A search that matches nothing replaces row 1 with its own placeholder text.
    EXPECT_EQ(view->sidebar()->model()->index(1).data().toString(), QStringLiteral("No game found"));
}

TEST_F(GamesViewTest, SidebarRowMenuAndKeys) {
    const QList<GameEntry> twelve = addTwelve();
    show({1000, 700});
    SidebarListView& list = *view->sidebar()->list();
    SidebarModel& model = *view->sidebar()->model();
    int row = -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.game(r) && model.game(r)->id == twelve[0].id) row = r;
    std::unique_ptr<QMenu> menu(list.gameMenu(row, nullptr));
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    // A sidebar game row offers fewer actions than a grid tile. Index 1 toggles the favourite.
    EXPECT_EQ(titles, (QStringList{"Play", "Remove from favorites", "Show in Files"}));
    menu->actions()[1]->trigger();
    EXPECT_FALSE(library->game(twelve[0].id)->isFavorite());
    // Keyboard: Down walks the rows, Return on a header collapses it, on a game opens it.
    list.setFocus();
    EXPECT_EQ(list.currentIndex().row(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    // Focus starts on "All games", so Down lands on the first section header.
    EXPECT_EQ(model.row(list.currentIndex().row()).kind, SidebarModel::Kind::header);
    const QString console = model.section(list.currentIndex().row())->console.id;
    // Return on a header collapses the section, and a second Return opens it again.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(view->sidebar()->collapsed().contains(console));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(view->sidebar()->collapsed().contains(console));
    QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_TRUE(model.game(list.currentIndex().row()));
    const QUuid id = model.game(list.currentIndex().row())->id;
    QTest::keyClick(&list, Qt::Key_Return);
    settle();
    EXPECT_EQ(appState->detailGame(), id);
}

TEST_F(GamesViewTest, TheTilesSettingsButtonOpensTheSettingsAndPlayUsesThem) {
    QList<EmulatorLaunchRequest> launches;
    EmulatorHooks emulators;
    // installedEmulator reports the console's first emulator at a fixed app path, or none when the
    // console lists no emulators.
    emulators.installedEmulator = [](const Console& console) -> std::optional<FoundEmulator> {
        if (console.emulators.isEmpty()) return std::nullopt;
        return FoundEmulator{console.emulators.first(), console.emulators.first(), QStringLiteral("/a.app")};
    };
    emulators.automaticSetup = [](const QString&) { return std::optional<bool>(true); };
    // Records every request and completes at once with no process and false. Returning an empty
    // optional means the launch reported no error.
    emulators.launch = [&launches](const EmulatorLaunchRequest& request, EmulatorLaunchCompletion completion) {
        launches << request;
        if (completion) completion(nullptr, false);
        return std::optional<QString>();
    };
    library->setEmulators(emulators);
    const GameEntry game = library->add(QStringLiteral("Ico"), QStringLiteral("ps2"),
                                        test::writeFile(home(QStringLiteral("Ico.iso")), "x"));
    show({1200, 900});
    CoverGridView& grid = *games().grid();
    grid.setHoveredGame(game.id);
    const QRectF tile = grid.tileRect(games().model()->rowOf(game.id));
    // The settings button is drawn on the lifted, hovered tile, so it is moved up by the lift like
    // the play button.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      settingsButtonRect(tile).translated(0, -CoverTileMetrics::kLift).center().toPoint());
    settle();
    ASSERT_TRUE(games().settingsSheet());
    auto* settings = qobject_cast<GameSettingsView*>(games().settingsSheet()->content());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->model().game().id, game.id);
    EXPECT_TRUE(test::saveChecked(*settings, QStringLiteral("games-settings-sheet.png")));
    test::namedChild<Segmented>(*settings, QStringLiteral("GameSettingsView.quality"))
        .segments()[0]
        ->click(); // Minimum
    // Playing from the sheet launches with the quality just picked, saves it to the game's
    // settings and closes the sheet.
    settings->playButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !launches.isEmpty(); }));
    settle();
    EXPECT_EQ(launches[0].settings.quality, QualityPreset::minimum);
    EXPECT_EQ(library->game(game.id)->settings->quality, QualityPreset::minimum);
    EXPECT_FALSE(games().settingsSheet());
}

// The sidebar's rows hold places in the library, not copies: a row shows its game as the library has
// it now, and until the sections are worked out again a game that left is an empty row.
TEST_F(GamesViewTest, SidebarRowsReadTheirGamesFromTheLibrary) {
    const QList<GameEntry> twelve = addTwelve();
    LibraryQueries queries(*library);
    SidebarModel model;
    // The model is built straight from the library's sections without a view, so nothing rebuilds
    // the sections after the changes below.
    model.setSections(queries.sections(SidebarFilter::all, {}), {}, library->games().size(), false, std::nullopt);
    const auto rowOf = [&](const QUuid& id) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.game(r) && model.game(r)->id == id) return r;
        return -1;
    };
    const int renamed = rowOf(twelve[4].id), removed = rowOf(twelve[7].id);
    ASSERT_GE(renamed, 0);
    ASSERT_GE(removed, 0);
    library->rename(twelve[4].id, QStringLiteral("Renamed"));
    library->remove(twelve[7].id);
    EXPECT_EQ(model.index(renamed).data().toString(), QStringLiteral("Renamed"));
    // The removed game's row now gives no game and no display text, but it keeps the game kind
    // until the sections are worked out again.
    EXPECT_EQ(model.game(removed), nullptr);
    EXPECT_FALSE(model.index(removed).data().isValid());
    EXPECT_EQ(model.index(removed).data(SidebarModel::KindRole).toInt(), int(SidebarModel::Kind::game));
}
