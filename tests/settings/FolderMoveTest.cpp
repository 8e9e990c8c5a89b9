/*
 * End-to-end tests of the organiser moving games and emulator bundles into the library folder,
 * built on the OrganizerTest fixture. Each test creates files through the fixture, registers games
 * in a store from makeStore, then runs moveNow, or planNow followed by applyPlan, and checks four
 * things: the layout on disk, the paths the store now holds, the journal records read back from
 * the folder root, and the organiser's report text. Fault hooks passed to setFaults make chosen
 * copies fail, so the rollback of a half-copied item can be observed. The journal and report
 * helpers wrap the two reads that most tests repeat.
 */
#include "OrganizerFixture.h"

#include "library/CompanionFiles.h"
#include "library/PlaySessions.h"
#include "settings/FolderMoves.h"
#include "support/SfoBytes.h"

using namespace quelm;
using namespace quelm::test;

namespace {

// Adds two read shortcuts to the shared organiser fixture.
class FolderMoveTest : public OrganizerTest {
protected:
    // An absent or unreadable journal fails the current test through EXPECT_EQ, but the records
    // readJournal produced are still returned, so later assertions keep running.
    QList<FolderMove> journal() {
        const JournalRead read = readJournal(root());
        EXPECT_EQ(read.status, JournalRead::Status::read);
        return read.records;
    }
    // An absent report becomes an empty string, so equality checks fail with a readable text diff,
    // and startsWith on a missing report simply returns false.
    QString report() const { return organizer.report().value_or(QString()); }
};

} // namespace

// Only the root exists and the store is empty, yet the move still counts as done: the console tree
// starts, the folderOrganized flag is set and the report says zero items.
TEST_F(FolderMoveTest, AMoveWithNothingToMoveStillOrganisesTheFolder) {
    auto store = makeStore();
    QDir().mkpath(root());
    moveNow(*store);
    EXPECT_TRUE(Files::isDirectory(root() + QStringLiteral("/Games")));
    // No record was written, so no journal file exists, because nothing moved.
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + journalFileName));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("folderOrganized")));
    EXPECT_EQ(report(), QStringLiteral("Done: 0 items are now in the Quelm folder."));
    // The test flushes before looking, so the check does not depend on when the store writes its
    // library file on its own.
    store->flush();
    EXPECT_TRUE(Files::exists(root() + QStringLiteral("/Quelm Library.json")));
}

