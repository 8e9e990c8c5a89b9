// A game's page in Big Picture built offscreen: each tab, the header's focus, the quit question and the
// controller test rendered at 1920 x 1080, 1280 x 720 and 1024 x 700; the Controller tab's columns;
// clicks.

#include "bigpicture/BigPictureFixture.h"
#include "bigpicture/views/BPControllerTest.h"
#include "bigpicture/views/BPGamePage.h"
#include "bigpicture/views/BPQuitConfirm.h"
#include "bigpicture/views/BPTopBar.h"
#include "bigpicture/views/BigPictureView.h"
#include "gamepage/views/GamePageViews.h"
#include "library/PlaySessions.h"
#include "library/views/ActivityChart.h"

#include "bigpicture/BPGamePageModel.h"
#include "emulators/ControllerSetup.h"
#include "l10n/Localization.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "settings/views/SettingsController.h"
#include "support/NamedChild.h"
#include "support/QStringPrinter.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"
#include "ui/Palette.h"
#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// The shown widgets under `root` that a player cannot see: out of the screen, or cut by their parent
// (a page taller than the room it is given). A scroll area's content is reached by scrolling up and
// down (the pad scrolls no page sideways): it has to lie within the area's width.
QStringList outOfReach(QWidget* root) {
    // Each problem becomes a line naming the widget and its place in root's coordinates.
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Hidden, top-level and zero-size widgets take no room on screen, so they are skipped.
        if (!w->isVisibleTo(root) || w->isWindow() || w->width() <= 0 || w->height() <= 0) continue;
        if (qobject_cast<Underlay*>(w)) continue; // a glow or a shadow may reach outside
        // The nearest scroll area between the widget and root, if any, decides which rule applies.
        QAbstractScrollArea* area = nullptr;
        for (QWidget* p = w->parentWidget(); p && p != root && !area; p = p->parentWidget())
            area = qobject_cast<QAbstractScrollArea*>(p);
        // The widget's rectangle in root's coordinates.
        const QRect onScreen(w->mapTo(root, QPoint(0, 0)), w->size());
        if (area) {
            const QRect room(area->viewport()->mapTo(root, QPoint(0, 0)), area->viewport()->size());
            // Inside a viewport, content may run past the bottom, since scrolling reaches it. It
            // must stay within the viewport's left and right, though.
            if (area->viewport()->isAncestorOf(w) && onScreen.left() >= room.left() && onScreen.right() <= room.right())
                continue;
            if (!area->viewport()->isAncestorOf(w)) continue; // the area's own scroll bars and corners
        } else {
            const QWidget* parent = w->parentWidget();
            // Outside any scroll area, a widget must lie wholly within root and within its own
            // parent.
            if (root->rect().contains(onScreen) && (!parent || parent->rect().contains(w->geometry()))) continue;
        }
        // Unnamed widgets are reported by class name, giving lines like "QLabel at (10, 20, 300 x
        // 40)".
        QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        out << QStringLiteral("%1 at (%2, %3, %4 x %5)")
                   .arg(name)
                   .arg(onScreen.x())
                   .arg(onScreen.y())
                   .arg(onScreen.width())
                   .arg(onScreen.height());
    }
    return out;
}

// Shows BigPictureView with an artwork store and two emulators reported found, so game pages can
// open. Tests drive them with keys and model events, and check renders, fit and reach.
class GamePageViewTest : public BigPictureTest {
protected:
    // The artwork store exists before any view, so covers can be stored before a page is opened.
    GamePageViewTest() { artwork = std::make_unique<ArtworkStore>(); }
    ~GamePageViewTest() override { view.reset(); }

