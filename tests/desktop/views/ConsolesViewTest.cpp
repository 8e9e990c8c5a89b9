// The Consoles tab and the console pages, built offscreen over stores of their own; each test writes
// PNGs into the build tree.

#include "desktop/views/ConsolesView.h"
#include "LibraryViewFixture.h"
#include "app/views/MainWindow.h"
#include "desktop/views/ConsoleDetail.h"
#include "desktop/views/ControllerHelpCard.h"
#include "l10n/Localization.h"
#include "media/views/ConsoleArtwork.h"
#include "platform/Browser.h"
#include "platform/NotificationCenter.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/NamedChild.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeBrowser.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "ui/Palette.h"
#include "ui/views/DropZone.h"
#include "ui/views/Pill.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// Dereferences what Console::find returns without checking it, so every id passed here must be one
// the catalog holds.
Console console(const char* id) { return *Console::find(QString::fromLatin1(id)); }

// Each test builds one ConsolesView over the fixture's stores, with the Consoles tab current and
// the dark scheme applied; a fake browser is installed as the Browser service for the fixture's
// whole life.
class ConsolesViewTest : public test::LibraryViewTest {
protected:
    // The scheme and tab are set before any view exists, so the view make() builds comes up as the
    // current tab in dark colours.
    ConsolesViewTest() {
        applyDarkScheme();
        appState->setTab(AppTab::consoles);
    }
    // The view is destroyed and its pending events run here, before the base fixture tears down
    // the stores the view was built over.
    ~ConsolesViewTest() override {
        view.reset();
        settle();
    }

    // Assigning to `view` destroys any earlier view first; most tests ignore the returned
    // reference and use `view` directly.
    ConsolesView& make() {
        view = std::make_unique<ConsolesView>(stores());
        return *view;
    }
    // The tab in a window of `size`, and the whole of its scrolled content at that width.
    void render(QSize size, const QString& name) {
        // Showing and settling first lets layout run, so the grids and the search field have their
        // real geometry before rendering and measuring.
        view->resize(size);
        view->show();
        settle();
        EXPECT_TRUE(
            test::renderOnDark(*view, 0).save(test::outputDir() + QStringLiteral("/consoles-") + name + ".png"));
        // The tiles share the whole width: a full row ends where the search field above it ends.
        for (ConsoleGridView* grid : view->grids()) {
            // A grid that is hidden or has fewer tiles than columns has no full first row to
            // measure, so it is skipped; for example, 3 tiles in a 5-column grid.
            if (!grid->isVisible() || grid->model()->rowCount() < grid->columns()) continue;
            // Row index columns() - 1 is the last tile of the first row, so its right edge is
            // where a full row ends.
            const QRect last = grid->itemRect(grid->visualRect(grid->model()->index(grid->columns() - 1, 0)));
            const QWidget* field = view->searchField()->parentWidget();
            // Both right edges are mapped into the view's coordinates; width() - 1 is the last
            // pixel column, matching QRect::topRight, which is also inclusive, and 1 pixel of
            // drift is allowed.
            EXPECT_NEAR(grid->viewport()->mapTo(view.get(), last.topRight()).x(),
                        field->mapTo(view.get(), QPoint(field->width() - 1, 0)).x(), 1)
                << name.toStdString();
        }
        // The content's current size is kept so it can be put back after the full render, since
        // the scroll area sized it for the visible part.
        QWidget* content = view->scrollArea()->widget();
        const QSize before = content->size();
        // Growing the content to its size hint's height renders everything below the fold, at the
        // window's width so the tiles wrap as on screen.
        content->resize(size.width(), content->sizeHint().height());
        settle();
        EXPECT_TRUE(test::renderOnDark(*content, 0)
                        .save(test::outputDir() + QStringLiteral("/consoles-") + name + "-full.png"));
        // Restoring the size lets later checks and renders see the layout the scroll area gave the
        // content.
        content->resize(before);
        settle();
    }
    // The tab at the smallest and a large window size, then the same tab made in German: `again` brings
    // the German one to the state the test left the English one in, where that state is the view's own;
    // a screen whose state cannot be brought again is left in English (`german` false).
    void renderBoth(const QString& name, const std::function<void()>& again = {}, bool german = true) {
        render({1024, 700}, name + QStringLiteral("-1024"));
        render({1920, 1080}, name + QStringLiteral("-1920"));
        if (!german) return;
        // The language is switched before make(), so the new view builds its strings in German
        // while the English view is set aside, hidden so only one view is shown.
        setCurrentLanguage(AppLanguage::german);
        std::unique_ptr<ConsolesView> english = std::move(view);
        english->hide();
        make();
        if (again) {
            again();
            settle();
        }
        render({1024, 700}, name + QStringLiteral("-1024-de"));
        render({1920, 1080}, name + QStringLiteral("-1920-de"));
        // Reassigning `view` destroys the German view; the English one comes back with its state
        // untouched, so the test carries on from where it was.
        view = std::move(english);
        setCurrentLanguage(AppLanguage::english);
        view->show();
        settle();
    }
    // Selecting a console in the app state is what opens its page; settling lets the view react
    // before the page is read.
    void open(const char* id) {
        appState->setSelectedConsole(console(id));
        settle();
    }
    ConsoleDetail& detail() {
        EXPECT_TRUE(view->detail());
        return *view->detail();
    }
    // The page's help with the emulator's controller set-up, where it shows one.
    static ControllerHelpCard* helpCard(const ConsoleDetail& page) {
        return test::shownNamedChild<ControllerHelpCard>(page, QStringLiteral("ControllerHelpCard"));
    }
    // Ids of every tile in grid order and then tile order, so filtering and sectioning can be
    // compared as one flat list.
    QStringList gridNames() const {
        QStringList names;
        for (ConsoleGridView* grid : view->grids())
            for (const ConsoleTileData& tile : grid->gridModel()->tiles()) names << tile.console.id;
        return names;
    }
    // Only the key press is sent, with no release, delivered synchronously to `w`, then events are
    // settled.
    void press(QWidget* w, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        settle();
    }