// Covers four shapes of game: a lone image, a cue sheet with tracks, a playlist of cue sheets, and
// a console folder with an update folder beside it.
TEST_F(FolderMoveTest, SingleFilesAndMultiFileGamesMoveAsOne) {
    auto store = makeStore();
    // A single file.
    const GameEntry iso =
        store->add(QStringLiteral("Okami"), QStringLiteral("ps2"), file(QStringLiteral("Roms/Okami.iso"), "okami"));
    // A cue sheet with its tracks, one of them in a subfolder.
    file(QStringLiteral("Roms/Cue/Track 1.bin"), "t1");
    // This track sits in a subfolder and must keep the same relative subpath at the destination,
    // as checked below.
    file(QStringLiteral("Roms/Cue/audio/Track 2.bin"), "t2");
    const QString cue =
        file(QStringLiteral("Roms/Cue/Crash.cue"), "FILE \"Track 1.bin\" BINARY\nFILE \"audio/Track 2.bin\" BINARY\n");
    const GameEntry crash = store->add(QStringLiteral("Crash"), QStringLiteral("ps1"), cue);
    // A playlist of two cue sheets.
    file(QStringLiteral("Roms/FF/d1.bin"), "d1");
    file(QStringLiteral("Roms/FF/d2.bin"), "d2");
    file(QStringLiteral("Roms/FF/Disc 1.cue"), "FILE \"d1.bin\" BINARY\n");
    file(QStringLiteral("Roms/FF/Disc 2.cue"), "FILE \"d2.bin\" BINARY\n");
    // The playlist names two sheets and each sheet names one bin, so companionFiles finds 4 files:
    // 2 sheets plus 2 bins.
    const QString m3u = file(QStringLiteral("Roms/FF/FF7.m3u"), "Disc 1.cue\nDisc 2.cue\n");
    const GameEntry ff = store->add(QStringLiteral("FF7"), QStringLiteral("ps1"), m3u);
    // A PS4 folder with its update beside it.
    file(QStringLiteral("Roms/PS4/CUSA00001/sce_sys/param.sfo"), ps4Sfo());
    const QString eboot = file(QStringLiteral("Roms/PS4/CUSA00001/eboot.bin"), "eboot");
    // The folder with the -UPDATE suffix is not registered as a game; it has to travel with the
    // game folder beside it.
    file(QStringLiteral("Roms/PS4/CUSA00001-UPDATE/sce_sys/param.sfo"), ps4Sfo());
    const GameEntry ps4 = store->add(QStringLiteral("Bloodborne"), QStringLiteral("ps4"), eboot);

    moveNow(*store);
    // The count is of items, not files: 4 games even though more than ten files move.
    EXPECT_EQ(report(), QStringLiteral("Done: 4 items are now in the Quelm folder."));

    const QString ps1 = root() + QStringLiteral("/Games/PlayStation");
    // The platform key picks the console folder under Games, and the image keeps its file name.
    EXPECT_EQ(pathOf(*store, iso.id), root() + QStringLiteral("/Games/PlayStation 2/Okami.iso"));
    EXPECT_EQ(readFile(pathOf(*store, iso.id)), "okami");
    EXPECT_FALSE(Files::exists(h(QStringLiteral("Roms/Okami.iso"))));

    EXPECT_EQ(pathOf(*store, crash.id), ps1 + QStringLiteral("/Crash/Crash.cue"));
    EXPECT_EQ(readFile(ps1 + QStringLiteral("/Crash/Track 1.bin")), "t1");
    EXPECT_EQ(readFile(ps1 + QStringLiteral("/Crash/audio/Track 2.bin")), "t2");
    // The sheet still names every track it moved with.
    EXPECT_EQ(companionFiles(pathOf(*store, crash.id)).size(), 2);

    EXPECT_EQ(pathOf(*store, ff.id), ps1 + QStringLiteral("/FF7/FF7.m3u"));
    EXPECT_EQ(companionFiles(pathOf(*store, ff.id)).size(), 4);

    const QString ps4Folder = root() + QStringLiteral("/Games/PlayStation 4");
    EXPECT_EQ(pathOf(*store, ps4.id), ps4Folder + QStringLiteral("/CUSA00001/eboot.bin"));
    EXPECT_TRUE(Files::isDirectory(ps4Folder + QStringLiteral("/CUSA00001-UPDATE/sce_sys")));
    EXPECT_FALSE(Files::exists(h(QStringLiteral("Roms/PS4/CUSA00001-UPDATE"))));

    // One record per item, oldest first, with every pair and this installation's tag.
    const QList<FolderMove> records = journal();
    // One record is written per moved item, so there is one for each of the four games.
    ASSERT_EQ(records.size(), 4);
    QMap<QUuid, FolderMove> byGame;
    // Records are keyed by gameID; an emulator record has none and would land on the null-UUID
    // key, but this test moves none.
    for (const FolderMove& r : records) byGame.insert(r.gameID.value_or(QUuid()), r);
    // oldPath is the path the store held before the move, which for a cue game is the sheet
    // itself.
    EXPECT_EQ(byGame[crash.id].oldPath, cue);
    // 3 pairs: the sheet plus its two tracks.
    EXPECT_EQ(byGame[crash.id].moves.size(), 3);
    // 5 pairs: the playlist, its two sheets and their two bins.
    EXPECT_EQ(byGame[ff.id].moves.size(), 5);
    // For a folder game the pairs are whole folders, game first and then its update folder, rather
    // than single files.
    EXPECT_EQ(byGame[ps4.id].moves,
              (QList<QStringList>{
                  {h(QStringLiteral("Roms/PS4/CUSA00001")), ps4Folder + QStringLiteral("/CUSA00001")},
                  {h(QStringLiteral("Roms/PS4/CUSA00001-UPDATE")), ps4Folder + QStringLiteral("/CUSA00001-UPDATE")}}));
    EXPECT_EQ(byGame[iso.id].installation, installationTag());

    // The portable library holds the paths relative to the folder.
    store->flush();
    // decodeGames returns an optional that is empty when the text can't be decoded, hence the
    // ASSERT before iterating.
    const auto portable = decodeGames(readFile(root() + QStringLiteral("/Quelm Library.json")));
    ASSERT_TRUE(portable.has_value());
    QStringList paths;
    for (const GameEntry& g : *portable) paths << g.path.toString();
    EXPECT_TRUE(paths.contains(QStringLiteral("Games/PlayStation 2/Okami.iso")));
}

