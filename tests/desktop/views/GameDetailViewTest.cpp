/*
 * Tests the game page of the library window through LibraryView, one scenario per test. Each test
 * builds the twelve-game fixture library, shows the window at a given size and opens one game
 * through the app state. It then drives the page's header, tab strip, tabs, cover area and message
 * boxes, and checks the stored library, the app state and saved screenshots. The fixture's helpers
 * fix the order of calls: show must come before open, because page() reads from the view that show
 * creates. Each state change is followed by settle so queued updates reach the widgets before the
 * checks. Tests that switch language set it back to English before they end.
 */
#include "desktop/views/GameDetailView.h"

#include "LibraryViewFixture.h"
#include "desktop/views/GamePageParts.h"
#include "desktop/views/GamePageTabs.h"
#include "desktop/views/GamesView.h"
#include "desktop/views/LibraryView.h"
#include "emulators/views/GameSettingsView.h"
#include "gamepage/views/GamePageViews.h"
#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "support/NamedChild.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"
#include "ui/Palette.h"
#include "ui/views/Tag.h"
#include "ui/views/TextLabel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Keeps the shown window in a member, so every page reference a test holds belongs to the most
// recent show call.
class GameDetailViewTest : public test::LibraryViewTest {
protected:
    // The Games tab as the window shows it, on the window's dark scheme.
    LibraryView& show(const QSize& size) {
        // The new view is built before the old one is released by the assignment, so a page
        // reference taken from an earlier show no longer points into a live window after this
        // line.
        view = std::make_unique<LibraryView>(stores());
        useWindowScheme(*view);
        view->resize(size);
        view->show();
        // Lets the first layout and any queued updates finish, so a test can query or screenshot
        // the window right after show returns.
        settle();
        return *view;
    }
    // Yields null both before any show and while the window shows something other than a game
    // page, such as the grid after leaving a page.
    GameDetailView* page() const { return view ? qobject_cast<GameDetailView*>(view->content()) : nullptr; }
    GameDetailView& open(const GameEntry& game) {
        // Opening goes through the app state rather than the view, the same way the sidebar would.
        // The page then appears, or is reused, once the queued update has run.
        appState->openGame(game.id);
        settle();
        // Reports a missing page without stopping the test. Callers only pass games present in the
        // library, because the reference below needs a page to exist.
        EXPECT_NE(page(), nullptr);
        return *page();
    }
    // Reads the game back from the library, so assertions see what the page wrote rather than the
    // test's own copy. The id must still be in the library.
    GameEntry stored(const QUuid& id) const { return *library->game(id); }
    static QStringList titles(QMenu* menu) {
        QStringList out;
        // Separators become an em dash, so an expected list such as {"Playing", "To finish",
        // "Completed", "—", "Remove from lists"} also checks where the dividers sit.
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
        return out;
    }
    // Returns the first action whose text matches exactly, or null. Callers trigger the result
    // directly, so a wrong title fails by dereferencing null.
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // A menu grabbed where it opened, as a user sees it.
    static void saveMenu(QMenu* menu, const QString& name) {
        // The assertion only returns from this helper, so the calling test carries on after a null
        // menu.
        ASSERT_NE(menu, nullptr);
        // The window's dark scheme, which the program sets for the whole application.
        QPalette dark = menu->palette();
        // The menu's own palette is overridden because a popup grabbed on its own would not take
        // the window's colours.
        dark.setColor(QPalette::Window, QColor(30, 31, 38));
        dark.setColor(QPalette::WindowText, Palette::nearWhite());
        dark.setColor(QPalette::Text, Palette::nearWhite());
        dark.setColor(QPalette::ButtonText, Palette::nearWhite());
        menu->setPalette(dark);
        settle();
        EXPECT_TRUE(test::saveChecked(*menu, name));
    }
    // A library of 10,000: the twelve and 9,988 more.
    void addMany() {
        // Starts from the existing twelve games so the fixture games keep their places at the
        // front of the list.
        QList<GameEntry> games = library->games();
        const QStringList consoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc"};
        // Counting from the current size makes the total exactly 10,000. With twelve games, i runs
        // from 12 to 9999, and game 12 gets consoles[12 % 8], which is "ps2", and the path
        // Many/12.rom.
        for (int i = games.size(); i < 10000; ++i)
            games << GameEntry::make(QStringLiteral("Game %1").arg(i), consoles[i % consoles.size()],
                                     home(QStringLiteral("Many/%1.rom").arg(i)));
        // Replaces the whole list in one call, rather than adding 9,988 games one at a time.
        library->setGames(games);
    }
    // One play tick: the running game gets 20 more seconds and a session.
    void playTick(const QUuid& id) {
        GameEntry game = stored(id);
        // value_or(0) lets a game that has never been played start from zero. Four ticks add 80
        // seconds, which the play tab later shows as "1 min".
        game.playSeconds = game.playSeconds.value_or(0) + 20;
        // Sets the session count to 1 instead of adding to it, so any number of ticks leaves
        // exactly one session.
        game.sessionCount = 1;
        // Writes the game back at its current index. The id must be in the library, because the
        // index is dereferenced.
        library->setGame(*library->index(id), game);
        // Saves and then settles, so the page sees the change the way a real tick would reach it.
        library->save();
        settle();
    }
    std::unique_ptr<LibraryView> view;
};

// ---- renders -------------------------------------------------------------------------------------------------

