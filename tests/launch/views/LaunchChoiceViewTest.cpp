/*
 * Tests the view that asks whether to resume a PS2 game from its save state or start normally.
 * gameWithState gives the game a state file saved a day ago in pcsx2's state folder and launches
 * it, which leaves a pending launch instead of a start; showChoice builds the view from that
 * pending game. Row 0 resumes and row 1 starts normally, and started() reads the resume flag of
 * the single request the fake launcher received. Table cases go through freshChoice, so each one
 * begins with no requests and no launch in progress.
 */
#include "launch/views/LaunchChoiceView.h"

#include "LaunchViewsFixture.h"
#include "library/LibraryLaunch.h"

#include <QMouseEvent>
#include <QTest>

using namespace quelm;

namespace {

class LaunchChoiceViewTest : public test::LaunchViewsTest {
protected:
    // A PS2 game with a usable save state: the launch asks where to start.
    GameEntry gameWithState(const QString& title = QStringLiteral("Shadow of the Colossus")) {
        launcher.installed[QStringLiteral("ps2")] = test::emulator(QStringLiteral("pcsx2"), QStringLiteral("PCSX2"));
        launcher.stateFolders[QStringLiteral("pcsx2")] = {home(QStringLiteral("States"))};
        GameEntry g = addGame(title, QStringLiteral("ps2"));
        // One day back, which makes savedText read "Saved yesterday".
        g.stateSavedAt = quelm::now().addingSeconds(-86400);
        g.statePath = test::writeFile(home(QStringLiteral("States/") + g.id.toString() + QStringLiteral(".p2s")), "s");
        // addGame appended the game last, so that entry is replaced to give the store the state
        // fields the launch checks.
        QList<GameEntry> games = store->games();
        games.last() = g;
        store->setGames(games);
        store->launches().launch(g);
        EXPECT_TRUE(store->launches().pendingLaunch());
        return g;
    }

    LaunchChoiceView* showChoice(const QSize& size = {1000, 700}) {
        return show(new LaunchChoiceView(*store->launches().pendingLaunch(), store.get(), &artwork, &controller), size);
    }

    // A new question for a new game, with nothing launched yet.
    LaunchChoiceView* freshChoice() {
        launcher.requests.clear();
        launcher.completions.clear();
        // `store` may still be null before the first game is added.
        if (store) store->launches().setLaunching(std::nullopt);
        gameWithState();
        return showChoice();
    }

