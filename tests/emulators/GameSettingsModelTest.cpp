/*
 * Tests of GameSettingsModel. They cover which rows and frame each console and host get, the focus
 * order and pad handling, and when settings reach the library for each host. They also cover the
 * 60 FPS patch lookup, the advice and status-line rules, and the unlock of native builds. Each
 * test builds models on entries made with the fixture's add(). It checks the layout and settings
 * the model reports, the stored library entries, and the fixture's counters and recorded launches.
 */
#include "GameSettingsFixture.h"

#include "library/LibraryLaunch.h"
#include "ui/Palette.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quelm {
namespace {

using test::GameSettingsTest;
using Control = GameSettingsModel::Control;

// ---- what is shown, per console and host ----

TEST_F(GameSettingsTest, RowsFollowWhatTheConsolesEmulatorHandles) {
    // One console per row, with the layout parts that console's emulator is expected to show.
    struct Case {
        const char* console;
        bool quality, note, fps, advice, widescreen, showFPS, force60;
    };
    const Case cases[] = {
        {"ps2", true, false, false, false, false, true, false}, // PCSX2: quality only
        {"ps3", true, false, true, true, false, true, false}, // RPCS3: quality and 60 FPS patches
        {"gc", true, false, false, false, true, true, false}, // Dolphin: quality and widescreen
        {"gba", false, true, false, false, false, true, false}, // mGBA: the note instead of quality
        {"switch", false, false, true, false, false, true, true}, // a native build: the unlock card
        {"switch2", false, false, true, false, false, true, false}, // not for the second console
        {"nope", false, true, false, false, false, true, false}, // unknown: the note and Show FPS
    };
    for (const Case& c : cases) {
        // Title and console are both the console id, so each row adds its own game.
        const GameEntry game = add(QString::fromLatin1(c.console), QString::fromLatin1(c.console));
        GameSettingsModel model(game, sheet(), *library, *appState, &unlocker);
        const GameSettingsModel::Layout l = model.layout();
        EXPECT_EQ(l.qualityRow, c.quality) << c.console;
        EXPECT_EQ(l.qualityNote.has_value(), c.note) << c.console;
        EXPECT_EQ(l.fpsRow, c.fps) << c.console;
        EXPECT_EQ(l.fpsAdvice, c.advice) << c.console;
        EXPECT_EQ(l.widescreen, c.widescreen) << c.console;
        EXPECT_EQ(l.showFPS, c.showFPS) << c.console;
        EXPECT_EQ(l.force60Card, c.force60) << c.console;
    }
    // The unlock card rebuilds the game: not where no build can run, nor without a build store.
    const GameEntry native = add(QStringLiteral("Native"), QStringLiteral("switch"));
    // Two ways to lose the unlock card: no unlocker at all, or an unlocker whose rebuildsHere() is
    // false.
    EXPECT_FALSE(GameSettingsModel(native, sheet(), *library, *appState, nullptr).layout().force60Card);
    unlocker.toolChain = false;
    EXPECT_FALSE(GameSettingsModel(native, sheet(), *library, *appState, &unlocker).layout().force60Card);
}

TEST_F(GameSettingsTest, EachHostHasItsOwnFrameAndFooter) {
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps2"));
    struct Case {
        const char* name;
        GameSettingsModel::Host host;
        bool cover, footer, inGameFooter;
    };
    // A sheet has a cover and the normal footer. An embedded page has the footer but no cover. The
    // guide has a cover and the in-game footer instead.
    const Case cases[] = {{"sheet", sheet(), true, true, false},
                          {"embedded", embedded(), false, true, false},
                          {"in game", inGame(), true, false, true}};
    for (const Case& c : cases) {
        GameSettingsModel model(game, c.host, *library, *appState, &unlocker);
        EXPECT_EQ(model.layout().cover, c.cover) << c.name;
        EXPECT_EQ(model.layout().header, c.cover) << c.name;
        EXPECT_EQ(model.layout().footer, c.footer) << c.name;
        EXPECT_EQ(model.layout().inGameFooter, c.inGameFooter) << c.name;
    }
    GameSettingsModel unknown(add(QStringLiteral("Odd"), QStringLiteral("nope")), sheet(), *library, *appState,
                              nullptr);
    // An unknown console gets the blue accent and a header without an emulator name. PCSX2's game
    // adds " · PCSX2" to it.
    EXPECT_EQ(unknown.accent(), Palette::blue());
    EXPECT_EQ(unknown.headerLine(), QStringLiteral("Settings saved for this game only"));
    GameSettingsModel ps2(game, sheet(), *library, *appState, nullptr);
    EXPECT_EQ(ps2.headerLine(), QStringLiteral("Settings saved for this game only · PCSX2"));
}

// ---- the focus and the pad ----

TEST_F(GameSettingsTest, ControlsInFocusOrderAndWhereTheRingIs) {
    const GameEntry ps3 = add(QStringLiteral("P"), QStringLiteral("ps3"));
    const GameEntry gc = add(QStringLiteral("G"), QStringLiteral("gc"));
    const GameEntry odd = add(QStringLiteral("O"), QStringLiteral("nope"));
    using L = QList<Control>;
    // A sheet has no Reset or Restart. The guide appends both after Show FPS. Dolphin puts
    // widescreen after quality, and an unknown console keeps only Show FPS.
    EXPECT_EQ(GameSettingsModel(ps3, sheet(), *library, *appState, nullptr).controls(),
              (L{Control::quality, Control::fps, Control::showFPS}));
    EXPECT_EQ(GameSettingsModel(gc, inGame(), *library, *appState, nullptr).controls(),
              (L{Control::quality, Control::widescreen, Control::showFPS, Control::reset, Control::restart}));
    EXPECT_EQ(GameSettingsModel(odd, inGame(), *library, *appState, nullptr).controls(),
              (L{Control::showFPS, Control::reset, Control::restart}));

    // The ring only in the guide, once a pulse is there.
    GameSettingsModel sheetModel(ps3, sheet(), *library, *appState, nullptr);
    // On a sheet a pulse still moves the focus to index 1, but isFocused stays false because the
    // ring is drawn only in the guide.
    sheetModel.setPad(PadPulse{PadEvent::down, 1});
    EXPECT_EQ(sheetModel.focus(), 1); // the pad still moves the focus
    EXPECT_FALSE(sheetModel.isFocused(Control::fps));
    GameSettingsModel noPulse(ps3, inGame(std::nullopt), *library, *appState, nullptr);
    EXPECT_FALSE(noPulse.isFocused(Control::quality));
    // The guide's default menu pulse is enough to show the ring, on the first control.
    GameSettingsModel guide(ps3, inGame(), *library, *appState, nullptr);
    EXPECT_TRUE(guide.isFocused(Control::quality));
    EXPECT_FALSE(guide.isFocused(Control::fps));
}

// One pad press: the focus and settings before it, and those expected after it.
struct PadCase {
    const char* name;
    int focus; // where the focus starts (up/down steps from the first control)
    PadEvent event;
    std::optional<QualityPreset> quality; // the settings before
    bool fps60;
    int focusAfter;
    std::optional<QualityPreset> qualityAfter;
    bool fps60After;
    bool showFPSAfter;
};

// A PS3 game in the guide: quality, frame rate, Show FPS, Reset, Restart. The default preset is medium.
TEST_F(GameSettingsTest, EveryRowOfThePadTable) {
    // With the default at medium, right from an unset quality lands on maximum and left lands on
    // minimum.
    UserDefaults::standard().set(QStringLiteral("defaultQuality"), QStringLiteral("medium"));
    using Q = QualityPreset;
    const std::optional<Q> unset;
    // Focus indices here are 0 quality, 1 frame rate, 2 Show FPS, 3 Reset and 4 Restart. With five
    // controls, up from 0 wraps to 4 and down from 4 wraps to 0.
    const PadCase cases[] = {
        {"up from the first wraps to the last", 0, PadEvent::up, unset, false, 4, unset, false, false},
        {"down from the last wraps to the first", 4, PadEvent::down, unset, false, 0, unset, false, false},
        {"down moves on", 1, PadEvent::down, unset, false, 2, unset, false, false},
        {"right on an unset quality steps up from the default", 0, PadEvent::right, unset, false, 0, Q::maximum, false,
         false},
        {"left on an unset quality steps down from the default", 0, PadEvent::left, unset, false, 0, Q::minimum, false,
         false},
        {"left at minimum stays", 0, PadEvent::left, Q::minimum, false, 0, Q::minimum, false, false},
        {"right at maximum stays", 0, PadEvent::right, Q::maximum, false, 0, Q::maximum, false, false},
        {"confirm at maximum cycles to minimum", 0, PadEvent::confirm, Q::maximum, false, 0, Q::minimum, false, false},
        {"right on the frame rate sets 60 FPS", 1, PadEvent::right, unset, false, 1, unset, true, false},
        {"right again keeps 60 FPS", 1, PadEvent::right, unset, true, 1, unset, true, false},
        {"left sets the original rate", 1, PadEvent::left, unset, true, 1, unset, false, false},
        {"confirm inverts the frame rate", 1, PadEvent::confirm, unset, true, 1, unset, false, false},
        {"right on Show FPS", 2, PadEvent::right, unset, false, 2, unset, false, true},
        {"confirm on Show FPS", 2, PadEvent::confirm, unset, false, 2, unset, false, true},
        {"left on Reset goes to Restart", 3, PadEvent::left, unset, false, 4, unset, false, false},
        {"right on Reset goes to Restart", 3, PadEvent::right, unset, false, 4, unset, false, false},
        {"left on Restart goes to Reset", 4, PadEvent::left, unset, false, 3, unset, false, false},
        {"right on Restart goes to Reset", 4, PadEvent::right, unset, false, 3, unset, false, false},
        {"other events do nothing", 1, PadEvent::favorite, unset, false, 1, unset, false, false},
    };
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps3"));
    for (const PadCase& c : cases) {
        // A fresh model for each case, so no focus or settings carry over between cases.
        GameSettingsModel model(game, inGame(), *library, *appState, nullptr);
        model.appear();
        GameSettings before = GameSettings::defaults();
        before.quality = c.quality;
        before.fps60 = c.fps60;
        model.setSettings(before);
        // The starting focus is reached with down presses from 0, so these rows also rely on down
        // moving one step.
        for (int i = 0; i < c.focus; ++i) model.handlePad(PadEvent::down);
        model.handlePad(c.event);
        EXPECT_EQ(model.focus(), c.focusAfter) << c.name;
        EXPECT_EQ(model.settings().quality, c.qualityAfter) << c.name;
        EXPECT_EQ(model.settings().fps60, c.fps60After) << c.name;
        EXPECT_EQ(model.settings().showFPS, c.showFPSAfter) << c.name;
    }
}

TEST_F(GameSettingsTest, ConfirmOnResetAndRestart) {
    restartGame = add(QStringLiteral("Game"), QStringLiteral("ps3")).id;
    GameSettingsModel model(*library->game(restartGame), inGame(), *library, *appState, nullptr);
    model.appear();
    model.setShowFPS(true);
    model.setFPS60(true);
    // Three downs from quality reach Reset, index 3.
    for (int i = 0; i < 3; ++i) model.handlePad(PadEvent::down);
    model.handlePad(PadEvent::confirm); // Reset: the view only
    EXPECT_EQ(model.settings(), GameSettings::defaults());
    EXPECT_FALSE(stored(*library->game(restartGame)));
    model.setShowFPS(true);
    // One more down reaches Restart. Show FPS was turned on after the reset, and restartedWith
    // sees it, which shows the entry is written before onRestart runs.
    model.handlePad(PadEvent::down);
    model.handlePad(PadEvent::confirm); // Restart: written first, then the guide restarts
    ASSERT_EQ(restartedWith.size(), 1);
    ASSERT_TRUE(restartedWith[0]);
    EXPECT_TRUE(restartedWith[0]->showFPS);
}

TEST_F(GameSettingsTest, OneControlAndAFocusBeyondTheEnd) {
    // An unknown console outside the guide: Show FPS alone; up and down keep it.
    GameSettingsModel alone(add(QStringLiteral("O"), QStringLiteral("nope")), sheet(), *library, *appState, nullptr);
    // With one control, both up and down wrap onto the same control, so the focus stays at 0.
    alone.handlePad(PadEvent::up);
    EXPECT_EQ(alone.focus(), 0);
    alone.handlePad(PadEvent::down);
    EXPECT_EQ(alone.focus(), 0);

    // A list that became shorter: the focus stands for the last control and moves from there.
    GameSettingsModel ps3(add(QStringLiteral("P"), QStringLiteral("ps3")), inGame(), *library, *appState, nullptr);
    // Four downs from quality reach Restart, the last of the guide's five controls.
    for (int i = 0; i < 4; ++i) ps3.handlePad(PadEvent::down);
    EXPECT_TRUE(ps3.isFocused(Control::restart));
    EXPECT_EQ(ps3.focus(), 4);
}

TEST_F(GameSettingsTest, PulsesActOnlyWhenTheyChange) {
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps3"));
    // The pulse present at construction counts as already seen and moves nothing.
    GameSettingsModel model(game, inGame(PadPulse{PadEvent::down, 7}), *library, *appState, nullptr);
    EXPECT_EQ(model.focus(), 0); // the pulse present when the view is made
    // A pulse is acted on only when its serial changes. Serial 7 again does nothing, while 8 and 9
    // each move one step, so the focus ends at 2 even though the button is the same.
    model.setPad(PadPulse{PadEvent::down, 7});
    EXPECT_EQ(model.focus(), 0);
    model.setPad(PadPulse{PadEvent::down, 8});
    model.setPad(PadPulse{PadEvent::down, 9}); // the same button twice acts twice
    EXPECT_EQ(model.focus(), 2);
    // A missing pulse neither acts nor resets the focus.
    model.setPad(std::nullopt);
    EXPECT_EQ(model.focus(), 2);
    // nextPulse keeps the event and raises the serial by one: 3 becomes 4.
    EXPECT_EQ(nextPulse(PadPulse{PadEvent::left, 3}, PadEvent::left), (PadPulse{PadEvent::left, 4}));
}

// ---- when the settings reach the library ----

TEST_F(GameSettingsTest, ASheetAlwaysWritesOnCloseTheDefaultsWhenNothingChanged) {
    // default60FPS is true here. The stored defaults carry fps60 true, so GameSettings::defaults()
    // follows this user default.
    UserDefaults::standard().set(QStringLiteral("default60FPS"), true);
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps2"));
    {
        // The model is destroyed at the closing brace without disappear() being called, and the
        // entry is still written then.
        GameSettingsModel model(game, sheet(), *library, *appState, nullptr);
        model.appear();
        EXPECT_FALSE(stored(game));
    } // closed without a change
    ASSERT_TRUE(stored(game));
    EXPECT_EQ(*stored(game), GameSettings::defaults());
    EXPECT_TRUE(stored(game)->fps60);
    EXPECT_FALSE(stored(game)->quality);

    GameSettingsModel model(*library->game(game.id), sheet(), *library, *appState, nullptr);
    model.appear();
    // The change stays in the model: close() only dismisses the sheet, and the write happens at
    // disappear().
    model.setQuality(QualityPreset::minimum);
    EXPECT_FALSE(stored(game)->quality); // nothing before the close
    model.close();
    EXPECT_EQ(dismissed, 1);
    model.disappear();
    EXPECT_EQ(stored(game)->quality, QualityPreset::minimum);
}

TEST_F(GameSettingsTest, EmbeddedWritesEachChangeThatDiffersAndNothingOnAppear) {
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps2"));
    // Counting library saves shows that appear() writes nothing on an embedded page.
    const qint64 saves = library->saveCount();
    GameSettingsModel model(game, embedded(), *library, *appState, nullptr);
    model.appear();
    EXPECT_EQ(library->saveCount(), saves);
    model.setQuality(QualityPreset::maximum);
    EXPECT_EQ(stored(game)->quality, QualityPreset::maximum);
    // Returning to the defaults still differs from the stored maximum, so it is written as well.
    model.setSettings(GameSettings::defaults()); // a change back is written too
    EXPECT_EQ(*stored(game), GameSettings::defaults());
    const qint64 afterChanges = library->saveCount();
    // disappear() adds no save, since every change was already written.
    model.disappear();
    EXPECT_EQ(library->saveCount(), afterChanges);
}

TEST_F(GameSettingsTest, TheWriteKeepsTheEntrysOtherFieldsAndSkipsAGoneGame) {
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps2"));
    GameSettingsModel model(game, sheet(), *library, *appState, nullptr);
    model.appear();
    // The entry is renamed between appear and the write. The write then changes only the settings
    // of the current entry, so the new title survives.
    library->rename(game.id, QStringLiteral("Renamed meanwhile"));
    model.setShowFPS(true);
    model.disappear();
    EXPECT_EQ(library->game(game.id)->title, QStringLiteral("Renamed meanwhile"));
    EXPECT_TRUE(stored(game)->showFPS);

    GameSettingsModel gone(game, sheet(), *library, *appState, nullptr);
    gone.appear();
    // With the entry removed nothing is written, yet play() still launches with the model's own
    // settings.
    library->remove(game.id);
    gone.setShowFPS(false);
    gone.play(); // no entry to write; the view's copy still launches
    EXPECT_EQ(launches.size(), 1);
}

TEST_F(GameSettingsTest, PlayWritesLaunchesTheseSettingsAndClosesASheet) {
    const GameEntry game = add(QStringLiteral("Game"), QStringLiteral("ps2"));
    // Both hosts get one pass each, with the counters reset first. Each pass sets a different
    // quality, so the second pass's launch and write can be told apart from the first.
    for (const bool isEmbedded : {false, true}) {
        launches.clear();
        dismissed = 0;
        GameSettingsModel model(game, isEmbedded ? embedded() : sheet(), *library, *appState, nullptr);
        model.appear();
        model.setQuality(isEmbedded ? QualityPreset::medium : QualityPreset::minimum);
        model.play();
        // Waits because the launch may arrive only after events are processed.
        test::waitUntil([&] { return !launches.isEmpty(); });
        ASSERT_EQ(launches.size(), 1);
        EXPECT_EQ(launches[0].settings.quality, model.settings().quality);
        EXPECT_EQ(stored(game)->quality, model.settings().quality);
        EXPECT_EQ(dismissed, isEmbedded ? 0 : 1);
        // The launching and running state is cleared before the next pass.
        library->launches().setLaunching(std::nullopt);
        library->sessions().setRunning({});
    }
}

TEST_F(GameSettingsTest, TheGuideWritesWhenItsPageIsLeft) {
    restartGame = add(QStringLiteral("Game"), QStringLiteral("ps3")).id;
    GameSettingsModel model(*library->game(restartGame), inGame(), *library, *appState, nullptr);
    model.appear();
    model.setFPS60(true);
    EXPECT_FALSE(stored(*library->game(restartGame)));
    // In the guide, close() calls onClose, not dismiss. The write waits until the page disappears.
    model.close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dismissed, 0);
    model.disappear();
    EXPECT_TRUE(stored(*library->game(restartGame))->fps60);
}

