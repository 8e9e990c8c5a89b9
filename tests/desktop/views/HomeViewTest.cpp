/*
 * Tests for the Home screen, built on the library-view fixture with a fake update offer standing
 * in for the updater. Each test fills the library, then builds a fresh HomeView through show,
 * which replaces any earlier view. It then checks the shelves, stat tiles, hero carousel and
 * update card, or clicks through them and reads the app state. render also saves window-sized and
 * whole-column images in two languages. The carousel timing test moves time with the fixture's
 * clock scheduler rather than waiting.
 */
#include "desktop/views/HomeView.h"

#include "../FakeUpdateOffer.h"
#include "LibraryViewFixture.h"
#include "desktop/HeroBackdrops.h"
#include "desktop/views/HeroCarousel.h"
#include "desktop/views/HomeShelf.h"
#include "desktop/views/UpdateCard.h"
#include "emulators/views/GameSettingsView.h"
#include "feedback/views/GettingStartedCard.h"
#include "library/PlaySessions.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/views/DonationHomeCard.h"
#include "support/NamedChild.h"
#include "support/ViewSupport.h"
#include "ui/Palette.h"
#include "ui/views/Sheet.h"
#include "ui/views/Tag.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using test::FakeUpdateOffer;
using test::releaseWithNotes;

namespace {

// Seconds in one day, used to set lastPlayed dates in whole days.
constexpr double kDay = 86400;

class HomeViewTest : public test::LibraryViewTest {
protected:
    // Every test starts on the Home tab, so the tab-change assertions below start from a known
    // value.
    HomeViewTest() {
        // The getting-started card is another screen's: kept out of these renders.
        UserDefaults::standard().set(QString::fromLatin1(GettingStartedCard::kHideKey), true);
        appState->setTab(AppTab::home);
    }

    // Each call builds a new HomeView from the shared stores and the fake offer. Reassigning the
    // unique_ptr destroys the previous view. Two settle rounds let the first layout and its
    // follow-up work finish before the caller inspects it.
    HomeView& show(const QSize& size) {
        view = std::make_unique<HomeView>(stores(), &offer);
        useWindowScheme(*view);
        view->resize(size);
        view->show();
        settle();
        settle();
        return *view;
    }
    // The window-sized render at the smallest and a large window, in German and then in English (the
    // view a test goes on with), and the whole column.
    void render(const QString& name) {
        // English comes last, so the view left behind after rendering is the English one at
        // 1920×1080, and the tests assert on English texts. Each file name carries the case name,
        // the width and the language's raw value.
        for (const AppLanguage language : {AppLanguage::german, AppLanguage::english}) {
            setCurrentLanguage(language);
            for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
                show(size);
                EXPECT_TRUE(save(
                    *view, QStringLiteral("home-%1-%2-%3.png").arg(name).arg(size.width()).arg(rawValue(language))));
            }
        }
        // The view's inner widget is rendered on its own, so the saved column shows everything the
        // window would need to scroll to.
        QWidget* column = view->widget();
        const QImage whole = test::renderOnDark(*column, 0);
        EXPECT_TRUE(whole.save(test::outputDir() + QStringLiteral("/home-%1-column.png").arg(name)));
    }
    // Shelf titles in the order the view holds its shelves.
    QStringList shelfTitles() const {
        QStringList out;
        for (ShelfSection* s : view->shelves()) out << s->title();
        return out;
    }
    QList<GameEntry> addNeverPlayed(int count) {
        QList<GameEntry> out;
        // Titles and consoles cycle every 14 entries, so counts above 14 repeat titles. Each game
        // still gets its own file, n0.rom, n1.rom and so on. No lastPlayed is set, so all of them
        // stay never played.
        static const char* names[] = {"Kirby's Dream Land",
                                      "Sonic the Hedgehog",
                                      "Tetris",
                                      "Castlevania",
                                      "Chrono Trigger",
                                      "Ōkami",
                                      "Gran Turismo",
                                      "Halo",
                                      "Spyro",
                                      "Jet Set Radio",
                                      "Street Fighter II",
                                      "Final Fantasy VII",
                                      "Ecco",
                                      "Lemmings"};
        const char* consoles[] = {"gb",   "md",  "gb", "nes",  "snes", "ps2", "ps1",
                                  "xbox", "ps1", "dc", "snes", "ps1",  "md",  "snes"};
        for (int i = 0; i < count; ++i) {
            const QString path = home(QStringLiteral("Games/n%1.rom").arg(i));
            test::writeFile(path, "x");
            out << library->add(QString::fromUtf8(names[i % 14]), QString::fromLatin1(consoles[i % 14]), path);
        }
        return out;
    }
    // The twelve games of the Games tab's renders, all played and some favourites and on "To finish".
    QList<GameEntry> addPlayedTwelve() {
        // Game i was last played (i+1)×5 hours ago, so games[0] (5 h ago) is the most recent.
        // playSeconds falls from 7230 (i=0) to 630 (i=11). Today's daily time cycles 0, 300, 600
        // s. Games 2, 6 and 10 (i % 4 == 2) go on the backlog. save persists the whole edit.
        QList<GameEntry> games = addTwelve();
        const Date now = quelm::now();
        for (int i = 0; i < games.size(); ++i) {
            GameEntry g = games[i];
            g.lastPlayed = now.addingSeconds(-(i + 1) * 5 * 3600.0);
            g.playSeconds = 600.0 * (12 - i) + 30;
            g.daily = DailyPlay{{dayKey(now), 300.0 * (i % 3)}};
            if (i % 4 == 2) g.status = GameStatus::backlog;
            library->setGame(*library->index(g.id), g);
            games[i] = g;
        }
        library->save();
        return games;
    }

