// The guide panel's side panel at 1920 x 1080: the menu page (rows, status row, cover column with its
// statistics, hints), the info, settings and controller pages, the accent of a game without tint or
// console, the clock and the statistics on their timers, the eased selection and status row, hovering
// and the keys.

#include "emulators/views/ControllerGuideCard.h"
#include "emulators/views/GameSettingsView.h"
#include "guide/GuideModelFixture.h"
#include "guide/GuidePagePresses.h"
#include "guide/GuidePause.h"
#include "guide/GuideQuit.h"
#include "guide/views/GuideHudView.h"
#include "guide/views/GuidePages.h"
#include "guide/views/GuidePanelWindow.h"
#include "guide/views/OverGame.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "support/NamedChild.h"
#include "support/QStringPrinter.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedMotion.h"
#include "support/ScreenChecks.h"
#include "ui/Palette.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace quelm;
using namespace quelm::test;

namespace {

class GuideMenuViewTest : public GuideModelTest {
protected:
    GuideMenuViewTest() { guide.setPanelFactory(guidePanelFactory()); }

    GuidePanelWindow* openOver(const RunningGame& game) {
        Q_UNUSED(game);
        chord();
        return dynamic_cast<GuidePanelWindow*>(guide.panel());
    }
};

TEST_F(GuideMenuViewTest, TheMenuPageShowsRowsCoverStatisticsAndHints) {
    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    QList<GameEntry> games = library->games();
    games.last().playSeconds = 3 * 3600 + 25 * 60;
    games.last().sessionCount = 4;
    library->setGames(games);
    clock.scheduler.advance(75); // opening the guide counts these 75 s into the totals
    GuidePanelWindow* window = openOver(ico);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1920, 1080));
    GuideMenuView* menu = window->menu();
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 880, 1080));
    EXPECT_TRUE(menu->coverShown());
    EXPECT_EQ(menu->statValues(), (QStringList{QStringLiteral("1:15"), QStringLiteral("3 h 26 min"),
                                               QStringLiteral("5"), QStringLiteral("1 min")}));
    EXPECT_EQ(menu->hintTexts(),
              (QStringList{QStringLiteral("Select"), QStringLiteral("Resume"), QStringLiteral("Close menu")}));
    clock.scheduler.advance(2); // statistics every second
    EXPECT_EQ(menu->statValues().first(), QStringLiteral("1:17"));

    guide.setSelection(7);
    guide.handlePad(PadEvent::confirm);
    EXPECT_TRUE(guide.confirmQuit());
    EXPECT_EQ(menu->rows()->model()->index(7, 0).data(Qt::DisplayRole).toString(),
              QStringLiteral("Press A again to quit"));
    saveOverGame(*window, QStringLiteral("guide-menu-confirm-quit.png"));
}

// After Control+Escape every hint of the panel shows its keys, the close hint Ctrl+Esc beside the
// chord; a pad press shows the pad's buttons alone again, with nothing of the keys left on screen.
TEST_F(GuideMenuViewTest, AfterTheHotKeyEveryHintOfThePanelShowsItsKeysUntilAPadPress) {
    const int pad = controllers.plugIn(FakeControllerService::xboxPad());
    playPCSX2();
    ControllerInput::hotKeyAction()(); // Control+Escape
    auto* window = dynamic_cast<GuidePanelWindow*>(guide.panel());
    ASSERT_TRUE(window && window->isVisible());
    GuideMenuView* menu = window->menu();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    settle();
    // The pixels of the hints bar as shown that differ from a fresh paint of it.
    const auto staleHints = [&] {
        QWidget* bar = menu->findChild<QWidget*>(QStringLiteral("guideCloseHint"))->parentWidget();
        const QRect area(bar->mapTo(window, QPoint(0, 0)), bar->size());
        const QImage before = shownPixels(*window).copy(area), after = freshPixels(*window).copy(area);
        int differ = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) > 3 || std::abs(a.green() - b.green()) > 3 ||
                    std::abs(a.blue() - b.blue()) > 3)
                    ++differ;
            }
        return differ;
    };
    const auto shown = [&] {
        QStringList buttons;
        for (const Hint* hint : menu->findChildren<Hint*>()) buttons << hint->shownButton();
        if (QWidget* close = menu->findChild<QWidget*>(QStringLiteral("guideCloseHint"))) {
            for (const ButtonBadge* badge : close->findChildren<ButtonBadge*>()) buttons << badge->text();
            buttons << close->accessibleName();
        }
        return buttons;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("A ⏎"), QStringLiteral("B Esc"), QStringLiteral("Ctrl+Esc"),
                                    QStringLiteral("View + Menu / Ctrl+Esc: Close menu")}));
    expectScreenFits(*menu, QStringLiteral("the guide's hints after a key"));

    controllers.tap(pad, PadElement::dpadDown);
    settle();
    EXPECT_EQ(guide.selection(), 1);
    EXPECT_EQ(shown(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("View + Menu: Close menu")}));
    expectScreenFits(*menu, QStringLiteral("the guide's hints after a pad press"));
    EXPECT_EQ(staleHints(), 0);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(menu, &down);
    settle();
    EXPECT_EQ(guide.selection(), 2);
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(staleHints(), 0);

    // After a key, the quit's second press is asked for with the key (with A after the pad, above).
    const int quit = int(guide.items().indexOf(GuideItem::quit));
    guide.setSelection(quit);
    QKeyEvent confirm(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &confirm);
    settle();
    ASSERT_TRUE(guide.confirmQuit());
    EXPECT_EQ(menu->rows()->model()->index(quit, 0).data(Qt::DisplayRole).toString(),
              QStringLiteral("Press Return again to quit"));
}