    // The resume flag of the one launch that was started, or nothing.
    std::optional<bool> started() const {
        // Returns nothing for zero requests and also for more than one, so a double start fails
        // any check expecting true or false.
        if (launcher.requests.size() != 1) return std::nullopt;
        return launcher.requests.first().resume;
    }
};

TEST_F(LaunchChoiceViewTest, KeysMoveWithoutWrappingAndConfirmOrCancel) {
    struct Case {
        const char* name;
        QList<int> keys;
        int choice;
        std::optional<bool> resume; // the launch started, or none
        bool pendingCleared;
    };
    // Down and Right move to row 1 and stop there; Up and Left move to row 0 and stop there.
    // Return and Space confirm the current row, and Escape cancels without starting. Every listed
    // key must be accepted.
    const QList<Case> cases{
        {"Return at once resumes", {Qt::Key_Return}, 0, true, true},
        {"Down then Return starts normally", {Qt::Key_Down, Qt::Key_Return}, 1, false, true},
        {"Down twice stays on the second row", {Qt::Key_Down, Qt::Key_Down}, 1, std::nullopt, false},
        {"Up on the first row stays", {Qt::Key_Up}, 0, std::nullopt, false},
        {"Right acts as Down, Left as Up", {Qt::Key_Right, Qt::Key_Left, Qt::Key_Right}, 1, std::nullopt, false},
        {"Space confirms like Return", {Qt::Key_Down, Qt::Key_Space}, 1, false, true},
        {"Escape cancels", {Qt::Key_Escape}, 0, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchChoiceView* view = freshChoice();
        for (int key : c.keys) {
            press(view, key);
            EXPECT_TRUE(lastKeyAccepted);
        }
        EXPECT_EQ(view->choice(), c.choice);
        EXPECT_EQ(started(), c.resume);
        // pendingCleared is true when the pending launch is gone, whether it was confirmed or
        // cancelled.
        EXPECT_EQ(!store->launches().pendingLaunch(), c.pendingCleared);
    }
}

TEST_F(LaunchChoiceViewTest, OtherKeysGoOnUnhandled) {
    gameWithState();
    LaunchChoiceView* view = showChoice();
    // Unhandled keys are left unaccepted so they can travel on, and the question stays pending.
    for (int key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_F1, Qt::Key_X}) {
        press(view, key);
        EXPECT_FALSE(lastKeyAccepted) << key;
    }
    EXPECT_TRUE(store->launches().pendingLaunch());
}

TEST_F(LaunchChoiceViewTest, PadTableAndNothingReachesTheScreenBeneath) {
    struct Case {
        const char* name;
        QList<PadElement> buttons;
        int choice;
        std::optional<bool> resume;
        bool pendingCleared;
    };
    // On the pad, A confirms, B and Menu cancel, and the d-pad moves the highlight. Other buttons
    // do nothing, and no tap reaches the screen beneath.
    const QList<Case> cases{
        {"A resumes", {PadElement::a}, 0, true, true},
        {"Down then A starts normally", {PadElement::dpadDown, PadElement::a}, 1, false, true},
        {"Right then Left", {PadElement::dpadRight, PadElement::dpadLeft}, 0, std::nullopt, false},
        {"B cancels", {PadElement::b}, 0, std::nullopt, true},
        {"Menu cancels", {PadElement::menu}, 0, std::nullopt, true},
        {"X, Y and the shoulders do nothing",
         {PadElement::x, PadElement::y, PadElement::leftShoulder, PadElement::rightTrigger},
         0,
         std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchChoiceView* view = freshChoice();
        for (PadElement button : c.buttons) tap(button);
        EXPECT_EQ(view->choice(), c.choice);
        EXPECT_EQ(started(), c.resume);
        EXPECT_EQ(!store->launches().pendingLaunch(), c.pendingCleared);
        EXPECT_TRUE(reachedScreen.isEmpty());
        // Each case gets a new host, so the previous view is destroyed first.
        host.reset();
    }
}

TEST_F(LaunchChoiceViewTest, HoverHighlightsAndStaysAndAClickChoosesAtOnce) {
    gameWithState();
    LaunchChoiceView* view = showChoice();
    view->hoverChoice(true, 1);
    EXPECT_EQ(view->choice(), 1);
    // Leaving a row keeps it highlighted rather than falling back to row 0.
    view->hoverChoice(false, 1);
    EXPECT_EQ(view->choice(), 1);
    view->tapChoice(0);
    EXPECT_EQ(started(), true);
    // The controller was given back before the launch began.
    EXPECT_FALSE(controller.overlayHandler);
}

TEST_F(LaunchChoiceViewTest, ABackdropClickCancelsAndTheNextLaunchAsksAgain) {
    const GameEntry g = gameWithState();
    LaunchChoiceView* view = showChoice();
    // A click at (10, 10) lands on the backdrop. It cancels without starting, and launching again
    // asks again.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(store->launches().pendingLaunch());
    EXPECT_EQ(started(), std::nullopt);
    store->launches().launch(*store->game(g.id));
    EXPECT_TRUE(store->launches().pendingLaunch());
}

TEST_F(LaunchChoiceViewTest, RendersEachRowHighlightedAtBothSizes) {
    gameWithState();
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        LaunchChoiceView* view = showChoice(size);
        save(QStringLiteral("launch-choice-resume-%1.png").arg(size.width()));
        // Moving down after the first render makes the second render show row 1 highlighted.
        press(view, Qt::Key_Down);
        save(QStringLiteral("launch-choice-normal-%1.png").arg(size.width()));
    }
    setCurrentLanguage(AppLanguage::german);
    showChoice(QSize(1000, 700));
    save(QStringLiteral("launch-choice-de-1000.png"));
}

TEST_F(LaunchChoiceViewTest, UnknownConsoleWithoutTintIsBlue) {
    gameWithState();
    GameEntry odd = *store->launches().pendingLaunch();
    odd.consoleID = QStringLiteral("zx81");
    LaunchChoiceView* view = show(new LaunchChoiceView(odd, store.get(), nullptr, &controller));
    // A console id without a tint gets Palette::blue() as its accent.
    EXPECT_EQ(view->accent(), Palette::blue());
    EXPECT_EQ(view->savedText(), QStringLiteral("Saved yesterday"));
}

} // namespace