    // `browser` is declared before `browserInPlace`, so it is built before the service is
    // installed and destroyed after the service is removed.
    FakeBrowser browser;
    test::ScopedService<Browser> browserInPlace{browser};
    std::unique_ptr<ConsolesView> view;
};

// With no games and two emulators found, all 38 catalog consoles still show, the empty notice
// stays hidden, and the glow stays blue with no page open.
TEST_F(ConsolesViewTest, GridOfAnEmptyLibrary) {
    test::ScopedFoundEmulators found({QStringLiteral("duckstation"), QStringLiteral("pcsx2")});
    make();
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("38 consoles"));
    EXPECT_EQ(gridNames().size(), 38);
    EXPECT_TRUE(test::namedChild<QWidget>(*view, QStringLiteral("ConsolesView.empty")).isHidden());
    renderBoth(QStringLiteral("grid-empty"));
    EXPECT_EQ(appState->glow(), Palette::blue());
}

TEST_F(ConsolesViewTest, GridOfTwelveGamesWithHoverGroupingAndEras) {
    test::ScopedFoundEmulators found(
        {QStringLiteral("duckstation"), QStringLiteral("mgba"), QStringLiteral("dolphin")});
    addTwelve();
    make();
    renderBoth(QStringLiteral("grid-12"));
    // A hovered tile lifts in its maker's colour.
    view->grids().first()->setHovered(2);
    settle();
    render({1000, 700}, QStringLiteral("grid-12-hover"));

    // Grouping by maker is also kept as a setting (consolesGroupByMaker) and puts the "Native"
    // section last.
    view->setByMaker(true);
    EXPECT_TRUE(consolesGroupByMaker());
    EXPECT_EQ(view->sections().last().title, QStringLiteral("Native"));
    renderBoth(QStringLiteral("grid-12-by-maker"));

    view->setEra(Era::early);
    QStringList titles;
    for (const ConsoleSection& s : view->sections()) titles << s.title;
    EXPECT_FALSE(titles.contains(QStringLiteral("Mac")));
    renderBoth(QStringLiteral("grid-12-early-by-maker"));

    // With every era and no grouping, only-mine leaves just the consoles that hold the twelve
    // games, in this order.
    view->setEra(Era::all);
    view->setByMaker(false);
    view->setOnlyMine(true);
    EXPECT_EQ(gridNames(), (QStringList{"ps1", "n64", "dc", "ps2", "gba", "gc", "wiiu", "ps4", "native"}));
    render({1000, 700}, QStringLiteral("grid-12-mine"));
}

