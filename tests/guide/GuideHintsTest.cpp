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

// The launch hints show over the game only: with the guide opened 0.3 to 1.5 s after the game took the
// screen, they never stand over its panel (its menu or its Game info page), nor over the game once the
// guide has been opened over it, nor over the program after "Back to Quelm".
TEST_F(GuideHintsTest, TheLaunchHintsNeverShowOverTheGuideOrTheProgram) {
    enum class Then { stay, info, resume, backToQuelm };
    const struct {
        const char* name;
        double chordAt; // seconds after the game took the screen
        Then then; // a second later
    } cases[] = {
        {"guide at 0.3 s", 0.3, Then::stay},
        {"guide at 0.5 s", 0.5, Then::stay},
        {"guide at 1.0 s, Game info", 1.0, Then::info},
        {"guide at 1.5 s", 1.5, Then::stay},
        {"guide at 0.5 s, resumed", 0.5, Then::resume},
        {"guide at 0.5 s, back to Quelm", 0.5, Then::backToQuelm},
        {"guide at 1.5 s, back to Quelm", 1.5, Then::backToQuelm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunningGame game = playPCSX2(QString::fromLatin1(c.name));
        clock.scheduler.advance(c.chordAt);
        chord();
        ASSERT_TRUE(panelShown());
        clock.scheduler.advance(1.0);
        switch (c.then) {
        case Then::stay: break;
        case Then::info: guide.activate(GuideItem::info); break;
        case Then::resume: guide.handlePad(PadEvent::back); break;
        case Then::backToQuelm: guide.activate(GuideItem::library); break;
        }
        QStringList shown;
        for (int step = 0; step < 400; ++step) { // 20 s
            clock.scheduler.advance(0.05);
            if (!guide.capsule().hudVisible()) continue;
            shown << guide.capsule().hud().text;
            EXPECT_FALSE(panelShown()) << "over the guide: " << hudText().toStdString();
            EXPECT_FALSE(appWindows.active) << "over the program: " << hudText().toStdString();
        }
        EXPECT_EQ(shown, QStringList()) << "the guide was opened over the game: its hints are over";
        guide.hideMenu();
        apps.end(game.app);
        clock.scheduler.advance(1);
    }
}

// A launch hint due while the program itself is still in front (the game's window not up yet) waits
// for the game to come forward, then shows for its 5 s and the Share hint follows.
TEST_F(GuideHintsTest, ALaunchHintDueWhileTheProgramIsInFrontWaitsForTheGame) {
    const RunningGame ico = playPCSX2();
    appWindows.active = true;
    clock.scheduler.advance(4.9);
    EXPECT_FALSE(guide.capsule().hudVisible());
    appWindows.active = false; // the game's window takes the screen
    clock.scheduler.advance(0.5);
    EXPECT_EQ(hudText(), QStringLiteral("Hold View, press Menu: Quelm menu"));
    clock.scheduler.advance(5.4);
    EXPECT_EQ(hudText(), QStringLiteral("Share button: take a screenshot"));
    // The Share hint is left out when the program is in front at its moment.
    const RunningGame second = playPCSX2(QStringLiteral("Second"));
    clock.scheduler.advance(3.0);
    EXPECT_EQ(hudText(), QStringLiteral("Hold View, press Menu: Quelm menu"));
    appWindows.active = true;
    clock.scheduler.advance(10);
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_EQ(guide.capsule().hudToken(), 3) << "two hints of the first game, one of the second";
    Q_UNUSED(ico);
    Q_UNUSED(second);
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
