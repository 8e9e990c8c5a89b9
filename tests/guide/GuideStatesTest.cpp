// Save and load state from the guide per emulator, the check of a saved state, and the state loaded
// once a continued game's window shows.

#include "guide/GuideStates.h"
#include "emulators/Emulators.h"
#include "guide/GameProcess.h"
#include "guide/GuideModelFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace quelm;
using namespace quelm::test;

namespace {

class GuideStatesTest : public GuideModelTest {
protected:
    // Opens the guide over the game, runs the item and waits for the resume and the command.
    void press(GuideItem item) {
        chord();
        guide.activate(item);
        clock.scheduler.advance(0.05 + 0.15 + 0.35);
    }
    QList<KeyEvent> strokes(Emulators::Key key) { return GameProcess::keyStrokes(key.code, key.flags); }
};

// A state file written with its modification time set to `when`.
void writeStateFile(const QString& folder, const QString& name, const Date& when) {
    const QString path = writeFile(folder + QLatin1Char('/') + name, "state");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when.toDateTime(), QFileDevice::FileModificationTime));
}

struct EmulatorCase {
    const char* bundle; // empty: a native game
    const char* name;
    const char* subtitle;
    std::optional<Emulators::Key> save;
    std::optional<Emulators::Key> load;
    const char* refusal; // the status line when the items cannot be used
};