TEST_F(ConsolesViewTest, GridOfTenThousandGames) {
    test::ScopedFoundEmulators found({QStringLiteral("duckstation"), QStringLiteral("openemu")});
    QList<GameEntry> many;
    // Game i goes to consoles[i % 8], so each of the eight consoles gets 1250 games; game 9, for
    // example, goes to "snes".
    const QStringList consoles{"nes", "snes", "gba", "ps1", "ps2", "gc", "n64", "dc"};
    for (int i = 0; i < 10000; ++i)
        many << GameEntry::make(QStringLiteral("Game %1").arg(i), consoles[i % consoles.size()],
                                home(QStringLiteral("Many/%1.rom").arg(i)));
    library->setGames(many);
    make();
    renderBoth(QStringLiteral("grid-10000"));
}

TEST_F(ConsolesViewTest, SearchNoMatchAndReturn) {
    make();
    view->searchField()->setText(QStringLiteral("zzz"));
    // A query with no match leaves no grids at all, not empty ones, and shows the empty notice
    // instead.
    EXPECT_TRUE(view->grids().isEmpty());
    EXPECT_FALSE(test::namedChild<QWidget>(*view, QStringLiteral("ConsolesView.empty")).isHidden());
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("0 consoles"));
    // The query is the view's own state, so the lambda types it again into the German view.
    renderBoth(QStringLiteral("grid-no-match"), [&] { view->searchField()->setText(QStringLiteral("zzz")); });

    // A query of spaces shows the clear button and every console.
    view->searchField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(test::namedChild<QPushButton>(*view, QStringLiteral("ConsolesView.clear")).isHidden());
    EXPECT_EQ(gridNames().size(), 38);
    test::namedChild<QPushButton>(*view, QStringLiteral("ConsolesView.clear")).click();
    EXPECT_TRUE(view->query().isEmpty());

    // Return opens a page only with exactly one match.
    view->searchField()->setText(QStringLiteral("game boy"));
    press(view->searchField(), Qt::Key_Return);
    EXPECT_FALSE(appState->selectedConsole());
    view->searchField()->setText(QStringLiteral("Sony 2000"));
    press(view->searchField(), Qt::Key_Return);
    ASSERT_TRUE(appState->selectedConsole());
    EXPECT_EQ(appState->selectedConsole()->id, QStringLiteral("ps2"));
    EXPECT_EQ(appState->glow(), color(Maker::sony));
}