TEST_F(GameDetailViewTest, PagesRenderInBothLibrariesAndSizes) {
    // Runs the twelve-game library at both sizes, then the 10,000-game library at both sizes. That
    // gives four tags and eight screenshots.
    const QList<GameEntry> games = addTwelve();
    for (const bool many : {false, true}) {
        // Only the second pass of the outer loop adds games, so the large library is built once
        // and stays for both sizes.
        if (many) addMany();
        for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
            show(size);
            // Yields tags like "12-1000x700" and "10000-1600x1000" for the file names.
            const QString tag =
                QStringLiteral("%1-%2x%3").arg(many ? "10000" : "12").arg(size.width()).arg(size.height());
            // With a loaded cover (its own): the blurred backdrop, "Change cover".
            GameDetailView& zelda = open(games[0]);
            // The cover loads asynchronously. The wait ends once the backdrop shows it, and the
            // settle that follows lets the repaint land before the screenshot.
            test::waitUntil([&] { return zelda.backdropShowsCover(); });
            settle();
            EXPECT_TRUE(zelda.backdropShowsCover());
            EXPECT_TRUE(save(*view, QStringLiteral("game-page-%1-cover.png").arg(tag)));
            // Without a cover and running: the tinted backdrop, "Playing…" and "Quit game".
            GameDetailView& wipeout = open(games[2]);
            EXPECT_FALSE(wipeout.backdropShowsCover());
            EXPECT_TRUE(save(*view, QStringLiteral("game-page-%1-running.png").arg(tag)));
            // Leaves the page before the next show, so the new window starts on the grid.
            appState->setDetailGame(std::nullopt);
            settle();
        }
    }
}

TEST_F(GameDetailViewTest, EachTabRenders) {
    const QList<GameEntry> games = addTwelve();
    GameEntry zelda = games[0];
    DailyPlay daily;
    // Adds play on the days 0, 1, 3, 4 and 9 back from now, at 600 × (d + 1) seconds. That is 600
    // today, 1200 yesterday, 2400 and 3000 three and four days ago, and 6000 nine days ago,
    // leaving gaps at days 2 and 5 to 8.
    for (int d : {0, 1, 3, 4, 9}) daily.add(dayKey(quelm::now().addingSeconds(-86400.0 * d)), 600.0 * (d + 1));
    zelda.daily = daily;
    zelda.sessionCount = 7;
    // Stored before show, so the page reads the daily play and the seven sessions when it is first
    // built.
    library->setGame(*library->index(zelda.id), zelda);
    show({1000, 700});
    for (DetailTab tab : allDetailTabs()) {
        // Opening the same game again returns the page already shown, so each pass only switches
        // the tab.
        GameDetailView& p = open(zelda);
        p.setTab(tab);
        settle();
        // Asserts that the content widget switched to the requested tab before the screenshot is
        // named after it.
        ASSERT_EQ(p.tabContent()->tab(), tab);
        EXPECT_TRUE(save(*view, QStringLiteral("game-page-tab-%1.png").arg(rawValue(tab))));
        // The lower part of the longer tabs.
        p.scrollArea()->ensureWidgetVisible(p.tabContent(), 0, 0);
        settle();
        EXPECT_TRUE(save(*view, QStringLiteral("game-page-tab-%1-scrolled.png").arg(rawValue(tab))));
    }
    // Replaces the 1000 × 700 window, so the page references from the first loop are not used past
    // this point.
    show({1600, 1000});
    for (DetailTab tab : allDetailTabs()) {
        GameDetailView& p = open(zelda);
        p.setTab(tab);
        settle();
        EXPECT_TRUE(save(*view, QStringLiteral("game-page-tab-%1-1600.png").arg(rawValue(tab))));
    }
}