    // Like the other screen tests' view, with the artwork store added and no hooks or nudge.
    BigPictureView& show(const QSize& size) {
        view.reset();
        view = std::make_unique<BigPictureView>(RootStores{.appState = appState.get(),
                                                           .library = library.get(),
                                                           .controller = controller.get(),
                                                           .artwork = artwork.get()});
        view->resize(size);
        view->show();
        settle();
        return *view;
    }
    // Each round waits for background work first, so a result made off the main thread is
    // delivered by the processEvents that follows.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Renders the view at each size into the output folder, and checks each render as a user would.
    void save(const QString& name,
              const QList<QSize>& sizes = {QSize(1920, 1080), QSize(1280, 720), QSize(1024, 700)}) {
        // Renders the view at each size into the output folder as "name-WxH.png". Each render must
        // fit the screen and leave no decoration cut.
        for (const QSize size : sizes) {
            view->resize(size);
            settle();
            settle();
            const QImage image = view->grab().toImage();
            ASSERT_FALSE(image.isNull());
            const QString file = QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
            EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + file + QStringLiteral(".png")));
            expectScreenFits(*view, file);
            EXPECT_EQ(cutDecorations(*view), QStringList()) << file.toStdString();
        }
        // The view returns to 1920 x 1080 after the saves, so the test goes on at that size
        // whatever size was saved last.
        view->resize(1920, 1080);
        settle();
    }
    // Settles after each key, so the effect of one key is laid out before the next key or check.
    void keyPress(int k, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(view.get(), &press);
        settle();
    }
    // Hands a pad event straight to the model, without going through the controller or the
    // keyboard.
    void send(PadEvent event) {
        view->model().handle(event);
        settle();
    }
    // The open game page, or null when none is shown.
    BPGamePage* page() const { return view->findChild<BPGamePage*>(); }
    // The page's chip of the game before or after it ("previousGame", "nextGame").
    BPNeighborChip& neighbour(const char* which) const {
        // The name is prefixed, so "nextGame" looks up "BPGamePage.nextGame".
        return test::namedChild<BPNeighborChip>(*page(), QStringLiteral("BPGamePage.") + QLatin1String(which));
    }
    // The view at `size` with the second game's page open.
    void openSecondGame(QSize size) {
        // Titles sort to Okami, Shadow of the Colossus, The Legend of Zelda, so position 1 opens
        // Shadow of the Colossus.
        show(size).model().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
        keyPress(Qt::Key_Return, QStringLiteral("\r"));
    }
    // The language's raw value followed by the size, as in " at 1024x700".
    static QString placeName(AppLanguage language, QSize size) {
        return QStringLiteral("%1 at %2x%3").arg(rawValue(language)).arg(size.width()).arg(size.height());
    }
    const BigPictureState& shown() const { return view->model().state(); }

    // A cover: a diagonal gradient with a few bands, so the blurred banner shows colour.
    void giveCover(const QString& title, const QColor& a, const QColor& b) {
        // A 300 x 400 cover, shaded from a at the top left to b at the bottom right, with a light
        // band 220 x 60 across its middle.
        QImage cover(300, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&cover);
        QLinearGradient g(0, 0, 300, 400);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillRect(cover.rect(), g);
        p.fillRect(QRect(40, 160, 220, 60), QColor(255, 230, 160));
        // Painting ends before the image is stored.
        p.end();
        // The cover is stored under the game's id, and settling lets the store's work finish
        // before a view reads it.
        artwork->storeCover(cover, gameTitled(title).id);
        settle();
    }
    void withGames() {
        // Shadow of the Colossus alone gets 60 FPS, maximum quality, play time, two days of play
        // and the favourite flag; the other two games stay plain.
        GameSettings on;
        on.fps60 = true;
        on.quality = QualityPreset::maximum;
        addGames({{"Okami", "ps2"}, {"Shadow of the Colossus", "ps2"}, {"The Legend of Zelda: The Wind Waker", "gc"}});
        GameEntry shadow = gameTitled(QStringLiteral("Shadow of the Colossus"));
        shadow.settings = on;
        // 5400 s over 4 sessions is 1350 s each, 22.5 minutes, which matches the "22 min" expected
        // on the fourth Stats tile.
        shadow.playSeconds = 5400;
        shadow.sessionCount = 4;
        shadow.lastSessionSeconds = 2100;
        shadow.lastPlayed = quelm::now().addingSeconds(-86400);
        shadow.daily = DailyPlay{{dayKey(quelm::now()), 1500}, {dayKey(quelm::now().addingSeconds(-86400)), 2100}};
        shadow.favorite = true;
        // The changed copy is written back at the game's place in the library; index() finds that
        // place by id.
        library->setGame(*library->index(shadow.id), shadow);
        giveCover(QStringLiteral("Shadow of the Colossus"), QColor(40, 90, 160), QColor(200, 120, 60));
    }

    // pcsx2 and dolphin count as found for each test, and a test can add more to found.
    ScopedFoundEmulators found{{QStringLiteral("pcsx2"), QStringLiteral("dolphin")}};
    std::unique_ptr<BigPictureView> view;
};

