// Opening the guide over a game, pausing and resuming it, and the ends of followed games.

#include "guide/GuidePause.h"
#include "emulators/FPSPatch.h"
#include "guide/GuideModelFixture.h"
#include "guide/PlacementLog.h"
#include "library/LibraryLaunch.h"
#include "library/PlaySessions.h"
#include "library/RunningGamesRecord.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using namespace quelm;
using namespace quelm::test;

namespace {

QString logText() {
    QFile file(placementLogPath());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

class GuidePauseTest : public GuideModelTest {};

TEST_F(GuidePauseTest, TheChordPausesTheGameAndOpensThePanelOverItWithTheFocus) {
    const RunningGame ico = playPCSX2();
    chord();
    EXPECT_EQ(pause.sent(), QStringList{QStringLiteral("stop %1").arg(ico.pid())});
    EXPECT_EQ(guide.pausing().pausedPIDs(), QList<qint64>{ico.pid()});
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(panel->opens.size(), 1);
    EXPECT_EQ(panel->opens[0].first, QRectF(0, 0, 1920, 1080));
    EXPECT_TRUE(panel->opens[0].second); // made key: the program's window is not full screen
    ASSERT_TRUE(guide.session());
    EXPECT_EQ(guide.session()->game.id, ico.game.id);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("gettingStarted.menu")));
    EXPECT_TRUE(bool(controller->overlayHandler));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("menu: open over PCSX2, Quelm full screen: false, policy kept: false")));

    clock.scheduler.advance(0.05);
    EXPECT_EQ(panel->fronts, 1);
    clock.scheduler.advance(0.35);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("menu: 0.4 s later, front app: Quelm, panel on active space: true, Quelm active: true")));
}

TEST_F(GuidePauseTest, TheCapsuleLeavesTheScreenBeforeTheGameIsPaused) {
    // Without a compositor a paused game never draws again where the capsule was: its pixels would stay
    // under the panel and in the picture of the screen the panel takes as it opens.
    const RunningGame ico = playPCSX2();
    clock.scheduler.advance(3.0); // the launch hint
    ASSERT_TRUE(guide.capsule().hudVisible());
    pressChord();
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_TRUE(pause.sent().isEmpty()) << "the game runs on while the capsule goes";
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(guide.opening());
    pressChord(); // a second press meanwhile does not close what is opening
    clock.scheduler.advance(0.1);
    EXPECT_EQ(pause.sent(), QStringList{QStringLiteral("stop %1").arg(ico.pid())});
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(guide.opening());
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_EQ(panel->opens.size(), 1);
}

TEST_F(GuidePauseTest, OverAFullScreenProgramWindowThePanelTakesTheKeyboard) {
    appWindows.window.fullScreen = true;
    playPCSX2();
    chord();
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(panel->opens[0].second);
    EXPECT_TRUE(logText().contains(QStringLiteral("Quelm full screen: true, policy kept: true")));
}

TEST_F(GuidePauseTest, WithoutAGameTheChordBringsTheProgramIntoBigPictureAndTheHotKeyDoesNothing) {
    guide.hotKeyPressed();
    EXPECT_FALSE(appState->bigPicture());
    EXPECT_EQ(appWindows.activations, 0);

    chord();
    EXPECT_EQ(panel, nullptr);
    EXPECT_TRUE(pause.sent().isEmpty());
    EXPECT_EQ(appWindows.activations, 1);
    EXPECT_EQ(appWindows.window.frontings, 1);
    EXPECT_TRUE(appState->bigPicture());
}

TEST_F(GuidePauseTest, TheHotKeyOpensAndClosesTheGuideOverARunningGame) {
    const RunningGame ico = playPCSX2();
    guide.hotKeyPressed();
    ASSERT_TRUE(panelShown());
    guide.hotKeyPressed();
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(pause.sent().last(), QStringLiteral("cont %1").arg(ico.pid()));
}