TEST_F(ConsolesViewTest, KeyboardOpensATileAndEscapeReturns) {
    make();
    view->resize(1000, 700);
    view->show();
    settle();
    ConsoleGridView* grid = view->grids().first();
    grid->setFocus();
    // Right moves the current tile from row 0 to row 1, and Return opens catalog()[1], so the
    // first grid follows catalog order here.
    press(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    press(grid, Qt::Key_Return);
    ASSERT_TRUE(appState->selectedConsole());
    EXPECT_EQ(appState->selectedConsole()->id, Console::catalog()[1].id);

    // Previous and next wrap and name the consoles they open.
    open(Console::catalog().first().id.toLatin1().constData());
    EXPECT_EQ(view->previousButton()->toolTip(), Console::catalog().last().name);
    view->previousButton()->click();
    settle();
    EXPECT_EQ(appState->selectedConsole()->id, Console::catalog().last().id);
    EXPECT_EQ(view->nextButton()->toolTip(), Console::catalog().first().name);

    // Escape from a control of the page goes back to the grid.
    press(&test::namedChild<QPushButton>(*view, QStringLiteral("ConsolesView.all")), Qt::Key_Escape);
    EXPECT_FALSE(appState->selectedConsole());
    EXPECT_EQ(appState->glow(), Palette::blue());
}

TEST_F(ConsolesViewTest, PS2PageWithHelpCardBiosZoneAndShelf) {
    test::ScopedFoundEmulators found({QStringLiteral("pcsx2")});
    addTwelve();
    make();
    open("ps2");
    ConsoleDetail& page = detail();
    // With one emulator found, the status names it with a tick and no choice pills are shown; the
    // help card starts collapsed and a toggle expands it.
    EXPECT_EQ(page.engineStatus()->look().text, QStringLiteral("Emulator: PCSX2 ✓"));
    EXPECT_TRUE(page.emulatorPills().isEmpty());
    ASSERT_TRUE(helpCard(page));
    EXPECT_FALSE(helpCard(page)->stepsShown());
    ASSERT_TRUE(page.biosZone());
    ASSERT_TRUE(page.shelf());
    // Two of the fixture's twelve games are ps2 games, so the shelf holds both.
    EXPECT_EQ(page.shelf()->shelfModel()->games().size(), 2);
    EXPECT_EQ(test::namedChild<QLabel>(page, QStringLiteral("ConsoleDetail.shelfTitle")).text(),
              QStringLiteral("Your PS2 games"));
    EXPECT_EQ(appState->glow(), color(Maker::sony));
    renderBoth(QStringLiteral("page-ps2"));
    helpCard(page)->toggle();
    EXPECT_TRUE(helpCard(page)->stepsShown());
    render({1000, 700}, QStringLiteral("page-ps2-help-open"));
}

TEST_F(ConsolesViewTest, PS1PageWithTwoEmulatorsAndAChoice) {
    test::ScopedFoundEmulators found({QStringLiteral("duckstation"), QStringLiteral("openemu")});
    make();
    open("ps1");
    ASSERT_EQ(detail().emulatorPills().size(), 2);
    // The first emulator starts selected; choosing the last updates the status and the help card
    // and is stored under "emulator.ps1" in the user defaults.
    EXPECT_TRUE(detail().emulatorPills().first()->selected());
    renderBoth(QStringLiteral("page-ps1-two-emulators"));
    detail().emulatorPills().last()->click();
    settle();
    ASSERT_EQ(detail().emulatorPills().size(), 2);
    EXPECT_TRUE(detail().emulatorPills().last()->selected());
    EXPECT_EQ(detail().engineStatus()->look().text, QStringLiteral("Emulator: OpenEmu ✓"));
    EXPECT_EQ(helpCard(detail())->help().name, QStringLiteral("OpenEmu"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("emulator.ps1")), QStringLiteral("openemu"));
}

TEST_F(ConsolesViewTest, UserDropsAGameFolderAndABiosThenPlaysFromTheShelf) {
    test::ScopedFoundEmulators found({QStringLiteral("duckstation")});
    make();
    open("ps1");
    // A cue and a bin file are written into one folder and the folder is dropped; the report names
    // the game and the shelf and the library's just-added flag both take it.
    test::writeFile(home(QStringLiteral("psx/Wipeout/Wipeout.cue")), "x");
    test::writeFile(home(QStringLiteral("psx/Wipeout/Wipeout.bin")), "x");
    detail().model().handleDrop(home(QStringLiteral("psx/Wipeout")));
    settle();
    EXPECT_EQ(test::namedChild<QLabel>(detail(), QStringLiteral("ConsoleReport")).text(),
              QStringLiteral("✓ Wipeout added to your library."));
    EXPECT_EQ(detail().shelf()->shelfModel()->games().size(), 1);
    EXPECT_TRUE(library->justAdded());
    // installBios is given the path writeFile returns, and the BIOS zone then shows as filled.
    detail().model().installBios(test::writeFile(home(QStringLiteral("scph5501.bin")), "bios"));
    settle();
    ASSERT_TRUE(detail().biosZone());
    EXPECT_TRUE(detail().biosZone()->filled());
    // The green report comes from a drop the German view never saw, so only the English renders
    // are made.
    renderBoth(QStringLiteral("page-ps1-green-report"), {}, false); // the report is the English page's own

    // A loose text file is refused, and the report names its extension and the console.
    detail().model().handleDrop(test::writeFile(home(QStringLiteral("loose/readme.txt")), "x"));
    settle();
    EXPECT_TRUE(test::namedChild<QLabel>(detail(), QStringLiteral("ConsoleReport"))
                    .text()
                    .startsWith(QStringLiteral("\u201c.txt\u201d is not a PlayStation")));
    render({1000, 700}, QStringLiteral("page-ps1-amber-report"));
}

TEST_F(ConsolesViewTest, PageWithoutAnEmulatorOffersItsFlatpakInstall) {
    // No emulators are found, and a fake terminal launcher records the scripts it is asked to
    // open.
    test::ScopedFoundEmulators none;
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> terminalInPlace(terminal);
    make();
    open("dc");
    EXPECT_FALSE(helpCard(detail()));
    ASSERT_FALSE(detail().engineStatus()->buttons().isEmpty());
    EXPECT_EQ(detail().engineStatus()->buttons().first()->text(), QStringLiteral("Install Flycast"));
    // The install button opens the Flycast install script through the terminal launcher, never the
    // browser; the problem line stays hidden while the launch succeeds.
    detail().engineStatus()->buttons().first()->click();
    EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("install-flycast"))});
    EXPECT_TRUE(browser.opened.isEmpty());
    auto* problem = detail().engineStatus()->findChild<QLabel*>(QStringLiteral("problemLine"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->isHidden());
    renderBoth(QStringLiteral("page-dc-no-emulator"));
    // With no terminal program, the page says so under the button.
    terminal.failure = QStringLiteral("no terminal application was found on this system");
    detail().engineStatus()->buttons().first()->click();
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().endsWith(terminalScriptPath(QStringLiteral("install-flycast"))))
        << problem->text().toStdString();
    // The lambda clicks again in the German view, so its problem line shows too.
    renderBoth(QStringLiteral("page-dc-no-terminal"), [&] { detail().engineStatus()->buttons().first()->click(); });
}

