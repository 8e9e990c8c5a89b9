// The guide panel over a game: rendered for a look, driven by the keyboard and the mouse.

#include "guide/views/GuidePanelWindow.h"
#include "guide/GuideModelFixture.h"
#include "guide/GuidePagePresses.h"
#include "guide/views/OverGame.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace quelm;
using namespace quelm::test;

namespace {

class GuidePanelWindowTest : public GuideModelTest {
protected:
    // Every test starts with one 1280×800 display that the screens and the window list agree on.
    // The guide builds its panels with guidePanelFactory, so guide.panel() can be cast to a
    // GuidePanelWindow.
    GuidePanelWindowTest() {
        windows.displays = {QRectF(0, 0, 1280, 800)};
        screens.setScreens(windows.displays);
        guide.setPanelFactory(guidePanelFactory());
    }

    // Starts ico, sizes the first listed window to cover the display, then presses the chord so
    // the guide opens its panel. The result is null if the panel is some other type, which is why
    // the first test asserts it first.
    GuidePanelWindow* open() {
        ico = playPCSX2(QStringLiteral("Ico"));
        windows.window(windows.windows.first().number)->bounds = QRectF(0, 0, 1280, 800);
        chord();
        return dynamic_cast<GuidePanelWindow*>(guide.panel());
    }

    // Kept so a test can check, after resuming, that this game's pid has left the pause list.
    RunningGame ico;
};

// The panel must take the game window's full 1280×800, stay on top without a frame, and list eight
// rows. Row 1 is read aloud as "Save state, Quick slot 1".
TEST_F(GuidePanelWindowTest, CoversTheGamesScreenWithTheMenuAndTheFocus) {
    GuidePanelWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1280, 800));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_EQ(window->menu()->rows()->model()->rowCount(), 8);
    EXPECT_EQ(window->menu()->rows()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Save state, Quick slot 1"));
    saveOverGame(*window, QStringLiteral("guide-panel-menu.png"));

    guide.handlePad(PadEvent::down);
    guide.setSelection(7);
    // Confirming the last row asks for a second press, and row 7's text becomes that prompt
    // instead of quitting.
    guide.handlePad(PadEvent::confirm); // "Press A again to quit"
    EXPECT_EQ(window->menu()->rows()->model()->index(7, 0).data(Qt::DisplayRole).toString(),
              QStringLiteral("Press A again to quit"));
    saveOverGame(*window, QStringLiteral("guide-panel-confirm-quit.png"));
}

TEST_F(GuidePanelWindowTest, ShowsTheStatusLine) {
    GuidePanelWindow* window = open();
    guide.setSelection(1);
    // Access is not trusted here. The second game, started after ico, gets the guide after
    // resuming, waiting a second and pressing the chord. Its save-state toast then shows in the
    // status line.
    ax.trusted = false;
    RunningGame cemu = play(QStringLiteral("Zelda"), QStringLiteral("info.cemu.Cemu"), QStringLiteral("Cemu"));
    guide.activate(GuideItem::resume);
    clock.scheduler.advance(1);
    chord();
    guide.activate(GuideItem::saveState);
    EXPECT_EQ(guide.toastText(), QStringLiteral("Cemu has no save states Quelm can reach."));
    saveOverGame(*window, QStringLiteral("guide-panel-status.png"));
}

TEST_F(GuidePanelWindowTest, ArrowsReturnAndEscapeGoToTheGuide) {
    GuidePanelWindow* window = open();
    GuideMenuView* menu = window->menu();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(guide.selection(), 2);
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(guide.selection(), 1);
    QTest::keyClick(menu, Qt::Key_Left);
    QTest::keyClick(menu, Qt::Key_A);
    EXPECT_EQ(guide.selection(), 1);
    guide.setSelection(4);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(guide.page(), GuidePage::info);
    // Besides the event-loop turns, the clock moves by kGlance so the next key comes after the
    // page has been on screen that long.
    for (int i = 0; i < 2; ++i) QApplication::processEvents(); // a key acts once its page is drawn and seen
    clock.scheduler.advance(GuidePagePresses::kGlance);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(guide.page(), GuidePage::menu);
    for (int i = 0; i < 2; ++i) QApplication::processEvents();
    clock.scheduler.advance(GuidePagePresses::kGlance);
    QTest::keyClick(menu, Qt::Key_Escape); // resumes
    // 0.2 s after the last Escape, the panel must be hidden and ico resumed.
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
}

TEST_F(GuidePanelWindowTest, AClickOnARowRunsItAndOnTheBackdropResumes) {
    GuidePanelWindow* window = open();
    GuideItemList* rows = window->menu()->rows();
    // The click lands at the centre of row 4's rectangle in the list's viewport, so it hits that
    // row as a user's click would.
    const QRect infoRow = rows->visualRect(rows->model()->index(4, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, infoRow.center());
    EXPECT_EQ(guide.page(), GuidePage::info);
    // A point far from the menu counts as the backdrop; clicking it resumes and hides the panel.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1200, 400));
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(window->isVisible());
}

// With no compositor the render shows the captured screen. After reopening with the compositor
// back, the same window no longer paints the capture, so the choice is made again at each opening.
TEST_F(GuidePanelWindowTest, WithoutACompositorItPaintsWhatTheScreenShowed) {
    windows.compositor = false;
    GuidePanelWindow* window = open();
    saveOverGame(*window, QStringLiteral("guide-panel-no-compositor.png"));
    windows.compositor = true;
    guide.activate(GuideItem::resume);
    clock.scheduler.advance(1);
    chord();
    EXPECT_FALSE(window->paintsCapture());
}

} // namespace
