// Quitting a game: the polite request, the confirm press, the question handed to the user, the forced
// end and the late checks, on the manual clock with fake applications, windows and accessibility.
#include "emulators/Emulators.h"
#include "guide/GuideQuit.h"
#include "guide/PlacementFixture.h"
#include "guide/PlacementLog.h"
#include "library/EmulatorHooks.h"
#include "library/PlaySessions.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class QuitTest : public PlacementTest {
protected:
    QuitTest() {
        // Each forced end is recorded with its virtual time since start and then ends the
        // application.
        killer.terminate = [this](const RunningApp& app) {
            kills.append({app, elapsed()});
            apps.end(app);
        };
    }
    // Virtual time since the test's start.
    double elapsed() const { return clock.scheduler.now().secondsSince(start); }
    // Starts quitting `game` once its launch hints are over; `finished` counts the completion. Times
    // are counted from here.
    void quit(const RunningGame& game) {
        // Time runs 12.5 s first, and start is reset here so that every later time counts from the
        // quit call.
        run(12.5);
        start = clock.scheduler.now();
        guide.quitting().quit(game.app, game.game, [this] { ++finished; });
    }
    // A dialog window of the game's process in the accessibility tree, with a button titled `button`.
    std::shared_ptr<FakeAXElement> showDialog(const RunningGame& game, const QString& button) {
        // The dialog is an AXWindow with the AXDialog subrole, holding one button; it replaces the
        // app's whole window list.
        auto dialog = FakeAXElement::make(QStringLiteral("AXWindow"))
                          ->set(QStringLiteral("AXSubrole"), QStringLiteral("AXDialog"));
        auto press = FakeAXElement::make(QStringLiteral("AXButton"), button);
        dialog->add(press);
        ax.app(std::int32_t(game.pid()))->set(QStringLiteral("AXWindows"), QList<AXElementPtr>{dialog});
        return press;
    }

    // This value is replaced in quit(); until then it is the construction time.
    Date start = clock.scheduler.now();
    struct Kill {
        RunningApp app;
        double at;
    };
    QList<Kill> kills;
    int finished = 0;
};

TEST_F(QuitTest, RPCS3IsKilledAtOnceAndTheSessionCloses) {
    const RunningGame game = play(QStringLiteral("Demon's Souls"), QStringLiteral("net.rpcs3.rpcs3"),
                                  QStringLiteral("RPCS3"), QStringLiteral("ps3"));
    quit(game);
    EXPECT_EQ(guide.toastText(), QStringLiteral("Closing Demon's Souls…"));
    EXPECT_TRUE(guide.quitting().quitStarted());
    // 0.79 s is one step short of the 0.8 s wait, and the next 0.3 s passes it; the kill lands
    // within one 0.01 s step of 0.8.
    run(0.79);
    EXPECT_TRUE(kills.isEmpty()) << "the request waits 0.8 s";
    run(0.3);
    ASSERT_EQ(kills.size(), 1);
    EXPECT_NEAR(kills[0].at, 0.8, 0.011);
    EXPECT_TRUE(apps.terminated.isEmpty()) << "no polite request first";
    EXPECT_TRUE(pause.sent().contains(QStringLiteral("cont %1").arg(game.pid())));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(library->sessions().isRunning(game.game.id));
    EXPECT_FALSE(guide.leaving());
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_TRUE(guide.toastText().isEmpty());
    EXPECT_FALSE(guide.quitting().quitStarted());
}