// Emulator bundles are left alone unless the second argument of moveNow asks for them.
TEST_F(FolderMoveTest, EmulatorBundlesMoveOnlyWhenAsked) {
    auto store = makeStore();
    const QString pcsx2 = bundle(QStringLiteral("Applications/PCSX2.app"), QStringLiteral("net.pcsx2.pcsx2"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), pcsx2);

    // With false the bundle stays put and nothing is counted.
    moveNow(*store, false);
    EXPECT_TRUE(Files::exists(pcsx2));
    EXPECT_EQ(report(), QStringLiteral("Done: 0 items are now in the Quelm folder."));

    // cacheClears is a fixture counter; moving an emulator must raise it.
    const int clearsBefore = cacheClears;
    moveNow(*store, true);
    const QString moved = root() + QStringLiteral("/Emulators/PCSX2.app");
    EXPECT_TRUE(Files::exists(moved + QStringLiteral("/Contents/MacOS/run")));
    EXPECT_TRUE(QFileInfo(moved + QStringLiteral("/Contents/MacOS/run")).isFile());
    // The stored emulator path setting is rewritten to the bundle's new place.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("emulatorPath.pcsx2")), moved);
    EXPECT_GT(cacheClears, clearsBefore);
    const QList<FolderMove> records = journal();
    ASSERT_EQ(records.size(), 1);
    // An emulator record carries emulatorID and the old bundle path in place of a gameID.
    EXPECT_EQ(records[0].emulatorID, QStringLiteral("pcsx2"));
    EXPECT_EQ(records[0].oldPath, pcsx2);
}

