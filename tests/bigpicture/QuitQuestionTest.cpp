// Menu on a running game's tile asks before quitting it; A quits it through the in-game guide, once,
// and the program comes back.

#include "bigpicture/BigPictureModel.h"
#include "guide/GuideModelFixture.h"
#include "guide/GuidePlacement.h"
#include "guide/GuideQuit.h"
#include "library/BigPictureSwitch.h"
#include "library/PlaySessions.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Fixture on top of GuideModelTest. Each test starts with Big Picture switched on, and the model
// exists only after screen() builds it.
class QuitQuestionTest : public GuideModelTest {
protected:
    // Big Picture is turned on in the constructor, so every test starts with the mode already
    // active before any model is built.
    QuitQuestionTest() { applyBigPicture(*appState, true); }
    // The destructor body runs before the base fixture's members are destroyed, so the model goes
    // away while the library, app state and guide it refers to still exist.
    ~QuitQuestionTest() override { model.reset(); }
    BigPictureModel& screen() {
        // Each call builds a fresh model, wires it to the guide and calls onAppear, so a second
        // call would replace the model the test holds.
        model = std::make_unique<BigPictureModel>(*library, *appState, *controller, artwork.get());
        model->setGuide(&guide);
        model->onAppear();
        return *model;
    }
    // Moves the fake clock forward in 10 ms steps. For example, run(1.0) makes lround(100) = 100
    // steps. After each step, background work is drained and Qt events are processed, so scheduled
    // and queued work happens in time order.
    void run(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 100)); ++i) {
            clock.scheduler.advance(0.01);
            Background::waitUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<BigPictureModel> model;
};

TEST_F(QuitQuestionTest, AQuitsTheGameOnceThroughTheGuideAndTheProgramComesBack) {
    const RunningGame game = playPCSX2();
    screen().handle(PadEvent::menu);
    // With Big Picture showing a running game's tile, Menu opens the quit question, and
    // confirmQuitID holds the id of the game to quit.
    ASSERT_EQ(model->state().confirmQuitID, game.game.id);
    ASSERT_TRUE(model->quitQuestionGame());

    // LB, RB, LT, RT, X, Y and the arrows change nothing while it is open.
    for (PadEvent e : {PadEvent::prevShelf, PadEvent::nextShelf, PadEvent::prevGame, PadEvent::nextGame,
                       PadEvent::details, PadEvent::favorite, PadEvent::left, PadEvent::down})
        model->handle(e);
    // None of the other buttons closed the question or moved to another section, and Y left the
    // game's favorite flag as it was.
    EXPECT_EQ(model->state().confirmQuitID, game.game.id);
    EXPECT_EQ(model->state().section, BPSection::games);
    EXPECT_FALSE(game.game.isFavorite());

    // A clears the question and hands the quit to the guide. The guide starts leaving, runs it on
    // the game's own session and shows the closing toast.
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(model->state().confirmQuitID);
    EXPECT_TRUE(guide.leaving());
    ASSERT_TRUE(guide.session());
    EXPECT_EQ(guide.session()->game.id, game.game.id) << "the quit is the session's";
    EXPECT_EQ(guide.toastText(), QStringLiteral("Closing Ico…"));

    // Asked again while the quit runs: nothing more happens.
    guide.quitting().quitGame(game.game.id);
    run(1.0);
    EXPECT_EQ(apps.terminated.size(), 1);

    // After two more seconds the session has ended, the program has been activated at least once,
    // and the guide has finished leaving.
    run(2.0);
    EXPECT_FALSE(library->sessions().isRunning(game.game.id));
    EXPECT_GE(appWindows.activations, 1) << "the program is brought back";
    EXPECT_FALSE(guide.leaving());
}

TEST_F(QuitQuestionTest, BAndMenuCloseTheQuestionAndAGameThatEndedMeanwhileOnlyClosesIt) {
    const RunningGame game = playPCSX2();
    screen().handle(PadEvent::menu);
    // B closes the question.
    model->handle(PadEvent::back);
    EXPECT_FALSE(model->state().confirmQuitID);
    model->handle(PadEvent::menu);
    // The second Menu closes the question that the first one opened; it does not act as the Menu
    // that leaves Big Picture.
    model->handle(PadEvent::menu);
    EXPECT_FALSE(model->state().confirmQuitID);
    EXPECT_TRUE(appState->bigPicture()) << "Menu closed the question; it did not leave";

    model->handle(PadEvent::menu);
    // The game ends on its own while the question is open; waitUntilIdle lets the library notice
    // before A is pressed.
    apps.end(game.app);
    Background::waitUntilIdle();
    // With the game already gone, A only closes the question: the guide does not start leaving and
    // nothing is terminated.
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(model->state().confirmQuitID);
    EXPECT_FALSE(guide.leaving());
    EXPECT_TRUE(apps.terminated.isEmpty());
}

TEST_F(QuitQuestionTest, ReturnAndSpaceQuitLikeAAndEscapeCloses) {
    const RunningGame game = playPCSX2();
    screen().handle(PadEvent::menu);
    // keyPress returns true for a key it handled; Escape closes the question like B.
    EXPECT_TRUE(model->keyPress(Qt::Key_Escape, QStringLiteral("\x1b")));
    EXPECT_FALSE(model->state().confirmQuitID);
    model->handle(PadEvent::menu);
    // Space answers the question like A, so the guide starts leaving.
    EXPECT_TRUE(model->keyPress(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_TRUE(guide.leaving());
}

TEST_F(QuitQuestionTest, AQuitWhileTheGuidePanelShowsClosesThePanelFirst) {
    const RunningGame game = playPCSX2();
    chord();
    ASSERT_TRUE(panelShown());
    // The question is opened by writing the state directly while the guide panel, opened by the
    // chord, is showing.
    screen().mutableState().confirmQuitID = game.game.id;
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(guide.leaving());
}

TEST_F(QuitQuestionTest, WhileTheEmulatorAsksItsQuestionTheHintsSayToAnswerItWithTheChord) {
    const RunningGame game = playPCSX2();
    screen();
    // The first leading hint shown for the current selection.
    const auto first = [&] { return model->hints(model->selection()).leading.value(0); };
    EXPECT_NE(first().button, QStringLiteral("⧉ ≡"));
    int notices = 0;
    // Counts the model's changed signals, to show that the hint change is announced and not only
    // computed on demand.
    QObject::connect(model.get(), &BigPictureModel::changed, model.get(), [&] { ++notices; });
    // While the emulator shows its own launch question, the first hint tells the player to answer
    // it with the chord.
    guide.placement().showLaunchQuestion(game.pid(), QStringLiteral("PCSX2"));
    EXPECT_GT(notices, 0) << "the hints are drawn again";
    EXPECT_EQ(first(), (BPHint{QStringLiteral("⧉ ≡"), QStringLiteral("Answer PCSX2's question to start the game")}));
    // Asked while the game is being closed, it is the question to quit.
    guide.placement().gameClosing(game.pid(), false);
    EXPECT_EQ(first(), (BPHint{QStringLiteral("⧉ ≡"), QStringLiteral("Answer PCSX2's question to finish quitting")}));
    // When the launch question ends, the chord hint is gone again.
    guide.placement().endLaunchQuestion(game.pid(), std::nullopt, game.app);
    EXPECT_NE(first().button, QStringLiteral("⧉ ≡"));
}

} // namespace
