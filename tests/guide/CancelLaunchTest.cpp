// Calling a launch off: what counts as a launch under way, what is stopped, and the "Launch cancelled"
// capsule.
#include "guide/CancelLaunchAction.h"
#include "guide/GuidePlacement.h"
#include "guide/PlacementFixture.h"
#include "library/EmulatorHooks.h"
#include "library/LibraryLaunch.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class CancelLaunchTest : public PlacementTest {
protected:
    CancelLaunchTest() {
        services.launch = [this](const EmulatorLaunchRequest&, EmulatorLaunchCompletion completion) {
            pending = std::move(completion);
            return std::optional<QString>();
        };
        library->setEmulators(services);
    }
    // Starts launching `title`; its application is not up until `pending` runs.
    GameEntry startLaunch(const QString& title) {
        const QString path = home(QStringLiteral("Games/") + title + QStringLiteral(".iso"));
        writeFile(path, "game");
        GameEntry game = GameEntry::make(title, QStringLiteral("ps2"), path);
        library->setGames({game});
        library->launches().launch(game, false, true);
        return game;
    }
    EmulatorHooks services;
    EmulatorLaunchCompletion pending;
};

TEST_F(CancelLaunchTest, NothingToCancelAnswersFalseAndChangesNothing) {
    const RunningGame game = playPCSX2();
    EXPECT_FALSE(guide.placement().cancelLaunch());
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_TRUE(apps.terminated.isEmpty());
    EXPECT_EQ(appWindows.activations, 0);
    // The controller's B then keeps its other meanings.
    ASSERT_TRUE(controller->onCancelLaunch);
    EXPECT_FALSE(controller->onCancelLaunch());
    EXPECT_TRUE(library->sessions().isRunning(game.game.id));
}

TEST_F(CancelLaunchTest, BeforeTheApplicationExistsTheProgressClosesAndTheLateApplicationIsEnded) {
    const GameEntry game = startLaunch(QStringLiteral("Okami"));
    ASSERT_TRUE(library->launches().launching());
    cancelLaunchAction(&guide, library.get());
    EXPECT_FALSE(library->launches().launching());
    EXPECT_EQ(capsules.last(), QStringLiteral("Launch cancelled"));
    EXPECT_EQ(guide.capsule().hud().icon, QStringLiteral("xmark.circle.fill"));
    EXPECT_FALSE(guide.capsule().hud().busy);
    EXPECT_TRUE(apps.terminated.isEmpty()) << "there is nothing to stop yet";
    run(0.5);
    EXPECT_GE(appWindows.activations, 1) << "the program comes back";

    // The emulator comes up after the cancel: it is ended, not played.
    const RunningApp late = apps.makeApp(QStringLiteral("PCSX2"), QStringLiteral("net.pcsx2.pcsx2"));
    pending(late, false);
    run(0.1);
    EXPECT_EQ(apps.terminated, QList<RunningApp>{late});
    EXPECT_FALSE(library->sessions().isRunning(game.id));

    run(1.8);
    EXPECT_FALSE(guide.capsule().hudVisible()) << "the capsule shows for 1.8 s";
}

TEST_F(CancelLaunchTest, DuringAQuestionTheCapsuleGoesAndTheApplicationIsStopped) {
    const RunningGame game = playPCSX2();
    apps.ignoresTerminate.insert(game.pid());
    guide.placement().placingApp = game.app;
    guide.placement().showLaunchQuestion(game.pid(), QStringLiteral("PCSX2"));
    ASSERT_EQ(guide.placement().launchQuestionPID(), game.pid());
    EXPECT_EQ(guide.capsule().hud().detail, QStringLiteral("B: cancel the launch"));

    EXPECT_TRUE(controller->onCancelLaunch()) << "B is used";
    EXPECT_FALSE(guide.placement().launchQuestionPID());
    EXPECT_FALSE(guide.placement().placingApp);
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Launch cancelled"));
    Background::waitUntilIdle();
    EXPECT_EQ(apps.terminated, QList<RunningApp>{game.app}) << "the polite request";
    EXPECT_EQ(waits.waits(), QList<double>{4.0});
    EXPECT_EQ(forced, QList<RunningApp>{game.app}) << "forced 4 s later";
}

TEST_F(CancelLaunchTest, DuringAQuestionTheHotKeyBringsTheQuestionBackAndPausesNothing) {
    const RunningGame game = playPCSX2();
    const std::uint32_t question =
        windows.addWindow(std::int32_t(game.pid()), QRectF(400, 300, 420, 180), 0, false, true);
    guide.placement().showLaunchQuestion(game.pid(), QStringLiteral("PCSX2"));
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Answer PCSX2's question to start the game"));
    EXPECT_EQ(guide.placement().launchQuestionName(), QStringLiteral("PCSX2"));

    // The player went elsewhere; the chord brings the question back in front with the keyboard, and
    // the emulator that waits for its answer is not stopped.
    windows.operations.clear();
    guide.hotKeyPressed();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(pause.sent().isEmpty());
    EXPECT_TRUE(windows.operations.contains(QStringLiteral("raise %1").arg(question)))
        << windows.operations.join(u", ").toStdString();
    EXPECT_TRUE(windows.operations.contains(QStringLiteral("focus %1").arg(question)));
    EXPECT_EQ(guide.placement().launchQuestionPID(), game.pid());

    // Once it is answered, the chord opens the guide again.
    guide.placement().endLaunchQuestion(game.pid(), std::nullopt, game.app);
    EXPECT_TRUE(guide.placement().launchQuestionName().isEmpty());
    guide.hotKeyPressed();
    EXPECT_TRUE(panelShown());
}