TEST_F(GamePageViewTest, RendersEachTabOfAPage) {
    withGames();
    // Shadow of the Colossus, the middle game, is opened, so both neighbour chips have a game.
    show({1920, 1080}).model().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    // Return opens the selected game's page, which sets prelaunch.
    ASSERT_TRUE(shown().prelaunch);
    ASSERT_TRUE(page());
    EXPECT_EQ(view->contentName(), QStringLiteral("BPGamePage"));
    EXPECT_EQ(page()->bodyName(), QStringLiteral("BPGamePage.playBody"));
    EXPECT_FALSE(neighbour("previousGame").isHidden());
    // The chips hold the games on either side of it in title order.
    EXPECT_EQ(neighbour("previousGame").game()->title, u"Okami");
    EXPECT_EQ(neighbour("nextGame").game()->title, u"The Legend of Zelda: The Wind Waker");
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.qualityRow")));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.hudRow")));
    auto* banner = view->findChild<BPGameBanner*>();
    ASSERT_TRUE(banner);
    // The blur is polled, settling between checks, until the banner shows it or the wait gives up.
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return banner->blurShown();
    })) << "the cover's blur is made off the main thread, then kept";
    keyPress(Qt::Key_Down); // the Quality row, for its focus
    save(QStringLiteral("bp-page-play"));

    // E steps through the tabs: Play, Controller (its body is BPGameScreen), Stats, Info.
    keyPress(Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(page()->bodyName(), QStringLiteral("BPGameScreen"));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.nothingToSetUp")))
        << "PCSX2 is set up by the program";
    save(QStringLiteral("bp-page-controller"));

    keyPress(Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(page()->bodyName(), QStringLiteral("BPGamePage.statsTab"));
    auto* stats = view->findChild<BPStatsPage*>();
    ASSERT_TRUE(stats);
    // The fourth tile's value.
    EXPECT_EQ(stats->tiles()[3].value, QStringLiteral("22 min"));
    save(QStringLiteral("bp-page-stats"));

    keyPress(Qt::Key_E, QStringLiteral("e"));
    EXPECT_EQ(page()->bodyName(), QStringLiteral("BPGamePage.infoTab"));
    auto* info = view->findChild<BPInfoPage*>();
    ASSERT_TRUE(info);
    // Info fills in once its lookup has readings, so the render waits for them.
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return info->lookup().state().readings.has_value();
    }));
    save(QStringLiteral("bp-page-info"));

    // Up to the header, along to the next game's chip.
    keyPress(Qt::Key_Up);
    keyPress(Qt::Key_Right);
    keyPress(Qt::Key_Right);
    EXPECT_EQ(shown().launchTop, BPLaunchTop{BPLaunchTop::Kind::next});
    EXPECT_TRUE(page()->headerRings()[5]->focused());
    save(QStringLiteral("bp-page-header-focus"));
}

TEST_F(GamePageViewTest, EveryTabAndSectionFitsTheScreenFrom720pTo1080p) {
    withGames();
    // 3840 x 2160 at scale 2 lays out as 1920 x 1080; 1024 x 700 is the smallest window Big Picture is
    // made for. German has the longest texts.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)}) {
            const QString where =
                QStringLiteral("%1 at %2x%3").arg(rawValue(language)).arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            // Every section is checked, each written into the state and notified: nothing out of
            // reach, and the screen fits.
            show(size);
            for (const BPSection section : kAllSections) {
                view->model().mutableState().section = section;
                view->model().notify();
                settle();
                EXPECT_EQ(outOfReach(view.get()).join(u", ").toStdString(), "") << "section " << int(section);
                expectScreenFits(*view, QStringLiteral("section %1, %2").arg(int(section)).arg(where));
            }
            // A set-up by hand (PCSX2), one with its tick row and a long title (Dolphin), and that one
            // ticked as set up ("Your controller is set up in Dolphin: just play.").
            for (const auto& [game, configured] : {std::pair{1, false}, std::pair{2, false}, std::pair{2, true}}) {
                // The Dolphin flag is written before the view is built, so the page opened next
                // reads it.
                UserDefaults::standard().set(QStringLiteral("controllerConfigured.dolphin"), configured);
                // A new view for each game starts from a fresh state, on the Play tab.
                show(size);
                view->model().mutableState().itemIndex[QStringLiteral("games:all")] = game;
                view->model().notify();
                settle();
                keyPress(Qt::Key_Return, QStringLiteral("\r"));
                ASSERT_TRUE(page());
                // Four rounds, each followed by E, visit every tab once.
                for (int tab = 0; tab < 4; ++tab) {
                    settle();
                    const std::string body = page()->bodyName().toStdString();
                    EXPECT_EQ(outOfReach(view.get()).join(u", ").toStdString(), "") << body;
                    expectScreenFits(*view, QStringLiteral("%1, %2").arg(page()->bodyName(), where));
                    // What the screen cannot hold is reached with the pad: Down to the end of the tab's
                    // content, then Up back to its top and the tabs.
                    if (auto* area = page()->findChild<QScrollArea*>(); area && area->isVisibleTo(view.get())) {
                        QScrollBar* bar = area->verticalScrollBar();
                        // Twelve Downs must reach the bar's maximum. Twelve Ups must bring it back
                        // to 0 and put the focus on the page's top row.
                        for (int i = 0; i < 12; ++i) keyPress(Qt::Key_Down);
                        settle();
                        EXPECT_EQ(bar->value(), bar->maximum()) << body;
                        for (int i = 0; i < 12; ++i) keyPress(Qt::Key_Up);
                        settle();
                        EXPECT_EQ(bar->value(), 0) << body;
                        EXPECT_TRUE(view->model().state().launchTop) << body;
                    }
                    keyPress(Qt::Key_E, QStringLiteral("e"));
                }
            }
        }
    }
    // English is set back for the tests that follow.
    setCurrentLanguage(AppLanguage::english);
}