TEST_F(GameDetailViewTest, RendersInGermanAtTheNarrowestWindow) {
    // German is the longest of the translations: the header and each tab at the smallest window.
    const QList<GameEntry> games = addTwelve();
    // German is set before show, so the window is built with its strings from the start.
    setCurrentLanguage(AppLanguage::german);
    show({1000, 700});
    GameDetailView& wipeout = open(games[2]);
    EXPECT_TRUE(save(*view, QStringLiteral("game-page-running-de.png")));
    for (DetailTab tab : allDetailTabs()) {
        GameDetailView& p = open(games[0]);
        p.setTab(tab);
        settle();
        EXPECT_TRUE(save(*view, QStringLiteral("game-page-tab-%1-de.png").arg(rawValue(tab))));
        // Any text the page shows that has no German translation fails the check. The tab's raw
        // value goes into the failure message.
        EXPECT_EQ(test::untranslatedTexts(p).join(QStringLiteral(" | ")).toStdString(), "")
            << rawValue(tab).toStdString();
    }
    Q_UNUSED(wipeout);
    // Sets English back so tests after this one see English strings.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GameDetailViewTest, MissingFileRowMenusDropAndCoverButtonRender) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    // A missing file on Info & files: the amber line and the emphasised "Relocate…".
    GameDetailView& bloodborne = open(games[8]);
    bloodborne.setTab(DetailTab::info);
    settle();
    auto* info = qobject_cast<InfoTab*>(bloodborne.tabContent());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->fileMissing());
    // isVisibleTo(info) checks the warning line relative to the tab itself, so the check does not
    // depend on the tab being scrolled into view.
    EXPECT_TRUE(test::namedChild<QWidget>(*info, QStringLiteral("GameDetailView.fileNotFound")).isVisibleTo(info));
    EXPECT_TRUE(save(*view, QStringLiteral("game-page-missing-file.png")));
    // The chosen tab is shared by every page, so switching back to Play keeps the pages opened
    // next from starting on Info & files.
    bloodborne.setTab(DetailTab::play);

    // Without an own cover: "Choose my cover"; with one: "Change cover".
    GameDetailView& wipeout = open(games[2]);
    EXPECT_EQ(test::namedChild<CoverButton>(*wipeout.coverArea(), QStringLiteral("GamePageCover.button")).text(),
              QStringLiteral("Choose my cover"));
    EXPECT_TRUE(test::saveChecked(*wipeout.coverArea(), QStringLiteral("game-page-cover-button-choose.png")));
    GameDetailView& zelda = open(games[0]);
    EXPECT_EQ(test::namedChild<CoverButton>(*zelda.coverArea(), QStringLiteral("GamePageCover.button")).text(),
              QStringLiteral("Change cover"));
    EXPECT_TRUE(test::saveChecked(*zelda.coverArea(), QStringLiteral("game-page-cover-button-change.png")));

    // The drop highlight while an image hovers.
    auto data = test::filesDrag({home(QStringLiteral("x.png"))});
    // Enters with a file list naming a .png. The file itself is never written, so the check only
    // needs the dragged path.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zelda.coverArea(), &enter);
    EXPECT_TRUE(zelda.dropTarget());
    EXPECT_TRUE(zelda.coverArea()->dropHighlight()->isVisible());
    EXPECT_TRUE(save(*view, QStringLiteral("game-page-drop-highlight.png")));
    // Leaving must take the highlight away again, both the page's drop state and the highlight
    // widget.
    QDragLeaveEvent leave;
    QApplication::sendEvent(zelda.coverArea(), &leave);
    EXPECT_FALSE(zelda.dropTarget());
    EXPECT_FALSE(zelda.coverArea()->dropHighlight()->isVisible());

    // The rename row.
    zelda.startRename();
    settle();
    EXPECT_TRUE(test::namedChild<QWidget>(*zelda.header(), QStringLiteral("GamePageRename.row")).isVisible());
    EXPECT_TRUE(save(*view, QStringLiteral("game-page-rename-row.png")));
    zelda.cancelRename();

    // The list and More menus.
    saveMenu(test::namedChild<MenuButton>(*zelda.header(), QStringLiteral("GameDetailView.listMenu")).popUp(),
             QStringLiteral("game-page-list-menu.png"));
    // popUp leaves the menu open. The button's openMenu returns that open menu, which is closed
    // before the next one opens.
    test::namedChild<MenuButton>(*zelda.header(), QStringLiteral("GameDetailView.listMenu")).openMenu()->close();
    saveMenu(test::namedChild<MenuButton>(*zelda.header(), QStringLiteral("GameDetailView.moreMenu")).popUp(),
             QStringLiteral("game-page-more-menu.png"));
    test::namedChild<MenuButton>(*zelda.header(), QStringLiteral("GameDetailView.moreMenu")).openMenu()->close();
}

// ---- the frame -------------------------------------------------------------------------------------------------

TEST_F(GameDetailViewTest, AccentGlowAndBackdrop) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    // No cover: the console maker's colour; an unknown console: blue.
    GameDetailView& wipeout = open(games[2]);
    // Without a cover, the page's accent and the window glow both take the colour of the console's
    // maker.
    EXPECT_EQ(wipeout.accent(), color(Maker::sony));
    EXPECT_EQ(appState->glow(), color(Maker::sony));
    GameDetailView& mystery = open(games[9]);
    // Choosing another game reuses the same page object instead of building a new one.
    EXPECT_EQ(&mystery, &wipeout); // the same page follows the sidebar's choice
    EXPECT_EQ(mystery.accent(), Palette::blue());
    EXPECT_EQ(appState->glow(), Palette::blue());
    // A cover arriving later: the backdrop and accent follow, the glow keeps the colour it got.
    const QImage cover = picture(200);
    // Stores a cover after the page is already open, to check that the page follows a late cover.
    artwork->storeCover(cover, games[9].id);
    settle();
    test::waitUntil([&] { return mystery.backdropShowsCover(); });
    EXPECT_TRUE(mystery.backdropShowsCover());
    // The accent switches to the tint taken from the new cover, while the glow below keeps the
    // blue it was given when the game was opened.
    EXPECT_EQ(mystery.accent(), *artwork->tint(games[9].id));
    EXPECT_EQ(appState->glow(), Palette::blue());
}

TEST_F(GameDetailViewTest, StaleIdReturnsToTheGrid) {
    addTwelve();
    show({1000, 700});
    // An id that matches no game clears the detail choice and leaves the grid in place.
    appState->openGame(QUuid::createUuid());
    settle();
    EXPECT_EQ(appState->detailGame(), std::nullopt);
    EXPECT_NE(view->games(), nullptr);
}

TEST_F(GameDetailViewTest, GameRemovedElsewhereLeavesThePage) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    open(games[1]);
    // Removing the shown game from the library, outside the page, makes the window return to the
    // grid.
    library->remove(games[1].id);
    settle();
    EXPECT_EQ(appState->detailGame(), std::nullopt);
    EXPECT_NE(view->games(), nullptr);
}