TEST_F(GuideStatesTest, EachEmulatorGetsItsSubtitleStrokesOrMessage) {
    const Emulators::Key f1{Keys::f1, 0}, f2{Keys::f2, 0}, f3{Keys::f3, 0};
    const EmulatorCase cases[] = {
        {"net.pcsx2.pcsx2", "PCSX2", "Quick slot 1", f1, f3, nullptr},
        {"com.github.stenzek.duckstation", "DuckStation", "Quick slot 1", f2, f1, nullptr},
        {"org.dolphin-emu.dolphin", "Dolphin", "Quick slot 1", Emulators::Key{Keys::f1, Keys::shiftFlag}, f1, nullptr},
        {"org.openemu.OpenEmu", "OpenEmu", "Quick slot 1", Emulators::Key{Keys::s, Keys::commandFlag},
         Emulators::Key{Keys::l, Keys::commandFlag}, nullptr},
        {"org.ppsspp.ppsspp", "PPSSPP", "Press Esc on the keyboard: PPSSPP's menu", std::nullopt, std::nullopt,
         "PPSSPP has its own save states: press Esc on your keyboard during the game to open its menu, then Save "
         "state / Load state."},
        {"xemu.app.0", "xemu", "Use xemu's own menu", std::nullopt, std::nullopt,
         "xemu has its own menu for save states: it opens with the same buttons (View + Menu). Save and load from "
         "there."},
        {"info.cemu.Cemu", "Cemu", "Not available with Cemu", std::nullopt, std::nullopt,
         "Cemu has no save states Quelm can reach."},
        {"org.azahar-emu.azahar", "Azahar", "Not available with Azahar", std::nullopt, std::nullopt,
         "Azahar has no save states Quelm can reach."},
        {"", "Celeste", "Native game: save from the game's own menu", std::nullopt, std::nullopt,
         "This game runs natively, without an emulator: there are no save states. Save from the game's own menu, "
         "like on the console."},
    };
    ax.trusted = false; // as on this system: the menu road is closed
    int n = 0;
    for (const EmulatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bundle = QString::fromLatin1(c.bundle);
        const RunningGame game =
            play(QStringLiteral("Game %1").arg(++n), bundle.isEmpty() ? std::nullopt : std::optional<QString>(bundle),
                 QString::fromLatin1(c.name));
        chord();
        EXPECT_EQ(guide.itemSubtitle(GuideItem::saveState), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(guide.itemSubtitle(GuideItem::loadState), QString::fromUtf8(c.subtitle));
        // A save whose state file can be looked for is said once the file is there, a load once the
        // emulator has read it.
        const QStringList folders =
            game.app ? Emulators::saveStateFolders(Emulators::emulatorID(game.app).value_or(QString()),
                                                   game.game.path.toString())
                     : QStringList();
        const bool checked = !folders.isEmpty();
        for (const bool save : {true, false}) {
            keyboard.events.clear();
            // The state to load: one saved long before (the save's check does not take it for its own).
            const QString state = checked ? folders.first() + QStringLiteral("/Game %1.state").arg(n) : QString();
            if (!save && checked) writeStateFile(folders.first(), QFileInfo(state).fileName(), Date::distantPast());
            guide.activate(save ? GuideItem::saveState : GuideItem::loadState);
            if (c.refusal) {
                EXPECT_EQ(guide.toast(), QString::fromUtf8(c.refusal));
                EXPECT_TRUE(panelShown());
                EXPECT_TRUE(pause.paused.contains(game.pid()));
                continue;
            }
            clock.scheduler.advance(0.05 + 0.15 + 0.35);
            EXPECT_EQ(keyboard.events, strokes(save ? *c.save : *c.load));
            if (!save && checked) {
                EXPECT_FALSE(guide.capsule().hudVisible() && guide.capsule().hud().text == u"State loaded")
                    << "loaded before the emulator read the state";
                QFile read(state); // as the emulator reads it
                ASSERT_TRUE(read.open(QIODevice::ReadOnly));
                read.readAll();
                read.close();
                clock.scheduler.advance(GuideStates::kLoadCheckPoll);
            }
            EXPECT_EQ(guide.capsule().hud().text, !save     ? QStringLiteral("State loaded")
                                                  : checked ? QStringLiteral("Saving…")
                                                            : QStringLiteral("State saved"));
            clock.scheduler.advance(3.0);
            chord();
        }
        // Close and end it before the next one. The resume raises the game's window off the main thread:
        // that is waited for, else on a busy machine it comes late and puts this game in front of the next.
        if (panelShown()) guide.activate(GuideItem::resume);
        clock.scheduler.advance(1.0);
        settleBackground();
        apps.end(game.app);
        clock.scheduler.advance(1.0);
    }
}

TEST_F(GuideStatesTest, ShiftStrokesPressShiftAroundTheKey) {
    const QList<KeyEvent> expected = {{Keys::shift, true, Keys::shiftFlag},
                                      {Keys::f1, true, Keys::shiftFlag},
                                      {Keys::f1, false, Keys::shiftFlag},
                                      {Keys::shift, false, 0}};
    EXPECT_EQ(GameProcess::keyStrokes(Keys::f1, Keys::shiftFlag), expected);
}

TEST_F(GuideStatesTest, AzaharThroughATrustedMenuPressesItsCommandOrSaysNoneWasFound) {
    const RunningGame game = play(QStringLiteral("Zelda"), QStringLiteral("org.azahar-emu.azahar"),
                                  QStringLiteral("Azahar"), QStringLiteral("3ds"));
    chord();
    EXPECT_EQ(guide.itemSubtitle(GuideItem::saveState), QStringLiteral("Through Azahar's menu"));
    guide.activate(GuideItem::loadState);
    clock.scheduler.advance(0.55);
    settleBackground();
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("No save state command found in Azahar"));

    auto bar = FakeAXElement::make(QStringLiteral("AXMenuBar"));
    auto file = bar->add(FakeAXElement::make(QStringLiteral("AXMenuBarItem"), QStringLiteral("File")));
    auto menu = file->add(FakeAXElement::make(QStringLiteral("AXMenu")));
    auto load = menu->add(FakeAXElement::make(QStringLiteral("AXMenuItem"), QStringLiteral("Load State"))
                              ->set(QStringLiteral("AXEnabled"), true));
    ax.app(std::int32_t(game.pid()))->set(QStringLiteral("AXMenuBar"), AXElementPtr(bar));
    clock.scheduler.advance(3.0);
    chord();
    guide.activate(GuideItem::loadState);
    clock.scheduler.advance(0.55);
    settleBackground();
    EXPECT_EQ(load->performed, QStringList{QStringLiteral("AXPress")});
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("State loaded"));
}

TEST_F(GuideStatesTest, TheOtherItemsSubtitlesNameTheApplication) {
    playPCSX2();
    chord();
    EXPECT_EQ(guide.itemSubtitle(GuideItem::resume), QStringLiteral("Back to the game in PCSX2"));
    EXPECT_EQ(guide.itemSubtitle(GuideItem::quit), QStringLiteral("Closes PCSX2"));
    EXPECT_EQ(guide.itemSubtitle(GuideItem::screenshot), QStringLiteral("Saved in Pictures → Quelm"));
    EXPECT_EQ(guide.itemSubtitle(GuideItem::library), QStringLiteral("The game stays paused until you go back to it"));
}