// ---- the 60 FPS patch lookup ----

TEST_F(GameSettingsTest, ThePatchLookupShowsCheckingFirstAndKeepsItsAnswerWhenTurnedOff) {
    // The patch list is written so that the lookup for "Demon's Souls" finds the "60 FPS" patch.
    test::writeRPCS3PatchList();
    GameSettings on = GameSettings::defaults();
    on.fps60 = true;
    GameEntry game = add(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"));
    GameSettingsModel model(game, sheet(), *library, *appState, nullptr);
    model.appear();
    EXPECT_FALSE(model.patchStatus()); // 60 FPS off: no lookup
    model.setFPS60(true);
    // Turning 60 FPS on shows checking at once. The available answer arrives later from the
    // background.
    ASSERT_TRUE(model.patchStatus());
    EXPECT_EQ(model.patchStatus()->kind, FPSPatch::Status::Kind::checking);
    ASSERT_TRUE(test::waitUntil([&] { return model.patchStatus()->kind != FPSPatch::Status::Kind::checking; }));
    EXPECT_EQ(*model.patchStatus(), FPSPatch::Status::available(QStringLiteral("60 FPS")));
    // Turning 60 FPS off keeps the last answer rather than clearing it.
    model.setFPS60(false);
    EXPECT_EQ(*model.patchStatus(), FPSPatch::Status::available(QStringLiteral("60 FPS")));
    // Turning it on again starts a new lookup. The test then waits for the background and for that
    // answer, so no lookup is still running when the fixture is torn down.
    model.setFPS60(true);
    EXPECT_EQ(model.patchStatus()->kind, FPSPatch::Status::Kind::checking);
    Background::waitUntilIdle();
    test::waitUntil([&] { return model.patchStatus()->kind != FPSPatch::Status::Kind::checking; });
}

TEST_F(GameSettingsTest, AnAnswerForAnEarlierSwitchOrAClosedViewIsDropped) {
    test::writeRPCS3PatchList();
    const GameEntry game = add(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"));
    {
        // Turned off while the lookup runs: its answer no longer counts, and the spinner goes.
        GameSettingsModel model(game, sheet(), *library, *appState, nullptr);
        model.appear();
        // Switched off before the answer arrives: the status clears at once. The late answer,
        // delivered after the background goes idle and events are processed, does not bring it
        // back.
        model.setFPS60(true);
        model.setFPS60(false);
        EXPECT_FALSE(model.patchStatus());
        Background::waitUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_FALSE(model.patchStatus());
    }
    {
        GameSettingsModel model(game, sheet(), *library, *appState, nullptr);
        model.appear();
        model.setFPS60(true);
        // After disappear() the answer is dropped, so the status stays at checking.
        model.disappear();
        Background::waitUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_EQ(model.patchStatus()->kind, FPSPatch::Status::Kind::checking);
    }
    // No lookup for a native build.
    GameSettingsModel native(add(QStringLiteral("S"), QStringLiteral("switch")), sheet(), *library, *appState, nullptr);
    native.appear();
    native.setFPS60(true);
    EXPECT_FALSE(native.patchStatus());
}

// ---- the 60 FPS advice ----

TEST(FPSAdviceRuleTest, AdviceOnlyWhenSixtyFPSCanLowerAndNotAtMinimum) {
    test::TempHome home;
    struct Case {
        bool fps60;
        bool canLower;
        std::optional<QualityPreset> quality;
        const char* defaultPreset;
        bool shown;
    };
    // An unset quality uses the default preset. Medium shows the advice and minimum does not. An
    // explicit maximum shows it even under a minimum default, and an explicit minimum never does.
    // The advice is also hidden when canLower is false or when 60 FPS is off.
    const Case cases[] = {
        {true, true, std::nullopt, "medium", true},
        {true, true, std::nullopt, "minimum", false},
        {true, true, QualityPreset::maximum, "minimum", true},
        {true, true, QualityPreset::minimum, "maximum", false},
        {true, false, QualityPreset::maximum, "medium", false},
        {false, true, QualityPreset::maximum, "medium", false},
    };
    for (const Case& c : cases) {
        UserDefaults::standard().set(QStringLiteral("defaultQuality"), QString::fromLatin1(c.defaultPreset));
        GameSettings s;
        s.fps60 = c.fps60;
        s.quality = c.quality;
        EXPECT_EQ(fpsAdviceShown(s, c.canLower), c.shown);
        if (c.shown) {
            // switchedToMinimum changes only the quality, to minimum, and after that the advice no
            // longer shows.
            const GameSettings lowered = switchedToMinimum(s);
            EXPECT_FALSE(fpsAdviceShown(lowered, c.canLower));
            GameSettings expected = s;
            expected.quality = QualityPreset::minimum;
            EXPECT_EQ(lowered, expected); // the quality only
        }
    }
}

TEST(FPSStatusLineTest, OneLinePerStateAndTheCommunityTextForAnEmptyReason) {
    test::TempHome home;
    setCurrentLanguage(AppLanguage::english);
    using K = FPSStatusLine::Kind;
    const QString community =
        QStringLiteral("Community patch, made for some games only: Quelm looks for this game's one.");
    struct Case {
        std::optional<FPSPatch::Status> status;
        K kind;
        QString text;
    };
    // No status, and an unavailable status with an empty reason, both give the community text. An
    // unavailable status with a reason appends the sentence about the original frame rate.
    const Case cases[] = {
        {std::nullopt, K::community, community},
        {FPSPatch::Status::checking(), K::checking, QStringLiteral("Looking for a 60 FPS patch for this game…")},
        {FPSPatch::Status::available(QStringLiteral("60 FPS")), K::found, QStringLiteral("60 FPS patch found: 60 FPS")},
        {FPSPatch::Status::unavailable(QStringLiteral("No 60 FPS patch for this game yet.")), K::unavailable,
         QStringLiteral("No 60 FPS patch for this game yet. The game stays at its original frame rate.")},
        {FPSPatch::Status::unavailable(QString()), K::community, community},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fpsStatusLine(c.status), (FPSStatusLine{c.kind, c.text})) << c.text.toStdString();
}

// ---- the 60 FPS unlock of native builds ----

TEST_F(GameSettingsTest, UnlockWithAKnownFolderAsksNoPanelAndOpensTheConsolePage) {
    GameEntry game = add(QStringLiteral("Switchy"), QStringLiteral("switch"));
    // With a source folder already stored, the unlock has no need to ask for one.
    library->setSourceFolder(game.id, home(QStringLiteral("nsp")));
    game = *library->game(game.id);
    FakeOpenPanel panel;
    test::ScopedService<OpenPanel> panelGuard(panel);
    GameSettingsModel model(game, sheet(), *library, *appState, &unlocker);
    model.appear();
    // While the pass is pending the model reports that it is unlocking, and the button is
    // disabled.
    model.unlockAndRebuild();
    EXPECT_TRUE(panel.requests.isEmpty());
    EXPECT_EQ(unlocker.folders, QStringList{home(QStringLiteral("nsp"))});
    EXPECT_TRUE(model.unlocking());
    EXPECT_FALSE(model.unlockEnabled());
    // On success, 60 FPS is set in the model and written to the entry. The sheet is dismissed, and
    // the app moves to the consoles tab with the Switch selected.
    unlocker.answer(true, QStringLiteral("Frame cap found and removed. Rebuilding the game…"));
    EXPECT_FALSE(model.unlocking());
    EXPECT_TRUE(model.settings().fps60);
    EXPECT_TRUE(stored(game)->fps60);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(appState->tab(), AppTab::consoles);
    EXPECT_EQ(appState->selectedConsole()->id, QStringLiteral("switch"));
}

TEST_F(GameSettingsTest, UnlockWithoutAFolderAsksForOneAndACancelChangesNothing) {
    const GameEntry game = add(QStringLiteral("Switchy"), QStringLiteral("switch"));
    FakeOpenPanel panel;
    test::ScopedService<OpenPanel> panelGuard(panel);
    GameSettingsModel model(game, sheet(), *library, *appState, &unlocker);
    model.appear();
    model.unlockAndRebuild();
    // Without a folder the panel asks for folders only. With no answer given, nothing is passed to
    // the unlocker or stored.
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(panel.requests[0].message, QStringLiteral("Choose the folder holding this game's .nsp files"));
    EXPECT_TRUE(panel.requests[0].canChooseFolders);
    EXPECT_FALSE(panel.requests[0].canChooseFiles);
    EXPECT_TRUE(unlocker.folders.isEmpty());
    EXPECT_FALSE(model.unlockMessage());
    EXPECT_FALSE(library->game(game.id)->sourceFolder);

    // Once the panel returns a folder, it is saved on the entry and passed to the unlocker.
    panel.answer = home(QStringLiteral("chosen"));
    model.unlockAndRebuild();
    EXPECT_EQ(library->game(game.id)->sourceFolder, home(QStringLiteral("chosen")));
    EXPECT_EQ(unlocker.folders, QStringList{home(QStringLiteral("chosen"))});
    // On failure the message is shown and 60 FPS stays off. Nothing is stored, the sheet stays
    // open and the button is enabled again, until a build starting elsewhere disables it.
    unlocker.answer(false, QStringLiteral("The 60 FPS tool failed."));
    EXPECT_EQ(model.unlockMessage(), QStringLiteral("The 60 FPS tool failed."));
    EXPECT_FALSE(model.settings().fps60);
    EXPECT_FALSE(stored(game));
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(model.unlockEnabled());
    unlocker.setBuilding(true);
    EXPECT_FALSE(model.unlockEnabled());
}

TEST_F(GameSettingsTest, ALateUnlockSetsOnlySixtyFPSOnTheEntryAsItIsThen) {
    GameEntry game = add(QStringLiteral("Switchy"), QStringLiteral("switch"));
    library->setSourceFolder(game.id, home(QStringLiteral("nsp")));
    game = *library->game(game.id);
    {
        GameSettingsModel model(game, sheet(), *library, *appState, &unlocker);
        model.appear();
        model.setShowFPS(true);
        model.unlockAndRebuild();
        // The sheet disappears while the pass is still pending.
        model.disappear(); // the sheet closes while the pass runs
    }
    // Meanwhile the settings change elsewhere.
    GameSettingsModel page(*library->game(game.id), embedded(), *library, *appState, nullptr);
    page.appear();
    page.setShowFPS(false);
    page.setQuality(QualityPreset::maximum);
    const AppTab tab = appState->tab();
    // The late answer sets only fps60, on the entry as it stands now, so the page's Show FPS and
    // quality are kept. The closed sheet changes no tab.
    unlocker.answer(true, QStringLiteral("Rebuilding"));
    const GameSettings after = *stored(game);
    EXPECT_TRUE(after.fps60);
    EXPECT_FALSE(after.showFPS);
    EXPECT_EQ(after.quality, QualityPreset::maximum);
    EXPECT_EQ(appState->tab(), tab); // the closed view opens no page
}

} // namespace
} // namespace quelm