    FakeUpdateOffer offer;
    std::unique_ptr<HomeView> view;
};

} // namespace

// With no games, the hero is the welcome card only: there is no carousel, tile or shelf, the
// update card is hidden, and the glow stays blue.
TEST_F(HomeViewTest, AnEmptyLibraryShowsTheWelcomeOnly) {
    render(QStringLiteral("empty"));
    ASSERT_TRUE(view->emptyHero());
    EXPECT_FALSE(view->carousel());
    EXPECT_TRUE(view->totalTiles().isEmpty());
    EXPECT_TRUE(view->shelves().isEmpty());
    EXPECT_FALSE(test::namedChild<UpdateCard>(*view, QStringLiteral("UpdateCard")).isVisibleTo(view.get()));
    EXPECT_EQ(appState->glow(), Palette::blue());
    // Its buttons lead to the Games and Essentials tabs.
    view->emptyHero()->installButton()->click();
    EXPECT_EQ(appState->tab(), AppTab::essentials);
    test::namedChild<QPushButton>(*view->emptyHero(), QStringLiteral("addGames")).click();
    EXPECT_EQ(appState->tab(), AppTab::games);
}

// Thirteen unplayed games make a single "Your games" shelf holding 12 of them. The tiles show zero
// play time, a count of 13 and a dash. Only six of the thirteen get a carousel page.
TEST_F(HomeViewTest, NeverPlayedGamesShowYourGamesCutToTwelve) {
    addNeverPlayed(13);
    render(QStringLiteral("your-games"));
    EXPECT_EQ(shelfTitles(), QStringList{QStringLiteral("Your games")});
    EXPECT_EQ(view->shelves().first()->row()->shelf().games().size(), 12);
    QStringList values;
    for (StatTile* tile : view->totalTiles()) values << tile->value();
    EXPECT_EQ(values, (QStringList{QStringLiteral("0 min"), QStringLiteral("0 min"), QStringLiteral("13"),
                                   QStringLiteral("—")}));
    // The hero shows the games added last.
    ASSERT_TRUE(view->carousel());
    EXPECT_EQ(view->carousel()->model().pageCount(), 6);
}