// The capsule over the game shows Ctrl+Esc beside the chord after a key, whole in English and German,
// and the pad's chord alone after a pad press.
TEST_F(GuideMenuViewTest, TheChordCapsuleShowsItsKeysAfterAKey) {
    const int pad = controllers.plugIn(FakeControllerService::xboxPad());
    const RunningGame ico = playPCSX2();
    GuideHudWindow window(guide);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        GuideHUD launch;
        launch.text = localized(QStringLiteral("Hold View, press Menu: Quelm menu"));
        launch.combo = true;
        controller->noteKeyboardInput();
        guide.capsule().showHUD(launch, ico.pid());
        ASSERT_TRUE(window.isVisible());
        const QRegion withKeys = window.view()->shape();
        EXPECT_TRUE(window.view()->showsKeys());
        EXPECT_TRUE(drawnTexts(*window.view()).contains(QStringLiteral("Ctrl+Esc")));
        EXPECT_TRUE(drawnTexts(*window.view()).contains(launch.text)) << "the text is cut";
        EXPECT_TRUE(window.rect().contains(withKeys.boundingRect()));

        controllers.tap(pad, PadElement::dpadDown);
        EXPECT_FALSE(window.view()->showsKeys());
        EXPECT_FALSE(drawnTexts(*window.view()).contains(QStringLiteral("Ctrl+Esc")));
        EXPECT_TRUE(drawnTexts(*window.view()).contains(launch.text));
        EXPECT_LT(window.view()->shape().boundingRect().width(), withKeys.boundingRect().width());
        guide.capsule().hideHUD();
    }
    setCurrentLanguage(AppLanguage::english);
}

// The screens the guide opens on, from the shortest to a large one, in English and German, with the keys
// shown beside the buttons (the widest hints): every page fits (the menu with each status line its save
// states, screenshots and quit show, the game's info, its settings, its controller), the cover shrinks so
// that the title, the console row and the tiles keep their room under it, and the settings page's view
// (its buttons too) lies within its scroll area's width.
class GuideMenuOnShortScreensTest : public GuideMenuViewTest,
                                    public testing::WithParamInterface<std::tuple<QSize, AppLanguage>> {};

INSTANTIATE_TEST_SUITE_P(Sizes, GuideMenuOnShortScreensTest,
                         testing::Combine(testing::Values(QSize(1024, 700), QSize(1280, 720), QSize(1920, 1080)),
                                          testing::Values(AppLanguage::english, AppLanguage::german)),
                         [](const testing::TestParamInfo<std::tuple<QSize, AppLanguage>>& info) {
                             const QSize size = std::get<0>(info.param);
                             return std::to_string(size.width()) + "x" + std::to_string(size.height()) + "_" +
                                    rawValue(std::get<1>(info.param)).toStdString();
                         });

