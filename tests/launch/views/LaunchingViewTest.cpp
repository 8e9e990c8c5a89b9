/*
 * Tests the progress screen shown while an emulator opens a PS2 game. startGame installs PCSX2 in
 * the fake launcher and launches a game, which leaves a launching state in the store; showProgress
 * places a LaunchingView for that game in a host. answerLaunch lets the fake launch complete,
 * which turns the state to loading. The view reads the launching state and the virtual clock,
 * holds the controller while shown, and hides or cancels through pad X and B or its two buttons.
 */
#include "launch/views/LaunchingView.h"

#include "LaunchViewsFixture.h"
#include "launch/views/LaunchChoiceView.h"
#include "library/LibraryLaunch.h"

#include <QAbstractButton>
#include <QTest>

using namespace quelm;

namespace {

class LaunchingViewTest : public test::LaunchViewsTest {
protected:
    GameEntry startGame(const QString& title = QStringLiteral("Gran Turismo 4")) {
        launcher.installed[QStringLiteral("ps2")] = test::emulator(QStringLiteral("pcsx2"), QStringLiteral("PCSX2"));
        GameEntry g = addGame(title, QStringLiteral("ps2"));
        store->launches().launch(g);
        EXPECT_TRUE(store->launches().launching());
        return g;
    }
    // The launch published anew, begun now.
    void restart(const GameEntry& g) {
        // Builds the launching state from scratch with the engine "PCSX2", so timed renders count
        // from the current virtual time rather than from the first launch.
        LibraryLaunch::Launching launching;
        launching.gameID = g.id;
        launching.start = quelm::now();
        launching.engine = QStringLiteral("PCSX2");
        store->launches().setLaunching(launching);
    }
    LaunchingView* showProgress(const GameEntry& g, const QSize& size = {1000, 700}) {
        return show(new LaunchingView(g, store.get(), &artwork, &controller, nullptr), size);
    }
};

TEST_F(LaunchingViewTest, TheStatusLineFollowsTheLaunch) {
    const GameEntry g = startGame();
    LaunchingView* view = showProgress(g);
    EXPECT_EQ(view->statusText(), QStringLiteral("Opening PCSX2…"));
    answerLaunch(); // the emulator was opened and now loads the game
    ASSERT_TRUE(store->launches().launching());
    EXPECT_TRUE(store->launches().launching()->loading);
    EXPECT_EQ(view->statusText(), QStringLiteral("Loading the game…"));
}

TEST_F(LaunchingViewTest, TheNoteComesOnlyAfterTwelveFullSeconds) {
    const GameEntry g = startGame();
    LaunchingView* view = showProgress(g);
    // At exactly 12.0 s the note stays hidden; 0.05 s later it shows, once a redraw reads the
    // clock.
    clock.scheduler.advance(12.0);
    settle();
    EXPECT_FALSE(view->noteShown());
    clock.scheduler.advance(0.05);
    view->update();
    settle();
    QApplication::processEvents();
    // Each frame reads the clock; a redraw of the launch state counts as one.
    Q_EMIT store->launches().launchingChanged();
    EXPECT_TRUE(view->noteShown());
}

TEST_F(LaunchingViewTest, XHidesTheScreenAndTheLaunchGoesOn) {
    const GameEntry g = startGame();
    showProgress(g);
    // X clears the launching state and releases the controller, yet the fake launch can still
    // complete, and the game then appears among the running sessions.
    tap(PadElement::x);
    EXPECT_FALSE(store->launches().launching());
    EXPECT_FALSE(controller.overlayHandler);
    answerLaunch();
    EXPECT_TRUE(store->sessions().running().contains(g.id)); // the game still started
}

TEST_F(LaunchingViewTest, BCancelsThroughTheGuidesHookAndOtherButtonsDoNothing) {
    const GameEntry g = startGame();
    LaunchingView* view = showProgress(g);
    for (PadElement button : {PadElement::a, PadElement::y, PadElement::menu, PadElement::leftShoulder}) tap(button);
    EXPECT_TRUE(store->launches().launching());
    EXPECT_TRUE(reachedScreen.isEmpty());
    // Without a launch to cancel the guide's hook lets B through, and the view ignores it.
    controller.onCancelLaunch = [] { return false; };
    tap(PadElement::b);
    EXPECT_TRUE(store->launches().launching());
    controller.onCancelLaunch = [this] {
        store->launches().cancelLaunch();
        return true;
    };
    tap(PadElement::b);
    EXPECT_FALSE(store->launches().launching());
    Q_UNUSED(view);
}

TEST_F(LaunchingViewTest, TheButtonsCancelAndHide) {
    const GameEntry g = startGame();
    LaunchingView* view = showProgress(g);
    auto* cancel = view->findChild<QAbstractButton*>(QStringLiteral("cancelLaunch"));
    auto* hide = view->findChild<QAbstractButton*>(QStringLiteral("hideLaunch"));
    ASSERT_TRUE(cancel && hide);
    // Read as what they do, the pad's button after.
    EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Cancel the launch"));
    EXPECT_EQ(cancel->accessibleDescription(), QStringLiteral("B"));
    EXPECT_EQ(hide->accessibleName(), QStringLiteral("Hide"));
    EXPECT_EQ(hide->accessibleDescription(), QStringLiteral("X"));
    // The view never takes keyboard focus; it is driven by the pad and by clicks.
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    cancel->click();
    EXPECT_FALSE(store->launches().launching());
    // The one request was made when the game was launched; cancelling adds no further request.
    EXPECT_TRUE(launcher.requests.size() == 1);
}

TEST_F(LaunchingViewTest, TheProgressKeepsTheControllerAfterTheChoiceLeaves) {
    launcher.installed[QStringLiteral("ps2")] = test::emulator(QStringLiteral("pcsx2"), QStringLiteral("PCSX2"));
    launcher.stateFolders[QStringLiteral("pcsx2")] = {home(QStringLiteral("States"))};
    GameEntry g = addGame(QStringLiteral("Okami"), QStringLiteral("ps2"));
    g.stateSavedAt = quelm::now();
    g.statePath = test::writeFile(home(QStringLiteral("States/okami.p2s")), "s");
    store->setGames({g});
    store->launches().launch(g);
    ASSERT_TRUE(store->launches().pendingLaunch());
    auto* choice = show(new LaunchChoiceView(g, store.get(), &artwork, &controller));
    tap(PadElement::dpadDown);
    // Down then A picks row 1, so the request's resume flag is false.
    tap(PadElement::a); // starts normally: the progress appears while the choice fades out
    ASSERT_TRUE(store->launches().launching());
    auto* progress = new LaunchingView(g, store.get(), &artwork, &controller, nullptr, host.get());
    progress->setGeometry(host->rect());
    progress->show();
    // Deleting the choice after the progress was built must not release the handler the progress
    // now holds, which the next check confirms.
    delete choice; // the choice goes away after the progress took the controller
    ASSERT_TRUE(controller.overlayHandler);
    tap(PadElement::a); // swallowed by the progress: nothing reaches the screen beneath
    EXPECT_TRUE(reachedScreen.isEmpty());
    tap(PadElement::x);
    EXPECT_FALSE(store->launches().launching());
    EXPECT_FALSE(launcher.requests.first().resume);
}

// At five and thirteen seconds (the note shows), at the smallest and a large window, in English and
// German.
TEST_F(LaunchingViewTest, RendersAtFiveAndThirteenSeconds) {
    const GameEntry g = startGame(QStringLiteral("Ratchet & Clank: Going Commando"));
    artwork.loadCover(g);
    settle();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
            // The file suffix pairs the width with the language's raw value, for example "1920-"
            // followed by that value.
            const QString look = QStringLiteral("%1-%2").arg(size.width()).arg(rawValue(language));
            restart(g);
            showProgress(g, size);
            clock.scheduler.advance(5.3);
            Q_EMIT store->launches().launchingChanged();
            save(QStringLiteral("launching-5s-%1.png").arg(look));
            // 5.3 s plus 8 s gives 13.3 s, past the twelve seconds after which the note shows.
            clock.scheduler.advance(8);
            Q_EMIT store->launches().launchingChanged();
            save(QStringLiteral("launching-13s-%1.png").arg(look));
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(LaunchingViewTest, TheBarIsAStraightFunctionOfTime) {
    const GameEntry g = startGame();
    LaunchingView* view = showProgress(g);
    auto* bar = view->findChild<LoadingBar*>();
    ASSERT_TRUE(bar);
    for (double t : {0.0, 0.7, 1.4}) {
        bar->setTime(t);
        // The bar is rendered alone on black, so the centre pixel reflects only the bar.
        QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        bar->render(&image);
        const int mid = bar->height() / 2;
        // At 0.7 s the segment is centred: its middle is the brightest point; at 0 and 1.4 s only the track shows.
        const QColor centre = image.pixelColor(bar->width() / 2, mid);
        // The threshold is checked at the middle column of the middle row.
        if (t == 0.7)
            EXPECT_GT(centre.lightness(), 60) << t;
        else
            EXPECT_LT(centre.lightness(), 40) << t;
    }
}

} // namespace