// The three shelves come from addPlayedTwelve's statuses. After toggling one favourite, the second
// shelf holds three games, but only once settle lets the change burst end.
TEST_F(HomeViewTest, APlayedLibraryShowsEveryShelfAndFollowsItsChanges) {
    const QList<GameEntry> games = addPlayedTwelve();
    render(QStringLiteral("played"));
    EXPECT_EQ(shelfTitles(), (QStringList{QStringLiteral("Continue playing"), QStringLiteral("♥ Favorites"),
                                          QStringLiteral("To finish")}));
    // A rescan or a play tick changes the library: the shelves follow once the burst is over.
    library->toggleFavorite(games[5].id);
    settle();
    EXPECT_EQ(view->shelves()[1]->row()->shelf().games().size(), 3);
    // The tile's accessible names are the games' titles.
    const QAbstractItemModel* model = view->shelves()[0]->row()->model();
    // The shelf's model exposes each tile's title through the accessible text role, so tiles have
    // names without being widgets.
    EXPECT_EQ(model->index(0, 0).data(Qt::AccessibleTextRole).toString(), games[0].title);
}

// A game page is open before the click. See all on the second shelf must clear it, or the Games
// tab would show that page instead of the list.
TEST_F(HomeViewTest, SeeAllOpensTheGamesListNotAGamePage) {
    const QList<GameEntry> games = addPlayedTwelve();
    show({1000, 700});
    appState->setDetailGame(games[0].id);
    test::namedChild<QPushButton>(*view->shelves()[1], QStringLiteral("seeAll")).click();
    EXPECT_EQ(appState->tab(), AppTab::games);
    EXPECT_FALSE(appState->detailGame());
}

// The view is parented to a plain window so the sheet has a host to appear in. The
// close-window-menus notification closes the sheet and clears settingsFor.
TEST_F(HomeViewTest, ATilesSettingsOpenInASheetThatClosesBeforeBigPicture) {
    QWidget window;
    window.resize(1000, 700);
    const QList<GameEntry> games = addPlayedTwelve();
    view = std::make_unique<HomeView>(stores(), &offer, &window);
    view->resize(window.size());
    window.show();
    settle();
    view->openSettings(games[1]);
    settle();
    ASSERT_TRUE(view->settingsSheet());
    EXPECT_TRUE(view->settingsSheet()->findChild<GameSettingsView*>());
    EXPECT_EQ(view->settingsFor()->id, games[1].id);
    EXPECT_TRUE(test::saveChecked(window, QStringLiteral("home-settings-sheet.png")));
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_FALSE(view->settingsSheet());
    EXPECT_FALSE(view->settingsFor());
    // The view is a child of the local window. Resetting it here destroys it while the window
    // still exists, so the window's teardown doesn't delete it a second time.
    view.reset();
}

TEST_F(HomeViewTest, TheCarouselPlaysFromItsPageAndOpensDetails) {
    const QList<GameEntry> games = addPlayedTwelve();
    show({1600, 1000});
    HeroCarousel* carousel = view->carousel();
    ASSERT_TRUE(carousel && carousel->slide());
    // The played games first, the newest first.
    EXPECT_EQ(carousel->slide()->game().id, games[0].id);
    carousel->slide()->playButton()->click();
    EXPECT_EQ(appState->tab(), AppTab::home); // Play stays on Home
    // Keyboard: Right steps, Return plays.
    carousel->setFocus();
    QTest::keyClick(carousel, Qt::Key_Right);
    // Right moves 0 → 1. Two Lefts then go 1 → 0 → 5, wrapping to the last of the six pages.
    EXPECT_EQ(carousel->model().index(), 1);
    QTest::keyClick(carousel, Qt::Key_Left);
    QTest::keyClick(carousel, Qt::Key_Left);
    EXPECT_EQ(carousel->model().index(), 5);
    carousel->dots()[2]->click();
    EXPECT_EQ(carousel->model().index(), 2);
    EXPECT_EQ(carousel->slide()->game().id, carousel->model().games()[2].id);
    // Details switches to the Games tab with the shown page's game as the detail game, unlike
    // Play.
    carousel->slide()->detailsButton()->click();
    EXPECT_EQ(appState->tab(), AppTab::games);
    EXPECT_EQ(appState->detailGame(), carousel->model().games()[2].id);
}