TEST_F(GuidePauseTest, ClosingWaitsForTheButtonsToBeReleasedAtMostTwoSeconds) {
    const RunningGame ico = playPCSX2();
    const int pad = controllers.plugIn(FakeControllerService::xboxPad());
    chord();
    controllers.press(pad, PadElement::b);
    guide.handlePad(PadEvent::back);
    EXPECT_TRUE(guide.leaving());
    clock.scheduler.advance(1.0);
    EXPECT_TRUE(pause.paused.contains(ico.pid())); // B still held
    controllers.release(pad, PadElement::b);
    clock.scheduler.advance(0.04);
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(guide.leaving());
    EXPECT_EQ(apps.activated.last(), ico.app);

    // Held on: the resume comes at the deadline anyway.
    clock.scheduler.advance(1.0);
    chord();
    controllers.press(pad, PadElement::a);
    guide.handlePad(PadEvent::back);
    clock.scheduler.advance(1.96);
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    clock.scheduler.advance(0.08);
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
}

// The key that closed the guide, still down as the game runs again, would be a press for an emulator
// that reads the keyboard's state itself (Escape is Dolphin's Stop): the game resumes once it is up, at
// most 2 s later. The same for Return on Resume and for Control+Escape.
TEST_F(GuidePauseTest, ClosingWithAKeyResumesTheGameOnceTheKeyIsReleased) {
    const RunningGame ico = playPCSX2();
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"Escape", [&] { guide.handlePad(PadEvent::back); }},
        {"Return on Resume", [&] { guide.handlePad(PadEvent::confirm); }},
        {"Control+Escape", [&] { guide.hotKeyPressed(); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        chord();
        ASSERT_TRUE(panelShown());
        ASSERT_EQ(guide.selection(), 0); // Resume
        keyboard.held = {Keys::escape};
        close();
        EXPECT_TRUE(guide.leaving());
        clock.scheduler.advance(0.5);
        EXPECT_TRUE(pause.paused.contains(ico.pid())) << "the game ran while the key was down";
        keyboard.held.clear();
        clock.scheduler.advance(0.04);
        EXPECT_FALSE(pause.paused.contains(ico.pid()));
        clock.scheduler.advance(0.05 + 0.15);
        EXPECT_FALSE(panelShown());
        EXPECT_FALSE(guide.leaving());
        clock.scheduler.advance(1.0);
    }

    // Held on: the game runs again at the deadline anyway.
    chord();
    keyboard.held = {Keys::returnKey};
    guide.handlePad(PadEvent::back);
    clock.scheduler.advance(1.96);
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    clock.scheduler.advance(0.08);
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
}

TEST_F(GuidePauseTest, TheChordDuringAResumeIsIgnored) {
    const RunningGame ico = playPCSX2();
    chord();
    chord(); // starts the resume
    ASSERT_TRUE(guide.leaving());
    chord(); // ignored
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(pause.sent(),
              (QStringList{QStringLiteral("stop %1").arg(ico.pid()), QStringLiteral("cont %1").arg(ico.pid())}));
    EXPECT_EQ(panel->opens.size(), 1);
    // The pointer is hidden over the game.
    EXPECT_TRUE(guide.capsule().cursorHiddenOverGame());
}

TEST_F(GuidePauseTest, BackToQuelmLeavesTheGamePausedUntilTheUserBringsItForward) {
    const RunningGame ico = playPCSX2();
    chord();
    guide.activate(GuideItem::library);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    EXPECT_EQ(appState->detailGame(), ico.game.id);
    // The focus falling back to the game as the panel goes is not the user bringing it forward.
    windows.activateFromOutside(std::int32_t(ico.pid()));
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    clock.scheduler.advance(0.15);
    EXPECT_EQ(appWindows.activations, 1);

    windows.activateFromOutside(std::int32_t(ico.pid()));
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
    EXPECT_TRUE(guide.pausing().pausedPIDs().isEmpty());
}