TEST_F(GameDetailViewTest, TabIsSharedByEveryPageAndTestMyControllerSwitchesIt) {
    const QList<GameEntry> games = addTwelve();
    // The stored raw values are lowercase, as the "stats" and "controller" checks below show, so
    // this value matches no tab and the page falls back to Play.
    UserDefaults::standard().set(QStringLiteral("gamePageTab"), QStringLiteral("Controller")); // no such raw value
    show({1000, 700});
    GameDetailView& first = open(games[0]);
    EXPECT_EQ(first.tab(), DetailTab::play);
    QStringList strip;
    for (TabButton* button : first.tabStrip()->buttons()) strip << button->accessibleName();
    EXPECT_EQ(strip, (QStringList{"Play", "Controller", "Stats", "Info & files"}));
    // Index 2 is Stats in the strip order checked above. Clicking it also writes "stats" to the
    // defaults.
    first.tabStrip()->buttons()[2]->click();
    EXPECT_EQ(first.tab(), DetailTab::stats);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("gamePageTab")), QStringLiteral("stats"));
    appState->setDetailGame(std::nullopt);
    settle();
    GameDetailView& second = open(games[1]);
    // A different page opened later starts on the stored tab, with the Stats content already
    // built.
    EXPECT_EQ(second.tab(), DetailTab::stats);
    ASSERT_NE(qobject_cast<StatsTab*>(second.tabContent()), nullptr);

    second.setTab(DetailTab::play);
    auto* play = qobject_cast<PlayTab*>(second.tabContent());
    ASSERT_NE(play, nullptr);
    // The Play tab's test button only switches to the Controller tab. Starting the test needs the
    // separate button inside that tab.
    play->testButton()->click();
    EXPECT_EQ(second.tab(), DetailTab::controller);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("gamePageTab")), QStringLiteral("controller"));
    EXPECT_FALSE(appState->controllerTest());
    auto* controller = qobject_cast<ControllerTab*>(second.tabContent());
    ASSERT_NE(controller, nullptr);
    test::namedChild<QPushButton>(*controller, QStringLiteral("GameDetailView.startTest")).click();
    EXPECT_TRUE(appState->controllerTest());
    EXPECT_EQ(second.tab(), DetailTab::controller);
    appState->setDetailGame(std::nullopt);
    settle();
    // The Controller tab, stored by the switch above, carries over to a third game.
    EXPECT_EQ(open(games[2]).tab(), DetailTab::controller);
}

TEST_F(GameDetailViewTest, EscapeLeavesAndReturnPlays) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& mystery = open(games[9]); // an unknown console: a launch says so
    mystery.setFocus();
    QTest::keyClick(&mystery, Qt::Key_Return);
    // Return on the focused page launches the game. This game's console is unknown, so the launch
    // stops with that error.
    EXPECT_EQ(library->lastError(), QStringLiteral("Unknown console."));
    // Clears the error, so the later check that Return in the field renamed without launching
    // means something.
    library->setLastError(std::nullopt);
    // In the rename field Return renames and does not play.
    mystery.startRename();
    // The field is set, then typed into, so the key click appends and the title becomes
    // "Cartridge!".
    test::namedChild<QLineEdit>(*mystery.header(), QStringLiteral("GameDetailView.renameField"))
        .setText(QStringLiteral("Cartridge"));
    QTest::keyClicks(&test::namedChild<QLineEdit>(*mystery.header(), QStringLiteral("GameDetailView.renameField")),
                     QStringLiteral("!"));
    QTest::keyClick(&test::namedChild<QLineEdit>(*mystery.header(), QStringLiteral("GameDetailView.renameField")),
                    Qt::Key_Return);
    EXPECT_EQ(stored(games[9].id).title, QStringLiteral("Cartridge!"));
    EXPECT_EQ(library->lastError(), std::nullopt);
    EXPECT_FALSE(mystery.editingTitle());
    mystery.setFocus();
    // Escape, with the page focused and rename over, leaves the page for the grid.
    QTest::keyClick(&mystery, Qt::Key_Escape);
    settle();
    EXPECT_EQ(appState->detailGame(), std::nullopt);
    EXPECT_NE(view->games(), nullptr);
}

TEST_F(GameDetailViewTest, ConfirmationsAreWindowModalAndCloseOnRequest) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& wipeout = open(games[2]); // running
    // The quit button only shows while the game runs, which holds for this game.
    ASSERT_TRUE(test::namedChild<QPushButton>(*wipeout.header(), QStringLiteral("GameDetailView.quit")).isVisible());
    test::namedChild<QPushButton>(*wipeout.header(), QStringLiteral("GameDetailView.quit")).click();
    QMessageBox* quit = wipeout.quitConfirmation();
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(quit->isVisible());
    EXPECT_EQ(quit->windowModality(), Qt::WindowModal);
    // The question names the game by its stored title.
    EXPECT_EQ(quit->text(), QStringLiteral("Quit Wipeout 2097?"));
    EXPECT_EQ(quit->informativeText(),
              QStringLiteral("The game will close. Save in the game first if you want to keep your progress."));
    EXPECT_TRUE(test::saveChecked(*quit, QStringLiteral("game-page-quit-question.png")));
    wipeout.askRemove();
    QMessageBox* remove = wipeout.removeConfirmation();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Remove Wipeout 2097 from the library?"));
    wipeout.startRename();
    // One posted notification closes both open boxes and the rename row at once.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_EQ(wipeout.quitConfirmation(), nullptr);
    EXPECT_EQ(wipeout.removeConfirmation(), nullptr);
    EXPECT_FALSE(wipeout.editingTitle());
    EXPECT_FALSE(test::namedChild<QWidget>(*wipeout.header(), QStringLiteral("GamePageRename.row")).isVisible());
    // Closing the boxes this way must not count as an answer, so the game stays in the library.
    EXPECT_TRUE(library->game(games[2].id)); // closing asked nothing
    // Cancel does nothing either.
    wipeout.askRemove();
    // Clicks the button with the reject role, which must leave the game in place as well.
    for (QAbstractButton* b : wipeout.removeConfirmation()->buttons())
        if (wipeout.removeConfirmation()->buttonRole(b) == QMessageBox::RejectRole) {
            b->click();
            break;
        }
    settle();
    EXPECT_TRUE(library->game(games[2].id));
}