TEST_F(HomeViewTest, TheCarouselSleepsWhileNobodyCanSeeIt) {
    addNeverPlayed(3);
    show({1000, 700});
    HeroCarousel* carousel = view->carousel();
    ASSERT_TRUE(carousel);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The page timer runs only while the carousel is visible in the active window.
    EXPECT_TRUE(carousel->model().timerRunning());

    // Another window in front: no timer, the page stays however long it waits.
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(carousel->model().timerRunning());
    // 70 s pass with another window active, and the page stays at 0 because the timer is stopped,
    // not merely paused past due.
    clock.scheduler.advance(70);
    EXPECT_EQ(carousel->model().index(), 0);

    // In front again: a fresh 7 s before the next page.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_TRUE(carousel->model().timerRunning());
    // Becoming active restarts a full 7 s wait. At 6.5 s the page is still 0, and after 0.5 s more
    // it turns to 1.
    clock.scheduler.advance(6.5);
    EXPECT_EQ(carousel->model().index(), 0);
    clock.scheduler.advance(0.5);
    EXPECT_EQ(carousel->model().index(), 1);

    // Off screen (another tab, a closed window): asleep again.
    carousel->hide();
    EXPECT_FALSE(carousel->model().timerRunning());
    carousel->show();
    EXPECT_TRUE(carousel->model().timerRunning());
}

TEST_F(HomeViewTest, PlayFromTheCarouselLaunchesTheGame) {
    // A console the catalogue lacks: the launch says so, which shows Play reached the library.
    const QString path = home(QStringLiteral("Games/odd.rom"));
    test::writeFile(path, "x");
    library->add(QStringLiteral("Mystery Cartridge"), QStringLiteral("zx81"), path);
    show({1000, 700});
    view->carousel()->slide()->playButton()->click();
    EXPECT_EQ(library->lastError(), QStringLiteral("Unknown console."));
}

TEST_F(HomeViewTest, RemovingTheShownLastPageGoesBackToTheFirst) {
    addNeverPlayed(6);
    show({1000, 700});
    HeroCarousel* carousel = view->carousel();
    // Page 5 is the last of the six. Removing its game leaves five pages, and the carousel goes
    // back to index 0 rather than keeping an index that no longer exists.
    carousel->model().select(5);
    const QUuid shown = carousel->slide()->game().id;
    library->remove(shown);
    settle();
    EXPECT_EQ(carousel->model().index(), 0);
    EXPECT_EQ(carousel->model().pageCount(), 5);
    EXPECT_NE(carousel->slide()->game().id, shown);
}

