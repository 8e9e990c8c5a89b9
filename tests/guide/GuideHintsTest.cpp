// Hints over a game: the two launch toasts and the controller hint (when it is offered, its banner's
// life, and the guide's controller page opened from it).

#include "guide/GuideModelFixture.h"
#include "platform/UserDefaults.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class GuideHintsTest : public GuideModelTest {
protected:
    RunningGame playCemu(const QString& title = QStringLiteral("Zelda")) {
        return play(title, QStringLiteral("info.cemu.Cemu"), QStringLiteral("Cemu"), QStringLiteral("wiiu"));
    }
    void presses(int count) {
        for (int i = 0; i < count; ++i) controller->onAnyInput();
    }
    QString hudText() const { return guide.capsule().hudVisible() ? guide.capsule().hud().text : QString(); }
};

TEST_F(GuideHintsTest, LaunchToastsComeAtThreeAndEightPointFourSeconds) {
    const RunningGame ico = playPCSX2();
    guide.gameLaunched(ico.app, ico.game.id);
    clock.scheduler.advance(2.9);
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_FALSE(guide.capsule().cursorHiddenOverGame());
    clock.scheduler.advance(0.1);
    EXPECT_EQ(hudText(), QStringLiteral("Hold View, press Menu: Quelm menu"));
    EXPECT_TRUE(guide.capsule().hud().combo);
    EXPECT_TRUE(guide.capsule().cursorHiddenOverGame()); // the game is in front
    clock.scheduler.advance(4.95);
    EXPECT_TRUE(guide.capsule().hudVisible());
    clock.scheduler.advance(0.05); // 8.0 s: the first toast's 5 s are over
    EXPECT_FALSE(guide.capsule().hudVisible());
    clock.scheduler.advance(0.4); // 8.4 s
    EXPECT_EQ(hudText(), QStringLiteral("Share button: take a screenshot"));
    EXPECT_EQ(guide.capsule().hud().icon, QStringLiteral("camera.fill"));
    clock.scheduler.advance(4.0);
    EXPECT_FALSE(guide.capsule().hudVisible());
}

TEST_F(GuideHintsTest, AGameThatEndsWithinThreeSecondsGetsNoToast) {
    const RunningGame ico = playPCSX2();
    guide.gameLaunched(ico.app, ico.game.id);
    clock.scheduler.advance(2);
    apps.end(ico.app);
    clock.scheduler.advance(20);
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_EQ(guide.capsule().hudToken(), 0);
}

TEST_F(GuideHintsTest, AnOlderToastsEndLeavesANewerMessageAlone) {
    const RunningGame ico = playPCSX2();
    guide.gameLaunched(ico.app, ico.game.id);
    clock.scheduler.advance(4);
    GuideHUD saved;
    saved.text = QStringLiteral("State saved");
    guide.capsule().showHUD(saved, ico.pid());
    clock.scheduler.advance(4.2); // past the launch toast's end
    EXPECT_EQ(hudText(), QStringLiteral("State saved"));
}