// A game held paused ("Back to Quelm") while a second game starts: the guide opened over the second
// game pauses that one, and its Resume wakes that one only; the held game runs again only when the user
// brings it forward or starts it again, each by itself.
TEST_F(GuidePauseTest, TheGuidePausesAndResumesTheGameItIsOpenOverWhileAnotherIsHeld) {
    const RunningGame ico = playPCSX2();
    chord();
    guide.activate(GuideItem::library);
    clock.scheduler.advance(0.15);
    ASSERT_TRUE(pause.paused.contains(ico.pid()));

    const RunningGame okami =
        play(QStringLiteral("Okami"), QStringLiteral("org.duckstation.DuckStation"), QStringLiteral("DuckStation"));
    chord();
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(guide.session());
    EXPECT_EQ(guide.session()->game.id, okami.game.id);
    EXPECT_TRUE(pause.paused.contains(okami.pid())) << "the game the guide is open over runs on";
    EXPECT_EQ(guide.pausing().pausedPIDs(), (QList<qint64>{ico.pid(), okami.pid()}));
    // The focus of the held game's window coming and going under the panel changes nothing.
    windows.activateFromOutside(std::int32_t(okami.pid()));
    EXPECT_TRUE(pause.paused.contains(okami.pid()));

    guide.activate(GuideItem::resume);
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(pause.paused.contains(okami.pid()));
    EXPECT_TRUE(pause.paused.contains(ico.pid())) << "Resume woke the held game too";
    EXPECT_FALSE(pause.sent().contains(QStringLiteral("cont %1").arg(ico.pid())));

    // Started again from the library, the held game runs again and comes forward; the other runs on.
    library->launches().launch(ico.game);
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
    EXPECT_EQ(guide.pausing().pausedPIDs(), QList<qint64>{});
}

// A stopped emulator cannot answer the request to close its window (its close button, a taskbar): the
// request resumes it, so that it closes. Over the panel the guide goes as with Resume; after "Back to
// Quelm" the game just runs again. A request to another program changes nothing.
TEST_F(GuidePauseTest, AskingThePausedGameToCloseLetsItRunSoItCloses) {
    const RunningGame ico = playPCSX2();
    const RunningGame other =
        play(QStringLiteral("Okami"), QStringLiteral("org.duckstation.DuckStation"), QStringLiteral("DuckStation"));
    apps.frontmost = ico.app;
    chord();
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(guide.pausing().pausedPIDs(), QList<qint64>{ico.pid()});
    windows.requestClose(std::int32_t(other.pid()));
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    EXPECT_FALSE(guide.leaving());

    windows.requestClose(std::int32_t(ico.pid()));
    EXPECT_TRUE(guide.leaving());
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
    clock.scheduler.advance(0.05 + 0.15);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(guide.leaving());

    clock.scheduler.advance(1.0);
    chord();
    guide.activate(GuideItem::library);
    ASSERT_TRUE(pause.paused.contains(ico.pid()));
    clock.scheduler.advance(0.15);
    windows.requestClose(std::int32_t(ico.pid()));
    EXPECT_FALSE(pause.paused.contains(ico.pid()));
    EXPECT_TRUE(guide.pausing().pausedPIDs().isEmpty());
    EXPECT_FALSE(panelShown());

    // Resumed, the game is no longer watched: a later request is its own business.
    pause.clear();
    windows.requestClose(std::int32_t(ico.pid()));
    EXPECT_TRUE(pause.sent().isEmpty());
    EXPECT_TRUE(windows.closeObservers.empty());
}

TEST_F(GuidePauseTest, HelpersArePausedOnlyWhenTheGameIs) {
    const RunningGame ico = playPCSX2();
    pause.refused.insert(ico.pid());
    chord();
    EXPECT_TRUE(guide.pausing().pausedPIDs().isEmpty());
    EXPECT_TRUE(panelShown()); // the panel opens over the running game all the same
    // and says that the game was not paused (its pause could not be recorded)
    EXPECT_EQ(guide.toast(), GuidePause::refusedText());
    EXPECT_EQ(GuidePause::refusedText(),
              QStringLiteral("The game wasn't paused: Quelm couldn't write down that it paused it."));
}