TEST_P(GuideMenuOnShortScreensTest, EveryPageFitsAndTheCoverLeavesTheTitleAndTilesAlone) {
    const auto [size, language] = GetParam();
    setCurrentLanguage(language);
    windows.displays = {QRectF(QPointF(0, 0), size)};
    screens.setScreens(windows.displays);
    // A game whose emulator needs its controller set up by hand: the controller page lists the steps.
    ScopedFoundEmulators found{{QStringLiteral("cemu")}};
    RunningGame ico = play(QStringLiteral("Zelda: a title long enough to take two lines in the guide"),
                           QStringLiteral("info.cemu.Cemu"), QStringLiteral("Cemu"), QStringLiteral("wiiu"));
    windows.windows.first().bounds = QRectF(QPointF(0, 0), size);
    controller->noteKeyboardInput(); // the hints show the keys too
    GuidePanelWindow* window = openOver(ico);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->geometry(), QRect(QPoint(0, 0), size));
    GuideMenuView* menu = window->menu();
    const QString tag = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(rawValue(language));
    const auto rectIn = [&](const QWidget* w) { return QRect(w->mapTo(menu, QPoint(0, 0)), w->size()); };
    const auto toast = [this](const char* text) {
        return [this, text] { guide.setToast(format(localized(QString::fromUtf8(text)), QStringLiteral("Cemu"))); };
    };
    const int quitRow = int(guide.items().indexOf(GuideItem::quit));
    const struct {
        const char* name;
        GuidePage page;
        std::function<void()> show;
    } shows[] = {
        {"menu", GuidePage::menu, [] {}},
        // Save states: why a game has none (the longest status line), and where an emulator keeps its own.
        {"states-native", GuidePage::menu,
         toast("This game runs natively, without an emulator: there are no save states. Save from the game's own "
               "menu, like on the console.")},
        {"states-own-menu", GuidePage::menu,
         toast("%@ has its own save states: press Esc on your keyboard during the game to open its menu, then Save "
               "state / Load state.")},
        {"screenshot-taking", GuidePage::menu, toast("Taking a screenshot…")},
        {"screenshot-saved", GuidePage::menu, toast("Screenshot saved in Pictures → Quelm")},
        {"screenshot-failed", GuidePage::menu, toast("The screenshot couldn't be saved.")},
        {"info", GuidePage::info, [] {}},
        {"settings", GuidePage::settings, [] {}},
        {"controller", GuidePage::controller, [] {}},
        // The quit: its question on the row, then the game closing with its counter.
        {"quit-confirm", GuidePage::menu,
         [&] {
             guide.setSelection(quitRow);
             guide.handlePad(PadEvent::confirm);
         }},
        {"quitting", GuidePage::menu, [&] { guide.handlePad(PadEvent::confirm); }},
    };
    for (const auto& shown : shows) {
        guide.setPage(shown.page);
        shown.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        SCOPED_TRACE(shown.name);
        const GuidePage page = shown.page;
        if (page == GuidePage::menu && guide.toast()) {
            const GuideToastRow& row = test::namedChild<GuideToastRow>(*menu, QStringLiteral("guideToast"));
            EXPECT_TRUE(row.isVisible() && row.text() == *guide.toast());
        }
        if (QLatin1String(shown.name) == QLatin1String("quit-confirm"))
            EXPECT_EQ(menu->rows()->model()->index(quitRow, 0).data(Qt::DisplayRole).toString(),
                      localized(QStringLiteral("Press Return again to quit")));
        // Every shown part lies within the panel (or in a scroll area that the pad's focus moves).
        for (QWidget* w : menu->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(menu) || w->width() <= 0 || w->height() <= 0) continue;
            bool scrolled = false;
            for (QWidget* p = w->parentWidget(); p && p != menu; p = p->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(p)) scrolled = true;
            if (scrolled) continue;
            EXPECT_TRUE(menu->rect().contains(rectIn(w)))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " at " << rectIn(w).y()
                << " + " << rectIn(w).height();
        }
        if (menu->coverShown()) {
            // The cover, the title, the console row and the tiles stand one under the other.
            QWidget* cover = menu->findChild<QWidget*>(QStringLiteral("guideCoverColumn"));
            ASSERT_TRUE(cover);
            EXPECT_EQ(overlappingSiblings(*cover).join(u'\n').toStdString(), "");
        }
        if (page == GuidePage::settings) {
            // The scroll area only scrolls up and down: its content is never wider than what it shows.
            auto* settings = dynamic_cast<GuideSettingsPage*>(menu->pageWidget(GuidePage::settings));
            ASSERT_TRUE(settings && settings->view());
            QWidget* viewport = test::namedChild<QScrollArea>(*settings, QStringLiteral("guidePageScroll")).viewport();
            for (QWidget* w : settings->view()->findChildren<QWidget*>()) {
                // A shadow drawn behind an element reaches past it on purpose.
                if (!w->isVisibleTo(settings->view()) || w->width() <= 0 || dynamic_cast<Underlay*>(w)) continue;
                const QRect at(w->mapTo(viewport, QPoint(0, 0)), w->size());
                EXPECT_GE(at.left(), 0) << w->metaObject()->className();
                EXPECT_LE(at.right(), viewport->width() - 1)
                    << w->metaObject()->className() << " " << w->accessibleName().toStdString();
            }
            EXPECT_EQ(screenProblems(*settings->view()).join(u'\n').toStdString(), "");
        }
        saveOverGame(*window, QStringLiteral("guide-%1-%2.png").arg(QString::fromLatin1(shown.name), tag));
    }
    EXPECT_TRUE(guide.quitting().quitStarted().has_value());
    // Rows that do not all fit scroll with the selection: each one is whole in sight when selected.
    guide.setPage(GuidePage::menu);
    GuideItemList* rows = menu->rows();
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        guide.setSelection(row);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualRect(rows->model()->index(row, 0)))) << row;
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GuideMenuViewTest, AQuitShowsItsStatusRowWithARunningCounter) {
    const int pad = controllers.plugIn(FakeControllerService::xboxPad());
    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    GuidePanelWindow* window = openOver(ico);
    guide.setSelection(7);
    guide.handlePad(PadEvent::confirm);
    controllers.press(pad, PadElement::a); // the second A, held: the quit waits for its release
    ASSERT_TRUE(guide.quitting().quitStarted().has_value());
    GuideToastRow* toast = &test::namedChild<GuideToastRow>(*window->menu(), QStringLiteral("guideToast"));
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->accessibleName(), QStringLiteral("Closing Ico…"));
    clock.scheduler.advance(1.5);
    EXPECT_EQ(toast->counterText(), QStringLiteral("1 s"));
    saveOverGame(*window, QStringLiteral("guide-menu-quitting.png"));
}

