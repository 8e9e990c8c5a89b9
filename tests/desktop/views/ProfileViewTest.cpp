/*
 * Tests for the profile tab, run on the Games-tab stores of LibraryViewTest with the profile tab
 * selected, a fake user account, and a ScreenshotStore added to the root stores. For each test,
 * the fixture points XDG_DATA_HOME at the temporary home's .local/share and restores the earlier
 * value afterwards. Screenshots are PNG files written into ScreenshotStore::folder(). reload() or
 * an app-became-active notification makes the store read them, and show() builds a fresh
 * ProfileView and settles. The tests check the header tiles, the highlights, the group bar's chips
 * and overflow menu, the viewer sheet, delete confirmations and thumbnail requests, and save
 * renders in two languages.
 */
#include "desktop/views/ProfileView.h"

#include "LibraryViewFixture.h"
#include "library/LibraryLaunch.h"
#include "media/ScreenshotStore.h"
#include "media/views/ProfileHeader.h"
#include "media/views/ShotGroupChip.h"
#include "media/views/ShotViewer.h"
#include "platform/NotificationCenter.h"
#include "support/NamedChild.h"
#include "support/fakes/FakeUserAccount.h"
#include "ui/Palette.h"
#include "ui/views/Sheet.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Finds the bar by its object name, since the test reaches it through namedChild rather than
// through an accessor on ProfileView.
ShotGroupBar& groupBar(const ProfileView& view) {
    return test::namedChild<ShotGroupBar>(view, QStringLiteral("ShotGroupBar"));
}

// Seconds in one day, used for date offsets such as -3 * kDay or an added date 400 days back.
constexpr double kDay = 86400;

// Adds to the library fixture a screenshot store, a fake account placed as the UserAccount
// service, and the profile view under test.
class ProfileViewTest : public test::LibraryViewTest {
protected:
    // qgetenv gives a null array when the variable is unset, and the destructor uses that to
    // choose between unsetting and restoring.
    ProfileViewTest()
        : oldDataHome_(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(home(QStringLiteral(".local/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
        // The base constructor chose the Games tab, so the tab is switched here before any view is
        // built.
        appState->setTab(AppTab::profile);
    }
    ~ProfileViewTest() override {
        // The view goes first and background work is drained while the data path still points into
        // the temporary home, so no queued job runs after the view or the environment has changed.
        view.reset();
        Background::waitUntilIdle();
        if (oldDataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome_);
    }

    // stores() leaves the screenshots empty, so the fixture's own store is pointed to here. The
    // view holds that pointer, and `view` is declared after `shots`, so it is destroyed first.
    RootStores profileStores() {
        RootStores s = stores();
        s.screenshots = &shots;
        return s;
    }
    // Assigning the unique_ptr destroys any earlier view, so each call starts from a fresh one.
    // Settling twice gives work started during the first round a chance to finish as well.
    ProfileView& show(const QSize& size) {
        view = std::make_unique<ProfileView>(profileStores());
        useWindowScheme(*view);
        view->resize(size);
        view->show();
        settle();
        settle();
        return *view;
    }
    // The tab in a window of `size`, in German and then in English (the view a test goes on with).
    void renderAt(const QSize& size, const QString& name) {
        // English comes last so the view left in `view` is the English one, whose texts later
        // assertions such as "0 min" expect. Names look like profile-empty-1024-<language
        // value>.png.
        for (const AppLanguage language : {AppLanguage::german, AppLanguage::english}) {
            setCurrentLanguage(language);
            show(size);
            EXPECT_TRUE(save(
                *view, QStringLiteral("profile-%1-%2-%3.png").arg(name).arg(size.width()).arg(rawValue(language))));
        }
    }
    // A screenshot of `title` taken `minutesAgo` before now, in the folder; its path.
    QString shot(const QString& title, double minutesAgo, int hue = 200) {
        // The folder is made first because saving an image does not create missing directories.
        QDir().mkpath(ScreenshotStore::folder());
        // For minutesAgo 10, this is 600 seconds before the fixture's fixed now, turned into local
        // time for the file name.
        const QDateTime when = quelm::now().addingSeconds(-minutesAgo * 60).toDateTime().toLocalTime();
        QImage image(1280, 720, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 1280, 720);
        g.setColorAt(0, QColor::fromHsv(hue % 360, 180, 220));
        g.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 200, 60));
        p.fillRect(image.rect(), g);
        p.end();
        const QString path = ScreenshotStore::folder() + QLatin1Char('/') + screenshotFileName(title, when);
        image.save(path, "PNG");
        return path;
    }
    // The store only sees files written since its last read after this call. Settling lets the
    // views redraw with them.
    void reload() {
        shots.reload();
        settle();
    }
    // Gives games 0 to 6 shots: five for game 0 and two each for the rest, 5 + 6 × 2 = 17 in all.
    // Game 0's shots are 0 to 40 minutes old and game 6's are 600 to 610, so game 0's group is the
    // newest.
    QList<GameEntry> sevenGroups() {
        const QList<GameEntry> games = addTwelve();
        for (int g = 0; g < 7; ++g)
            for (int s = 0; s < (g == 0 ? 5 : 2); ++s)
                shot(games[g].title.toString(), g * 100 + s * 10, g * 50 + s * 20);
        reload();
        return games;
    }

    // The header is expected to show only the first name, "Élodie", and its letter "É" on the
    // avatar.
    FakeUserAccount account{QStringLiteral("Élodie Marie Durand"), QStringLiteral("elodie")};
    test::ScopedService<UserAccount> accountInPlace{account};
    ScreenshotStore shots;
    std::unique_ptr<ProfileView> view;

private:
    QByteArray oldDataHome_;
};

} // namespace

