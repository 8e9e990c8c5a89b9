// Walks through the game pages with the controller alone and with the keyboard alone: a page opened,
// its four tabs and its top row visited, other games reached, the controller test opened and left, and
// a running game quit from its tile.

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/views/BPControllerTest.h"
#include "bigpicture/views/BigPictureView.h"
#include "guide/GuideModelFixture.h"
#include "library/BigPictureSwitch.h"
#include "library/PlaySessions.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

class GamePageWalkTest : public GuideModelTest {
protected:
    // Big Picture is switched on in the app state before each walk builds its view.
    GamePageWalkTest() { applyBigPicture(*appState, true); }
    // The view is released first, before the fixture's stores that its RootStores point into.
    ~GamePageWalkTest() override { view.reset(); }
    // Each of the three rounds waits for background work, runs pending events and then deferred
    // deletes, because one round's work can queue more events or background jobs for the next.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The state is read anew on every call, so each check after an input sees the model as that
    // input left it.
    const BigPictureState& state() const { return view->model().state(); }
    // Gives an empty string while no game page is open.
    QString pageTitle() const {
        return view->model().page().pageGame() ? view->model().page().pageGame()->title.toString() : QString();
    }

    // The walk; `input` gives one button or key, `leaveTest` leaves the controller test its own way.
    void walk(const std::function<void(PadEvent)>& input, const std::function<void()>& leaveTest, bool triggers) {
        // The game started here is the one whose tile is reached and quit at the end of the walk.
        const RunningGame running = playPCSX2(QStringLiteral("Zone of the Enders"));
        for (const char* title : {"Beyond Good & Evil", "Ico", "Okami"})
            library->add(QString::fromUtf8(title), QStringLiteral("ps2"),
                         writeFile(home(QStringLiteral("Games/%1.iso").arg(QString::fromUtf8(title))), "game"));
        apps.frontmost = nullptr;
        view = std::make_unique<BigPictureView>(RootStores{.appState = appState.get(),
                                                           .library = library.get(),
                                                           .controller = controller.get(),
                                                           .artwork = artwork.get(),
                                                           .guide = &guide});
        // The view is built only after the three games are added, so its first layout already
        // holds all four.
        view->resize(1280, 720);
        view->show();
        settle();

        // A opens the first game's page on Play.
        input(PadEvent::confirm);
        // The walk stops here if A opened no page, since every later step works inside one.
        ASSERT_TRUE(state().prelaunch);
        EXPECT_EQ(pageTitle(), u"Beyond Good & Evil");
        // Holds the starting tab and then the tab after each of four shoulder presses, five
        // entries in all; the expected list ends on play again, so the tabs wrap after info.
        QList<BPTab> tabs{state().tab};
        for (int i = 0; i < 4; ++i) {
            input(PadEvent::nextShelf);
            tabs.append(state().tab);
        }
        EXPECT_EQ(tabs, (QList<BPTab>{BPTab::play, BPTab::controller, BPTab::stats, BPTab::info, BPTab::play}));

        // The top row, from the Play chip to the exit chip.
        input(PadEvent::up);
        QList<BPLaunchTop> top{*state().launchTop};
        // Seven presses are made, but a tab is added only when the chip changes, so presses at the
        // end of the row add nothing: the start plus six moves gives the seven chips.
        for (int i = 0; i < 7; ++i) {
            input(PadEvent::right);
            if (top.last() != *state().launchTop) top.append(*state().launchTop);
        }
        EXPECT_EQ(top.size(), 7) << "four tabs, previous, next, exit";
        EXPECT_EQ(top.last(), BPLaunchTop{BPLaunchTop::Kind::exit});
        // One step left from the exit chip lands on the next game's chip.
        input(PadEvent::left);
        input(PadEvent::confirm); // A on the next game's chip
        EXPECT_EQ(pageTitle(), u"Ico");
        input(PadEvent::down);
        // Leaving the top row clears it entirely rather than leaving a chip chosen.
        EXPECT_FALSE(state().launchTop);
        // Only the controller walk passes true here; the keyboard mapping has no key for the
        // triggers.
        if (triggers) {
            input(PadEvent::nextGame);
            EXPECT_EQ(pageTitle(), u"Okami");
            input(PadEvent::prevGame);
            EXPECT_EQ(pageTitle(), u"Ico");
        }

        // The controller test, and out of it.
        input(PadEvent::nextShelf);
        input(PadEvent::confirm);
        ASSERT_TRUE(state().controllerTest);
        ASSERT_TRUE(view->findChild<BPControllerTest*>());
        // A shoulder press while the test is open must leave both the test and the tab as they
        // were.
        input(PadEvent::nextShelf);
        EXPECT_TRUE(state().controllerTest) << "the test drops every pad event";
        EXPECT_EQ(state().tab, BPTab::controller);
        // The controller walk holds both stick clicks, and the keyboard walk presses Escape.
        leaveTest();
        settle();
        EXPECT_FALSE(state().controllerTest);
        EXPECT_TRUE(state().prelaunch);

        // Back to the grid, to the running game's tile, and quit it.
        input(PadEvent::back);
        EXPECT_FALSE(state().prelaunch);
        // At most eight steps right are taken, stopping as soon as the running game is selected.
        for (int i = 0; i < 8 && view->model().selection()->game.id != running.game.id; ++i) input(PadEvent::right);
        ASSERT_EQ(view->model().selection()->game.id, running.game.id);
        // The menu button on a running game's tile asks whether to quit it, holding that game's id
        // until answered.
        input(PadEvent::menu);
        ASSERT_EQ(state().confirmQuitID, running.game.id);
        input(PadEvent::confirm);
        EXPECT_FALSE(state().confirmQuitID);
        EXPECT_TRUE(guide.leaving());
        // Up to 300 steps of 0.01 s on the fake clock, three seconds in all, are allowed for the
        // session to end.
        for (int i = 0; i < 300 && library->sessions().isRunning(running.game.id); ++i) {
            clock.scheduler.advance(0.01);
            settle();
        }
        EXPECT_FALSE(library->sessions().isRunning(running.game.id));
    }