// Nothing at a destination is ever overwritten: a clashing name gets " 2", " 3" and so on.
TEST_F(FolderMoveTest, NameClashesTakeTheNextFreeNameAndNeverReplace) {
    auto store = makeStore();
    const QString console = root() + QStringLiteral("/Games/PlayStation 2");
    // Game.iso is already taken, so the two incoming Game.iso files get numbers 2 and 3.
    writeFile(console + QStringLiteral("/Game.iso"), "already here");
    // Two games of the same file name placed in one move.
    const GameEntry a =
        store->add(QStringLiteral("A"), QStringLiteral("ps2"), file(QStringLiteral("One/Game.iso"), "one"));
    const GameEntry b =
        store->add(QStringLiteral("B"), QStringLiteral("ps2"), file(QStringLiteral("Two/Game.iso"), "two"));
    // A cue game whose container name is taken: the container gets the free name, the tracks keep theirs.
    writeFile(root() + QStringLiteral("/Games/PlayStation/Crash/Track 1.bin"), "other game's track");
    // The incoming track has the same name as the one already in the taken container; the
    // container is renamed, not the track.
    file(QStringLiteral("Roms/Track 1.bin"), "mine");
    const GameEntry crash = store->add(QStringLiteral("Crash"), QStringLiteral("ps1"),
                                       file(QStringLiteral("Roms/Crash.cue"), "FILE \"Track 1.bin\" BINARY\n"));
    // A PS4 folder whose name is taken: it and its update get one free name together.
    writeFile(root() + QStringLiteral("/Games/PlayStation 4/CUSA00001/eboot.bin"), "other");
    file(QStringLiteral("Roms/CUSA00001/sce_sys/param.sfo"), ps4Sfo());
    const QString eboot = file(QStringLiteral("Roms/CUSA00001/eboot.bin"), "mine");
    file(QStringLiteral("Roms/CUSA00001-UPDATE/sce_sys/param.sfo"), ps4Sfo());
    const GameEntry ps4 = store->add(QStringLiteral("BB"), QStringLiteral("ps4"), eboot);

    moveNow(*store);
    EXPECT_EQ(readFile(console + QStringLiteral("/Game.iso")), "already here");
    // Both games are placed in one move and the test doesn't fix which one gets which number, so
    // the comparison is on a set.
    const QSet<QString> placed{pathOf(*store, a.id), pathOf(*store, b.id)};
    EXPECT_EQ(placed,
              (QSet<QString>{console + QStringLiteral("/Game 2.iso"), console + QStringLiteral("/Game 3.iso")}));
    EXPECT_EQ(readFile(pathOf(*store, a.id)), "one");
    EXPECT_EQ(readFile(pathOf(*store, b.id)), "two");

    EXPECT_EQ(pathOf(*store, crash.id), root() + QStringLiteral("/Games/PlayStation/Crash 2/Crash.cue"));
    EXPECT_EQ(readFile(root() + QStringLiteral("/Games/PlayStation/Crash 2/Track 1.bin")), "mine");
    EXPECT_EQ(readFile(root() + QStringLiteral("/Games/PlayStation/Crash/Track 1.bin")), "other game's track");

    // The game folder becomes "CUSA00001 2" and its update follows as "CUSA00001 2-UPDATE", so the
    // two still pair by suffix.
    EXPECT_EQ(pathOf(*store, ps4.id), root() + QStringLiteral("/Games/PlayStation 4/CUSA00001 2/eboot.bin"));
    EXPECT_TRUE(Files::isDirectory(root() + QStringLiteral("/Games/PlayStation 4/CUSA00001 2-UPDATE")));

    // The journal names the files where they really went.
    for (const FolderMove& r : journal()) {
        if (r.gameID == crash.id) {
            // The first pair's destination equals the final renamed path, not the name planned
            // before the clash.
            EXPECT_EQ(r.moves[0][1], pathOf(*store, crash.id));
        }
    }
}

