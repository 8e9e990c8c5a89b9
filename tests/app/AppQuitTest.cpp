#include "app/AppQuit.h"

#include "platform/Background.h"
#include "platform/ModalAlert.h"

#include "AppFixture.h"
#include "shell/Shell.h"
#include "support/FakeBuildTool.h"
#include "support/ScopedService.h"
#include "support/fakes/ScriptedModalAlert.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class AppQuitTest : public test::AppTest {
protected:
    AppQuitTest() {
        store = std::make_unique<BuildStore>();
        appState = std::make_unique<AppState>();
        AppQuit::setStores(appState.get(), store.get());
        setTerminateAction([this] { ++terminations; });
    }
    ~AppQuitTest() override {
        setTerminateAction(nullptr);
        setChosenPython(QStringLiteral("python3"));
    }
    // Starts a build whose tool waits until it is interrupted.
    void startBuild() {
        ASSERT_TRUE(Background::waitUntilIdle()); // the store's first tool check is over
        setChosenPython(QStringLiteral("/usr/bin/python3"));
        store->setNxnativePath(test::installFakeBuildTool(home(QStringLiteral("nxnative"))));
        store->setKeysPath(home(QStringLiteral("prod.keys")));
        setFlag("ownCopiesConfirmed");
        store->setGame(test::switchGame(home(QStringLiteral("Zelda")), QStringLiteral("Zelda"),
                                        QStringLiteral("0100000000010000")));
        store->build();
        ASSERT_EQ(store->state(), BuildState::running());
        ASSERT_TRUE(test::waitUntil([&] { return store->stages().size() == 2; }));
    }
    bool waitForCancelled() {
        return test::waitUntil(
            [&] { return store->state() == BuildState::failed(QStringLiteral("Build cancelled.")); });
    }
    ScriptedModalAlert alert;
    test::ScopedService<ModalAlert> alertInPlace{alert};
    test::ScopedEnvironment tool{"QUELM_FAKE_TOOL", "wait"};
    int terminations = 0;
};

TEST_F(AppQuitTest, WithoutABuildTheOverlayShowsAndTheProgramEndsAfterOnePointOneSeconds) {
    quitApp();
    EXPECT_TRUE(alert.asked.empty());
    EXPECT_TRUE(appState->quitting());
    clock.scheduler.advance(1.09);
    EXPECT_EQ(terminations, 0);
    clock.scheduler.advance(0.01);
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, ASecondQuitWhileQuittingEndsAtOnce) {
    quitApp();
    quitApp();
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, WithoutTheWindowRootTheProgramEndsAtOnceEvenWhileBuilding) {
    startBuild();
    AppQuit::setStores(nullptr, nullptr);
    quitApp();
    EXPECT_TRUE(alert.asked.empty());
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, KeepBuildingChangesNothing) {
    startBuild();
    for (int answer : {0, -1}) { // "Keep building", or the alert closed another way
        alert.answers = {answer};
        quitApp();
        EXPECT_EQ(store->state(), BuildState::running());
        EXPECT_FALSE(appState->quitting());
        ASSERT_TRUE(store->process());
        EXPECT_EQ(store->process()->state(), QProcess::Running);
    }
    ASSERT_EQ(alert.asked.size(), 2u);
    const ModalAlertRequest& q = alert.asked.front();
    EXPECT_EQ(q.messageText, QStringLiteral("A game is being built"));
    EXPECT_EQ(q.informativeText,
              QStringLiteral("Quitting Quelm stops the build of Zelda. What's already done is kept, and "
                             "the next build picks up from there."));
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Keep building"), QStringLiteral("Quit anyway")}));
    clock.scheduler.advance(5);
    EXPECT_EQ(terminations, 0);
}

TEST_F(AppQuitTest, QuitAnywayCancelsTheBuildInterruptsItAndQuits) {
    startBuild();
    alert.answers = {1};
    quitApp();
    EXPECT_EQ(store->state(), BuildState::cancelling());
    EXPECT_TRUE(waitForCancelled()); // the tool ended on the interrupt
    EXPECT_TRUE(appState->quitting());
    clock.scheduler.advance(1.1);
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppQuitTest, ABuildBeingCancelledIsAskedAboutAgainAndANameLessGameFillsNothing) {
    startBuild();
    store->setState(BuildState::cancelling());
    store->setGame(std::nullopt);
    alert.answers = {1};
    quitApp();
    ASSERT_EQ(alert.asked.size(), 1u);
    EXPECT_TRUE(alert.asked.front().informativeText.startsWith(QStringLiteral("Quitting Quelm stops the build of . ")));
    EXPECT_TRUE(waitForCancelled());
    EXPECT_TRUE(appState->quitting());

    // An ended process is left alone; a second quit while quitting skips the question.
    quitApp();
    EXPECT_EQ(alert.asked.size(), 1u);
    EXPECT_EQ(terminations, 1);
}

} // namespace