TEST_F(GameDetailViewTest, RemoveConfirmedKeepsTheFileAndReturnsToTheGrid) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[1]);
    page.setTab(DetailTab::info);
    test::namedChild<QPushButton>(*qobject_cast<InfoTab*>(page.tabContent()),
                                  QStringLiteral("GameDetailView.infoRemove"))
        .click();
    QMessageBox* box = page.removeConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(library->game(games[1].id)); // nothing before the answer
    QAbstractButton* destructive = nullptr;
    // Picks the button with the destructive role, whose text is checked next.
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::DestructiveRole) destructive = b;
    ASSERT_NE(destructive, nullptr);
    EXPECT_EQ(destructive->text(), QStringLiteral("Remove from library"));
    destructive->click();
    settle();
    EXPECT_FALSE(library->game(games[1].id));
    EXPECT_EQ(appState->detailGame(), std::nullopt);
    // Removal only takes the entry out of the library. The game's file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(games[1].path.toString()));
}

// ---- the header ------------------------------------------------------------------------------------------------

// The header's lines beside Play read whole: where the row is short (a long emulator name in French at
// 1024 x 700) they go on to a second line instead of being cut. The page fits at 1024 x 700 and
// 1920 x 1080 in English, German and French.
TEST_F(GameDetailViewTest, TheHeaderLinesReadWholeInEveryLanguage) {
    // The emulator line below is expected to name this emulator.
    test::ScopedFoundEmulators found({QStringLiteral("retroarch")});
    const QString path = home(QStringLiteral("Games/Super Mario Bros. 3.nes"));
    // Writes the game file first, so the page does not treat it as missing.
    test::writeFile(path, "game");
    const GameEntry game = library->add(QStringLiteral("Super Mario Bros. 3"), QStringLiteral("nes"), path);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german, AppLanguage::french}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
            // Labels the failures and the file names with the language's raw value and the width.
            const QString name = QStringLiteral("%1 %2").arg(rawValue(language)).arg(size.width());
            show(size);
            GameDetailView& shown = open(game);
            const FittingLabel* emulator =
                &test::namedChild<FittingLabel>(*shown.header(), QStringLiteral("GameDetailView.emulatorLine"));
            EXPECT_TRUE(emulator->text().contains(QStringLiteral("retroarch"), Qt::CaseInsensitive))
                << emulator->text().toStdString();
            for (const FittingLabel* line :
                 {emulator, static_cast<const FittingLabel*>(&test::namedChild<FittingLabel>(
                                *shown.header(), QStringLiteral("GameDetailView.lastPlayedLine")))}) {
                // Joining the shown lines and collapsing the spaces must give back the whole text.
                // Wrapping onto a second line is allowed, dropping words is not.
                const QStringList lines = line->shownLines();
                EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified().toStdString(),
                          line->text().simplified().toStdString())
                    << name.toStdString() << ": " << lines.join(QLatin1Char('|')).toStdString();
            }
            test::expectScreenFits(*view, QStringLiteral("game page ") + name);
            // Only the narrow size is saved, since that is where lines are most likely to wrap.
            if (size.width() == 1024)
                EXPECT_TRUE(test::renderOnDark(*view, 0).save(
                    test::outputDir() + QStringLiteral("/game-page-header-%1.png").arg(rawValue(language))));
            // Destroys the window before the next size or language, so every pass lays out from
            // scratch.
            view.reset();
            settle();
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GameDetailViewTest, HeaderLinesAndButtons) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& metroid = open(games[1]);
    EXPECT_EQ(test::namedChild<FittingLabel>(*metroid.header(), QStringLiteral("GameDetailView.emulatorLine")).text(),
              QStringLiteral("No emulator installed yet"));
    EXPECT_TRUE(test::namedChild<FittingLabel>(*metroid.header(), QStringLiteral("GameDetailView.lastPlayedLine"))
                    .text()
                    .startsWith(QStringLiteral("Last played ")));
    EXPECT_FALSE(test::namedChild<QPushButton>(*metroid.header(), QStringLiteral("GameDetailView.quit")).isVisible());
    EXPECT_EQ(metroid.header()->playButton()->text(), QStringLiteral("Play"));
    GameDetailView& assembly = open(games[11]);
    EXPECT_EQ(test::namedChild<FittingLabel>(*assembly.header(), QStringLiteral("GameDetailView.emulatorLine")).text(),
              QStringLiteral("Native app, no emulator"));
    EXPECT_EQ(
        test::namedChild<FittingLabel>(*assembly.header(), QStringLiteral("GameDetailView.lastPlayedLine")).text(),
        QStringLiteral("Never played yet"));
    GameDetailView& wipeout = open(games[2]);
    // While the game runs, Play reads "Playing…" and stays enabled, and Quit appears beside it.
    EXPECT_EQ(wipeout.header()->playButton()->text(), QStringLiteral("Playing…"));
    EXPECT_TRUE(wipeout.header()->playButton()->isEnabled());
    EXPECT_TRUE(test::namedChild<QPushButton>(*wipeout.header(), QStringLiteral("GameDetailView.quit")).isVisible());
    // The favourite heart names the change it makes.
    EXPECT_EQ(
        test::namedChild<QPushButton>(*wipeout.header(), QStringLiteral("GameDetailView.favorite")).accessibleName(),
        QStringLiteral("Add to favorites"));
    test::namedChild<QPushButton>(*wipeout.header(), QStringLiteral("GameDetailView.favorite")).click();
    settle();
    EXPECT_TRUE(stored(games[2].id).isFavorite());
    EXPECT_EQ(
        test::namedChild<QPushButton>(*wipeout.header(), QStringLiteral("GameDetailView.favorite")).accessibleName(),
        QStringLiteral("Remove from favorites"));
}