TEST_F(HomeViewTest, HeroPagesOfAnUnknownConsoleASixtyFPSGameAndAFavourite) {
    const QList<GameEntry> twelve = addTwelve();
    // A 60 FPS game of an emulator console, played last.
    const QString path = home(QStringLiteral("Games/demon.iso"));
    test::writeFile(path, "x");
    // Played 10 minutes ago, so it is the most recent game and takes the first page. The fps60
    // setting should add the "60 FPS" tag next to the console name.
    GameEntry fps = library->add(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"), path);
    GameSettings settings;
    settings.fps60 = true;
    fps.settings = settings;
    fps.lastPlayed = quelm::now().addingSeconds(-600);
    fps.playSeconds = 7260;
    library->setGame(*library->index(fps.id), fps);
    // Moved to three days ago so its page has an unknown console. That page expects no tags and
    // the default blue glow.
    GameEntry unknown = twelve[9]; // "Mystery Cartridge", zx81
    unknown.lastPlayed = quelm::now().addingSeconds(-3 * kDay);
    library->setGame(*library->index(unknown.id), unknown);
    show({1600, 1000});
    HeroCarousel* carousel = view->carousel();
    struct Page {
        QUuid id;
        QString name;
        QStringList tags;
        QColor glow;
    };
    const Page pages[] = {
        {fps.id,
         QStringLiteral("sixty-fps"),
         {QStringLiteral("PLAYSTATION 3"), QStringLiteral("60 FPS")},
         color(Maker::sony)},
        {unknown.id, QStringLiteral("unknown-console"), {}, Palette::blue()},
        {twelve[0].id,
         QStringLiteral("favorite"),
         {QStringLiteral("WII U"), QStringLiteral("FAVORITE")},
         color(Maker::nintendo)},
    };
    // Each expected game is found by id among the carousel pages, because page order follows
    // recency, not this table. at stays −1 if the game has no page, and the assertion then names
    // that case.
    for (const Page& page : pages) {
        int at = -1;
        for (int i = 0; i < carousel->model().pageCount(); ++i)
            if (carousel->model().games()[i].id == page.id) at = i;
        ASSERT_GE(at, 0) << page.name.toStdString();
        carousel->model().select(at);
        settle();
        QStringList tags = carousel->slide()->tagTexts();
        // The adjustable-quality tag may or may not appear; it is removed before comparing so only
        // the tags this test sets up are checked.
        tags.removeAll(QStringLiteral("ADJUSTABLE QUALITY"));
        EXPECT_EQ(tags, page.tags) << page.name.toStdString();
        EXPECT_EQ(appState->glow(), page.glow) << page.name.toStdString();
        EXPECT_TRUE(test::saveChecked(*carousel, QStringLiteral("home-hero-%1.png").arg(page.name)));
    }
    // The slide still shows the last page selected, the favourite twelve[0], so this is that
    // game's status line.
    EXPECT_EQ(carousel->slide()->statusText(), QStringLiteral("1 h 05 min played · Last played yesterday"));
    // Each cover's backdrop is made once, off the main thread.
    EXPECT_GE(carousel->backdrops().madeCount(), 1);
    // After at least one backdrop has been made, a repaint and a settle must not make another one.
    const int made = carousel->backdrops().madeCount();
    carousel->update();
    settle();
    EXPECT_EQ(carousel->backdrops().madeCount(), made);
}

TEST_F(HomeViewTest, TheUpdateCardInEachOfItsStates) {
    addPlayedTwelve();
    struct State {
        QString name;
        std::function<void()> apply;
    };
    // Each state sets up the offer differently: note counts of 4 and 5, a download at 0.999,
    // installing, a running game, and a failed install.
    const State states[] = {
        {QStringLiteral("four-notes"), [&] { offer.offer(releaseWithNotes(4)); }},
        {QStringLiteral("five-notes"), [&] { offer.offer(releaseWithNotes(5)); }},
        {QStringLiteral("downloading"),
         [&] {
             offer.offer(releaseWithNotes(2));
             offer.setPhase({UpdatePhase::Kind::downloading, 0.999, {}});
         }},
        {QStringLiteral("installing"),
         [&] {
             offer.offer(releaseWithNotes(2));
             offer.setPhase({UpdatePhase::Kind::installing, std::nullopt, {}});
         }},
        {QStringLiteral("busy"),
         [&] {
             offer.offer(releaseWithNotes(2));
             library->sessions().setRunning({library->games().first().id});
         }},
        {QStringLiteral("failed"),
         [&] {
             offer.offer(releaseWithNotes(2));
             offer.installNow();
             offer.fail(QStringLiteral("Updates aren't available in this build."));
         }},
    };
    for (const State& state : states) {
        // No running session, release or phase carries over from the previous state, so each state
        // starts from a bare offer before apply.
        library->sessions().setRunning({});
        offer.setRelease(std::nullopt);
        offer.setPhase({});
        state.apply();
        for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
            show(size);
            UpdateCard* card = &test::namedChild<UpdateCard>(*view, QStringLiteral("UpdateCard"));
            ASSERT_TRUE(card->isVisible()) << state.name.toStdString();
            EXPECT_TRUE(
                test::saveChecked(*card, QStringLiteral("home-update-%1-%2.png").arg(state.name).arg(size.width())));
        }
    }
    // The loop ends on the failed state at 1600 wide. That card shows the failure notice and
    // offers only Later; Install and Skip are gone.
    UpdateCard* card = &test::namedChild<UpdateCard>(*view, QStringLiteral("UpdateCard"));
    EXPECT_EQ(card->noticeText(), QStringLiteral("Updates aren't available in this build."));
    ASSERT_TRUE(card->laterButton());
    EXPECT_FALSE(card->installButton());
    EXPECT_FALSE(card->skipButton());
    card->laterButton()->click();
    settle();
    EXPECT_FALSE(card->isVisibleTo(view.get()));
}