TEST_F(ConsolesViewTest, SwitchCDiNativeAndPS4Pages) {
    test::ScopedFoundEmulators found({QStringLiteral("shadps4")});
    addTwelve();
    make();
    open("switch");
    // The Switch page shows the compiler view and no game drop zone; CDi has neither and reads
    // "Not available yet"; native and PS4 both get a game zone.
    EXPECT_TRUE(test::shownNamedChild<QWidget>(detail(), QStringLiteral("SwitchCompilerView")));
    EXPECT_FALSE(detail().gameZone());
    renderBoth(QStringLiteral("page-switch"));

    open("cdi");
    EXPECT_FALSE(detail().gameZone());
    EXPECT_FALSE(test::shownNamedChild<QWidget>(detail(), QStringLiteral("SwitchCompilerView")));
    EXPECT_EQ(detail().engineStatus()->look().text, QStringLiteral("Not available yet"));
    renderBoth(QStringLiteral("page-cdi"));

    open("native");
    ASSERT_TRUE(detail().gameZone());
    EXPECT_FALSE(helpCard(detail()));
    EXPECT_TRUE(detail().emulatorPills().isEmpty());
    renderBoth(QStringLiteral("page-native"));

    open("ps4");
    ASSERT_TRUE(detail().gameZone());
    renderBoth(QStringLiteral("page-ps4"));
}

// On a system without the native build's tool chain, the Switch and Switch 2 pages say once that they
// cannot build here: the note tells how the console is played, the card below it that it is not
// available; nothing on the page promises a rebuild. They fit at 1024 x 700 and 1920 x 1080, in English
// and German.
TEST_F(ConsolesViewTest, TheSwitchPagesSayOnceThatTheyCannotBuildHere) {
    // The test only holds where the store reports no tool chain, so it stops here otherwise.
    ASSERT_FALSE(store->toolChainAvailable());
    struct Case {
        AppLanguage language;
        const char* thisSystem;
    };
    // Promise wording in either language; any visible label matching it fails the check.
    const QRegularExpression promise(QStringLiteral("is recompiled|rebuilds the game into|wird .* rekompiliert"));
    for (const Case& c : {Case{AppLanguage::english, "this system"}, Case{AppLanguage::german, "diesem System"}}) {
        setCurrentLanguage(c.language);
        for (const char* id : {"switch", "switch2"}) {
            // A fresh view for each language and console builds the page in that language; the
            // console is opened before the view is first shown.
            make();
            open(id);
            for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
                const QString name =
                    QStringLiteral("%1 %2 %3").arg(QLatin1String(id), rawValue(c.language)).arg(size.width());
                view->resize(size);
                view->show();
                settle();
                // Opened before the tab was shown, the page shows with it.
                EXPECT_TRUE(detail().isVisible()) << name.toStdString();
                int said = 0;
                // Only labels visible within the view count, and the phrase's occurrences are
                // summed across all of them, so it must appear exactly once on the whole page.
                for (const QLabel* label : detail().findChildren<QLabel*>()) {
                    if (!label->isVisibleTo(view.get())) continue;
                    said += int(label->text().count(QString::fromUtf8(c.thisSystem)));
                    EXPECT_FALSE(label->text().contains(promise))
                        << name.toStdString() << ": " << label->text().toStdString();
                }
                EXPECT_EQ(said, 1) << name.toStdString();
                test::expectScreenFits(*view, name);
            }
            render({1024, 700}, QStringLiteral("page-%1-").arg(QLatin1String(id)) + rawValue(c.language));
            // The view is destroyed and settled before the next make(), so no two pages coexist.
            view.reset();
            settle();
        }
    }
    // The language is put back so later tests start in English.
    setCurrentLanguage(AppLanguage::english);
}