TEST_F(GameDetailViewTest, ListMenuChoosesAndTakesOff) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[1]); // on no list
    MenuButton* list = &test::namedChild<MenuButton>(*page.header(), QStringLiteral("GameDetailView.listMenu"));
    EXPECT_EQ(list->label().title, QStringLiteral("Add to a list"));
    QMenu* menu = list->popUp();
    // A game on no list gets only the three lists, with no separator and no remove entry.
    EXPECT_EQ(titles(menu), (QStringList{"Playing", "To finish", "Completed"}));
    action(menu, QStringLiteral("To finish"))->trigger();
    settle();
    EXPECT_EQ(stored(games[1].id).status, GameStatus::backlog);
    // After choosing, the button shows the list's name with the filled bookmark symbol.
    EXPECT_EQ(list->label(), (TitledSymbol{"To finish", "bookmark.fill"}));
    menu = list->popUp();
    EXPECT_EQ(titles(menu), (QStringList{"Playing", "To finish", "Completed", "—", "Remove from lists"}));
    // Choosing the list the game is already on clears its status instead of keeping it.
    action(menu, QStringLiteral("To finish"))->trigger(); // the same list again takes it off
    settle();
    EXPECT_EQ(stored(games[1].id).status, std::nullopt);
    // chooseList is the same path the menu takes. It puts the game on a list so the remove entry
    // appears.
    page.chooseList(GameStatus::completed);
    settle();
    menu = list->popUp();
    action(menu, QStringLiteral("Remove from lists"))->trigger();
    settle();
    EXPECT_EQ(stored(games[1].id).status, std::nullopt);
}

TEST_F(GameDetailViewTest, MoreMenuOrderReportAndReveal) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& zelda = open(games[0]); // an own cover, no kept source
    QMenu* more = test::namedChild<MenuButton>(*zelda.header(), QStringLiteral("GameDetailView.moreMenu")).popUp();
    // Checks the whole order of the More menu for a game that has its own cover but no kept
    // source, so no framing entry appears.
    EXPECT_EQ(titles(more),
              (QStringList{"Change cover", "Go back to the automatic cover", "—", "Rename", "Show in Files",
                           "Report a problem with this game", "—", "Remove from library"}));
    action(more, QStringLiteral("Report a problem with this game"))->trigger();
    // The report is prefilled with this game, the game category and an empty note.
    ASSERT_TRUE(appState->report());
    EXPECT_EQ(appState->report()->gameID, games[0].id);
    EXPECT_EQ(appState->report()->category, BugReport::Category::game);
    EXPECT_TRUE(appState->report()->note.isEmpty());
    more = test::namedChild<MenuButton>(*zelda.header(), QStringLiteral("GameDetailView.moreMenu")).popUp();
    action(more, QStringLiteral("Show in Files"))->trigger();
    EXPECT_EQ(reveal.revealed, QStringList{games[0].path.toString()});
    // A game without an own cover starts with its one cover entry.
    GameDetailView& wipeout = open(games[2]);
    more = test::namedChild<MenuButton>(*wipeout.header(), QStringLiteral("GameDetailView.moreMenu")).popUp();
    // Without an own cover, the cover part of the menu shrinks to one entry followed by the
    // divider.
    EXPECT_EQ(titles(more).first(), QStringLiteral("Choose my own cover"));
    EXPECT_EQ(titles(more)[1], QStringLiteral("—"));
}

TEST_F(GameDetailViewTest, RenameKeepsSpacesAndIgnoresBlanks) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[1]);
    struct Case {
        const char* typed;
        const char* title;
    };
    // Surrounding spaces are kept. Input that is blank or whitespace-only leaves the title as it
    // was. The last case renames to "Prime".
    const Case cases[] = {{"  Metroid Prime 2  ", "  Metroid Prime 2  "},
                          {"   \t ", "  Metroid Prime 2  "},
                          {"", "  Metroid Prime 2  "},
                          {"Prime", "Prime"}};
    for (const Case& c : cases) {
        page.startRename();
        // The field is refilled with the stored title on every start, not with the last text
        // typed.
        EXPECT_EQ(test::namedChild<QLineEdit>(*page.header(), QStringLiteral("GameDetailView.renameField")).text(),
                  stored(games[1].id).title); // refilled each time
        // Clears the refilled text, so the field holds exactly the case's input.
        test::namedChild<QLineEdit>(*page.header(), QStringLiteral("GameDetailView.renameField")).clear();
        QTest::keyClicks(&test::namedChild<QLineEdit>(*page.header(), QStringLiteral("GameDetailView.renameField")),
                         QString::fromUtf8(c.typed));
        page.header()->renameButton()->click();
        settle();
        EXPECT_EQ(stored(games[1].id).title, QString::fromUtf8(c.title)) << c.typed;
        EXPECT_FALSE(page.editingTitle());
        EXPECT_FALSE(test::namedChild<QWidget>(*page.header(), QStringLiteral("GamePageRename.row")).isVisible());
    }
    // Info & files' Rename opens the same row.
    page.setTab(DetailTab::info);
    qobject_cast<InfoTab*>(page.tabContent())->renameButton()->click();
    EXPECT_TRUE(page.editingTitle());
    // The draft is refilled from the stored title "Prime" left by the last case.
    EXPECT_EQ(page.titleDraft(), QStringLiteral("Prime"));
}

