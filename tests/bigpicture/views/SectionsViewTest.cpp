// The sections beside the games grid built offscreen: renders of the grid, the picker, the settings
// list, the social page, the update overlay, the profile with its viewer and delete question and the
// thanks banner at 1920 x 1080, 1280 x 720 and 1024 x 700, each checked as a user would look at it; the
// grid's tiles; walks with the controller alone and the
// keyboard alone through every section, the picker, an option list, the viewer and the confirmation.

#include "bigpicture/BigPictureFixture.h"
#include "bigpicture/views/BPConsolePicker.h"
#include "bigpicture/views/BPGamesSection.h"
#include "bigpicture/views/BPProfilePage.h"
#include "bigpicture/views/BPSettingsPage.h"
#include "bigpicture/views/BPSocialPage.h"
#include "bigpicture/views/BPThanksBanner.h"
#include "bigpicture/views/BPUpdateOverlay.h"
#include "bigpicture/views/BigPictureView.h"
#include "gamepage/views/GamePageViews.h"

#include "bigpicture/BPSectionsModel.h"
#include "l10n/Localization.h"
#include "media/ArtworkStore.h"
#include "media/ScreenshotStore.h"
#include "media/views/CoverArt.h"
#include "media/views/ProfileHeader.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "settings/DonationNudge.h"
#include "settings/SupportersStore.h"
#include "settings/views/SocialView.h"
#include "support/QStringPrinter.h"
#include "support/ScreenChecks.h"
#include "support/fakes/FakeHttp.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

class SectionsViewTest : public BigPictureTest {
protected:
    SectionsViewTest()
        : BigPictureTest(Network::fake),
          oldDataHome_(qgetenv("XDG_DATA_HOME")) {
        artwork = std::make_unique<ArtworkStore>();
        QDir().mkpath(home(QStringLiteral(".local/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
        QDir().mkpath(ScreenshotStore::folder());
        UserDefaults::standard().set(QStringLiteral("bpTileSize"), qint64(1));
    }
    ~SectionsViewTest() override {
        view.reset();
        Background::waitUntilIdle();
        if (oldDataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome_);
    }

    BigPictureView& show(const QSize& size) {
        view.reset();
        view = std::make_unique<BigPictureView>(RootStores{.appState = appState.get(),
                                                           .library = library.get(),
                                                           .controller = controller.get(),
                                                           .artwork = artwork.get(),
                                                           .nudge = &nudge,
                                                           .screenshots = &shots,
                                                           .supporters = &supporters});
        BigPictureHooks hooks;
        hooks.quitApp = [this] { ++quits; };
        hooks.offeredVersion = [this] { return offer ? std::optional(offer->version) : std::nullopt; };
        hooks.updateOffer = [this] { return offer; };
        hooks.dismissedVersion = [this] { return dismissed; };
        hooks.setDismissedVersion = [this](std::optional<QString> v) { dismissed = std::move(v); };
        view->setHooks(hooks);
        view->resize(size);
        view->show();
        settle();
        return *view;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        Background::waitUntilIdle();
        QApplication::processEvents();
    }
    void save(const QString& name) {
        settle();
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1024, 700)}) {
            view->resize(size);
            settle();
            settle();
            const QImage image = view->grab().toImage();
            ASSERT_FALSE(image.isNull());
            const QString file = QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
            EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + file + QStringLiteral(".png")));
            // The screenshot grid paints its own tiles, and its edges cut those scrolled out of sight.
            const auto shotGrid = [](const QWidget& w) { return qobject_cast<const BPShotGrid*>(&w) != nullptr; };
            expectScreenFits(*view, file, shotGrid);
            EXPECT_EQ(cutDecorations(*view, shotGrid), QStringList()) << file.toStdString();
        }
        view->resize(1920, 1080);
        settle();
    }
    void keyPress(int k, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(view.get(), &press);
        settle();
    }
    const BigPictureState& shown() const { return view->model().state(); }
    template <typename T = QWidget>
    T* overlay(const char* name) const {
        return qobject_cast<T*>(view->overlay(QString::fromLatin1(name)));
    }

    // Covers of a few colours for the games (as the artwork store keeps them).
    void giveCovers() {
        const QColor colours[] = {QColor(200, 60, 60), QColor(60, 120, 220), QColor(240, 180, 40), QColor(80, 180, 110),
                                  QColor(160, 80, 200)};
        int i = 0;
        for (const GameEntry& game : library->games()) {
            QImage cover(300, 400, QImage::Format_RGB32);
            cover.fill(colours[i % 5]);
            QPainter p(&cover);
            p.setPen(Qt::white);
            p.setFont(Fonts::rounded(40, QFont::Black));
            p.drawText(cover.rect(), Qt::AlignCenter | Qt::TextWordWrap, game.title.toString());
            p.end();
            artwork->storeCover(cover, game.id);
            if (++i >= 40) break;
        }
    }
    void addShots(const QString& title, int count, int day) {
        for (int i = 0; i < count; ++i) {
            QImage image(320, 180, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((day * 40 + i * 25) % 360, 150, 200));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            writeFile(ScreenshotStore::folder() + QStringLiteral("/%1 2026-03-%2 10.%3.00.png")
                                                      .arg(title)
                                                      .arg(day, 2, 10, QLatin1Char('0'))
                                                      .arg(59 - i, 2, 10, QLatin1Char('0')),
                      bytes);
        }
    }
    int trashed() const {
        return int(QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files"))
                       .entryList(QDir::Files)
                       .size());
    }

    QByteArray oldDataHome_;
    ScreenshotStore shots;
    SupportersStore supporters{[] { return QStringLiteral("http://127.0.0.1:9/appcast.xml"); }};
    DonationNudge nudge;
    std::optional<BPUpdateOffer> offer;
    std::unique_ptr<BigPictureView> view;
};