// The native games' page reads its translated name, and the artwork's shadow is drawn whole around the
// picture even when the page beside it is short; the Switch tiles say the native build is not on this
// system. At 1024 x 700 and 1920 x 1080, in English and German.
TEST_F(ConsolesViewTest, ThePageArtworkShadowAndNamesFitInBothLanguages) {
    struct Case {
        AppLanguage language;
        const char* nativeName;
        const char* notHere;
    };
    for (const Case& c : {Case{AppLanguage::english, "Native ports", "Not on this system"},
                          Case{AppLanguage::german, "Native Portierungen", "Nicht auf diesem System"}}) {
        setCurrentLanguage(c.language);
        make();
        for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
            const QString name = QStringLiteral("%1 %2").arg(rawValue(c.language)).arg(size.width());
            view->resize(size);
            view->show();
            // Closing any open page first brings the grids back into view before their badges are
            // checked.
            appState->setSelectedConsole(std::nullopt);
            settle();
            // Every tile whose console runs on Engine::nxnative must carry the not-here badge
            // text.
            for (ConsoleGridView* grid : view->grids())
                for (const ConsoleTileData& tile : grid->gridModel()->tiles())
                    if (tile.console.engine == Engine::nxnative)
                        EXPECT_EQ(tile.badge.text, QString::fromUtf8(c.notHere)) << name.toStdString();
            for (const char* id : {"cdi", "native"}) {
                open(id);
                const QString what = name + QLatin1Char(' ') + QString::fromLatin1(id);
                const auto* artwork = view->findChild<ConsoleArtwork*>();
                ASSERT_TRUE(artwork);
                // bottom() + 1 is the first row below the artwork, since QRect's bottom is
                // inclusive; adding the shadow's drop and its blur reach gives the lowest row the
                // shadow touches, which must fit inside the parent's height. For example, a bottom
                // of 399 with a drop of 4 and a reach of 10 needs a parent at least 414 high.
                EXPECT_LE(artwork->geometry().bottom() + 1 + ConsolePageMetrics::kArtworkShadowDrop +
                              blurReach(ConsolePageMetrics::kArtworkShadowBlur),
                          artwork->parentWidget()->height())
                    << what.toStdString();
                test::expectScreenFits(*view, what);
                EXPECT_EQ(test::cutDecorations(*view), QStringList()) << what.toStdString();
            }
            // After the inner loop the open page is "native", so its accessible name is the
            // translated native name.
            EXPECT_EQ(detail().accessibleName(), QString::fromUtf8(c.nativeName)) << name.toStdString();
        }
        view.reset();
        settle();
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(ConsolesViewTest, RPCS3HelpCardWithItsPictures) {
    test::ScopedFoundEmulators found({QStringLiteral("rpcs3")});
    make();
    open("ps3");
    ASSERT_TRUE(helpCard(detail()));
    // For RPCS3 the steps start shown, with two pictures, each no taller than 200.
    EXPECT_TRUE(helpCard(detail())->stepsShown());
    EXPECT_EQ(helpCard(detail())->pictureCount(), 2);
    for (QLabel* picture : helpCard(detail())->findChildren<QLabel*>(QStringLiteral("RPCS3Welcome")))
        EXPECT_LE(picture->height(), 200);
    renderBoth(QStringLiteral("page-ps3-rpcs3"));
    // Clicking the header only flips the chevron.
    helpCard(detail())->header()->click();
    EXPECT_TRUE(helpCard(detail())->stepsShown());
}

TEST_F(ConsolesViewTest, SettingsSheetClosesBeforeBigPicture) {
    test::ScopedFoundEmulators found({QStringLiteral("pcsx2")});
    const QList<GameEntry> games = addTwelve();
    QWidget window;
    window.resize(1000, 700);
    // The view is a child of a shown window rather than a top-level widget of its own.
    view = std::make_unique<ConsolesView>(stores(), &window);
    window.show();
    open("ps2");
    // Opens the settings sheet for the fifth of the twelve games.
    detail().model().openSettings(games[4]);
    settle();
    EXPECT_TRUE(detail().settingsSheet());
    // Posting the close-window-menus notification closes the settings sheet and clears the model's
    // settings target.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_FALSE(detail().settingsSheet());
    EXPECT_FALSE(detail().model().settingsFor());
    // The view is deleted while `window` still lives; deleting a child removes it from its parent,
    // so the window's destructor does not delete it a second time.
    view.reset();
}

} // namespace
} // namespace quelm
