// The guide panel's side panel at 1920 x 1080: the menu page (rows, status row, cover column with its
// statistics, hints), the info, settings and controller pages, the accent of a game without tint or
// console, the clock and the statistics on their timers, the eased selection and status row, hovering
// and the keys.

#include "emulators/views/ControllerGuideCard.h"
#include "emulators/views/GameSettingsView.h"
#include "guide/GuideModelFixture.h"
#include "guide/GuidePause.h"
#include "guide/GuideQuit.h"
#include "guide/views/GuideHudView.h"
#include "guide/views/GuidePages.h"
#include "guide/views/GuidePanelWindow.h"
#include "guide/views/OverGame.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/UserDefaults.h"
#include "support/QStringPrinter.h"
#include "support/ScopedFoundEmulators.h"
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
#include <QTest>

using namespace quelm;
using namespace quelm::test;

namespace {

class GuideMenuViewTest : public GuideModelTest {
protected:
    GuideMenuViewTest() {
        Motion::setEnabled(false);
        guide.setPanelFactory(guidePanelFactory());
    }
    ~GuideMenuViewTest() override { Motion::setEnabled(true); }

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
        controller.noteKeyboardInput();
        guide.showHUD(launch, ico.pid());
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
        guide.hideHUD();
    }
    setCurrentLanguage(AppLanguage::english);
}

// The shortest screens the guide opens on: the cover shrinks so that the title, the console row and
// the tiles keep their room under it.
class GuideMenuOnShortScreensTest : public GuideMenuViewTest, public testing::WithParamInterface<QSize> {};

INSTANTIATE_TEST_SUITE_P(Sizes, GuideMenuOnShortScreensTest, testing::Values(QSize(1280, 720), QSize(1024, 700)),
                         [](const testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_P(GuideMenuOnShortScreensTest, EveryPageFitsAndTheCoverLeavesTheTitleAndTilesAlone) {
    const QSize size = GetParam();
    windows.displays = {QRectF(QPointF(0, 0), size)};
    screens.setScreens(windows.displays);
    RunningGame ico = playPCSX2(QStringLiteral("Ico: a title long enough to take two lines in the guide"));
    windows.windows.first().bounds = QRectF(QPointF(0, 0), size);
    GuidePanelWindow* window = openOver(ico);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->geometry(), QRect(QPoint(0, 0), size));
    GuideMenuView* menu = window->menu();
    const auto rectIn = [&](const QWidget* w) { return QRect(w->mapTo(menu, QPoint(0, 0)), w->size()); };
    for (const GuidePage page : {GuidePage::menu, GuidePage::info, GuidePage::settings, GuidePage::controller}) {
        guide.setPage(page);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        SCOPED_TRACE(int(page));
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
        saveOverGame(*window,
                     QStringLiteral("guide-page-%1-%2x%3.png").arg(int(page)).arg(size.width()).arg(size.height()));
    }
    // Rows that do not all fit scroll with the selection: each one is whole in sight when selected.
    guide.setPage(GuidePage::menu);
    GuideItemList* rows = menu->rows();
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        guide.setSelection(row);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_TRUE(rows->viewport()->rect().contains(rows->visualRect(rows->model()->index(row, 0)))) << row;
    }
}

TEST_F(GuideMenuViewTest, AQuitShowsItsStatusRowWithARunningCounter) {
    const int pad = controllers.plugIn(FakeControllerService::xboxPad());
    RunningGame ico = playPCSX2(QStringLiteral("Ico"));
    GuidePanelWindow* window = openOver(ico);
    guide.setSelection(7);
    guide.handlePad(PadEvent::confirm);
    controllers.press(pad, PadElement::a); // the second A, held: the quit waits for its release
    ASSERT_TRUE(guide.quitting().quitStarted().has_value());
    GuideToastRow* toast = window->menu()->toastRow();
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
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(guide.page(), GuidePage::menu);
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
    guide.showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    chord(); // on the banner: the controller page, the game paused
    auto* window = dynamic_cast<GuidePanelWindow*>(guide.panel());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(guide.page(), GuidePage::controller);
    auto* page = dynamic_cast<GuideControllerPage*>(window->menu()->pageWidget(GuidePage::controller));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(window->menu()->coverShown());
    ASSERT_NE(page->card(), nullptr);
    EXPECT_FALSE(page->card()->empty());
    EXPECT_TRUE(page->card()->large());
    EXPECT_EQ(window->menu()->hintTexts(),
              (QStringList{QStringLiteral("It works now"), QStringLiteral("Open the emulator's settings"),
                           QStringLiteral("Back"), QStringLiteral("Close menu")}));
    saveOverGame(*window, QStringLiteral("guide-controller-page.png"));

    page->worksButton()->click();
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
    const struct {
        const char* title;
        const char* bundle;
        const char* app;
        const char* console;
    } games[] = {
        {"Metroid Prime", "org.dolphin-emu.dolphin", "Dolphin", "gc"},
        {"Ico", "net.pcsx2.pcsx2", "PCSX2", "ps2"},
        {"Celeste", nullptr, "Celeste", "switch"},
    };
    for (AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const auto& g : games) {
            RunningGame game =
                play(QString::fromUtf8(g.title), g.bundle ? std::optional(QString::fromLatin1(g.bundle)) : std::nullopt,
                     QString::fromLatin1(g.app), QString::fromLatin1(g.console));
            GuidePanelWindow* window = openOver(game);
            ASSERT_NE(window, nullptr);
            GuideSettingsPage* page = openSettings(guide, *window);
            ASSERT_NE(page, nullptr);
            QApplication::processEvents();
            const QStringList problems = screenProblems(*page);
            EXPECT_TRUE(problems.isEmpty()) << g.console << " " << rawValue(language).toStdString() << ":\n  "
                                            << problems.join(QStringLiteral("\n  ")).toStdString();
            saveOverGame(
                *window,
                QStringLiteral("guide-settings-%1-%2.png").arg(QString::fromLatin1(g.console), rawValue(language)));
            guide.handlePad(PadEvent::back);
            chord(); // closes the guide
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
    EXPECT_TRUE(window->menu()->toastRow()->isVisible());
    EXPECT_EQ(guide.toastText(), QStringLiteral("Closing Celeste…"));
}

TEST_F(GuideMenuViewTest, TheSelectionAndTheStatusRowEaseInAndOut) {
    Motion::setEnabled(true);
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
    GuideToastRow* toast = window->menu()->toastRow();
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
    Motion::setEnabled(false);
}

} // namespace