    std::unique_ptr<BigPictureView> view;
};

TEST_F(GamePageWalkTest, WithTheControllerAlone) {
    // The returned number names this pad in every later tap, press and release.
    const int pad = controllers.plugIn(FakeControllerService::xboxPad());
    auto button = [](PadEvent e) {
        switch (e) {
        case PadEvent::right: return PadElement::dpadRight;
        case PadEvent::left: return PadElement::dpadLeft;
        case PadEvent::down: return PadElement::dpadDown;
        case PadEvent::up: return PadElement::dpadUp;
        case PadEvent::confirm: return PadElement::a;
        case PadEvent::back: return PadElement::b;
        case PadEvent::nextShelf: return PadElement::rightShoulder;
        case PadEvent::nextGame: return PadElement::rightTrigger;
        case PadEvent::prevGame: return PadElement::leftTrigger;
        // Any other event, the menu among them, maps to the menu button.
        default: return PadElement::menu;
        }
    };
    walk(
        [&](PadEvent e) {
            controllers.tap(pad, button(e));
            settle();
        },
        [&] {
            // Both stick clicks are held together for 0.05 s on the fake clock before either is
            // let go.
            controllers.press(pad, PadElement::leftStickClick);
            controllers.press(pad, PadElement::rightStickClick);
            clock.scheduler.advance(0.05);
            controllers.release(pad, PadElement::leftStickClick);
            controllers.release(pad, PadElement::rightStickClick);
        },
        true);
}

TEST_F(GamePageWalkTest, WithTheKeyboardAlone) {
    auto keyFor = [](PadEvent e) -> std::pair<int, QString> {
        switch (e) {
        case PadEvent::right: return {Qt::Key_Right, {}};
        case PadEvent::left: return {Qt::Key_Left, {}};
        case PadEvent::down: return {Qt::Key_Down, {}};
        case PadEvent::up: return {Qt::Key_Up, {}};
        // Return, Escape and E carry their text along with the key; the arrow keys carry none.
        case PadEvent::confirm: return {Qt::Key_Return, QStringLiteral("\r")};
        case PadEvent::back: return {Qt::Key_Escape, QStringLiteral("\x1b")};
        case PadEvent::nextShelf: return {Qt::Key_E, QStringLiteral("e")};
        // With no key for nextGame or prevGame they would fall to Menu here, which is why this
        // walk passes false for the triggers.
        default: return {Qt::Key_Menu, {}};
        }
    };
    auto press = [&](int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        // The key goes straight to the view and is handled before settle runs.
        QApplication::sendEvent(view.get(), &event);
        settle();
    };
    walk(
        [&](PadEvent e) {
            const auto [k, text] = keyFor(e);
            press(k, text);
        },
        [&] { press(Qt::Key_Escape, QStringLiteral("\x1b")); }, false);
}

} // namespace