TEST_F(GuideStatesTest, ASaveIsRecordedWhenAStateFileDatesFromOneSecondBeforeTheKey) {
    const RunningGame ico = playPCSX2();
    const QString folder = Emulators::saveStateFolders(QStringLiteral("pcsx2"), ico.game.path.toString()).value(0);
    ASSERT_FALSE(folder.isEmpty());
    press(GuideItem::saveState);
    const Date keyTime = quelm::now();
    writeStateFile(folder, QStringLiteral("Ico.p2s"), keyTime.addingSeconds(-1.0));
    clock.scheduler.advance(2.5);
    const GameEntry saved = *library->game(ico.game.id);
    EXPECT_EQ(saved.statePath, folder + QStringLiteral("/Ico.p2s"));
    ASSERT_TRUE(saved.stateSavedAt);
}

// What the capsule says from the key to the end of the check: "Saving…" until the emulator's state file
// is there, then "State saved"; or, when none comes, the warning in its place and never "State saved".
TEST_F(GuideStatesTest, TheCapsuleSaysSavedOnlyOnceTheStateFileIsThere) {
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "the file comes" : "no file comes");
        const RunningGame ico = playPCSX2(written ? QStringLiteral("Ico") : QStringLiteral("Okami"));
        const QString folder = Emulators::saveStateFolders(QStringLiteral("pcsx2"), ico.game.path.toString()).value(0);
        clock.scheduler.advance(15.0); // past the hints of the launch
        QStringList said;
        const QMetaObject::Connection watch = QObject::connect(&guide.capsule(), &GuideCapsule::hudChanged, [&] {
            if (guide.capsule().hudVisible() && (said.isEmpty() || said.last() != guide.capsule().hud().text))
                said << guide.capsule().hud().text;
        });
        press(GuideItem::saveState);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.last(), QStringLiteral("Saving…"));
        EXPECT_TRUE(guide.capsule().hud().busy);
        // The emulator takes its time: the capsule still says the save is under way.
        clock.scheduler.advance(6.0);
        EXPECT_TRUE(guide.capsule().hudVisible());
        EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Saving…"));
        if (written) writeStateFile(folder, ico.game.title.toString() + QStringLiteral(".p2s"), quelm::now());
        clock.scheduler.advance(GuideStates::kStateCheckLimit);
        QObject::disconnect(watch);
        const QString warning = QStringLiteral("PCSX2 didn't create the save state. Check its save state shortcuts.");
        EXPECT_EQ(said, (QStringList{QStringLiteral("Saving…"), written ? QStringLiteral("State saved") : warning}));
        EXPECT_EQ(library->game(ico.game.id)->statePath.has_value(), written);
        clock.scheduler.advance(5.0);
        EXPECT_FALSE(guide.capsule().hudVisible()) << "the last word goes after its time";
        // The resume raised this game's window off the main thread: that is waited for, else on a busy
        // machine it comes late, just after the next game is brought forward, and the next game's stroke
        // finds this one in front.
        settleBackground();
        apps.end(ico.app);
        clock.scheduler.advance(1.0);
    }
}

TEST_F(GuideStatesTest, AStateFileFromOneAndAHalfSecondsBeforeTheKeyIsNotTheSave) {
    const RunningGame ico = playPCSX2();
    const QString folder = Emulators::saveStateFolders(QStringLiteral("pcsx2"), ico.game.path.toString()).value(0);
    press(GuideItem::saveState);
    writeStateFile(folder, QStringLiteral("Ico.p2s"), quelm::now().addingSeconds(-1.5));
    clock.scheduler.advance(0.5);
    const qsizetype strokes = keyboard.events.size();
    ASSERT_GT(strokes, 0);
    clock.scheduler.advance(2.5);
    EXPECT_FALSE(library->game(ico.game.id)->statePath);
    // No file: the stroke goes once more (an emulator busy at that moment may have missed it), then the
    // warning.
    EXPECT_EQ(keyboard.events.size(), 2 * strokes);
    EXPECT_NE(guide.capsule().hud().text,
              QStringLiteral("PCSX2 didn't create the save state. Check its save state shortcuts."));
    // The folder is looked at until the limit: a busy emulator may write late.
    clock.scheduler.advance(GuideStates::kStateCheckLimit - 1.0);
    EXPECT_NE(guide.capsule().hud().text,
              QStringLiteral("PCSX2 didn't create the save state. Check its save state shortcuts."));
    clock.scheduler.advance(1.5);
    EXPECT_EQ(keyboard.events.size(), 2 * strokes) << "twice at most";
    EXPECT_EQ(guide.capsule().hud().text,
              QStringLiteral("PCSX2 didn't create the save state. Check its save state shortcuts."));
}