// A copy failure in the middle of one item rolls back that item only; the others still complete.
TEST_F(FolderMoveTest, ACrossVolumeMoveThatFailsHalfwayLeavesEverythingWhole) {
    // Puts the folder under disk(), so moves from the home tree cross volumes and become
    // copy-then-remove.
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), disk() + QStringLiteral("/Quelm"));
    auto store = makeStore();
    file(QStringLiteral("Roms/t1.bin"), "t1");
    // The failing track is large, so the size check below can tell a whole file from a partial
    // one.
    file(QStringLiteral("Roms/t2.bin"), QByteArray(300000, 'x'));
    file(QStringLiteral("Roms/t3.bin"), "t3");
    const QString cue = file(QStringLiteral("Roms/Crash.cue"),
                             "FILE \"t1.bin\" BINARY\nFILE \"t2.bin\" BINARY\nFILE \"t3.bin\" BINARY\n");
    const GameEntry crash = store->add(QStringLiteral("Crash"), QStringLiteral("ps1"), cue);
    const GameEntry fine =
        store->add(QStringLiteral("Fine"), QStringLiteral("ps2"), file(QStringLiteral("Roms/fine.iso"), "fine"));
    // The PCSX2 bundle moves across too, and one of its files fails to copy.
    const QString pcsx2 = bundle(QStringLiteral("Applications/PCSX2.app"), QStringLiteral("net.pcsx2.pcsx2"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), pcsx2);

    QStringList copied;
    // The first hook receives each path about to be copied and records it; returning a message
    // makes that copy fail, while nullopt lets it proceed. The second member is left empty.
    organizer.setFaults(MoveFaults{[&](const QString& path) -> std::optional<QString> {
                                       copied << path;
                                       if (path.endsWith(QLatin1String("t2.bin")) ||
                                           path.endsWith(QLatin1String("MacOS/run")))
                                           return QStringLiteral("disk unplugged");
                                       return std::nullopt;
                                   },
                                   {}});
    // The emulator bundle is expected to move in this call as well, as the checks on its path
    // show.
    moveNow(*store);

    // The failed game is back whole where it was; nothing of it is left in the folder.
    for (const QString& name :
         {QStringLiteral("Crash.cue"), QStringLiteral("t1.bin"), QStringLiteral("t2.bin"), QStringLiteral("t3.bin")})
        EXPECT_TRUE(Files::exists(h(QStringLiteral("Roms/") + name))) << name.toStdString();
    // The source of the failed copy still holds all 300000 bytes.
    EXPECT_EQ(readFile(h(QStringLiteral("Roms/t2.bin"))).size(), 300000);
    EXPECT_EQ(pathOf(*store, crash.id), cue);
    // No partial container for the failed game is left at the destination.
    EXPECT_FALSE(Files::exists(disk() + QStringLiteral("/Quelm/Games/PlayStation/Crash")));
    EXPECT_TRUE(Files::exists(pcsx2 + QStringLiteral("/Contents/MacOS/run")));
    EXPECT_FALSE(Files::exists(disk() + QStringLiteral("/Quelm/Emulators/PCSX2.app")));
    // The emulator path setting keeps its old value because the bundle move was undone.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("emulatorPath.pcsx2")), pcsx2);
    // No temporary copies are left behind.
    const QStringList leftovers = QDir(disk() + QStringLiteral("/Quelm/Games/PlayStation"))
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Hidden entries are listed too, so a dot-named temporary copy would show up here. The check
    // on copied below also shows that copying stops at the first failure: t3.bin is never handed
    // to the hook.
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(',')).toStdString();
    // The third track was never tried.
    EXPECT_FALSE(copied.contains(h(QStringLiteral("Roms/t3.bin"))));

    // The other game was copied across and removed from its old place.
    EXPECT_EQ(readFile(pathOf(*store, fine.id)), "fine");
    // This game crossed to the other volume and its source was removed, despite the other failures
    // in the same run.
    EXPECT_TRUE(Files::isInside(pathOf(*store, fine.id), disk()));
    EXPECT_FALSE(Files::exists(h(QStringLiteral("Roms/fine.iso"))));
    // The report gives the moved count, then each failure as "title : message", joined by a middle
    // dot.
    EXPECT_EQ(report(),
              QStringLiteral("1 item moved. These couldn't be: Crash : disk unplugged \u00B7 PCSX2 : disk unplugged"));
}

// The running check is made again when the plan is applied, not only when it is made.
TEST_F(FolderMoveTest, WhatRunsWhenTheMoveStartsIsSkipped) {
    auto store = makeStore();
    const GameEntry playing =
        store->add(QStringLiteral("Playing"), QStringLiteral("ps2"), file(QStringLiteral("Roms/p.iso")));
    const QString pcsx2 = bundle(QStringLiteral("Applications/PCSX2.app"), QStringLiteral("net.pcsx2.pcsx2"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), pcsx2);
    // The plan is made while nothing is running; the session and the running list are set
    // afterwards.
    planNow(*store);
    // Both start after the plan was made.
    store->sessions().setRunning({playing.id});
    running = {pcsx2};
    // applyPlan starts work in the background: progress appears at once and the plan is consumed
    // before the work ends.
    organizer.applyPlan(*store, true);
    EXPECT_TRUE(organizer.progress().has_value());
    EXPECT_FALSE(organizer.plan().has_value());
    // settle waits until the organiser has finished before the files are checked.
    settle(organizer);
    EXPECT_EQ(pathOf(*store, playing.id), h(QStringLiteral("Roms/p.iso")));
    EXPECT_TRUE(Files::exists(pcsx2));
    EXPECT_EQ(report(),
              QStringLiteral("0 items moved. These couldn't be: Playing : Open right now: quit it first \u00B7 "
                             "PCSX2 : Open right now: quit it first"));
}