TEST_F(SectionsViewTest, RendersTheGridAndItsPanel) {
    addGames({{"Ico", "ps2"},
              {"Metroid Prime", "gc"},
              {"Wipeout", "psx"},
              {"Rez", "dc"},
              {"Okami", "ps2"},
              {"Shenmue", "dc"},
              {"Zelda: The Wind Waker", "gc"},
              {"Jet Set Radio", "dc"},
              {"Shadow of the Colossus", "ps2"},
              {"Katamari Damacy", "ps2"},
              {"Ikaruga", "gc"},
              {"Soul Calibur", "dc"}});
    library->toggleFavorite(gameTitled(QStringLiteral("Okami")).id);
    play(gameTitled(QStringLiteral("Rez")), false);
    giveCovers();
    show({1920, 1080});
    auto* section = view->gamesSection();
    ASSERT_TRUE(section);
    EXPECT_EQ(view->contentName(), QStringLiteral("gamesSection"));
    keyPress(Qt::Key_Right);
    keyPress(Qt::Key_Right);
    EXPECT_EQ(section->panel()->game().title, QStringLiteral("Jet Set Radio"));
    save(QStringLiteral("bp-grid"));

    // Rez runs: selected, its panel offers to resume.
    view->model().mutableState().itemIndex[QStringLiteral("games:all")] =
        int(library->titleSortedGames().indexOf(gameTitled(QStringLiteral("Rez"))));
    view->model().notify();
    settle();
    EXPECT_EQ(section->panel()->buttonText(), QStringLiteral("Resume"));
    // The top bar has the focus: the selection is kept, no tile looks selected.
    keyPress(Qt::Key_Up);
    EXPECT_TRUE(shown().topFocus);
    save(QStringLiteral("bp-grid-topbar"));
}