TEST_F(GuideStatesTest, AStateWrittenSlowlyIsStillRecorded) {
    // A busy computer: the emulator writes the file eight seconds after the key.
    const RunningGame ico = playPCSX2();
    const QString folder = Emulators::saveStateFolders(QStringLiteral("pcsx2"), ico.game.path.toString()).value(0);
    press(GuideItem::saveState);
    clock.scheduler.advance(8.0);
    EXPECT_FALSE(library->game(ico.game.id)->statePath);
    writeStateFile(folder, QStringLiteral("Ico.p2s"), quelm::now());
    clock.scheduler.advance(0.5);
    EXPECT_EQ(library->game(ico.game.id)->statePath, folder + QStringLiteral("/Ico.p2s"));
    clock.scheduler.advance(GuideStates::kStateCheckLimit);
    EXPECT_NE(guide.capsule().hud().text,
              QStringLiteral("PCSX2 didn't create the save state. Check its save state shortcuts."));
}

// Load state with no state of the game to load: nothing is sent, the guide says so and the game stays
// paused under it. With a state, "State loaded" comes only once the emulator has read it; an emulator
// that reads none gets the warning instead.
TEST_F(GuideStatesTest, ALoadIsSaidDoneOnlyOnceTheEmulatorReadTheGamesState) {
    const RunningGame ico = playPCSX2();
    const QString folder = Emulators::saveStateFolders(QStringLiteral("pcsx2"), ico.game.path.toString()).value(0);
    QStringList said;
    QObject::connect(&guide.capsule(), &GuideCapsule::hudChanged, [&] {
        if (guide.capsule().hudVisible() && (said.isEmpty() || said.last() != guide.capsule().hud().text))
            said << guide.capsule().hud().text;
    });
    clock.scheduler.advance(15.0); // past the hints of the launch
    said.clear();
    press(GuideItem::loadState);
    EXPECT_EQ(guide.toast(), QStringLiteral("There's no save state to load yet: use Save state first."));
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
    EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();

    // A state of the game there (recorded for it), which the emulator does not read.
    writeStateFile(folder, QStringLiteral("Ico.p2s"), quelm::now().addingSeconds(-600));
    library->markStateSaved(ico.game.id, folder + QStringLiteral("/Ico.p2s"));
    guide.activate(GuideItem::loadState);
    clock.scheduler.advance(0.05 + 0.15 + 0.35);
    ASSERT_FALSE(keyboard.events.isEmpty());
    clock.scheduler.advance(GuideStates::kLoadCheckLimit + 0.5);
    EXPECT_EQ(said, QStringList{QStringLiteral("PCSX2 didn't load the save state. Check its save state shortcuts.")});
}

// A state counts only as its final file, written to its end: not the temporary file an emulator writes
// it into before it names it (Dolphin's "….s01.tmp"), nor a file its emulator still holds open to write.
TEST_F(GuideStatesTest, AStateCountsOnlyAsItsFinishedFinalFile) {
    const QString folder = Emulators::saveStateFolders(QStringLiteral("dolphin"), QStringLiteral("/g/x.iso")).value(0);
    ASSERT_FALSE(folder.isEmpty());
    const Date since = quelm::now().addingSeconds(-1.0);
    const qint64 self = QCoreApplication::applicationPid();
    writeStateFile(folder, QStringLiteral("GALE01.s01.tmp"), quelm::now());
    EXPECT_EQ(GuideStates::finishedState(QStringLiteral("dolphin"), QStringLiteral("/g/x.iso"), since, self),
              std::nullopt);
    QFile writing(folder + QStringLiteral("/GALE01.s01"));
    ASSERT_TRUE(writing.open(QIODevice::WriteOnly));
    writing.write("half");
    writing.flush();
    EXPECT_EQ(GuideStates::finishedState(QStringLiteral("dolphin"), QStringLiteral("/g/x.iso"), since, self),
              std::nullopt)
        << "a state still being written";
    writing.close();
    EXPECT_EQ(GuideStates::finishedState(QStringLiteral("dolphin"), QStringLiteral("/g/x.iso"), since, self),
              folder + QStringLiteral("/GALE01.s01"));
}