// The quality row's three descriptions are drawn whole on their one line (shrunk at most to 0.7), never
// cut with "…": at 1024 x 700 and 1920 x 1080, in English and German.
TEST_F(GamePageViewTest, TheQualityDescriptionsAreDrawnWhole) {
    withGames();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
            const QString where = placeName(language, size);
            SCOPED_TRACE(where.toStdString());
            openSecondGame(size);
            ASSERT_TRUE(page());
            // The descriptions may be drawn by the row or by any of its children, so the texts of
            // all of them are gathered.
            auto* row = view->findChild<QWidget*>(QStringLiteral("BPGamePage.qualityRow"));
            ASSERT_TRUE(row);
            QStringList drawn;
            for (const QWidget* w : row->findChildren<QWidget*>()) drawn << drawnTexts(*w);
            drawn << drawnTexts(*row);
            // A description counts only if its whole localized text was drawn, so one cut with an
            // ellipsis fails.
            for (const char* description :
                 {"Runs on any Mac", "Sharp, for most Macs", "The best picture, for powerful Macs"})
                EXPECT_TRUE(drawn.contains(localized(description))) << drawn.join(u" | ").toStdString();
            expectScreenFits(*view, QStringLiteral("quality row, %1").arg(where));
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

// Every tile of Stats shows its label and its whole value, beside each other or one above the other,
// inside the tile: the tiles take fewer to a row, or set the value smaller, rather than cut it.
TEST_F(GamePageViewTest, TheStatsTilesShowEveryValueWhole) {
    withGames();
    // Long values: over a hundred hours, a session of hours, a relative date of weeks.
    GameEntry shadow = gameTitled(QStringLiteral("Shadow of the Colossus"));
    // 123 h 45 min: over a hundred hours, the longest play-time value.
    shadow.playSeconds = 123 * 3600 + 45 * 60;
    // 1234 sessions, a four-digit count.
    shadow.sessionCount = 1234;
    // A last session of 13 h 5 min.
    shadow.lastSessionSeconds = 13 * 3600 + 5 * 60;
    // Played 23 days ago, which gives a relative date of weeks.
    shadow.lastPlayed = quelm::now().addingSeconds(-23 * 86400);
    // 11 h 59 min on a single day.
    shadow.daily = DailyPlay{{dayKey(quelm::now()), 11 * 3600 + 59 * 60}};
    library->setGame(*library->index(shadow.id), shadow);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)}) {
            const QString where = placeName(language, size);
            SCOPED_TRACE(where.toStdString());
            openSecondGame(size);
            ASSERT_TRUE(page());
            // Two E presses from Play reach Stats.
            keyPress(Qt::Key_E, QStringLiteral("e"));
            keyPress(Qt::Key_E, QStringLiteral("e"));
            auto* stats = view->findChild<BPStatsPage*>();
            ASSERT_TRUE(stats);
            const QList<GameFact> tiles = stats->tiles();
            const QList<BPStatsPage::TileText> texts = stats->tileTexts();
            ASSERT_EQ(texts.size(), tiles.size());
            // 445,500 s is shown as hours and minutes.
            EXPECT_EQ(tiles[0].value, u"123 h 45 min");
            const QStringList drawn = drawnTexts(*stats);
            for (int i = 0; i < tiles.size(); ++i) {
                SCOPED_TRACE(tiles[i].label.toStdString());
                const BPStatsPage::TileText& text = texts[i];
                EXPECT_EQ(text.shownLabel, tiles[i].label);
                EXPECT_EQ(text.shownValue, tiles[i].value);
                EXPECT_TRUE(drawn.contains(tiles[i].value)) << drawn.join(u" | ").toStdString();
                // The value may shrink, but not below 24 px times the page's least scale.
                EXPECT_GE(text.valueFont.pixelSize(), 24 * BPStatsPage::kLeastValueScale);
                // The value's width in its chosen font fits its rectangle; half a pixel allows for
                // rounding.
                EXPECT_LE(QFontMetricsF(text.valueFont).horizontalAdvance(tiles[i].value), text.value.width() + 0.5);
                EXPECT_TRUE(text.box.contains(text.label)) << "the label stays in its tile";
                EXPECT_TRUE(text.box.contains(text.value)) << "the value stays in its tile";
                EXPECT_FALSE(text.label.intersects(text.value)) << "the label and the value never overlap";
            }
            expectScreenFits(*view, QStringLiteral("stats, %1").arg(where));
            // What the screen cannot hold is reached with the pad.
            if (auto* area = page()->findChild<QScrollArea*>()) {
                for (int i = 0; i < 12; ++i) keyPress(Qt::Key_Down);
                EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
                const QRect chart(stats->chart()->mapTo(area->viewport(), QPoint()), stats->chart()->size());
                EXPECT_TRUE(area->viewport()->rect().contains(chart)) << "the chart under the tiles comes into sight";
            }
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

// A GameCube game whose controller is ticked as set up and that was never played (its chart shows its
// note, and is taller): on the Play and Stats tabs, the column shows "Your controller is set up in
// Dolphin: just play." whole (wrapped, never hidden), and Stats shows only whole rows of tiles at the top
// of its scroll view, from 1024 x 700 to 1080p, in English and German.
TEST_F(GamePageViewTest, TheSetUpLineAndTheStatsTilesShowWholeOnAShortScreen) {
    withGames();
    // Dolphin is marked as set up for every round, so the Zelda page shows its set-up line.
    UserDefaults::standard().set(QStringLiteral("controllerConfigured.dolphin"), true);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)}) {
            const QString where = placeName(language, size);
            SCOPED_TRACE(where.toStdString());
            // Position 2 is the Zelda game, which runs in Dolphin.
            show(size).model().mutableState().itemIndex[QStringLiteral("games:all")] = 2;
            view->model().notify();
            settle();
            keyPress(Qt::Key_Return, QStringLiteral("\r"));
            ASSERT_TRUE(page());
            // The same checks run on Play, then on Stats after two E presses.
            for (const bool stats : {false, true}) {
                if (stats) {
                    keyPress(Qt::Key_E, QStringLiteral("e"));
                    keyPress(Qt::Key_E, QStringLiteral("e"));
                }
                const std::string body = page()->bodyName().toStdString();
                auto* column = page()->findChild<QWidget*>(QStringLiteral("BPGamePage.controllerColumn"));
                ASSERT_TRUE(column) << body;
                auto* line = column->findChild<QWidget*>(QStringLiteral("ControllerGuideCard.setUp"));
                ASSERT_TRUE(line) << body;
                EXPECT_TRUE(line->isVisibleTo(view.get())) << body << ": the set-up line is hidden";
                // The line lies wholly inside its column.
                EXPECT_TRUE(column->rect().contains(QRect(line->mapTo(column, QPoint()), line->size()))) << body;
                // Each label with text is at least as tall as its wrapped text needs at its width,
                // so no wrapped line is clipped.
                for (const QLabel* label : line->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                            << body << ": " << label->text().toStdString() << " is cut";
                expectScreenFits(*view, QStringLiteral("%1, %2").arg(page()->bodyName(), where));
            }
            auto* stats = view->findChild<BPStatsPage*>();
            ASSERT_TRUE(stats);
            QScrollArea* area = nullptr;
            // The nearest scroll area above the Stats page.
            for (QWidget* p = stats->parentWidget(); p && !area; p = p->parentWidget())
                area = qobject_cast<QScrollArea*>(p);
            ASSERT_TRUE(area);
            // The check holds at rest, with the view scrolled to its top.
            ASSERT_EQ(area->verticalScrollBar()->value(), 0);
            const QRect room = area->viewport()->rect();
            for (const BPStatsPage::TileText& tile : stats->tileTexts()) {
                // The tile's box, moved into the viewport's coordinates.
                const QRect box(stats->mapTo(area->viewport(), tile.box.topLeft().toPoint()), tile.box.size().toSize());
                // A tile is either wholly in view or starts at or below the view's bottom edge;
                // one that crosses the edge fails.
                EXPECT_TRUE(room.contains(box) || box.top() >= room.bottom())
                    << "a tile cut by the scroll view's edge: " << tile.shownLabel.toStdString() << " at " << box.top()
                    << "-" << box.bottom() << " in a view " << room.height() << " high";
            }
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

// The Play tab's cards (Play, Quality, 60 FPS, Show FPS) in their scroll view at 1024 x 700 and
// 1280 x 720, in English and German: at rest the view ends between cards, never through one; scrolled to
// its end with the pad, its last card shows whole.
TEST_F(GamePageViewTest, ThePlayTabShowsItsCardsWholeAtRestAndAtItsEnd) {
    withGames();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1280, 720)}) {
            // Each of the three games is opened in turn: Okami, Shadow of the Colossus, the Zelda
            // game.
            for (const int game : {0, 1, 2}) {
                const QString where = QStringLiteral("game %1, %2").arg(game).arg(placeName(language, size));
                SCOPED_TRACE(where.toStdString());
                show(size).model().mutableState().itemIndex[QStringLiteral("games:all")] = game;
                view->model().notify();
                settle();
                keyPress(Qt::Key_Return, QStringLiteral("\r"));
                ASSERT_TRUE(page());
                auto* tab = page()->findChild<QWidget*>(QStringLiteral("BPGamePage.playTab"));
                ASSERT_TRUE(tab);
                QScrollArea* area = nullptr;
                for (QWidget* p = tab->parentWidget(); p && !area; p = p->parentWidget())
                    area = qobject_cast<QScrollArea*>(p);
                ASSERT_TRUE(area);
                QList<QWidget*> cards;
                // The tab's visible direct children are its cards, sorted from top to bottom.
                for (QWidget* child : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child->isVisibleTo(tab)) cards << child;
                std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
                ASSERT_GE(cards.size(), 2);
                const auto box = [&](QWidget* card) {
                    return QRect(card->mapTo(area->viewport(), QPoint()), card->size());
                };
                const QRect room = area->viewport()->rect();
                ASSERT_EQ(area->verticalScrollBar()->value(), 0);
                // At rest, a card lies either wholly in view or wholly below it.
                for (QWidget* card : cards)
                    EXPECT_TRUE(room.contains(box(card)) || box(card).top() > room.bottom())
                        << card->objectName().toStdString() << " cut at rest: " << box(card).top() << "-"
                        << box(card).bottom() << " in a view " << room.height() << " high";
                // Twelve Downs scroll to the end, where the last card shows whole.
                for (int i = 0; i < 12; ++i) keyPress(Qt::Key_Down);
                EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
                EXPECT_TRUE(room.contains(box(cards.last())))
                    << cards.last()->objectName().toStdString() << " cut at the end: " << box(cards.last()).top() << "-"
                    << box(cards.last()).bottom() << " in a view " << room.height() << " high";
                // The render is saved at this size only, and the view then goes back to 1920 x
                // 1080.
                save(QStringLiteral("play-tab-%1-game%2").arg(rawValue(language)).arg(game), {size});
            }
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GamePageViewTest, TheBannerOfAGameBeingPlayedShowsItsBadgesWhole) {
    withGames();
    // Shadow of the Colossus carries every badge: 60 FPS, the favourite's and, once it runs, the
    // running one, the longest of them in German.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        setCurrentLanguage(language);
        show({1920, 1080}).model().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
        keyPress(Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_TRUE(page());
        // The game starts while its page is open, which adds the running badge as the third tag.
        const RunningApp app = play(gameTitled(QStringLiteral("Shadow of the Colossus")), false);
        settle();
        auto* banner = view->findChild<BPGameBanner*>();
        ASSERT_TRUE(banner);
        ASSERT_EQ(banner->statusTags().size(), 3);
        EXPECT_EQ(banner->statusTags().last().text, language == AppLanguage::german ? u"LÄUFT" : u"PLAYING");
        // The banner heads Play, Stats and Info & files.
        for (const QString tab :
             {QStringLiteral("play"), QStringLiteral("controller"), QStringLiteral("stats"), QStringLiteral("info")}) {
            // Four E presses go round every tab; only three are saved.
            if (tab != u"controller") save(QStringLiteral("bp-page-playing-%1-%2").arg(tab, rawValue(language)));
            keyPress(Qt::Key_E, QStringLiteral("e"));
        }
        // The game is ended, and the sessions tick, so the next language starts with nothing
        // running.
        apps.end(app);
        library->sessions().tick();
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GamePageViewTest, EveryTabIsInTheUsersLanguage) {
    withGames();
    setCurrentLanguage(AppLanguage::german);
    show({1920, 1080}).model().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
    keyPress(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(page());
    // Each tab is checked for text left untranslated in German, then E moves on.
    for (int tab = 0; tab < 4; ++tab) {
        EXPECT_EQ(test::untranslatedTexts(*view).join(QStringLiteral(" | ")).toStdString(), "")
            << page()->bodyName().toStdString();
        keyPress(Qt::Key_E, QStringLiteral("e"));
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GamePageViewTest, AManualSetUpShowsTheTickAndOpenCardsAndTheColumnsTickRow) {
    withGames();
    show({1920, 1080}).model().mutableState().itemIndex[QStringLiteral("games:all")] = 2; // Wind Waker: Dolphin
    // With Dolphin not marked as set up, the Play tab shows the controller tick.
    send(PadEvent::confirm);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.controllerTick")));
    // On the Controller tab, a set-up by hand shows the tick and open cards instead of the note
    // that there is nothing to set up.
    send(PadEvent::nextShelf);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.tickCard")));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.openCard")));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("BPGamePage.nothingToSetUp")));
    // The favourite event on this tab ticks the set-up as done; the tick card then tells how long
    // until the reminder returns.
    send(PadEvent::favorite);
    auto* tick = view->findChild<QWidget*>(QStringLiteral("BPGamePage.tickCard"));
    ASSERT_TRUE(tick);
    EXPECT_TRUE(tick->accessibleDescription().startsWith(QStringLiteral("Done: no more reminder in")));
    save(QStringLiteral("bp-page-controller-manual"));
}