// ---- covers ----------------------------------------------------------------------------------------------------

TEST_F(GameDetailViewTest, CoverMenusFollowTheOwnCoverAndItsSource) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& wipeout = open(games[2]);
    // A right-click menu at a point inside the cover area. With no own cover it holds one entry.
    QMenu* context = wipeout.coverArea()->popUpMenu({20, 20});
    EXPECT_EQ(titles(context), QStringList{"Choose my own cover"});
    context->close();

    // Choosing: the panel for one image, then the crop request with that picture.
    const QString chosen = home(QStringLiteral("Pictures/chosen.png"));
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    picture(30, {600, 800}).save(chosen);
    panel.answer = chosen;
    test::namedChild<CoverButton>(*wipeout.coverArea(), QStringLiteral("GamePageCover.button"))
        .click(); // no menu: the panel at once
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(panel.requests[0].message, QStringLiteral("Choose a cover for Wipeout 2097"));
    EXPECT_FALSE(panel.requests[0].canChooseFolders);
    test::waitUntil([&] { return artwork->cropRequest().has_value(); });
    ASSERT_TRUE(artwork->cropRequest());
    // The crop request carries the whole chosen image at 600 × 800, for framing.
    EXPECT_EQ(artwork->cropRequest()->cg.size(), QSize(600, 800));
    EXPECT_EQ(artwork->cropRequest()->game.id, games[2].id);
    // The framed cover: the button becomes a menu of three.
    bool applied = false;
    // Applies the top-left 300 × 400 of that image. The callback reports success asynchronously,
    // which the wait below watches for.
    artwork->applyCrop(artwork->cropRequest()->cg.copy(0, 0, 300, 400), games[2].id, [&](bool ok) { applied = ok; });
    // Clears the request, as the crop sheet would once it is done.
    artwork->setCropRequest(std::nullopt);
    test::waitUntil([&] { return applied; });
    settle();
    CoverButton* button = &test::namedChild<CoverButton>(*wipeout.coverArea(), QStringLiteral("GamePageCover.button"));
    EXPECT_EQ(button->text(), QStringLiteral("Change cover"));
    button->click();
    ASSERT_NE(button->openMenu(), nullptr);
    EXPECT_EQ(titles(button->openMenu()),
              (QStringList{"Change cover", "Frame the cover", "Go back to the automatic cover"}));
    button->openMenu()->close();
    // The kept source deleted: no framing.
    QFile::remove(ArtworkStore::coverSourcePath(games[2].id));
    wipeout.setTab(DetailTab::info);
    QMenu* info = test::namedChild<MenuButton>(*qobject_cast<InfoTab*>(wipeout.tabContent()),
                                               QStringLiteral("GameDetailView.infoCoverMenu"))
                      .popUp();
    EXPECT_EQ(titles(info), (QStringList{"Change cover", "Go back to the automatic cover"}));
    action(info, QStringLiteral("Go back to the automatic cover"))->trigger();
    settle();
    // Going back to the automatic cover returns the cover button to its first text.
    EXPECT_EQ(button->text(), QStringLiteral("Choose my cover"));
}

TEST_F(GameDetailViewTest, ThreeDroppedImagesFrameTheFirst) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[2]);
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << home(QStringLiteral("Drops/%1.png").arg(i));
        QDir().mkpath(QFileInfo(paths.last()).absolutePath());
        // The three images are 300, 400 and 500 wide and 400 high. Only the first, at 300 × 400,
        // should reach the crop.
        picture(i * 90, {300 + i * 100, 400}).save(paths.last());
    }
    auto data = test::filesDrag(paths);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.coverArea(), &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.coverArea(), &drop);
    // The drop is accepted, and it also ends the drop highlight state.
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(page.dropTarget());
    test::waitUntil([&] { return artwork->cropRequest().has_value(); });
    ASSERT_TRUE(artwork->cropRequest());
    EXPECT_EQ(artwork->cropRequest()->cg.size(), QSize(300, 400));
    // An empty list of dropped paths is refused.
    EXPECT_FALSE(page.dropCover({})); // nothing dropped is refused
}

// ---- a play tick ---------------------------------------------------------------------------------------------------