TEST_F(GuideMenuViewTest, TheInfoPageListsFiveOrSixFacts) {
    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    GuidePanelWindow* window = openOver(ico);
    guide.setSelection(4);
    guide.handlePad(PadEvent::confirm);
    ASSERT_EQ(guide.page(), GuidePage::info);
    GuideMenuView* menu = window->menu();
    EXPECT_TRUE(menu->coverShown());
    EXPECT_EQ(menu->hintTexts(), (QStringList{QStringLiteral("Back"), QStringLiteral("Close menu")}));
    ASSERT_TRUE(waitUntil([&] {
        Background::waitUntilIdle();
        return !menu->infoTiles().isEmpty() && menu->infoTiles()[3]->content().value == QStringLiteral("4 bytes");
    }));
    EXPECT_EQ(menu->infoTiles().size(), 5);
    saveOverGame(*window, QStringLiteral("guide-info-five-rows.png"));

    guide.handlePad(PadEvent::back);
    guide.pausing().resumeGame(ico.app);
    clock.scheduler.advance(1);
    QList<GameEntry> games = library->games();
    games.last().lastSessionSeconds = 47 * 60;
    library->setGames(games);
    chord();
    guide.setPage(GuidePage::info);
    EXPECT_EQ(menu->infoTiles().size(), 6);
    EXPECT_EQ(menu->infoTiles().last()->content().value, QStringLiteral("47 min"));
    Background::waitUntilIdle();
    saveOverGame(*window, QStringLiteral("guide-info-six-rows.png"));
}

TEST_F(GuideMenuViewTest, AGameWithoutTintOrConsoleIsAllBlue) {
    RunningGame odd = play(QStringLiteral("Homebrew"), QStringLiteral("net.pcsx2.pcsx2"), QStringLiteral("PCSX2"),
                           QStringLiteral("unknown-console"));
    GuidePanelWindow* window = openOver(odd);
    EXPECT_EQ(window->menu()->accent(), Palette::blue());
    saveOverGame(*window, QStringLiteral("guide-menu-blue.png"));

    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    guide.pausing().resumeGame(odd.app);
    clock.scheduler.advance(1);
    chord();
    EXPECT_EQ(window->menu()->accent(), color(Console::find(u"ps2")->maker));
}

TEST_F(GuideMenuViewTest, HoveringARowSelectsItWithoutRunningIt) {
    RunningGame ico = playPCSX2();
    GuidePanelWindow* window = openOver(ico);
    GuideItemList* rows = window->menu()->rows();
    const QRect third = rows->visualRect(rows->model()->index(3, 0));
    QTest::mouseMove(rows->viewport(), third.center());
    Q_EMIT rows->entered(rows->model()->index(3, 0)); // offscreen windows get no hover
    EXPECT_EQ(guide.selection(), 3);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    EXPECT_TRUE(guide.toastText().isEmpty());
}