TEST_F(GuideHintsTest, TheHintIsOfferedOnTheThirdCountedInputOnlyWhereItCanHelp) {
    enum class Emulator { cemu, pcsx2, mgba };
    const struct {
        const char* name;
        Emulator emulator;
        double after; // seconds after the session began
        bool inFront;
        bool panelOpen;
        bool configured;
        bool shown;
        bool ruledOut; // the process is done with (marked) without a hint
    } cases[] = {
        {"manual mapping, in front", Emulator::cemu, 5, true, false, false, true, false},
        {"first three seconds", Emulator::cemu, 3, true, false, false, false, false},
        {"another application in front", Emulator::cemu, 5, false, false, false, false, false},
        {"guide panel open", Emulator::cemu, 5, true, true, false, false, false},
        {"two minutes in", Emulator::cemu, 120, true, false, false, false, true},
        {"marked as set up", Emulator::cemu, 5, true, false, true, false, true},
        {"bindings written", Emulator::pcsx2, 5, true, false, false, false, true},
        {"detects the controller", Emulator::mgba, 5, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().set(QStringLiteral("controllerConfigured.cemu"), c.configured);
        RunningGame game;
        switch (c.emulator) {
        case Emulator::cemu: game = playCemu(QString::fromLatin1(c.name)); break;
        case Emulator::pcsx2: game = playPCSX2(QString::fromLatin1(c.name)); break;
        case Emulator::mgba:
            game = play(QString::fromLatin1(c.name), QStringLiteral("com.endrift.mgba"), QStringLiteral("mGBA"),
                        QStringLiteral("gba"));
            break;
        }
        if (c.panelOpen) {
            chord();
            ASSERT_TRUE(panelShown());
        }
        if (!c.inFront) apps.frontmost = RunningApp();
        clock.scheduler.advance(c.after);
        presses(2);
        EXPECT_FALSE(guide.capsule().hintVisible());
        presses(1);
        EXPECT_EQ(guide.capsule().hintVisible(), c.shown);
        EXPECT_EQ(guide.capsule().hintDone().contains(game.pid()), c.shown || c.ruledOut);
        if (c.shown) {
            EXPECT_EQ(guide.capsule().controllerHint().emulator, QStringLiteral("Cemu"));
        }
        // Leave nothing behind for the next case.
        if (c.panelOpen) guide.hideMenu();
        guide.capsule().hideControllerHint();
        clock.scheduler.advance(1);
        apps.end(game.app);
        EXPECT_EQ(guide.capsule().hintPresses(), 0);
    }
}

TEST_F(GuideHintsTest, OneCountServesEveryGameAndEachProcessSeesTheHintOnce) {
    const RunningGame first = playCemu(QStringLiteral("First"));
    clock.scheduler.advance(5);
    presses(2);
    apps.end(first.app);
    const RunningGame second = playCemu(QStringLiteral("Second"));
    clock.scheduler.advance(5);
    presses(1); // the third counted input
    EXPECT_TRUE(guide.capsule().hintVisible());
    guide.capsule().hideControllerHint();
    clock.scheduler.advance(1);
    presses(10);
    EXPECT_FALSE(guide.capsule().hintVisible());
    EXPECT_TRUE(guide.capsule().hintDone().contains(second.pid()));
}

TEST_F(GuideHintsTest, TheBannerFadesAfterNineSecondsAndAShowingDuringTheFadeStays) {
    const RunningGame zelda = playCemu();
    guide.capsule().showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::shown);
    EXPECT_EQ(guide.capsule().controllerHint().screen, QRectF(0, 0, 1920, 1080));
    clock.scheduler.advance(9);
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::fadingOut);
    clock.scheduler.advance(0.1);
    guide.capsule().showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    clock.scheduler.advance(0.2); // the earlier fade has ended
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::shown);
    clock.scheduler.advance(8.85); // 9 s after the second showing
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::fadingOut);
    clock.scheduler.advance(0.25);
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::hidden);
}

TEST_F(GuideHintsTest, AnOlderShowingsTimerDoesNothing) {
    const RunningGame zelda = playCemu();
    guide.capsule().showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    clock.scheduler.advance(5);
    guide.capsule().showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    clock.scheduler.advance(4.5); // the first showing's 9 s
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::shown);
}

TEST_F(GuideHintsTest, TheChordOnAVisibleBannerOpensTheControllerPageWithTheGamePaused) {
    const RunningGame zelda = playCemu();
    guide.capsule().showControllerHint(zelda.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    pressChord();
    // The banner leaves the screen at once, and the game draws there again before it is paused.
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::hidden);
    EXPECT_FALSE(pause.paused.contains(zelda.pid()));
    EXPECT_FALSE(panelShown());
    clock.scheduler.advance(0.1);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(guide.page(), GuidePage::controller);
    EXPECT_TRUE(pause.paused.contains(zelda.pid()));
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::hidden);
    // With the guide already open, the banner's own action only turns the page.
    guide.setPage(GuidePage::menu);
    guide.openControllerHelp();
    EXPECT_EQ(guide.page(), GuidePage::controller);
    EXPECT_EQ(panel->opens.size(), 1);
}

} // namespace