TEST_F(ProfileViewTest, EmptyProfileAndNoScreenshots) {
    renderAt({1024, 700}, QStringLiteral("empty"));
    EXPECT_EQ(view->header()->displayName(), QStringLiteral("Élodie"));
    EXPECT_EQ(view->header()->avatar()->letter(), QStringLiteral("É"));
    EXPECT_EQ(view->header()->sinceText(), QStringLiteral("Your Quelm profile"));
    EXPECT_EQ(view->header()->tileValues(),
              (QStringList{QStringLiteral("0 min"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_FALSE(test::namedChild<ProfileHighlights>(*view, QStringLiteral("ProfileView.highlights")).mostPlayedCard());
    EXPECT_FALSE(
        test::namedChild<ProfileHighlights>(*view, QStringLiteral("ProfileView.highlights")).favoriteConsoleCard());
    EXPECT_EQ(test::namedChild<ProfileHighlights>(*view, QStringLiteral("ProfileView.highlights")).weekText(),
              QStringLiteral("0 min this week"));
    EXPECT_TRUE(view->emptyNotice()->isVisible());
    EXPECT_FALSE(groupBar(*view).isVisible());
    EXPECT_EQ(appState->glow(), Palette::purple());
    // No folder: "Open the folder" is off and nothing makes the folder.
    EXPECT_FALSE(test::namedChild<QPushButton>(*view, QStringLiteral("openFolder")).isEnabled());
    // Showing the view with no screenshot folder must not create that folder. The folder is then
    // made by hand and refresh() re-enables the button.
    EXPECT_FALSE(QFileInfo::exists(ScreenshotStore::folder()));
    QDir().mkpath(ScreenshotStore::folder());
    view->refresh();
    ASSERT_TRUE(test::namedChild<QPushButton>(*view, QStringLiteral("openFolder")).isEnabled());
    test::namedChild<QPushButton>(*view, QStringLiteral("openFolder")).click();
    // The click reaches the fake file manager, which records the folder it was asked to open.
    EXPECT_EQ(reveal.openedFolders, QStringList{ScreenshotStore::folder()});
}

TEST_F(ProfileViewTest, SevenGroupsAtTwoWidths) {
    const QList<GameEntry> games = sevenGroups();
    GameEntry played = games[0];
    // Game 0 gets one hour today and 15 minutes three days ago, so the week's total is not zero.
    played.daily = DailyPlay{{dayKey(quelm::now()), 3600}, {dayKey(quelm::now().addingSeconds(-3 * kDay)), 900}};
    library->setGame(*library->index(played.id), played);
    renderAt({1920, 1080}, QStringLiteral("seven-groups"));
    EXPECT_EQ(view->groups().size(), 7);
    // At 1920 wide, six chips fit and the seventh group is counted on the overflow label.
    EXPECT_EQ(groupBar(*view).chipped(), 6);
    ASSERT_TRUE(groupBar(*view).overflow()->isVisible());
    EXPECT_EQ(groupBar(*view).overflow()->text(), QStringLiteral("1 more game"));
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("17 screenshots"));
    // Game 0's group, the newest, is shown first, and it holds five shots.
    EXPECT_EQ(view->grid()->shots().shots().size(), 5); // the newest group first

    renderAt({1024, 700}, QStringLiteral("seven-groups"));
    const int narrow = groupBar(*view).chipped();
    EXPECT_LT(narrow, 6);
    // The shown group picked from the menu: its title on the white label.
    view->select(view->groups()[5].id);
    settle();
    EXPECT_EQ(groupBar(*view).overflow()->text(), view->groups()[5].title);
    EXPECT_TRUE(groupBar(*view).overflow()->highlighted());
    for (ShotGroupChip* chip : groupBar(*view).visibleChips()) EXPECT_FALSE(chip->selected());
    EXPECT_TRUE(save(*view, QStringLiteral("profile-seven-groups-menu-1000.png")));
    // The menu lists the remaining groups.
    EXPECT_EQ(test::namedChild<QMenu>(*view, QStringLiteral("ShotGroupBar.overflowMenu")).actions().size(),
              7 - groupBar(*view).chipped());
    // Widened, that group has a chip again: drawn selected, the label counts.
    view->resize(1600, 1000);
    // At 1600 wide all six chips fit again, and group 5's chip, index 5, carries the selection.
    settle();
    EXPECT_EQ(groupBar(*view).chipped(), 6);
    EXPECT_TRUE(groupBar(*view).visibleChips()[5]->selected());
    EXPECT_EQ(groupBar(*view).overflow()->text(), QStringLiteral("1 more game"));
    EXPECT_FALSE(groupBar(*view).overflow()->highlighted());
}

TEST_F(ProfileViewTest, AThumbnailOpensTheViewerOnItsGroup) {
    sevenGroups();
    QWidget window;
    window.resize(1600, 1000);
    // Here the view has a parent window, unlike in show().
    view = std::make_unique<ProfileView>(profileStores(), &window);
    view->resize(window.size());
    window.show();
    settle();
    // Opens the third shot of the shown group. The viewer is expected to hold exactly that group's
    // shots, at position 2.
    view->openViewer(2);
    settle();
    ASSERT_TRUE(view->viewer());
    EXPECT_EQ(view->viewer()->index, 2);
    EXPECT_EQ(view->viewer()->shots, view->groups().first().shots);
    ASSERT_TRUE(view->viewerSheet());
    auto* viewer = view->viewerSheet()->findChild<ShotViewer*>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->position(), 2);
    // The window switching to Big Picture closes it.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    EXPECT_FALSE(view->viewer());
    EXPECT_FALSE(view->viewerSheet());
    // Deleting the view before `window` goes out of scope removes it from the window's children,
    // so the window cannot delete it a second time.
    view.reset();
}

TEST_F(ProfileViewTest, DeletingTheLastShotOfTheShownGroupFallsBackToTheFirst) {
    sevenGroups();
    show({1600, 1000});
    const ScreenshotGroup second = view->groups()[1];
    view->select(second.id);
    settle();
    // This loops over the copy taken before any deletion, because view->groups() changes after
    // each one.
    for (const Screenshot& s : second.shots) {
        view->askToDelete(s);
        ASSERT_TRUE(view->deleteConfirmation());
        EXPECT_EQ(view->deleteConfirmation()->text(), QStringLiteral("Delete this screenshot?"));
        view->confirmDelete();
        settle();
    }
    // Deleting both shots of the second group removes the group, leaving 6. The shown group falls
    // back to index 0, and the count drops from 17 to 15.
    EXPECT_EQ(view->groups().size(), 6);
    EXPECT_EQ(*view->shownGroup(), 0);
    EXPECT_EQ(view->selected(), second.id); // kept, ignored while that group is gone
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("15 screenshots"));
    EXPECT_FALSE(QFileInfo::exists(second.shots.first().url.toLocalFile()));
}

TEST_F(ProfileViewTest, TheCloseRequestClosesTheConfirmationAndDeletesNothing) {
    sevenGroups();
    show({1000, 700});
    const Screenshot first = view->groups().first().shots.first();
    view->askToDelete(first);
    ASSERT_TRUE(view->deleteConfirmation());
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    settle();
    // The close request drops the pending screenshot as well as the dialog, and the file stays on
    // disk.
    EXPECT_FALSE(view->toDelete());
    EXPECT_FALSE(view->deleteConfirmation());
    EXPECT_TRUE(QFileInfo::exists(first.url.toLocalFile()));
}

TEST_F(ProfileViewTest, ReturningToTheProgramListsNewScreenshots) {
    addTwelve();
    show({1000, 700});
    EXPECT_TRUE(view->emptyNotice()->isVisible());
    // This shot is written after the view was shown and without reload(). Only the
    // app-became-active notification brings it into the list.
    shot(QStringLiteral("Metroid Prime"), 1);
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_FALSE(view->emptyNotice()->isVisible());
    EXPECT_EQ(view->groups().size(), 1);
    EXPECT_EQ(view->header()->tileValues().last(), QStringLiteral("1"));
}

// Each game gets (i % 10) × (d % 5 + 1) seconds on day d of the 30 recent days, so days 28 and 29
// total in the ratio 4 : 5. Day 29 is one of the largest days and is drawn at the full 104.
TEST_F(ProfileViewTest, TenThousandGamesAndTheirHighlights) {
    QList<GameEntry> games;
    games.reserve(10000);
    const QList<Date> days = recentDays(30);
    for (int i = 0; i < 10000; ++i) {
        GameEntry g = GameEntry::make(QStringLiteral("Game %1").arg(i, 5, 10, QLatin1Char('0')),
                                      i % 3 ? QStringLiteral("ps2") : QStringLiteral("snes"),
                                      QStringLiteral("/nowhere/%1.iso").arg(i));
        g.addedAt = quelm::now().addingSeconds(-(i + 400) * kDay);
        DailyPlay daily;
        // Consoles split as ps2 when i % 3 is nonzero and snes otherwise. The expected third tile
        // value is "2".
        for (int d = 0; d < 30; ++d) daily.insert(dayKey(days[d]), (i % 10) * (d % 5 + 1));
        g.daily = daily;
        g.playSeconds = 60.0 * (i % 100);
        games << g;
    }
    library->setGames(games);
    shot(QStringLiteral("Game 00001"), 5);
    reload();
    renderAt({1920, 1080}, QStringLiteral("10000"));
    renderAt({1024, 700}, QStringLiteral("10000"));
    EXPECT_EQ(view->header()->tileValues()[1], QStringLiteral("10000"));
    EXPECT_EQ(view->header()->tileValues()[2], QStringLiteral("2"));
    ASSERT_TRUE(
        test::namedChild<ProfileHighlights>(*view, QStringLiteral("ProfileView.highlights")).favoriteConsoleCard());
    EXPECT_DOUBLE_EQ(test::namedChild<ProfileHighlights>(*view, QStringLiteral("ProfileView.highlights")).barHeight(29),
                     104);
    EXPECT_DOUBLE_EQ(test::namedChild<ProfileHighlights>(*view, QStringLiteral("ProfileView.highlights")).barHeight(28),
                     104 * 4.0 / 5.0);
}

TEST_F(ProfileViewTest, TheLargeHeaderAndTheLargeEmptyNotice) {
    addTwelve();
    QWidget page;
    page.resize(1600, 420);
    useWindowScheme(page);
    // The header and the empty notice are built directly on a plain page with `true`, so their
    // large layout is rendered and checked without a ProfileView around them.
    auto* header = new ProfileHeader(true, *library, shots, &page);
    header->setGeometry(56, 40, 1488, 140);
    auto* empty = new ScreenshotsEmpty(true, &page);
    empty->setGeometry(56, 220, 1488, 140);
    page.show();
    settle();
    EXPECT_TRUE(header->large());
    EXPECT_TRUE(test::saveChecked(page, QStringLiteral("profile-large-header.png")));
    // With twelve games in the library, the header's line reads "Playing on Quelm since …" rather
    // than the "Your Quelm profile" of an empty profile.
    EXPECT_TRUE(header->sinceText().startsWith(QStringLiteral("Playing on Quelm since ")));
}

// A newest screenshot that does not decode is asked for once: its placeholder stays, and the grid does
// not paint again and again for it.
TEST_F(ProfileViewTest, AScreenshotThatDoesNotDecodeIsAskedForOnce) {
    // Two shots of the same game make one group. The newer one is overwritten with bytes that are
    // not an image.
    addTwelve();
    shot(QStringLiteral("Metroid Prime"), 10);
    const QString damaged = shot(QStringLiteral("Metroid Prime"), 1);
    test::writeFile(damaged, "not a picture");
    reload();
    show({1600, 1000});
    for (int i = 0; i < 3; ++i) settle();
    // After several rounds of settling, the thumbnail cache records the damaged file as failed at
    // the grid's largest size.
    ASSERT_TRUE(shots.thumbnails().failed(ShotGridView::kMaxPixel, damaged));
    const int asked = view->grid()->requested();
    // There is one request for each of the two shots. Five more rounds of settling must not add
    // any more requests for the damaged one.
    EXPECT_EQ(asked, 2);
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(view->grid()->requested(), asked);
}