// Two discs of one game, added as two games of one title, are told apart by their disc on the tiles,
// in what the grid reads out and in the selected game's panel, as on the desktop.
TEST_F(SectionsViewTest, TheDiscsOfOneGameAreToldApart) {
    for (int disc : {1, 2})
        library->add(QStringLiteral("0 Story"), QStringLiteral("ps1"),
                     home(QStringLiteral("Games/0 Story (Disc %1).chd").arg(disc)));
    addGames({{"Ico", "ps2"}});
    show({1024, 700});
    BPCoverGrid* grid = view->gamesSection()->grid();
    QStringList shown;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        shown << grid->model()->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0 Story · Disc 1"), QStringLiteral("0 Story · Disc 2"),
                                  QStringLiteral("Ico")}));
    EXPECT_TRUE(grid->model()
                    ->index(1, 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(QStringLiteral("0 Story · Disc 2, ")));
    auto* title = view->gamesSection()->panel()->findChild<FittingLabel*>(QStringLiteral("selectedGameTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("0 Story · Disc 1"));
    keyPress(Qt::Key_Right);
    EXPECT_EQ(title->text(), QStringLiteral("0 Story · Disc 2"));
    expectScreenFits(*view, QStringLiteral("bp-grid-discs"));

    // With one cover for both discs, each tile still shows its disc: Ico selected, the two discs' tiles
    // at rest differ only by it, and the badge's white letters are in their lower right corner.
    QImage cover(300, 400, QImage::Format_RGB32);
    cover.fill(QColor(60, 120, 220));
    for (const GameEntry& game : library->games()) artwork->storeCover(cover, game.id);
    keyPress(Qt::Key_Right);
    const auto tileImage = [&](int position) {
        QImage shown;
        EXPECT_TRUE(waitUntil([&] {
            settle();
            shown = view->grab().toImage();
            const QRect tile(grid->viewport()->mapTo(view.get(), grid->tileRect(position).topLeft().toPoint()),
                             grid->tileRect(position).size().toSize());
            shown = shown.copy(tile);
            // The cover's blue is there once its tile-sized copy is made.
            return shareOfColour(shown, shown.rect(), QColor(60, 120, 220), 40) > 0.3;
        }));
        return shown;
    };
    const QImage first = tileImage(0), second = tileImage(1);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second) << "the discs' tiles look alike";
    for (const QImage& tile : {first, second}) {
        const QRect corner(tile.width() * 2 / 3, tile.height() - 40, tile.width() / 3, 40);
        EXPECT_GT(shareOfColour(tile, corner, Qt::white, 60), 0.01) << "no disc badge";
    }
    view->grab().save(outputDir() + QStringLiteral("/bp-grid-discs-covers.png"));
    expectScreenFits(*view, QStringLiteral("bp-grid-discs with covers"));

    // The second disc's page is named with its disc as its tile is, and so read out.
    keyPress(Qt::Key_Left);
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    settle();
    auto* banner = view->findChild<BPGameBanner*>();
    ASSERT_TRUE(banner);
    const QString named = QStringLiteral("0 Story · Disc 2");
    EXPECT_EQ(QString(banner->titleText()).replace(QChar(0x00A0), u' '), named);
    EXPECT_EQ(QString(banner->accessibleName()).replace(QChar(0x00A0), u' '), named);
    expectScreenFits(*view, QStringLiteral("bp-game-page-disc"));
}

TEST_F(SectionsViewTest, TenThousandGamesLoadOnlyTheCoversInSight) {
    addNumberedGames(10000);
    show({1920, 1080});
    BPCoverGrid* grid = view->gamesSection()->grid();
    EXPECT_EQ(grid->model()->rowCount(), 10000);
    const int columns = shown().gridColumns;
    EXPECT_GE(columns, 3);
    const auto [first, last] = grid->wanted();
    EXPECT_EQ(first, 0);
    EXPECT_LT(last - first + 1, 10 * columns);
    EXPECT_EQ(grid->loading().size(), last - first + 1);
    for (int i = 0; i < 40; ++i) keyPress(Qt::Key_Down);
    settle();
    const auto [first2, last2] = grid->wanted();
    EXPECT_GT(first2, 0);
    EXPECT_LE(first2, view->model().selection()->position);
    EXPECT_GE(last2, view->model().selection()->position);
    EXPECT_EQ(grid->loading().size(), last2 - first2 + 1);
    // Each tile is an accessible item named by its game's title and console, as the panel shows them.
    EXPECT_EQ(grid->model()->index(9999, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Game 9999, PlayStation 2"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(list);
    EXPECT_GT(list->childCount(), 0);
    save(QStringLiteral("bp-grid-10000"));
}

TEST_F(SectionsViewTest, RestingTilesAreDrawnOnceAndKeptWithinWhatTheScreenShows) {
    addNumberedGames(10000);
    show({1920, 1080});
    BPCoverImages& images = view->gamesSection()->images();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const auto render = [&] {
        QPainter p(&frame);
        view->render(&p);
    };
    render();
    const int drawn = images.pictureCount();
    EXPECT_GT(drawn, 0);
    const qint64 shapes = keptShapeBytes();
    const qint64 placeholders = CoverArt::keptPlaceholderBytes();
    // A step within the row draws only the two tiles that change: each once as it comes to rest and
    // the selected one's placeholder once.
    keyPress(Qt::Key_Right);
    render();
    keyPress(Qt::Key_Left);
    render();
    keyPress(Qt::Key_Right);
    render();
    EXPECT_LE(images.pictureCount(), drawn + 4);
    // Walking down the whole library keeps the pictures within their budget.
    for (int i = 0; i < 60; ++i) {
        keyPress(Qt::Key_Down);
        render();
    }
    EXPECT_LE(images.pictureBytes(), images.pictureBudget());
    EXPECT_LE(images.pictureBudget(), 64LL * 1024 * 1024);
    // The placeholders' titles leave the shared caches alone (a title's shadow is some 50 kB; the
    // selection's glow in each console maker's colour is all that is added).
    EXPECT_LT(keptShapeBytes() - shapes, 4LL * 1024 * 1024);
    EXPECT_EQ(CoverArt::keptPlaceholderBytes(), placeholders);
}

TEST_F(SectionsViewTest, ClicksOnTilesAndThePanelButton) {
    addNumberedGames(12);
    show({1920, 1080});
    BPCoverGrid* grid = view->gamesSection()->grid();
    const QRect tile = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_EQ(view->model().selection()->position, 2);
    EXPECT_FALSE(shown().prelaunch);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_TRUE(shown().prelaunch);
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    BPSelectedGamePanel* panel = view->gamesSection()->panel();
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->buttonRect().center().toPoint());
    EXPECT_TRUE(shown().prelaunch);
}

// The panel's play button says its whole text in every language at the smallest sizes: a long
// translation is set smaller rather than cut short.
TEST_F(SectionsViewTest, ThePlayButtonsTextStaysWholeInEveryLanguageAtSmallSizes) {
    addGames({{"Okami", "ps2"}});
    for (const QSize size : {QSize(1024, 700), QSize(1280, 720)}) {
        show(size);
        BPSelectedGamePanel* panel = view->gamesSection()->panel();
        for (const AppLanguage language : allAppLanguages()) {
            setCurrentLanguage(language);
            const QString text = panel->buttonText();
            EXPECT_LE(QFontMetricsF(panel->buttonFont()).horizontalAdvance(text), panel->buttonLabelWidth())
                << text.toStdString() << " at " << size.width() << "x" << size.height();
        }
        setCurrentLanguage(AppLanguage::english);
    }
}

TEST_F(SectionsViewTest, RendersThePickerAndScrollsItToTheHighlight) {
    const char* consoles[] = {"ps1",    "ps2",    "ps3",  "psp",   "gc",     "wii", "n64",  "nes",    "snes",
                              "gba",    "dc",     "gb",   "gbc",   "nds",    "3ds", "md",   "sms",    "gg",
                              "saturn", "pce",    "ngp",  "ws",    "xbox",   "vb",  "wiiu", "switch", "ps4",
                              "psvita", "jaguar", "lynx", "a2600", "neogeo", "mac"};
    for (const char* console : consoles) addGames({{console, console}});
    addGames({{"Okami", "ps2"}});
    show({1920, 1080});
    view->model().sections().pickConsoleFilter(QStringLiteral("ps2"));
    keyPress(Qt::Key_Y, QStringLiteral("y"));
    ASSERT_TRUE(shown().picker);
    BPConsolePicker* picker = view->consolePicker();
    EXPECT_TRUE(picker->isVisible());
    save(QStringLiteral("bp-picker"));
    for (int i = 0; i < 10; ++i) keyPress(Qt::Key_Down);
    picker->grab();
    EXPECT_GT(picker->firstRow(), 0);
    EXPECT_TRUE(picker->cellRect(shown().pickerIndex).bottom() <= picker->panelRect().bottom());
    // A click on a cell chooses it at once; a click on the backdrop closes.
    const QPointF cell = picker->cellRect(picker->firstRow() * BPConsolePicker::kColumns).center();
    QTest::mouseClick(picker, Qt::LeftButton, {}, cell.toPoint());
    EXPECT_FALSE(shown().picker);
    EXPECT_NE(shown().consoleFilter, QStringLiteral("ps2"));
    keyPress(Qt::Key_Y, QStringLiteral("y"));
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(shown().picker);
}

TEST_F(SectionsViewTest, RendersTheSettingsAndItsOptionList) {
    addNumberedGames(20);
    show({1920, 1080});
    const int mediumColumns = shown().gridColumns;
    view->model().selectSection(BPSection::settings);
    settle();
    EXPECT_EQ(view->contentName(), QStringLiteral("BigPictureView.settingsPage"));
    keyPress(Qt::Key_Down);
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(shown().settingsMenu, BPSettingRow::tileSize);
    save(QStringLiteral("bp-settings-list"));
    BPSettingsPage* page = view->settingsPage();
    QTest::mouseClick(page, Qt::LeftButton, {}, page->optionRect(2).center().toPoint());
    EXPECT_FALSE(shown().settingsMenu);
    EXPECT_EQ(UserDefaults::standard().integer(QStringLiteral("bpTileSize")), 2);
    QTest::mouseClick(page, Qt::LeftButton, {}, page->rowRect(3).center().toPoint());
    EXPECT_EQ(shown().settingsIndex, 3);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("default60FPS")));
    // Each painted row is a list item for assistive tools, named by its title and its value (screen
    // readers read no value of a list item), with its value, and the controller's row is the list's
    // focused one; a switch row is checked while on.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Settings"));
    ASSERT_EQ(list->childCount(), 8);
    QAccessibleInterface* size = list->child(1);
    EXPECT_EQ(size->role(), QAccessible::ListItem);
    EXPECT_EQ(size->text(QAccessible::Name),
              QStringLiteral("Cover size, ") + view->model().sections().settingValueLabel(BPSettingRow::tileSize));
    EXPECT_EQ(size->text(QAccessible::Value), view->model().sections().settingValueLabel(BPSettingRow::tileSize));
    EXPECT_EQ(size->text(QAccessible::Description), QStringLiteral("How big the covers are in the games grid"));
    EXPECT_EQ(list->child(3)->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_TRUE(list->child(3)->state().checkable);
    EXPECT_TRUE(list->child(3)->state().checked);
    EXPECT_EQ(list->focusChild(), list->child(3));
    EXPECT_EQ(list->indexOfChild(list->child(7)), 7);
    EXPECT_EQ(list->childAt(size->rect().center().x(), size->rect().center().y()), size);
    for (int i = 0; i < 8; ++i) keyPress(Qt::Key_Down);
    save(QStringLiteral("bp-settings-bottom"));
    // Back in the games, the larger covers take fewer columns.
    view->model().selectSection(BPSection::games);
    settle();
    const int width = view->gamesSection()->grid()->viewport()->width();
    EXPECT_EQ(shown().gridColumns, BPSectionsModel::gridColumnsFor(width, 2));
    EXPECT_LT(shown().gridColumns, mediumColumns);
}

TEST_F(SectionsViewTest, TheSettingsRowsScrollWithTheFocusOnAShortScreen) {
    // The block of rows is taller than a 720p page in the longer languages: the focused row is always
    // whole in sight, and no row is drawn cut by the page's edge.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german, AppLanguage::french}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        setCurrentLanguage(language);
        show({1280, 720});
        view->model().selectSection(BPSection::settings);
        view->model().mutableState().settingsIndex = 0;
        view->model().notify();
        settle();
        BPSettingsPage* page = view->settingsPage();
        ASSERT_TRUE(page);
        for (int row = 0; row < 8; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(page->focusedRow(), row);
            EXPECT_TRUE(QRectF(page->rect()).contains(page->rowRect(row)));
            expectScreenFits(*page, QStringLiteral("the settings with row %1 focused").arg(row));
            keyPress(Qt::Key_Down);
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(SectionsViewTest, RendersTheSocialPageAndFollowsTheFocus) {
    show({1920, 1080});
    view->model().selectSection(BPSection::social);
    settle();
    BPSocialPage* page = view->socialPage();
    EXPECT_TRUE(page->cards()[0]->focused());
    save(QStringLiteral("bp-social"));
    keyPress(Qt::Key_Right);
    keyPress(Qt::Key_Down);
    EXPECT_EQ(shown().socialIndex, 5);
    EXPECT_EQ(page->scroller()->verticalScrollBar()->value(), page->targetScroll());
    save(QStringLiteral("bp-social-donate"));
    keyPress(Qt::Key_Up);
    EXPECT_EQ(page->scroller()->verticalScrollBar()->value(), 0);
}

// On a short screen each focused feature card shows whole, its ring and glow too; on a tall one the page
// stays at its top.
TEST_F(SectionsViewTest, TheFocusedFeatureCardShowsWholeOnEveryScreen) {
    for (const QSize size : {QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        show(size);
        view->model().selectSection(BPSection::social);
        settle();
        BPSocialPage* page = view->socialPage();
        QWidget* viewport = page->scroller()->viewport();
        for (int card = 0; card < 4; ++card) {
            SCOPED_TRACE(card);
            if (card > 0) keyPress(Qt::Key_Right);
            settle();
            ASSERT_TRUE(page->cards()[card]->focused());
            const QRect shown(page->cards()[card]->mapTo(viewport, QPoint()), page->cards()[card]->size());
            EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << " + " << shown.height();
            EXPECT_EQ(cutDecorations(*view), QStringList());
            if (size.height() >= 1080) EXPECT_EQ(page->scroller()->verticalScrollBar()->value(), 0);
        }
        if (size.width() == 1280) view->grab().save(outputDir() + QStringLiteral("/bp-social-card-1280x720.png"));
    }
}

TEST_F(SectionsViewTest, RendersTheUpdateOverlayByPhase) {
    offer =
        BPUpdateOffer{QStringLiteral("2.4"),
                      {QStringLiteral("Covers load twice as fast."), QStringLiteral("A new Social tab."),
                       QStringLiteral("Screenshots by game in Big Picture."), QStringLiteral("Fixes for PS3 games."),
                       QStringLiteral("Better controller set-up."), QStringLiteral("The guide remembers its page."),
                       QStringLiteral("Seventh"), QStringLiteral("Eighth"), QStringLiteral("Ninth")}};
    offer->installedVersion = QStringLiteral("2.3");
    show({1920, 1080});
    clock.scheduler.advance(BigPictureModel::kOfferDelay);
    settle();
    auto* overlayView = overlay<BPUpdateOverlay>("BPUpdateOverlay");
    ASSERT_TRUE(overlayView);
    EXPECT_EQ(overlayView->shownNotes().size(), 6);
    EXPECT_EQ(overlayView->moreNotesText(), QStringLiteral("And 3 more: see Home in Quelm's window."));
    save(QStringLiteral("bp-update"));

    offer->phase = BPUpdateOffer::Phase::downloading;
    offer->fraction = 0.999;
    view->model().notify();
    settle();
    EXPECT_EQ(overlayView->phaseTexts().first(), QStringLiteral("Downloading… 99%"));
    save(QStringLiteral("bp-update-downloading"));
    offer->fraction.reset();
    view->model().notify();
    EXPECT_EQ(overlayView->phaseTexts().first(), QStringLiteral("Downloading…"));

    offer->notes = offer->notes.mid(0, 6);
    offer->phase = BPUpdateOffer::Phase::available;
    view->model().notify();
    EXPECT_TRUE(overlayView->moreNotesText().isEmpty());
    EXPECT_EQ(overlayView->shownNotes().size(), 6);
    offer->notes.clear();
    offer->phase = BPUpdateOffer::Phase::failed;
    offer->message = QStringLiteral("Updates aren't available in this build.");
    view->model().releaseChanged(std::nullopt);
    settle();
    EXPECT_TRUE(overlay("BPUpdateOverlay"));
    EXPECT_TRUE(overlayView->phaseTexts().contains(offer->message));
    save(QStringLiteral("bp-update-failed"));
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(shown().updateOpen);
}

TEST_F(SectionsViewTest, RendersTheThanksBanner) {
    addNumberedGames(8);
    nudge.setThanks(DonationNudge::Thanks{
        QStringLiteral("The Legend of a Very Long Game Title That Goes On: Director's Cut Remastered Edition HD"),
        7300});
    show({1920, 1080});
    auto* banner = overlay<BPThanksBanner>("thanksBanner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->firstLine().startsWith(QStringLiteral("2 h 01 of The Legend")));
    EXPECT_DOUBLE_EQ(banner->height() - banner->capsuleRect().bottom(), BPThanksBanner::kBottomMargin);
    save(QStringLiteral("bp-thanks"));
}

TEST_F(SectionsViewTest, RendersTheProfileTheViewerAndTheDeleteQuestion) {
    addGames({{"Ico", "ps2"}, {"Rez", "dc"}});
    addShots(QStringLiteral("Ico"), 7, 12);
    addShots(QStringLiteral("Rez"), 2, 10);
    addShots(QStringLiteral("Unknown Game"), 1, 8);
    show({1920, 1080});
    view->model().selectSection(BPSection::profile);
    settle();
    ASSERT_EQ(view->model().sections().profileGroups().size(), 3);
    BPProfileSection* page = view->profileSection();
    ASSERT_TRUE(page);
    EXPECT_EQ(view->contentName(), QStringLiteral("BigPictureView.profileSection"));
    keyPress(Qt::Key_Right);
    keyPress(Qt::Key_Right);
    settle();
    save(QStringLiteral("bp-profile"));
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(overlay<BPShotViewer>("BPShotViewer"));
    EXPECT_TRUE(overlay<BPShotViewer>("BPShotViewer")->caption().endsWith(QStringLiteral(" · 2 / 7")));
    save(QStringLiteral("bp-viewer"));
    keyPress(Qt::Key_Y, QStringLiteral("y"));
    ASSERT_TRUE(overlay("BPDeleteShotConfirm"));
    EXPECT_EQ(view->overlayNames().last(), QStringLiteral("BPDeleteShotConfirm"));
    save(QStringLiteral("bp-delete"));
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(trashed(), 1);
    EXPECT_EQ(view->model().sections().profileGroups()[0].shots.size(), 6);
    EXPECT_TRUE(overlay("BPShotViewer"));
    EXPECT_FALSE(overlay("BPDeleteShotConfirm"));

    // Clicks: a group row chooses it, a screenshot opens the viewer on it.
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    BPShotGroupList* list = page->groupList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center().toPoint());
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Rez"));
    EXPECT_EQ(shown().profileGroup, 1);
    EXPECT_FALSE(shown().profileShot);
    BPShotGrid* grid = page->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(1).center().toPoint());
    EXPECT_EQ(shown().profileShot, 1);
    EXPECT_TRUE(shown().profileViewer);
}

// The screenshots are drawn from copies made once at their drawn size, and the tiles are named by their
// dates as the groups change; a file that is no picture is asked for once, not again on every paint,
// until the screenshots are listed anew; a deleted screenshot's copy goes.
TEST_F(SectionsViewTest, TheProfileKeepsItsPicturesAndAsksForABrokenFileOnce) {
    addGames({{"Ico", "ps2"}});
    addShots(QStringLiteral("Ico"), 4, 12);
    addShots(QStringLiteral("Rez"), 2, 10);
    writeFile(ScreenshotStore::folder() + QStringLiteral("/Ico 2026-03-13 10.00.00.png"), "not a picture");
    show({1920, 1080});
    view->model().selectSection(BPSection::profile);
    settle();
    settle();
    ASSERT_EQ(view->model().sections().profileGroups().size(), 2);
    BPShotGroupList* list = view->profileSection()->groupList();
    BPShotGrid* grid = view->profileSection()->grid();
    ASSERT_EQ(grid->model()->rowCount(), 5);
    // Four pictures at their tiles' size; the unknown game's row shows its newest screenshot.
    EXPECT_EQ(grid->fittedShots()->fittedCount(), 4);
    EXPECT_EQ(list->fittedShots()->fittedCount(), 1);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    const auto render = [&] {
        QPainter p(&image);
        view->render(&p);
    };
    // Five files asked for in the grid and one in the list; painting again asks for none of them.
    EXPECT_EQ(grid->fittedShots()->decodesAsked(), 5);
    EXPECT_EQ(list->fittedShots()->decodesAsked(), 1);
    for (int i = 0; i < 3; ++i) {
        render();
        settle();
    }
    EXPECT_EQ(grid->fittedShots()->decodesAsked(), 5);
    QStringList names;
    for (int row = 0; row < 5; ++row) names << grid->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), 5) << names.join(QLatin1Char('/')).toStdString();

    // The next group: its two tiles, named anew.
    keyPress(Qt::Key_Down);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const QString first = grid->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(names.contains(first));
    EXPECT_EQ(grid->fittedShots()->fittedCount(), 6);
    EXPECT_EQ(grid->fittedShots()->decodesAsked(), 7);

    // Listed anew, the file (a picture now) is asked for again.
    keyPress(Qt::Key_Up);
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(ScreenshotStore::folder() + QStringLiteral("/Ico 2026-03-13 10.00.00.png"), "PNG"));
    shots.reload();
    for (int i = 0; i < 3; ++i) {
        settle();
        render();
    }
    EXPECT_EQ(grid->fittedShots()->fittedCount(), 7);
    EXPECT_EQ(grid->fittedShots()->decodesAsked(), 8);

    // A screenshot moved to the Trash takes its copy with it; the others move up without new ones.
    shots.deleteShot(view->model().sections().profileGroups()[0].shots[1].url, nullptr, {});
    settle();
    render();
    settle();
    EXPECT_EQ(trashed(), 1);
    EXPECT_EQ(grid->fittedShots()->fittedCount(), 6);
    EXPECT_EQ(grid->fittedShots()->decodesAsked(), 8);
}