TEST_F(HomeViewTest, TheUpdateCardsButtons) {
    offer.offer(releaseWithNotes(5));
    show({1000, 700});
    UpdateCard* card = &test::namedChild<UpdateCard>(*view, QStringLiteral("UpdateCard"));
    // Five notes show four until the toggle is pressed. The toggle's label counts all five, then
    // reads "Show less" once expanded.
    EXPECT_EQ(card->noteTexts().size(), 4);
    ASSERT_NO_THROW(test::namedChild<QPushButton>(*card, QStringLiteral("toggleNotes")));
    EXPECT_EQ(test::namedChild<QPushButton>(*card, QStringLiteral("toggleNotes")).text(),
              QStringLiteral("See all changes (5)"));
    test::namedChild<QPushButton>(*card, QStringLiteral("toggleNotes")).click();
    settle();
    EXPECT_EQ(card->noteTexts().size(), 5);
    EXPECT_EQ(test::namedChild<QPushButton>(*card, QStringLiteral("toggleNotes")).text(), QStringLiteral("Show less"));
    // A running game greys the install out; Later still works and the card leaves.
    library->sessions().setRunning({QUuid::createUuid()});
    settle();
    EXPECT_FALSE(card->installButton()->isEnabled());
    EXPECT_FALSE(card->noticeText().isEmpty());
    card->laterButton()->click();
    settle();
    EXPECT_EQ(offer.answers, QStringList{QStringLiteral("later")});
    EXPECT_FALSE(card->isVisibleTo(view.get()));
}

TEST_F(HomeViewTest, TenThousandGamesHoldNoWidgetPerGame) {
    QList<GameEntry> games;
    games.reserve(10000);
    const Date now = quelm::now();
    for (int i = 0; i < 10000; ++i) {
        // Titles are zero-padded to five digits. Every third game (i % 3 == 0) is snes and the
        // rest ps2. Paths point at files that don't exist.
        GameEntry g = GameEntry::make(QStringLiteral("Game %1").arg(i, 5, 10, QLatin1Char('0')),
                                      i % 3 ? QStringLiteral("ps2") : QStringLiteral("snes"),
                                      QStringLiteral("/nowhere/%1.iso").arg(i));
        g.addedAt = now.addingSeconds(-i * 60.0);
        // The even indexes (5000 games) are favourites, and every fifth game is on the backlog.
        // Only every seventh game (1429 in all) is played, with later play dates for smaller i.
        g.favorite = i % 2 == 0;
        if (i % 5 == 0) g.status = GameStatus::backlog;
        if (i % 7 == 0) {
            g.lastPlayed = now.addingSeconds(-i * 30.0);
            g.playSeconds = 100.0 + i;
        }
        games << g;
    }
    library->setGames(games);
    render(QStringLiteral("10000"));
    EXPECT_EQ(view->shelves().size(), 3);
    // The favourites shelf keeps all 5000 games: unlike "Your games", it isn't cut to twelve.
    EXPECT_EQ(view->shelves()[1]->row()->shelf().games().size(), 5000); // favourites: never cut
    // The shelves draw their tiles: no widget per game, covers asked for only in sight.
    EXPECT_LT(view->findChildren<QWidget*>().size(), 400);
    EXPECT_LT(view->shelves()[1]->row()->inSight().size(), 20);
}