TEST_F(GuidePauseTest, QuittingTheProgramResumesWhatIsPaused) {
    const RunningGame ico = playPCSX2();
    chord();
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(pause.sent().last(), QStringLiteral("cont %1").arg(ico.pid()));
}

// ---- ends of games ----

TEST_F(GuidePauseTest, AFollowedGameThatEndsWhileThePanelIsOpenClosesEverything) {
    const RunningGame ico = playPCSX2();
    clock.scheduler.advance(3.0); // the launch hint
    chord();
    EXPECT_FALSE(guide.capsule().hudVisible()); // opening hid it
    clock.scheduler.advance(30);
    apps.end(ico.app);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(guide.pausing().pausedPIDs().isEmpty());
    EXPECT_EQ(pause.sent().last(), QStringLiteral("forget %1").arg(ico.pid())); // gone: never signalled again
    EXPECT_FALSE(library->sessions().isRunning(ico.game.id));
    EXPECT_EQ(library->game(ico.game.id)->sessionCount, 1);
    EXPECT_EQ(appState->detailGame(), ico.game.id);
    EXPECT_TRUE(guide.launched().isEmpty());
    clock.scheduler.advance(0.15);
    EXPECT_EQ(appWindows.activations, 1);
}

TEST_F(GuidePauseTest, AFollowedGameThatEndsWithThePanelHiddenShowsItsPage) {
    const RunningGame ico = playPCSX2();
    apps.end(ico.app);
    EXPECT_FALSE(library->sessions().isRunning(ico.game.id));
    EXPECT_EQ(appState->detailGame(), ico.game.id);
    clock.scheduler.advance(0.15);
    EXPECT_EQ(appWindows.activations, 1);
}

TEST_F(GuidePauseTest, WhileLeavingOnlyTheRecordAndThePointerAreHandled) {
    const RunningGame ico = playPCSX2();
    clock.scheduler.advance(3.0);
    ASSERT_TRUE(guide.capsule().cursorHiddenOverGame());
    chord();
    chord(); // resuming
    ASSERT_TRUE(guide.leaving());
    apps.end(ico.app);
    EXPECT_TRUE(guide.launched().isEmpty());
    EXPECT_FALSE(guide.capsule().cursorHiddenOverGame()); // the last followed game ended
    EXPECT_NE(appState->detailGame(), ico.game.id);
}

TEST_F(GuidePauseTest, TheEndOfAnyFollowedGamePutsRPCS3sRateBackWhenItWasRaised) {
    UserDefaults::standard().set(QStringLiteral("rpcs3VblankRaised"), true);
    const RunningGame ico = playPCSX2();
    apps.end(ico.app);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")));
}

TEST_F(GuidePauseTest, AnEndWithoutAnApplicationOrOfAnUnknownProcessChangesNothing) {
    const RunningGame ico = playPCSX2();
    guide.appTerminated(std::nullopt);
    guide.appTerminated(99999);
    EXPECT_EQ(guide.launched().size(), 1);
    EXPECT_FALSE(appState->detailGame());
    clock.scheduler.advance(1);
    EXPECT_EQ(appWindows.activations, 0);
}

TEST_F(GuidePauseTest, StartingTwiceKeepsOneWatchAndTheLatestHooks) {
    const RunningGame ico = playPCSX2();
    AppState otherState;
    guide.start(library.get(), artwork.get(), &otherState, store.get(), controller.get());
    EXPECT_EQ(guide.startCount(), 2);
    EXPECT_EQ(ax.systemWideTimeout, 0.5);
    int tickedSessions = 0;
    QObject::connect(library.get(), &LibraryStore::sessionEnded, [&] { ++tickedSessions; });
    apps.end(ico.app);
    EXPECT_EQ(tickedSessions, 1);
    EXPECT_EQ(otherState.detailGame(), ico.game.id); // the latest app state
    EXPECT_FALSE(appState->detailGame());
    ASSERT_TRUE(bool(controller->onGuide));
    ASSERT_TRUE(bool(ControllerInput::hotKeyAction()));
}