// What a widget is asked to paint.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;
    bool covers(const QRectF& rect) const { return (QRegion(rect.toAlignedRect()) - region).isEmpty(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A focus moving between screenshots draws those two tiles again, not the whole grid; a move to the
// next group draws the grid whole.
TEST_F(SectionsViewTest, AFocusMoveInTheProfileDrawsOnlyItsTwoTiles) {
    addGames({{"Ico", "ps2"}});
    addShots(QStringLiteral("Ico"), 7, 12);
    addShots(QStringLiteral("Rez"), 2, 10);
    show({1920, 1080});
    view->model().selectSection(BPSection::profile);
    settle();
    keyPress(Qt::Key_Right);
    settle();
    ASSERT_EQ(shown().profileShot, 0);
    BPShotGrid* grid = view->profileSection()->grid();
    {
        PaintedRegion painted(grid->viewport());
        keyPress(Qt::Key_Right);
        ASSERT_EQ(shown().profileShot, 1);
        EXPECT_TRUE(painted.covers(grid->tileRect(0)));
        EXPECT_TRUE(painted.covers(grid->tileRect(1)));
        EXPECT_FALSE(painted.covers(grid->tileRect(4)));
        EXPECT_FALSE(painted.region.intersects(grid->tileRect(6).toAlignedRect()));
    }
    keyPress(Qt::Key_Left);
    keyPress(Qt::Key_Left);
    ASSERT_FALSE(shown().profileShot);
    PaintedRegion painted(grid->viewport());
    keyPress(Qt::Key_Down);
    ASSERT_EQ(shown().profileGroup, 1);
    EXPECT_TRUE(painted.covers(grid->viewport()->rect()));
}

TEST_F(SectionsViewTest, AnEmptyProfileShowsTheNotice) {
    show({1280, 720});
    view->model().selectSection(BPSection::profile);
    settle();
    EXPECT_TRUE(view->profileSection()->emptyNotice()->isVisible());
    save(QStringLiteral("bp-profile-empty"));
}

// ---- Walks --------------------------------------------------------------------------------------

class SectionsWalkTest : public SectionsViewTest {
protected:
    // Every section, the picker, an option list, the viewer and the delete question, and back.
    void walk(const std::function<void(PadEvent)>& input) {
        addNumberedGames(12);
        addGames({{"Ico", "gc"}});
        addShots(QStringLiteral("Ico"), 4, 3);
        show({1280, 720});
        auto in = [&](PadEvent e) {
            input(e);
            settle();
        };
        // The grid, then the picker.
        in(PadEvent::right);
        in(PadEvent::favorite);
        ASSERT_TRUE(shown().picker);
        in(PadEvent::right);
        in(PadEvent::confirm);
        EXPECT_FALSE(shown().picker);
        EXPECT_TRUE(shown().consoleFilter);
        in(PadEvent::favorite);
        in(PadEvent::left);
        in(PadEvent::confirm);
        EXPECT_FALSE(shown().consoleFilter);
        // Favorites, then Profile: the viewer and the delete question, then back out of both.
        in(PadEvent::nextShelf);
        in(PadEvent::nextShelf);
        ASSERT_EQ(shown().section, BPSection::profile);
        in(PadEvent::right);
        in(PadEvent::confirm);
        EXPECT_TRUE(overlay("BPShotViewer"));
        in(PadEvent::favorite);
        EXPECT_TRUE(overlay("BPDeleteShotConfirm"));
        in(PadEvent::back);
        EXPECT_FALSE(overlay("BPDeleteShotConfirm"));
        in(PadEvent::back);
        EXPECT_FALSE(overlay("BPShotViewer"));
        in(PadEvent::back);
        EXPECT_FALSE(shown().profileShot);
        // Social, then Settings with an option list.
        in(PadEvent::nextShelf);
        in(PadEvent::down);
        EXPECT_EQ(shown().socialIndex, 4);
        in(PadEvent::nextShelf);
        ASSERT_EQ(shown().section, BPSection::settings);
        in(PadEvent::confirm);
        EXPECT_EQ(shown().settingsMenu, BPSettingRow::language);
        in(PadEvent::back);
        EXPECT_FALSE(shown().settingsMenu);
        EXPECT_TRUE(appState->bigPicture());
        // Round to the games and out.
        in(PadEvent::nextShelf);
        EXPECT_EQ(shown().section, BPSection::games);
        in(PadEvent::back);
        EXPECT_FALSE(appState->bigPicture());
        EXPECT_EQ(trashed(), 0);
    }
};

TEST_F(SectionsWalkTest, WithTheControllerAlone) {
    auto button = [](PadEvent e) {
        switch (e) {
        case PadEvent::right: return PadElement::dpadRight;
        case PadEvent::left: return PadElement::dpadLeft;
        case PadEvent::down: return PadElement::dpadDown;
        case PadEvent::up: return PadElement::dpadUp;
        case PadEvent::confirm: return PadElement::a;
        case PadEvent::back: return PadElement::b;
        case PadEvent::favorite: return PadElement::y;
        case PadEvent::nextShelf: return PadElement::rightShoulder;
        default: return PadElement::menu;
        }
    };
    walk([&](PadEvent e) { press(button(e)); });
}

TEST_F(SectionsWalkTest, WithTheKeyboardAlone) {
    walk([&](PadEvent e) {
        switch (e) {
        case PadEvent::right: return keyPress(Qt::Key_Right);
        case PadEvent::left: return keyPress(Qt::Key_Left);
        case PadEvent::down: return keyPress(Qt::Key_Down);
        case PadEvent::up: return keyPress(Qt::Key_Up);
        case PadEvent::confirm: return keyPress(Qt::Key_Return, QStringLiteral("\r"));
        case PadEvent::back: return keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
        case PadEvent::favorite: return keyPress(Qt::Key_Y, QStringLiteral("y"));
        case PadEvent::nextShelf: return keyPress(Qt::Key_E, QStringLiteral("e"));
        default: return keyPress(Qt::Key_Menu);
        }
    });
}

} // namespace