TEST_F(GuideMenuViewTest, OnlyArrowsReturnSpaceAndEscapeReachTheGuide) {
    RunningGame ico = playPCSX2();
    GuidePanelWindow* window = openOver(ico);
    GuideMenuView* menu = window->menu();
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab, Qt::Key_A}) QTest::keyClick(menu, key);
    EXPECT_EQ(guide.selection(), 0);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Space);
    EXPECT_EQ(guide.page(), GuidePage::info);
    for (int i = 0; i < 2; ++i) QApplication::processEvents(); // a key acts once its page is drawn and seen
    clock.scheduler.advance(GuidePagePresses::kGlance);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(guide.page(), GuidePage::menu);
}

// At 1024 x 700 the rows scroll with the selection. A pointer that rests over them takes nothing from
// the keys (the rows move under it); a press made while the next page is still being put on the screen
// is dropped, and so is the repeat of the key that opened a page: a press acts only on the page shown.
TEST_F(GuideMenuViewTest, KeysActOnlyOnThePageThatShowsAndARestingPointerSelectsNothing) {
    constexpr int settingsRow = 5;
    windows.displays = {QRectF(0, 0, 1024, 700)};
    screens.setScreens(windows.displays);
    RunningGame game =
        play(QStringLiteral("Celeste"), std::nullopt, QStringLiteral("Celeste"), QStringLiteral("switch"));
    windows.windows.first().bounds = QRectF(0, 0, 1024, 700);
    GuidePanelWindow* window = openOver(game);
    ASSERT_NE(window, nullptr);
    GuideMenuView* menu = window->menu();
    GuideItemList* rows = menu->rows();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    // `at`: the event's own time in milliseconds (the window system's); none: made now.
    const auto press = [&](Qt::Key key, bool repeat = false, ulong at = 0) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        event.setTimestamp(at);
        QApplication::sendEvent(menu, &event);
    };
    settle();
    ASSERT_LT(rows->height(), rows->model()->rowCount() * rows->sizeHintForRow(0)); // the rows scroll here

    // The pointer moves onto "Game info" and stays there.
    const QPoint onInfo = rows->visualRect(rows->model()->index(4, 0)).center();
    QCursor::setPos(rows->viewport()->mapToGlobal(onInfo));
    QTest::mouseMove(rows->viewport(), onInfo);
    settle();
    EXPECT_EQ(guide.selection(), 4);

    // Game info, then Escape at once, while the page is not drawn yet: the Escape is dropped.
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_EQ(guide.page(), GuidePage::info);
    settle();
    clock.scheduler.advance(GuidePagePresses::kGlance); // the page drawn and seen
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Escape);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    settle();
    clock.scheduler.advance(1);
    // Eight presses a quarter of a second apart each move the selection, the rows scrolling under the
    // pointer without taking it.
    for (int i = 1; i <= 8; ++i) {
        press(Qt::Key_Down);
        clock.scheduler.advance(0.25);
        settle();
        EXPECT_EQ(guide.selection(), (4 + i) % 8) << i;
        EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualRect(rows->model()->index(guide.selection(), 0))));
    }

    // Game settings opens on Return; a second Return queued behind it, and the first one's repeat, change
    // nothing there. Once the page is drawn, Return acts on the control it shows focused.
    guide.setSelection(settingsRow);
    settle();
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(guide.page(), GuidePage::settings);
    auto* page = dynamic_cast<GuideSettingsPage*>(menu->pageWidget(GuidePage::settings));
    ASSERT_TRUE(page && page->view());
    const GameSettings before = page->view()->model().settings();
    settle();
    press(Qt::Key_Return, true);
    settle();
    EXPECT_EQ(page->view()->model().settings(), before);
    press(Qt::Key_Return); // drawn, not yet seen
    EXPECT_EQ(page->view()->model().settings(), before);
    clock.scheduler.advance(GuidePagePresses::kGlance);
    press(Qt::Key_Return);
    EXPECT_NE(page->view()->model().settings(), before);
    press(Qt::Key_Escape);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    settle();
    clock.scheduler.advance(GuidePagePresses::kGlance);

    // The settings page taking 0.3 s to draw: a second Return made 80 ms after the first, handled once
    // the page is there, acts on nothing; one made after the page was on the screen and seen acts.
    guide.setSelection(settingsRow);
    settle();
    // The events' times on the window system's clock, which here runs with the program's.
    const ulong t = ulong(std::llround(quelm::now().secondsSinceReference * 1000));
    press(Qt::Key_Return, false, t);
    ASSERT_EQ(guide.page(), GuidePage::settings);
    clock.scheduler.advance(0.3);
    settle();
    ASSERT_TRUE(page->view());
    const GameSettings opened = page->view()->model().settings();
    press(Qt::Key_Return, false, t + 80);
    press(Qt::Key_Return, false, t + 350);
    EXPECT_EQ(page->view()->model().settings(), opened);
    press(Qt::Key_Return, false, t + 300 + 400);
    EXPECT_NE(page->view()->model().settings(), opened);
    press(Qt::Key_Escape, false, t + 1500);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    // The pointer's own move onto a row still selects it.
    settle();
    const QPoint onScreenshot = rows->visualRect(rows->model()->index(3, 0)).center();
    QTest::mouseMove(rows->viewport(), onScreenshot);
    EXPECT_EQ(guide.selection(), 3);
}