TEST_F(FolderMoveTest, TheRootIsNeverMadeUnderAMissingDisk) {
    // The parent Gone does not exist, standing for a disk that is not mounted.
    const QString unplugged = h(QStringLiteral("Gone/Quelm"));
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), unplugged);
    auto store = makeStore();
    const GameEntry g = store->add(QStringLiteral("G"), QStringLiteral("ps2"), file(QStringLiteral("Roms/g.iso")));
    moveNow(*store);
    // Nothing is created along the missing path, not even the parent.
    EXPECT_FALSE(Files::exists(h(QStringLiteral("Gone"))));
    EXPECT_EQ(pathOf(*store, g.id), h(QStringLiteral("Roms/g.iso")));
    // Only the prefix is checked; the failure text itself is not fixed by this test.
    EXPECT_TRUE(report().startsWith(QStringLiteral("0 items moved. These couldn't be: G : ")));
}

// A journal that cannot be decoded is renamed, not overwritten, before the new record is written.
TEST_F(FolderMoveTest, AnUnreadableJournalIsMovedAsideBeforeTheFirstRecord) {
    auto store = makeStore();
    const QString journalPath = writeFile(root() + QLatin1Char('/') + journalFileName, "{not json");
    const GameEntry g = store->add(QStringLiteral("G"), QStringLiteral("ps2"), file(QStringLiteral("Roms/g.iso")));
    moveNow(*store);
    // The fresh journal holds only this move's single record.
    EXPECT_EQ(journal().size(), 1);
    const QStringList aside =
        QDir(root()).entryList({journalFileName + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    // The renamed copy keeps the original bytes unchanged.
    EXPECT_EQ(readFile(root() + QLatin1Char('/') + aside[0]), "{not json");
    Q_UNUSED(g);
    Q_UNUSED(journalPath);
}

TEST_F(FolderMoveTest, ASecondMoveAddsRecordsAfterTheFirst) {
    auto store = makeStore();
    store->add(QStringLiteral("One"), QStringLiteral("ps2"), file(QStringLiteral("Roms/1.iso")));
    moveNow(*store);
    // folderOrganized is now set: the next game would be placed automatically; this one is added while
    // automatic placement is off, then moved by a second plan.
    UserDefaults::standard().set(QStringLiteral("folderAutoPlace"), false);
    // folderAutoPlace is off, so this game stays outside the folder until the second moveNow.
    const GameEntry two = store->add(QStringLiteral("Two"), QStringLiteral("ps2"), file(QStringLiteral("Roms/2.iso")));
    moveNow(*store);
    const QList<FolderMove> records = journal();
    ASSERT_EQ(records.size(), 2);
    // Records are appended oldest first, so the second move's record comes last.
    EXPECT_EQ(records[1].gameID, two.id);
}

// Destroying the organiser while a move is queued must cancel that move before any file is
// touched.
TEST_F(FolderMoveTest, AnOrganiserDestroyedDuringAMoveStopsAtOnceAndMovesNothing) {
    auto store = makeStore();
    const QString iso = file(QStringLiteral("Roms/Okami.iso"), "okami");
    const GameEntry game = store->add(QStringLiteral("Okami"), QStringLiteral("ps2"), iso);
    // A separate organiser shares the fixture's services so it can be destroyed while the
    // fixture's own organiser stays alive.
    auto leaving = std::make_unique<FolderOrganizer>();
    leaving->services() = organizer.services();
    leaving->makePlan(*store);
    // Planning runs in the background, so the test waits until the plan exists before applying it.
    ASSERT_TRUE(waitUntil([&] { return leaving->plan().has_value(); }));
    leaving->applyPlan(*store, true);
    // The worker's first step waits for the main thread, which is busy destroying the organiser: the
    // wait ends, the worker is joined and the step never runs.
    leaving.reset();
    // Waiting for idle ensures no leftover background step could still move the file after the
    // checks below.
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(pathOf(*store, game.id), iso);
    EXPECT_EQ(readFile(iso), "okami");
}