// A question the emulator asks while its game is being closed is a question to quit: its capsule says
// so, offers no "B: cancel the launch", and B then cancels nothing. Closed from its window's close
// button while it runs, while the guide is open over it, or after the question was handed over as a
// start-up question.
TEST_F(CancelLaunchTest, AQuestionAskedWhileTheGameIsClosedIsAQuestionToQuit) {
    enum class Close { never, beforeTheQuestion, underTheGuide, afterTheQuestion };
    const struct {
        const char* name;
        Close close;
    } cases[] = {
        {"a start-up question", Close::never},
        {"the window closed while the game runs", Close::beforeTheQuestion},
        {"the window closed under the guide", Close::underTheGuide},
        {"the window closed while a start-up question shows", Close::afterTheQuestion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunningGame game = play(QString::fromLatin1(c.name), QStringLiteral("org.DolphinEmu.dolphin-emu"),
                                      QStringLiteral("Dolphin"), QStringLiteral("gc"));
        const std::int32_t pid = std::int32_t(game.pid());
        // The placement watches the game's windows from its first one on.
        guide.placement().placingApp = game.app;
        guide.placement().watchCloseRequests(pid);
        if (c.close == Close::underTheGuide) {
            chord();
            ASSERT_TRUE(panelShown());
        }
        if (c.close == Close::beforeTheQuestion || c.close == Close::underTheGuide) windows.requestClose(pid);
        clock.scheduler.advance(0.5); // a game paused under the guide runs again to close
        guide.placement().showLaunchQuestion(game.pid(), QStringLiteral("Dolphin"));
        if (c.close == Close::afterTheQuestion) windows.requestClose(pid);

        const bool quitting = c.close != Close::never;
        EXPECT_EQ(guide.placement().launchQuestionAbout(), quitting ? GuidePlacement::QuestionAbout::quitting
                                                                    : GuidePlacement::QuestionAbout::starting);
        ASSERT_TRUE(guide.capsule().hudVisible());
        EXPECT_EQ(guide.capsule().hud().text, quitting ? QStringLiteral("Answer Dolphin's question to finish quitting")
                                                       : QStringLiteral("Answer Dolphin's question to start the game"));
        EXPECT_EQ(guide.capsule().hud().detail,
                  quitting ? std::nullopt : std::optional<QString>(QStringLiteral("B: cancel the launch")));
        EXPECT_EQ(guide.placement().cancelLaunch(), !quitting) << "B cancels a launch only";
        settleBackground();
        EXPECT_EQ(apps.terminated.contains(game.app), !quitting);

        guide.placement().endLaunchQuestion(game.pid(), std::nullopt, game.app);
        guide.placement().stopWatchingCloseRequests(pid);
        EXPECT_TRUE(windows.closeObservers.empty() || c.close == Close::underTheGuide);
        guide.hideMenu();
        apps.end(game.app);
        run(0.5);
    }
}

// While the guide quits a game, the question its emulator asks is the quit's to answer or hand over:
// the placement's watch leaves it be.
TEST_F(CancelLaunchTest, TheGuidesQuitKeepsItsGamesQuestionToItself) {
    const RunningGame game = playPCSX2();
    EXPECT_FALSE(guide.placement().quitByGuide(game.pid()));
    guide.quitting().quitGame(game.game.id);
    EXPECT_TRUE(guide.placement().quitByGuide(game.pid()));
}

TEST_F(CancelLaunchTest, ARunningRPCS3IsKilledAtOnceAndOpenEmuHasItsWindowsClosedFirst) {
    const RunningGame rpcs3 = play(QStringLiteral("Demon's Souls"), QStringLiteral("net.rpcs3.rpcs3"),
                                   QStringLiteral("RPCS3"), QStringLiteral("ps3"));
    guide.placement().placingApp = rpcs3.app;
    guide.placement().showCurtain(QRectF(0, 0, 1920, 1080));
    EXPECT_TRUE(guide.placement().cancelLaunch());
    EXPECT_EQ(forced, QList<RunningApp>{rpcs3.app});
    Background::waitUntilIdle();
    EXPECT_TRUE(waits.waits().isEmpty()) << "gone before the 4 s check: nothing is awaited";
    run(0.5);
    EXPECT_EQ(curtainCalls.last(), QStringLiteral("out"));

    const RunningGame openEmu = play(QStringLiteral("Mario"), QStringLiteral("org.openemu.OpenEmu"),
                                     QStringLiteral("OpenEmu"), QStringLiteral("snes"));
    apps.ignoresTerminate.insert(openEmu.pid());
    guide.placement().placingApp = openEmu.app;
    guide.placement().showCurtain(QRectF(0, 0, 1920, 1080));
    EXPECT_TRUE(guide.placement().cancelLaunch());
    Background::waitUntilIdle();
    EXPECT_EQ(windows.operations.filter(QStringLiteral("close ")).size(), 1);
    EXPECT_EQ(waits.waits(), (QList<double>{1.0, 4.0}));
    EXPECT_EQ(apps.terminated.last(), openEmu.app);
}

} // namespace