TEST_F(GamePageViewTest, TheQuitQuestionAndTheControllerTest) {
    withGames();
    // Okami is running before the view shows, so Menu asks to quit it, naming the game in the
    // title.
    play(gameTitled(QStringLiteral("Okami")), false);
    show({1920, 1080});
    send(PadEvent::menu);
    EXPECT_EQ(view->overlayNames(), QStringList{QStringLiteral("BPQuitConfirm")});
    auto* question = view->findChild<BPQuitConfirm*>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->titleText(), QStringLiteral("Quit Okami?"));
    save(QStringLiteral("bp-page-quit"));
    keyPress(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(view->overlayNames().isEmpty());

    // Position 1 and confirm open Shadow of the Colossus, nextShelf moves to Controller, and
    // confirm there opens the controller test.
    view->model().mutableState().itemIndex[QStringLiteral("games:all")] = 1;
    send(PadEvent::confirm);
    send(PadEvent::nextShelf);
    send(PadEvent::confirm);
    ASSERT_EQ(view->overlayNames(), QStringList{QStringLiteral("BPControllerTest")});
    auto* test = view->findChild<BPControllerTest*>();
    ASSERT_TRUE(test);
    EXPECT_DOUBLE_EQ(test->tester()->scale(), 1.4);
    save(QStringLiteral("bp-page-controller-test"));
    // Both sticks at once leave it.
    pads.press(pad, PadElement::leftStickClick);
    pads.press(pad, PadElement::rightStickClick);
    clock.scheduler.advance(0.05);
    settle();
    EXPECT_FALSE(shown().controllerTest);
    // Both are let go, so the test opened next does not start with them held.
    pads.release(pad, PadElement::leftStickClick);
    pads.release(pad, PadElement::rightStickClick);
    // Opened again, its Leave button leaves too.
    send(PadEvent::confirm);
    ASSERT_TRUE(view->findChild<BPControllerTest*>());
    // The Leave button closes the test just as the two sticks do.
    test::namedChild<QPushButton>(*view->findChild<BPControllerTest*>(), QStringLiteral("leaveControllerTest")).click();
    settle();
    EXPECT_FALSE(shown().controllerTest);
}