TEST_F(GuideStatesTest, OpenEmusSaveIsRecordedAtOnceUnchecked) {
    const RunningGame game = play(QStringLiteral("Metroid"), QStringLiteral("org.openemu.OpenEmu"),
                                  QStringLiteral("OpenEmu"), QStringLiteral("gba"));
    press(GuideItem::saveState);
    const GameEntry saved = *library->game(game.game.id);
    EXPECT_TRUE(saved.stateSavedAt);
    EXPECT_FALSE(saved.statePath);
}

TEST_F(GuideStatesTest, AStrokeIsSentOnlyOnceTheGameIsInFrontElseItIsNotCounted) {
    const RunningGame ico = playPCSX2();
    apps.onActivate = nullptr; // the game never comes forward, not even when its window is raised
    windows.activeWindow.reset();
    for (FakeWindowSystem::Window& w : windows.windows) w.refusesChanges = true;
    bool told = false, sent = true;
    chord();
    guide.states().saveOrLoadState(true, [&](bool s) {
        told = true;
        sent = s;
    });
    clock.scheduler.advance(0.05 + 0.15 + 0.35 + 0.95);
    EXPECT_FALSE(told);
    clock.scheduler.advance(0.05);
    EXPECT_TRUE(told);
    EXPECT_FALSE(sent);
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("No save state command found in PCSX2"));
}

// ---- the state loaded after a launch ----

TEST_F(GuideStatesTest, AContinuedDolphinGameGetsF1FiveSecondsAfterItsWindowShows) {
    RunningApp dolphin = apps.makeApp(QStringLiteral("Dolphin"), QStringLiteral("org.dolphin-emu.dolphin"));
    guide.watchLaunch(dolphin);
    clock.scheduler.advance(2.0);
    windows.addWindow(std::int32_t(dolphin->processIdentifier()), QRectF(0, 0, 1920, 1080));
    clock.scheduler.advance(0.5); // the poll sees it
    clock.scheduler.advance(4.9);
    EXPECT_TRUE(keyboard.events.isEmpty());
    clock.scheduler.advance(0.1);
    EXPECT_EQ(apps.activated.last(), dolphin);
    EXPECT_EQ(keyboard.events, GameProcess::keyStrokes(Keys::f1, 0));
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Save state loaded"));
}

TEST_F(GuideStatesTest, TheWatchSeesAWindowUntilSixtySecondsNotAfter) {
    for (const double shows : {59.4, 59.6}) {
        SCOPED_TRACE(shows);
        keyboard.events.clear();
        RunningApp pcsx2 = apps.makeApp(QStringLiteral("PCSX2"), QStringLiteral("net.pcsx2.pcsx2"));
        guide.watchLaunch(pcsx2);
        clock.scheduler.advance(shows);
        windows.addWindow(std::int32_t(pcsx2->processIdentifier()), QRectF(0, 0, 1920, 1080));
        clock.scheduler.advance(0.6 + 5.0);
        EXPECT_EQ(!keyboard.events.isEmpty(), shows < 59.5); // the last poll before 60 s is at 59.5 s
        apps.end(pcsx2);
    }
}

TEST_F(GuideStatesTest, AContinuedGameThatNeverComesForwardGetsTheFailureCapsule) {
    apps.onActivate = nullptr;
    RunningApp pcsx2 = apps.makeApp(QStringLiteral("PCSX2"), QStringLiteral("net.pcsx2.pcsx2"));
    windows.addWindow(std::int32_t(pcsx2->processIdentifier()), QRectF(0, 0, 1920, 1080));
    guide.watchLaunch(pcsx2);
    clock.scheduler.advance(5.0 + 1.0);
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(guide.capsule().hud().text, QStringLiteral("Couldn't load the save state: use Load state in the menu"));
}

TEST_F(GuideStatesTest, TheMenuRoadAsksForAccessibility) {
    ax.trusted = false;
    RunningApp azahar = apps.makeApp(QStringLiteral("Azahar"), QStringLiteral("org.azahar-emu.azahar"));
    windows.addWindow(std::int32_t(azahar->processIdentifier()), QRectF(0, 0, 1920, 1080));
    guide.watchLaunch(azahar);
    clock.scheduler.advance(5.0);
    EXPECT_EQ(guide.capsule().hud().text,
              QStringLiteral("Turn your desktop's accessibility on to load your save state automatically."));
    EXPECT_TRUE(apps.activated.isEmpty());
}

} // namespace