TEST_F(GameDetailViewTest, PlayTickUpdatesInPlaceAndKeepsTheState) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[2]); // running
    page.setTab(DetailTab::play);
    auto* play = qobject_cast<PlayTab*>(page.tabContent());
    ASSERT_NE(play, nullptr);
    GameSettingsView* settings = play->settings();
    // The build count and the settings widget are kept, to show later that the ticks did not
    // rebuild the content.
    const int builds = page.contentBuilds();
    page.startRename();
    test::namedChild<QLineEdit>(*page.header(), QStringLiteral("GameDetailView.renameField"))
        .setText(QStringLiteral("Wipeout XL"));
    // Sets the draft directly as well as the field, so the ticks are checked against both.
    page.setTitleDraft(QStringLiteral("Wipeout XL"));
    QMenu* list = test::namedChild<MenuButton>(*page.header(), QStringLiteral("GameDetailView.listMenu")).popUp();
    // A QPointer turns null if the menu is deleted, so the later check catches a rebuild that
    // destroys the open popup.
    QPointer<QMenu> listRef(list);
    // Four ticks give 80 seconds and one session, which the tiles show as "1 min" and "1".
    for (int i = 0; i < 4; ++i) playTick(games[2].id);
    // The ticks update the tiles in place. The content is not rebuilt, the rename row stays open
    // and the list menu stays open.
    EXPECT_EQ(page.contentBuilds(), builds);
    EXPECT_EQ(play->settings(), settings);
    EXPECT_EQ(page.tabContent(), play);
    EXPECT_TRUE(page.editingTitle());
    EXPECT_EQ(test::namedChild<QLineEdit>(*page.header(), QStringLiteral("GameDetailView.renameField")).text(),
              QStringLiteral("Wipeout XL"));
    EXPECT_TRUE(listRef && listRef->isVisible());
    EXPECT_EQ(play->playTimeTile()->value(), QStringLiteral("1 min"));
    EXPECT_EQ(play->sessionsTile()->value(), QStringLiteral("1"));
    EXPECT_TRUE(save(*view, QStringLiteral("game-page-after-ticks.png")));
    // The game ends: Play returns to its idle form, in place.
    library->sessions().setRunning({});
    settle();
    EXPECT_EQ(page.header()->playButton()->text(), QStringLiteral("Play"));
    EXPECT_FALSE(test::namedChild<QPushButton>(*page.header(), QStringLiteral("GameDetailView.quit")).isVisible());
    EXPECT_EQ(page.contentBuilds(), builds);
}

TEST_F(GameDetailViewTest, RelocateFromInfoNeverPlays) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[8]); // its file is gone
    page.setTab(DetailTab::info);
    auto* info = qobject_cast<InfoTab*>(page.tabContent());
    const QString found = test::writeFile(home(QStringLiteral("Moved/Bloodborne.pkg")), "x");
    panel.answer = found;
    test::namedChild<QPushButton>(*info, QStringLiteral("GameDetailView.relocate")).click();
    settle();
    EXPECT_EQ(stored(games[8].id).path, found);
    EXPECT_FALSE(info->fileMissing());
    EXPECT_FALSE(test::namedChild<QWidget>(*info, QStringLiteral("GameDetailView.fileNotFound")).isVisibleTo(info));
    // Relocating must neither start a launch nor leave this game in the running set.
    EXPECT_EQ(library->launches().launching(), std::nullopt);
    EXPECT_TRUE(library->sessions().running().isEmpty() || !library->sessions().running().contains(games[8].id));
}

TEST_F(GameDetailViewTest, EveryControlIsReachableWithTab) {
    const QList<GameEntry> games = addTwelve();
    show({1000, 700});
    GameDetailView& page = open(games[2]);
    page.setTab(DetailTab::info);
    // Every header control, every tab button and the Info tab's four controls must be reachable.
    QList<QWidget*> wanted{&test::namedChild<CoverButton>(*page.coverArea(), QStringLiteral("GamePageCover.button")),
                           page.header()->playButton(),
                           &test::namedChild<QPushButton>(*page.header(), QStringLiteral("GameDetailView.quit")),
                           &test::namedChild<QPushButton>(*page.header(), QStringLiteral("GameDetailView.favorite")),
                           &test::namedChild<MenuButton>(*page.header(), QStringLiteral("GameDetailView.listMenu")),
                           &test::namedChild<MenuButton>(*page.header(), QStringLiteral("GameDetailView.moreMenu"))};
    for (TabButton* b : page.tabStrip()->buttons()) wanted << b;
    auto* info = qobject_cast<InfoTab*>(page.tabContent());
    wanted << &test::namedChild<QPushButton>(*info, QStringLiteral("GameDetailView.relocate")) << info->renameButton()
           << &test::namedChild<MenuButton>(*info, QStringLiteral("GameDetailView.infoCoverMenu"))
           << &test::namedChild<QPushButton>(*info, QStringLiteral("GameDetailView.infoRemove"));
    QSet<QWidget*> reached;
    // The walk starts from the cover button and remembers it, so it can stop once the chain comes
    // back around.
    test::namedChild<CoverButton>(*page.coverArea(), QStringLiteral("GamePageCover.button"))
        .setFocus(Qt::TabFocusReason);
    QWidget* start = QApplication::focusWidget();
    // Steps through the focus chain by hand for at most 200 moves. Each move skips widgets that
    // are not tab-focusable, hidden or disabled, and the walk stops at the end of the chain or on
    // returning to the start.
    for (int i = 0; i < 200; ++i) {
        reached.insert(QApplication::focusWidget());
        QWidget* next = QApplication::focusWidget()->nextInFocusChain();
        while (next && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()))
            next = next->nextInFocusChain();
        if (!next || next == start) break;
        next->setFocus(Qt::TabFocusReason);
    }
    for (QWidget* w : wanted) {
        EXPECT_TRUE(reached.contains(w)) << w->objectName().toStdString();
        // Each required control also needs an accessible name. The object name labels any failure.
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

} // namespace