TEST_F(GamePageViewTest, ClicksOnTabsNeighboursAndPlay) {
    withGames();
    show({1920, 1080});
    // With no position set, confirm opens the first game's page, Okami.
    send(PadEvent::confirm);
    ASSERT_TRUE(page());
    // The third tab chip shows Stats.
    QTest::mouseClick(page()->tabChips()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(shown().tab, BPTab::stats);
    // The next-game chip moves the page to Shadow of the Colossus, and the Stats tab stays.
    QTest::mouseClick(&neighbour("nextGame"), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->model().page().pageGame()->title, u"Shadow of the Colossus");
    EXPECT_EQ(shown().tab, BPTab::stats);
    // Every tab chip, neighbour and the exit chip are named.
    for (BPTabChip* chip : page()->tabChips()) EXPECT_FALSE(chip->accessibleName().isEmpty());
    EXPECT_TRUE(neighbour("nextGame").accessibleName().contains(QStringLiteral("Zelda")));
    QTest::mouseClick(page()->tabChips()[0], Qt::LeftButton);
    settle();
    auto* playRow = view->findChild<QWidget*>(QStringLiteral("BPGamePage.playButton"));
    ASSERT_TRUE(playRow);
    // A click on Play launches the game, which ends the prelaunch page.
    QTest::mouseClick(playRow, Qt::LeftButton);
    settle();
    EXPECT_FALSE(shown().prelaunch);
}

TEST_F(GamePageViewTest, TheSixtyFPSRowShowsItsValueAndThePatchLookup) {
    // shadps4 is added to the emulators found, so the PS4 game can be opened.
    found.found.insert(QStringLiteral("shadps4"));
    GameSettings on;
    on.fps60 = true;
    addGames({{"Bloodborne", "ps4"}});
    GameEntry game = gameTitled(QStringLiteral("Bloodborne"));
    game.settings = on;
    library->setGame(*library->index(game.id), game);
    show({1920, 1080});
    send(PadEvent::confirm);
    auto* row = view->findChild<QWidget*>(QStringLiteral("BPGamePage.fpsRow"));
    ASSERT_TRUE(row);
    // The FPS patch status is polled until it is no longer "checking".
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return shown().launchStatus && shown().launchStatus->kind != FPSPatch::Status::Kind::checking;
    }));
    // Down is pressed at most three times, stopping once the FPS row has the focus.
    for (int i = 0; i < 3 && shown().launchFocus != BPLaunchRow::fps; ++i) send(PadEvent::down);
    EXPECT_EQ(shown().launchFocus, BPLaunchRow::fps);
    save(QStringLiteral("bp-page-play-60fps"));
}