TEST_F(QuitTest, AnApplicationThatShowsNoQuestionIsForcedAfterFourSeconds) {
    const RunningGame game = playPCSX2();
    // The polite request no longer ends the application, so only the forced end can.
    apps.ignoresTerminate.insert(game.pid());
    quit(game);
    run(0.8);
    ASSERT_EQ(apps.terminated.size(), 1) << "the polite request";
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Closing Ico…"));
    EXPECT_TRUE(guide.capsule().hud().busy);
    EXPECT_EQ(guide.capsule().hud().forceAfter, 4.0);
    // Closing counts from 0.8 s, when the polite request went out.
    EXPECT_EQ(guide.capsule().hud().since, start.addingSeconds(0.8));
    // At 4.7 s, which is 3.9 s after the request, there is no kill yet. By 5.2 s there is, between
    // 4.0 and 4.3 s after the request.
    run(3.9);
    EXPECT_TRUE(kills.isEmpty());
    run(0.5);
    ASSERT_EQ(kills.size(), 1);
    EXPECT_GT(kills[0].at - 0.8, 4.0);
    EXPECT_LT(kills[0].at - 0.8, 4.3);
    run(0.3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(library->sessions().isRunning(game.game.id));
}

TEST_F(QuitTest, DontSaveIsPressedAtTheFirstProbeAfterSixTenthsAndTheLimitBecomesFifteenSeconds) {
    const RunningGame game = playPCSX2();
    apps.ignoresTerminate.insert(game.pid());
    // The title has spaces around it, and the press still happens, so the match does not need the
    // exact title.
    auto dontSave = showDialog(game, QStringLiteral(" Don't Save "));
    quit(game);
    // At 1.4 s, 0.6 s after the request, there is no press yet. By 1.6 s exactly one AXPress has
    // been done.
    run(0.8 + 0.6);
    EXPECT_TRUE(dontSave->performed.isEmpty());
    EXPECT_EQ(guide.quitting().confirmTries(), 0);
    run(0.2);
    EXPECT_EQ(dontSave->performed, QStringList{QStringLiteral("AXPress")});
    EXPECT_EQ(guide.quitting().confirmTries(), 1);
    // The dialog goes; the application takes its time.
    ax.app(std::int32_t(game.pid()))->set(QStringLiteral("AXWindows"), QList<AXElementPtr>{});
    // At 12.6 s, which is 11.8 s after the request, there is still no kill.
    run(11.0);
    EXPECT_TRUE(kills.isEmpty()) << "no force at 4 s: the limit is 15 s once a press worked";
    EXPECT_FALSE(guide.quitting().handedOver());
    // Before that limit, the 12 s check forces and kills it.
    run(0.3);
    ASSERT_EQ(kills.size(), 1);
    EXPECT_NEAR(kills[0].at - 0.8, 12.0, 0.011);
    EXPECT_EQ(log().filter(QStringLiteral("still there after 12 s, killed")).size(), 1);
    run(0.3);
    EXPECT_EQ(finished, 1);
}

TEST_F(QuitTest, AQuestionStillShowingAfterTwoAndAHalfSecondsIsHandedToTheUser) {
    const RunningGame game = playPCSX2();
    apps.ignoresTerminate.insert(game.pid());
    quit(game);
    run(0.8 + 2.0);
    // The emulator asks in a new, small window, with no title the guide knows.
    windows.addWindow(std::int32_t(game.pid()), QRectF(700, 400, 420, 180), 0, true);
    // Time steps on by 0.01 s, for at most one second, until the hand-over.
    for (int i = 0; i < 100 && !guide.quitting().handedOver(); ++i) run(0.01);
    ASSERT_TRUE(guide.quitting().handedOver());
    EXPECT_GT(elapsed() - 0.8, 2.5);
    EXPECT_EQ(apps.activated.last(), game.app);
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Closing Ico…")) << "0.15 s before the capsule changes";
    run(0.2);
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Answer PCSX2's question to finish quitting"));
    EXPECT_EQ(guide.capsule().hud().icon, QStringLiteral("questionmark.circle.fill"));
    // There is no start time while the user is asked, so no Closing counter shows.
    EXPECT_FALSE(guide.capsule().hud().since);
    EXPECT_FALSE(controller->overlayHandler) << "the pad drives the emulator again";

    // Meanwhile neither the 4 s limit nor the 12 and 16 s checks do anything.
    run(14.0);
    EXPECT_TRUE(kills.isEmpty());
    EXPECT_TRUE(log().filter(QStringLiteral("quit: ")).isEmpty());
    EXPECT_TRUE(guide.leaving());

    // The question goes: "Closing" counts from then, and the quit is given up 15 s later.
    windows.windows.removeFirst();
    run(0.3);
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Closing Ico…"));
    ASSERT_TRUE(guide.capsule().hud().since);
    const double goneAt = guide.capsule().hud().since->secondsSince(start);
    EXPECT_FALSE(guide.capsule().hud().forceAfter);
    // At 14.8 s after the question goes it is still leaving; by 15.8 s it has given up.
    run(14.5);
    EXPECT_TRUE(guide.leaving());
    run(1.0);
    EXPECT_FALSE(guide.leaving());
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_GT(elapsed() - goneAt, 15.0);
    // Neither the completion nor a kill happens, and the session stays open.
    EXPECT_EQ(finished, 0) << "the user kept the game";
    EXPECT_TRUE(kills.isEmpty());
    EXPECT_TRUE(library->sessions().isRunning(game.game.id));
}

TEST_F(QuitTest, TheLateChecksKillAStillRunningApplicationAndLogIt) {
    const RunningGame game = play(QStringLiteral("Ico"), QStringLiteral("net.pcsx2.pcsx2"), QString());
    apps.ignoresTerminate.insert(game.pid());
    // The kills end does not end it either, until the kill of the 16 s check.
    Emulators::ForceTerminate stubbornKiller{[this, &game](const RunningApp& app) {
        kills.append({app, elapsed()});
        if (pause.sent().filter(QStringLiteral("cont")).size() >= 2) apps.end(game.app); // the 16 s check's kill
    }};
    ScopedService<Emulators::ForceTerminate> stubbornKillerInPlace{stubbornKiller};
    quit(game);
    // At 12.9 s, which is 12.1 s after the request, the 12 s check has run.
    run(0.8 + 12.1);
    QStringList quitLines = log().filter(QStringLiteral("quit: "));
    ASSERT_EQ(quitLines.size(), 1);
    EXPECT_TRUE(quitLines[0].endsWith(QStringLiteral("quit: ? still there after 12 s, killed")))
        << quitLines[0].toStdString();
    EXPECT_EQ(finished, 0) << "the 12 s check finishes only an ended quit";
    // At 16.9 s, which is 16.1 s after the request, the 16 s check has run.
    run(4.0);
    quitLines = log().filter(QStringLiteral("quit: "));
    ASSERT_EQ(quitLines.size(), 2);
    EXPECT_TRUE(quitLines[1].endsWith(QStringLiteral("still there after 16 s, killed")));
    EXPECT_EQ(finished, 1) << "the 16 s check finishes in any case";
    EXPECT_FALSE(guide.leaving());
}

TEST_F(QuitTest, ASecondQuitIsIgnored) {
    const RunningGame game = playPCSX2();
    int second = 0;
    quit(game);
    // A second quit while the first is running starts nothing: there is one polite request, and
    // its completion is never called.
    guide.quitting().quit(game.app, game.game, [&] { ++second; });
    run(2.0);
    EXPECT_EQ(apps.terminated.size(), 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(QuitTest, QuittingFromBigPictureNeedsARunningSession) {
    const RunningGame game = playPCSX2();
    // An id with no running session leaves the guide as it was.
    guide.quitting().quitGame(QUuid::createUuid());
    EXPECT_FALSE(guide.leaving());
    chord();
    ASSERT_TRUE(panelShown());
    guide.quitting().quitGame(game.game.id);
    EXPECT_FALSE(panelShown()) << "the panel goes first";
    EXPECT_TRUE(guide.leaving());
    run(2.0);
    EXPECT_FALSE(library->sessions().isRunning(game.game.id));
    EXPECT_GE(appWindows.activations, 1) << "then the program comes back";
}

class RestartTest : public QuitTest {
protected:
    RestartTest() {
        // Each launch records whether it asked to resume and returns an empty optional.
        services.launch = [this](const EmulatorLaunchRequest& request, EmulatorLaunchCompletion) {
            relaunches.append(request.resume);
            return std::optional<QString>();
        };
        library->setEmulators(services);
    }
    EmulatorHooks services;
    QList<bool> relaunches;
};

TEST_F(RestartTest, AGameWhoseStatesCannotBeReachedIsQuitAndLaunchedAgainWithoutResuming) {
    // No bundle identifier is given here where other tests give one.
    const RunningGame game = play(QStringLiteral("Braid"), std::nullopt, QStringLiteral("Braid"));
    chord();
    guide.quitting().restartGame();
    run(2.0);
    EXPECT_EQ(apps.terminated, QList<RunningApp>{game.app});
    // The game is quit once, then launched once without resuming.
    EXPECT_EQ(relaunches, QList<bool>{false});
}

TEST_F(RestartTest, AfterASentSaveTheGameIsLaunchedToResumeOnlyWhenStillInFront) {
    const RunningGame game = playPCSX2();
    chord();
    guide.quitting().restartGame();
    // After 1 s the save keystroke has been sent, but nothing has been relaunched yet.
    run(1.0); // resumed, then the save stroke
    EXPECT_FALSE(keyboard.events.isEmpty());
    EXPECT_TRUE(relaunches.isEmpty());
    // At 2.4 s nothing has ended yet; by 4.4 s it has been quit and launched to resume.
    run(1.4);
    EXPECT_TRUE(apps.terminated.isEmpty()) << "1.5 s after the save";
    run(2.0);
    EXPECT_EQ(apps.terminated.size(), 1);
    EXPECT_EQ(relaunches, QList<bool>{true});
}

TEST_F(RestartTest, AfterASentSaveAnotherGameInFrontStopsTheRestart) {
    const RunningGame first = playPCSX2();
    chord();
    guide.quitting().restartGame();
    run(1.0);
    // With the game gone before the save's wait ends, there is no quit and no relaunch.
    apps.end(first.app); // gone meanwhile: nothing of this game is in front
    run(3.0);
    EXPECT_TRUE(apps.terminated.isEmpty());
    EXPECT_TRUE(relaunches.isEmpty());
}

} // namespace