TEST_F(GuidePauseTest, ALaunchIsFollowedAndItsHintShowsThreeSecondsLater) {
    const RunningGame ico = playPCSX2();
    EXPECT_EQ(guide.launched().value(ico.pid()), ico.game.id);
    clock.scheduler.advance(2.9);
    EXPECT_FALSE(guide.capsule().hudVisible());
    clock.scheduler.advance(0.1);
    ASSERT_TRUE(guide.capsule().hudVisible());
    EXPECT_TRUE(guide.capsule().hud().combo);
    const int token = guide.capsule().hudToken();
    clock.scheduler.advance(5.0);
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_EQ(guide.capsule().hudToken(), token);

    RunningApp bare = apps.makeApp(QStringLiteral("Other"));
    guide.gameLaunched(bare, std::nullopt);
    EXPECT_FALSE(guide.launched().contains(bare->processIdentifier()));
}

TEST_F(GuidePauseTest, AnOlderExpiryLeavesANewerCapsuleAlone) {
    playPCSX2();
    clock.scheduler.advance(3.0); // launch hint, expires at 8.0
    GuideHUD other;
    other.text = QStringLiteral("State saved");
    guide.capsule().showHUD(other, std::nullopt);
    clock.scheduler.advance(5.0);
    EXPECT_TRUE(guide.capsule().hudVisible());
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("State saved"));
}

TEST_F(GuidePauseTest, AHotKeyPressedBeforeTheLibraryIsReadOpensTheGuideOverTheGameAnEarlierRunLeftRunning) {
    // The earlier run: its library holds the game, its record the emulator that still runs.
    const GameEntry ico = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"),
                                          writeFile(home(QStringLiteral("Games/Ico.iso")), "game"));
    {
        auto earlier = settledHomeLibrary(home, LibraryFileIn::home);
        earlier->setGames({ico});
        earlier->save();
        earlier->flush();
    }
    QProcess emulator;
    emulator.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(emulator.waitForStarted());
    const qint64 pid = emulator.processId();
    RunningGameRecord record;
    record.game = ico.id;
    record.pid = pid;
    record.startTime = PausedProcesses::startTime(pid).value_or(1);
    record.bootID = PausedProcesses::bootID().value_or(QStringLiteral("boot"));
    record.name = QStringLiteral("PCSX2");
    record.start = quelm::now().addingSeconds(-60);
    record.last = quelm::now().addingSeconds(-10);
    ASSERT_TRUE(RunningGamesRecord::write({record}));
    windows.addWindow(std::int32_t(pid), QRectF(0, 0, 1920, 1080));

    // The next start: Control+Escape comes while the library is still being read.
    std::unique_ptr<LibraryStore> next = homeLibrary(home, LibraryFileIn::home);
    next->setGuide(&guide);
    guide.start(next.get(), artwork.get(), appState.get(), store.get(), controller.get());
    library.swap(next);
    next.reset();
    ASSERT_TRUE(library->loading());
    guide.hotKeyPressed();
    guide.hotKeyPressed(); // pressed again while waiting: still one press
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(pause.sent().isEmpty());

    // Once read, the game is taken back and the press opens the guide over it.
    ASSERT_TRUE(settle(*library));
    ASSERT_TRUE(waitUntil([&] { return panelShown(); })) << "the press was lost";
    EXPECT_EQ(pause.sent(), QStringList{QStringLiteral("stop %1").arg(pid)});
    ASSERT_TRUE(guide.session());
    EXPECT_EQ(guide.session()->game.id, ico.id);

    emulator.kill();
    emulator.waitForFinished();
}

} // namespace