TEST_F(GamePageViewTest, TheDesktopFormOfInfoHasAButtonAndNoBanner) {
    withGames();
    const GameEntry game = gameTitled(QStringLiteral("Okami"));
    // Built on its own, not in a view, with true as its third argument. It is expected to show no
    // banner and a "Show in Files" button.
    BPInfoPage info(game, Palette::blue(), true, *library, artwork.get());
    info.resize(1000, 600);
    info.show();
    settle();
    EXPECT_FALSE(info.findChild<BPGameBanner*>());
    ASSERT_TRUE(info.revealButton());
    EXPECT_EQ(info.revealButton()->text(), QStringLiteral("Show in Files"));
}

// The facts and the Location card wrap what two lines hold rather than cut it, in English and German,
// from 1024 x 700 to 1920 x 1080: a long file name and its folder show whole; a folder too long for two
// lines is cut in its middle, at its separators, and keeps its first and last parts.
TEST_F(GamePageViewTest, TheInfoPageWrapsWhatTwoLinesHoldBeforeCuttingIt) {
    found.found.insert(QStringLiteral("mgba"));
    const QString name = QStringLiteral("Legend of Zelda, The - The Minish Cap (Europe).gba");
    const QString folder = QStringLiteral("Games/Nintendo - Game Boy Advance/Legend of Zelda, The - The Minish Cap");
    QString deep = folder;
    // Twelve more folders and "/Backup of 2024" make a folder too long for two lines.
    for (int i = 1; i <= 12; ++i) deep += QStringLiteral("/Saved from the cartridge, copy %1").arg(i);
    deep += QStringLiteral("/Backup of 2024");
    struct Case {
        QString path;
        bool whole; // the folder shows whole
    };
    for (const Case& c : {Case{home(folder + u'/' + name), true}, Case{home(deep + u'/' + name), false}}) {
        // The library holds only this one game, so Return opens it.
        library->setGames({});
        library->add(QStringLiteral("The Minish Cap"), QStringLiteral("gba"), c.path);
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
            setCurrentLanguage(language);
            for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
                const QString where = placeName(language, size) + QLatin1String(c.whole ? " whole" : " deep");
                SCOPED_TRACE(where.toStdString());
                show(size);
                keyPress(Qt::Key_Return, QStringLiteral("\r"));
                // Three E presses from Play reach Info.
                for (int i = 0; i < 3; ++i) keyPress(Qt::Key_E, QStringLiteral("e"));
                auto* info = view->findChild<BPInfoPage*>();
                ASSERT_TRUE(info);
                settle();
                const QStringList drawn = drawnTexts(*info);
                // Joined with spaces, the drawn texts contain both halves of a file name wrapped
                // over two lines.
                const QString shownName = drawn.join(u' ');
                EXPECT_TRUE(shownName.contains(QStringLiteral("Legend of Zelda, The - The")) &&
                            shownName.contains(QStringLiteral("Minish Cap (Europe).gba")))
                    << drawn.join(u'|').toStdString();
                const QStringList lines = info->locationLines();
                ASSERT_LE(lines.size(), 2);
                // A line broken between words leaves out the blank it broke at.
                const QString joined = lines.join(QString());
                if (c.whole) {
                    // With the blanks taken out on both sides, the lines spell "~/" and the folder
                    // exactly.
                    EXPECT_EQ(QString(joined).remove(u' '), QString(QStringLiteral("~/") + folder).remove(u' '));
                } else {
                    // A deep folder fills both lines and keeps its "~/" start and its last part,
                    // with "…" where the middle was cut.
                    EXPECT_EQ(lines.size(), 2);
                    EXPECT_TRUE(joined.startsWith(QStringLiteral("~/"))) << joined.toStdString();
                    EXPECT_TRUE(joined.contains(QStringLiteral("…"))) << joined.toStdString();
                    EXPECT_TRUE(joined.endsWith(QStringLiteral("/Backup of 2024"))) << joined.toStdString();
                }
                for (const QString& line : lines) EXPECT_TRUE(drawn.contains(line)) << line.toStdString();
                // The Location card's lines end within the Info page's height.
                EXPECT_TRUE(info->locationRect().bottom() <= info->height()) << "the card holds its lines";
                expectScreenFits(*view, where);
                // Only the 1024-wide renders are saved, named by case and language.
                if (size.width() == 1024)
                    view->grab().save(outputDir() +
                                      QStringLiteral("/bp-page-info-long-%1-%2.png")
                                          .arg(QLatin1String(c.whole ? "whole" : "deep"), rawValue(language)));
            }
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

} // namespace