TEST_F(GuideMenuViewTest, TheClockAndStatisticsRunOnlyWhileThePanelShows) {
    RunningGame ico = playPCSX2();
    GuidePanelWindow* window = openOver(ico);
    EXPECT_FALSE(window->menu()->clockText().isEmpty());
    clock.scheduler.advance(1);
    const std::size_t whileShown = clock.scheduler.pendingCount();
    guide.pausing().resumeGame(ico.app);
    clock.scheduler.advance(1);
    ASSERT_FALSE(window->isVisible());
    EXPECT_LE(clock.scheduler.pendingCount() + 2, whileShown);
}

TEST_F(GuideMenuViewTest, TheControllerPageShowsTheSetUpStepsAndItsButtonsAct) {
    ScopedFoundEmulators found{{QStringLiteral("cemu")}};
    RunningGame zelda =
        play(QStringLiteral("Zelda"), QStringLiteral("info.cemu.Cemu"), QStringLiteral("Cemu"), QStringLiteral("wiiu"));
    guide.capsule().showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    chord(); // on the banner: the controller page, the game paused
    auto* window = dynamic_cast<GuidePanelWindow*>(guide.panel());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(guide.page(), GuidePage::controller);
    auto* page = dynamic_cast<GuideControllerPage*>(window->menu()->pageWidget(GuidePage::controller));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(window->menu()->coverShown());
    const ControllerGuideCard& card =
        test::namedChild<ControllerGuideCard>(*page, QStringLiteral("guideControllerCard"));
    EXPECT_FALSE(card.empty());
    EXPECT_TRUE(card.large());
    EXPECT_TRUE(card.isVisible()); // shown on the page, not only made
    EXPECT_EQ(window->menu()->hintTexts(),
              (QStringList{QStringLiteral("It works now"), QStringLiteral("Open the emulator's settings"),
                           QStringLiteral("Back"), QStringLiteral("Close menu")}));
    saveOverGame(*window, QStringLiteral("guide-controller-page.png"));

    test::namedChild<QPushButton>(*page, QStringLiteral("guideControllerWorks")).click();
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.cemu")));
    clock.scheduler.advance(1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(pause.paused.contains(zelda.pid()));
}

using Control = GameSettingsModel::Control;

constexpr int kSettingsRow = 5;
constexpr int kQuitRow = 7;

GuideSettingsPage* openSettings(GuideOverlay& guide, GuidePanelWindow& window) {
    guide.setSelection(kSettingsRow);
    guide.handlePad(PadEvent::confirm);
    return dynamic_cast<GuideSettingsPage*>(window.menu()->pageWidget(GuidePage::settings));
}

TEST_F(GuideMenuViewTest, TheSettingsPageHandsTheGamesSettingsThePadAndWritesThemWhenLeft) {
    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    GuidePanelWindow* window = openOver(ico);
    GuideSettingsPage* page = openSettings(guide, *window);
    ASSERT_EQ(guide.page(), GuidePage::settings);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(window->menu()->coverShown());
    EXPECT_EQ(window->menu()->hintTexts(),
              (QStringList{QStringLiteral("Choose"), QStringLiteral("Change"), QStringLiteral("Switch / confirm"),
                           QStringLiteral("Back"), QStringLiteral("Close menu")}));
    GameSettingsView* view = page->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    const GameSettingsModel& model = view->model();
    EXPECT_TRUE(model.host().inGame);
    EXPECT_FALSE(model.host().embedded);
    EXPECT_EQ(model.game().id, ico.game.id);
    ASSERT_NE(view->restartButton(), nullptr); // the in-game footer
    EXPECT_EQ(view->playButton(), nullptr);
    const QList<Control> controls = model.controls();
    ASSERT_GE(controls.size(), 3);
    EXPECT_TRUE(model.isFocused(controls.first())); // the pulse already there is not acted on
    saveOverGame(*window, QStringLiteral("guide-settings-page.png"));

    // Every pad event but B and Menu reaches the view, the same button twice acting twice; the keys too.
    guide.handlePad(PadEvent::down);
    guide.handlePad(PadEvent::down);
    EXPECT_EQ(model.focus(), 2);
    QTest::keyClick(window->menu(), Qt::Key_Up);
    EXPECT_EQ(model.focus(), 1);
    ASSERT_EQ(controls[1], Control::showFPS);
    guide.handlePad(PadEvent::confirm);
    EXPECT_TRUE(model.settings().showFPS);
    EXPECT_FALSE(library->game(ico.game.id)->settings.has_value()); // not written while the page shows

    // B returns to the menu, with the guide open over the paused game, and the settings are written.
    guide.handlePad(PadEvent::back);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    ASSERT_TRUE(library->game(ico.game.id)->settings.has_value());
    EXPECT_TRUE(library->game(ico.game.id)->settings->showFPS);
    EXPECT_EQ(page->view(), nullptr);

    // Shown anew, the view starts from the first control again and a new pulse still acts once.
    page = openSettings(guide, *window);
    ASSERT_NE(page->view(), nullptr);
    EXPECT_NE(page->view(), view);
    EXPECT_EQ(page->view()->model().focus(), 0);
    EXPECT_TRUE(page->view()->model().settings().showFPS); // from the library's copy
    guide.handlePad(PadEvent::down);
    EXPECT_EQ(page->view()->model().focus(), 1);
}

// The in-game host of the per-game settings: laid out to its content for every kind of game and in both
// languages, its titles whole (none cut at the baseline) and nothing outside its page.
TEST_F(GuideMenuViewTest, TheSettingsPageFitsEveryKindOfGameInEnglishAndGerman) {
    struct Game {
        QString title;
        std::optional<QString> bundle;
        QString app;
        QString console;
    };
    QList<Game> games{
        {QStringLiteral("Metroid Prime"), QStringLiteral("org.dolphin-emu.dolphin"), QStringLiteral("Dolphin"),
         QStringLiteral("gc")},
        {QStringLiteral("Ico"), QStringLiteral("net.pcsx2.pcsx2"), QStringLiteral("PCSX2"), QStringLiteral("ps2")},
        {QStringLiteral("Celeste"), std::nullopt, QStringLiteral("Celeste"), QStringLiteral("switch")},
    };
    // And a game of every other console: each shows the rows its emulator handles.
    for (const Console& console : Console::catalog())
        if (console.id != QStringLiteral("gc") && console.id != QStringLiteral("ps2") &&
            console.id != QStringLiteral("switch"))
            games.append(
                {QStringLiteral("Game"), QStringLiteral("net.pcsx2.pcsx2"), QStringLiteral("PCSX2"), console.id});
    for (AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const Game& g : games) {
            RunningGame game = play(g.title, g.bundle, g.app, g.console);
            GuidePanelWindow* window = openOver(game);
            ASSERT_NE(window, nullptr);
            GuideSettingsPage* page = openSettings(guide, *window);
            ASSERT_NE(page, nullptr);
            QApplication::processEvents();
            const std::string what = g.console.toStdString() + " " + rawValue(language).toStdString();
            ASSERT_NE(page->view(), nullptr) << what;
            EXPECT_EQ(page->view()->model().game().id, game.game.id) << what; // the settings of the game played
            const QStringList problems = screenProblems(*page);
            EXPECT_TRUE(problems.isEmpty()) << what << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
            // Its view, the buttons of its footer too, within the width its scroll area shows.
            QWidget* viewport = test::namedChild<QScrollArea>(*page, QStringLiteral("guidePageScroll")).viewport();
            for (QWidget* w : page->view()->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(page->view()) || w->width() <= 0 || dynamic_cast<Underlay*>(w)) continue;
                const QRect at(w->mapTo(viewport, QPoint(0, 0)), w->size());
                EXPECT_TRUE(at.left() >= 0 && at.right() < viewport->width())
                    << what << " " << w->metaObject()->className() << " " << w->accessibleName().toStdString();
            }
            if (g.title != QStringLiteral("Game") || page->view()->model().layout().fpsRow)
                saveOverGame(*window, QStringLiteral("guide-settings-%1-%2.png").arg(g.console, rawValue(language)));
            guide.handlePad(PadEvent::back);
            chord(); // closes the guide
            clock.scheduler.advance(0.5); // the resume is done: the next chord opens it again
            QApplication::processEvents();
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(GuideMenuViewTest, TheSettingsViewsCloseButtonReturnsToTheMenuAndRestartQuitsToRelaunch) {
    RunningGame game = play(QStringLiteral("Celeste"), std::nullopt, QStringLiteral("Celeste"));
    GuidePanelWindow* window = openOver(game);
    GuideSettingsPage* page = openSettings(guide, *window);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->view(), nullptr);
    ASSERT_NE(page->view()->closeButton(), nullptr);
    page->view()->closeButton()->click();
    EXPECT_EQ(guide.page(), GuidePage::menu);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(pause.paused.contains(game.pid()));
    EXPECT_TRUE(library->game(game.game.id)->settings.has_value());

    page = openSettings(guide, *window);
    ASSERT_NE(page->view(), nullptr);
    page->view()->model().setShowFPS(true);
    page->view()->restartButton()->click();
    EXPECT_TRUE(library->game(game.game.id)->settings->showFPS); // written before the restart
    ASSERT_TRUE(guide.quitting().quitStarted().has_value()); // a game without save states is quit at once
    EXPECT_EQ(guide.page(), GuidePage::menu); // where the status row shows it closing
    EXPECT_TRUE(test::namedChild<GuideToastRow>(*window->menu(), QStringLiteral("guideToast")).isVisible());
    EXPECT_EQ(guide.toastText(), QStringLiteral("Closing Celeste…"));
}

TEST_F(GuideMenuViewTest, TheSelectionAndTheStatusRowEaseInAndOut) {
    const test::ScopedMotion motionOn(true);
    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    GuidePanelWindow* window = openOver(ico);
    GuideItemList* rows = window->menu()->rows();
    EXPECT_EQ(rows->emphasis(0), 1.0); // the panel opens with its selection in place
    EXPECT_EQ(window->menu()->x(), -GuideMenuView::kWidth); // and its side panel slides in
    clock.scheduler.advance(0.15);
    EXPECT_LT(window->menu()->x(), -GuideMenuView::kWidth / 10);
    EXPECT_GT(window->menu()->x(), -GuideMenuView::kWidth / 2);
    clock.scheduler.advance(0.2);
    EXPECT_EQ(window->menu()->x(), 0);
    const std::size_t still = clock.scheduler.pendingCount();

    guide.handlePad(PadEvent::down);
    EXPECT_EQ(rows->emphasis(1), 0.0);
    EXPECT_GT(clock.scheduler.pendingCount(), still); // a frame timer runs while rows move
    clock.scheduler.advance(0.075);
    EXPECT_GT(rows->emphasis(1), 0.5); // eased out: more than half way at half time
    EXPECT_LT(rows->emphasis(1), 1.0);
    EXPECT_LT(rows->emphasis(0), 0.5);
    EXPECT_GT(rows->emphasis(0), 0.0);
    clock.scheduler.advance(0.1);
    EXPECT_EQ(rows->emphasis(1), 1.0);
    EXPECT_EQ(rows->emphasis(0), 0.0);
    saveOverGame(*window, QStringLiteral("guide-menu-second-row.png"));

    guide.setSelection(kQuitRow);
    clock.scheduler.advance(0.2);
    guide.handlePad(PadEvent::confirm);
    guide.handlePad(PadEvent::confirm);
    ASSERT_TRUE(guide.toast().has_value());
    GuideToastRow* toast = &test::namedChild<GuideToastRow>(*window->menu(), QStringLiteral("guideToast"));
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->opacity(), 0.0);
    clock.scheduler.advance(0.075);
    EXPECT_GT(toast->opacity(), 0.5);
    EXPECT_LT(toast->opacity(), 1.0);
    clock.scheduler.advance(0.1);
    EXPECT_EQ(toast->opacity(), 1.0);

    guide.handlePad(PadEvent::up); // moving the selection clears the status line: it fades out
    ASSERT_FALSE(guide.toast().has_value());
    clock.scheduler.advance(0.075);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), QStringLiteral("Closing Ico…"));
    EXPECT_LT(toast->opacity(), 0.5);
    clock.scheduler.advance(0.1);
    EXPECT_FALSE(toast->isVisible());
}

} // namespace
