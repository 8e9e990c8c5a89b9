#include "OrganizerFixture.h"

#include "library/LibraryWriter.h"
#include "library/PlaySessions.h"
#include "platform/Background.h"
#include "settings/FolderMoves.h"

using namespace quelm;
using namespace quelm::test;

namespace {

class UndoTest : public OrganizerTest {
protected:
    QString report() const { return organizer.report().value_or(QString()); }
    QString journalPath() const { return root() + QLatin1Char('/') + journalFileName; }
    void undoNow(LibraryStore& store) {
        organizer.undoMoves(store);
        settle(organizer);
    }
};

} // namespace

TEST_F(UndoTest, UndoPutsEverythingBack) {
    auto store = makeStore();
    const QString iso = file(QStringLiteral("Roms/Okami.iso"), "okami");
    const GameEntry okami = store->add(QStringLiteral("Okami"), QStringLiteral("ps2"), iso);
    file(QStringLiteral("Roms/t1.bin"), "t1");
    const QString cue = file(QStringLiteral("Roms/Crash.cue"), "FILE \"t1.bin\" BINARY\n");
    const GameEntry crash = store->add(QStringLiteral("Crash"), QStringLiteral("ps1"), cue);
    const QString pcsx2 = bundle(QStringLiteral("Applications/PCSX2.app"), QStringLiteral("net.pcsx2.pcsx2"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), pcsx2);
    moveNow(*store);
    ASSERT_FALSE(Files::exists(iso));
    EXPECT_TRUE(organizer.undoAvailable());

    undoNow(*store);
    EXPECT_EQ(report(), QStringLiteral("Everything is back where it was."));
    EXPECT_EQ(readFile(iso), "okami");
    EXPECT_EQ(pathOf(*store, okami.id), iso);
    EXPECT_EQ(pathOf(*store, crash.id), cue);
    EXPECT_EQ(readFile(h(QStringLiteral("Roms/t1.bin"))), "t1");
    EXPECT_TRUE(Files::exists(pcsx2 + QStringLiteral("/Contents/MacOS/run")));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("emulatorPath.pcsx2")), pcsx2);
    EXPECT_FALSE(Files::exists(journalPath()));
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("folderOrganized")));
    EXPECT_FALSE(organizer.progress().has_value());
}

TEST_F(UndoTest, PairsThatCannotGoBackKeepTheirRecord) {
    auto store = makeStore();
    const QString iso = file(QStringLiteral("Roms/a.iso"), "a");
    const GameEntry a = store->add(QStringLiteral("A"), QStringLiteral("ps2"), iso);
    file(QStringLiteral("Roms/t1.bin"), "t1");
    file(QStringLiteral("Roms/t2.bin"), "t2");
    const QString cue = file(QStringLiteral("Roms/Crash.cue"), "FILE \"t1.bin\" BINARY\nFILE \"t2.bin\" BINARY\n");
    const GameEntry crash = store->add(QStringLiteral("Crash"), QStringLiteral("ps1"), cue);
    moveNow(*store);

    // The old place of one track is taken meanwhile; the other game was put back by hand.
    writeFile(h(QStringLiteral("Roms/t2.bin")), "someone else's");
    const QString moved = pathOf(*store, a.id);
    QFile::rename(moved, iso);

    undoNow(*store);
    EXPECT_EQ(report(), QStringLiteral("2 items couldn't go back (their old place is taken or gone)."));
    EXPECT_EQ(readFile(h(QStringLiteral("Roms/t2.bin"))), "someone else's");
    EXPECT_EQ(readFile(h(QStringLiteral("Roms/t1.bin"))), "t1"); // went back
    EXPECT_EQ(pathOf(*store, crash.id), root() + QStringLiteral("/Games/PlayStation/Crash/Crash.cue"));
    const JournalRead left = readJournal(root());
    ASSERT_EQ(left.status, JournalRead::Status::read);
    ASSERT_EQ(left.records.size(), 2);
    // Newest first (as the undo met them); the record stays whole.
    EXPECT_EQ(left.records[0].gameID, a.id);
    EXPECT_EQ(left.records[1].gameID, crash.id);
    EXPECT_EQ(left.records[1].moves.size(), 3);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("folderOrganized")));
}

TEST_F(UndoTest, UndoOnlyMovesPairsFromInsideTheFolderToAbsolutePlaces) {
    auto store = makeStore();
    QDir().mkpath(root());
    const QString outside = file(QStringLiteral("Elsewhere/keep.txt"), "precious");
    const QString inside = writeFile(root() + QStringLiteral("/Games/x.iso"), "x");
    const QList<FolderMove> records{
        FolderMove{std::nullopt,
                   std::nullopt,
                   QStringLiteral("a"),
                   {{h(QStringLiteral("Stolen/keep.txt")), outside}},
                   std::nullopt},
        FolderMove{std::nullopt,
                   std::nullopt,
                   QStringLiteral("b"),
                   {{QStringLiteral("relative/x.iso"), inside}},
                   std::nullopt},
        FolderMove{std::nullopt, std::nullopt, QStringLiteral("c"), {{QStringLiteral("/only-one")}}, std::nullopt},
    };
    ASSERT_TRUE(writeJournal(root(), records));
    undoNow(*store);
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_FALSE(Files::exists(h(QStringLiteral("Stolen"))));
    EXPECT_TRUE(Files::exists(inside));
    EXPECT_EQ(report(), QStringLiteral("3 items couldn't go back (their old place is taken or gone)."));
    EXPECT_EQ(readJournal(root()).records.size(), 3);
}

TEST_F(UndoTest, AForeignOrUnreadableJournalOffersNoUndo) {
    auto store = makeStore();
    QDir().mkpath(root());
    const QString moved = writeFile(root() + QStringLiteral("/Games/x.iso"), "x");
    const QList<FolderMove> foreign{FolderMove{QUuid::createUuid(),
                                               std::nullopt,
                                               h(QStringLiteral("Roms/x.iso")),
                                               {{h(QStringLiteral("Roms/x.iso")), moved}},
                                               QStringLiteral("OTHER-MACHINE")}};
    ASSERT_TRUE(writeJournal(root(), foreign));
    const QByteArray before = readFile(journalPath());
    EXPECT_FALSE(organizer.undoAvailable());
    organizer.undoMoves(*store);
    EXPECT_FALSE(organizer.progress().has_value());
    settle(organizer);
    EXPECT_TRUE(Files::exists(moved));
    EXPECT_EQ(readFile(journalPath()), before);
    EXPECT_FALSE(organizer.report().has_value());

    writeFile(journalPath(), "[{\"moves\": 3}]");
    EXPECT_FALSE(organizer.undoAvailable());
    organizer.undoMoves(*store);
    settle(organizer);
    EXPECT_EQ(readFile(journalPath()), "[{\"moves\": 3}]");
    EXPECT_FALSE(organizer.report().has_value());

    // An empty journal undoes to nothing and is removed.
    writeFile(journalPath(), "[]");
    undoNow(*store);
    EXPECT_FALSE(Files::exists(journalPath()));
    EXPECT_EQ(report(), QStringLiteral("Everything is back where it was."));
}

// Organise, undo, organise again, a file of someone else's appears at one game's old place, undo:
// each step straight after the one before (the library's delayed write has not landed), or with a
// library file that cannot be written at all. The record of the first undo, still kept until the
// library is on disk, must not be taken for an undo under way: every game keeps its file, the library
// points at it, the other file stays, and the game that could not go back keeps its journal record.
TEST_F(UndoTest, AnUndoRightAfterAnotherKeepsEveryFileAndItsRecord) {
    for (const bool libraryWritable : {true, false}) {
        SCOPED_TRACE(libraryWritable ? "library written later" : "library never written");
        const QString run = libraryWritable ? QStringLiteral("Later") : QStringLiteral("Never");
        LibraryStore::Environment env;
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        // A library file under a plain file can never be written, whoever runs the test.
        const QString blocker = file(run + QStringLiteral("/blocker"), "not a folder");
        env.libraryPath =
            libraryWritable ? home(run + QStringLiteral("/library.json")) : blocker + QStringLiteral("/library.json");
        LibraryStore store(env);
        organizer.placeAdditionsOf(store);
        settle(store);
        const QString aOld = file(run + QStringLiteral("/Roms/A.iso"), "game a");
        const QString bOld = file(run + QStringLiteral("/Roms/B.iso"), "game b");
        const GameEntry a = store.add(QStringLiteral("A ") + run, QStringLiteral("ps2"), aOld);
        const GameEntry b = store.add(QStringLiteral("B ") + run, QStringLiteral("ps2"), bOld);

        moveNow(store);
        ASSERT_FALSE(Files::exists(aOld));
        undoNow(store);
        ASSERT_EQ(readFile(aOld), "game a");
        moveNow(store);
        const QString aPlaced = pathOf(store, a.id);
        ASSERT_TRUE(pathInside(aPlaced, root())) << aPlaced.toStdString();
        ASSERT_EQ(readFile(aPlaced), "game a");
        writeFile(aOld, "someone else's");
        if (!libraryWritable) {
            // Time passes; the library still cannot be written.
            clock.scheduler.advance(LibraryWriter::kGatherDelay);
            EXPECT_TRUE(Background::waitUntilIdle());
            settle(organizer);
        }
        undoNow(store);

        EXPECT_EQ(report(), QStringLiteral("1 item couldn't go back (its old place is taken or gone)."));
        EXPECT_EQ(readFile(aPlaced), "game a");
        EXPECT_EQ(pathOf(store, a.id), aPlaced);
        EXPECT_EQ(readFile(aOld), "someone else's");
        EXPECT_EQ(readFile(bOld), "game b");
        EXPECT_EQ(pathOf(store, b.id), bOld);
        const JournalRead left = readJournal(root());
        ASSERT_EQ(left.status, JournalRead::Status::read);
        ASSERT_EQ(left.records.size(), 1);
        EXPECT_EQ(left.records[0].gameID, a.id);

        // A later recovery (the next start) changes none of it.
        organizer.recoverInterruptedMoves(store);
        settle(organizer);
        EXPECT_EQ(readFile(aPlaced), "game a");
        EXPECT_EQ(pathOf(store, a.id), aPlaced);
        EXPECT_EQ(readFile(aOld), "someone else's");
        EXPECT_EQ(readJournal(root()).records.size(), 1);

        // Put the folder back as it was for the next run.
        QFile::remove(aOld);
        undoNow(store);
        ASSERT_EQ(readFile(aOld), "game a");
        ASSERT_FALSE(Files::exists(journalPath()));
    }
}

// ---- Automatic placement --------------------------------------------------------------------------------

namespace {

class AutoPlaceTest : public OrganizerTest {
protected:
    void TearDown() override { settle(organizer); }
    void waitForPlacement(LibraryStore& store) {
        clock.scheduler.advance(1.5);
        settle(organizer);
        settle(store);
    }
};

} // namespace

TEST_F(AutoPlaceTest, ANewGameIsPlacedWhenTheFolderIsOrganised) {
    auto store = makeStore();
    QDir().mkpath(root());
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    const GameEntry g =
        store->add(QStringLiteral("New"), QStringLiteral("ps2"), file(QStringLiteral("Roms/new.iso"), "new"));
    clock.scheduler.advance(1.4);
    EXPECT_EQ(pathOf(*store, g.id), h(QStringLiteral("Roms/new.iso")));
    waitForPlacement(*store);
    const QString placed = root() + QStringLiteral("/Games/PlayStation 2/new.iso");
    EXPECT_EQ(pathOf(*store, g.id), placed);
    EXPECT_EQ(readFile(placed), "new");
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + journalFileName));
    // The portable library follows on the save.
    store->flush();
    EXPECT_TRUE(Files::exists(root() + QStringLiteral("/Quelm Library.json")));
}

TEST_F(AutoPlaceTest, NothingMovesWhenOffUnorganisedRootMissingOrInsideLibrary) {
    auto store = makeStore();
    QDir().mkpath(root());
    // Not organised.
    const GameEntry a = store->add(QStringLiteral("A"), QStringLiteral("ps2"), file(QStringLiteral("Roms/a.iso")));
    waitForPlacement(*store);
    EXPECT_EQ(pathOf(*store, a.id), h(QStringLiteral("Roms/a.iso")));
    // Organised, but switched off.
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    UserDefaults::standard().set(QStringLiteral("folderAutoPlace"), false);
    const GameEntry b = store->add(QStringLiteral("B"), QStringLiteral("ps2"), file(QStringLiteral("Roms/b.iso")));
    waitForPlacement(*store);
    EXPECT_EQ(pathOf(*store, b.id), h(QStringLiteral("Roms/b.iso")));
    // A stored value that is not a flag counts as on; a game inside the home Library stays.
    UserDefaults::standard().set(QStringLiteral("folderAutoPlace"), QStringLiteral("yes"));
    const GameEntry c =
        store->add(QStringLiteral("C"), QStringLiteral("ps2"), file(QStringLiteral("Library/Emu/c.iso")));
    waitForPlacement(*store);
    EXPECT_EQ(pathOf(*store, c.id), h(QStringLiteral("Library/Emu/c.iso")));
    // The root on a disk that is not plugged in is never made again.
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), h(QStringLiteral("Unplugged/Quelm")));
    const GameEntry d = store->add(QStringLiteral("D"), QStringLiteral("ps2"), file(QStringLiteral("Roms/d.iso")));
    waitForPlacement(*store);
    EXPECT_EQ(pathOf(*store, d.id), h(QStringLiteral("Roms/d.iso")));
    EXPECT_FALSE(Files::exists(h(QStringLiteral("Unplugged"))));
}

TEST_F(AutoPlaceTest, TwoPlacementsOfSameNamedGamesAtOnce) {
    auto store = makeStore();
    QDir().mkpath(root());
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    const GameEntry a =
        store->add(QStringLiteral("A"), QStringLiteral("ps2"), file(QStringLiteral("One/Game.iso"), "one"));
    const GameEntry b =
        store->add(QStringLiteral("B"), QStringLiteral("ps2"), file(QStringLiteral("Two/Game.iso"), "two"));
    waitForPlacement(*store);
    const QString console = root() + QStringLiteral("/Games/PlayStation 2");
    EXPECT_EQ(pathOf(*store, a.id), console + QStringLiteral("/Game.iso"));
    EXPECT_EQ(pathOf(*store, b.id), console + QStringLiteral("/Game 2.iso"));
    EXPECT_EQ(readFile(pathOf(*store, a.id)), "one");
    EXPECT_EQ(readFile(pathOf(*store, b.id)), "two");
}

// Games added together are placed together: their new paths come back in one batch, one save, and one
// write of the library.
TEST_F(AutoPlaceTest, GamesAddedTogetherArePlacedInOneBatch) {
    auto store = makeStore();
    QDir().mkpath(root());
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    QList<GameEntry> added;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("Roms/game%1.iso").arg(i);
        added.append(store->add(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"), file(name, "x")));
    }
    store->flush();
    const qint64 saves = store->saveCount();
    const qint64 writes = store->writer().writeCount();
    waitForPlacement(*store);
    for (const GameEntry& g : added)
        EXPECT_TRUE(pathOf(*store, g.id).startsWith(root() + QStringLiteral("/Games/PlayStation 2/")));
    EXPECT_EQ(store->saveCount(), saves + 1);
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(store->writer().writeCount(), writes + 1);
}

// A batch bigger than one run: every game gets a name of its own even where all of them share one,
// and a game that runs stays where it is with nothing of its placement left behind.
TEST_F(AutoPlaceTest, ABigBatchGivesEveryGameItsOwnNameAndLeavesTheRunningGame) {
    auto store = makeStore();
    QDir().mkpath(root());
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    QList<GameEntry> added;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("Roms/Shelf %1/Game.iso").arg(i);
        added.append(
            store->add(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"), file(name, QByteArray::number(i))));
    }
    const GameEntry playing = added[37];
    store->sessions().setRunning({playing.id});
    waitForPlacement(*store);

    const QString console = root() + QStringLiteral("/Games/PlayStation 2");
    QSet<QString> names;
    for (int i = 0; i < added.size(); ++i) {
        const QString path = pathOf(*store, added[i].id);
        if (i == 37) {
            EXPECT_EQ(path, h(QStringLiteral("Roms/Shelf 37/Game.iso")));
            continue;
        }
        EXPECT_EQ(QFileInfo(path).path(), console) << path.toStdString();
        EXPECT_EQ(readFile(path), QByteArray::number(i)) << path.toStdString();
        names.insert(QFileInfo(path).fileName());
    }
    EXPECT_EQ(names.size(), 59);
    EXPECT_EQ(QDir(console).entryList(QDir::Files).size(), 59);
    EXPECT_EQ(readFile(h(QStringLiteral("Roms/Shelf 37/Game.iso"))), "37");
}

// The library hears of the new places in one hand-back but writes them a moment later: until its file
// holds them, the placements stay recorded, so a program killed in between has them settled at the
// next start.
TEST_F(AutoPlaceTest, APlacementStaysRecordedUntilTheLibraryHasItOnDisk) {
    auto store = makeStore();
    QDir().mkpath(root());
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    const QString iso = file(QStringLiteral("Roms/Jak.iso"), "jak");
    const GameEntry jak = store->add(QStringLiteral("Jak"), QStringLiteral("ps2"), iso);
    waitForPlacement(*store);
    EXPECT_TRUE(Background::waitUntilIdle()); // the write of the addition is over
    const QString placed = root() + QStringLiteral("/Games/PlayStation 2/Jak.iso");
    ASSERT_EQ(pathOf(*store, jak.id), placed);

    // What a kill at this moment would leave: the library file still names the old place.
    const QString libraryPath = store->writer().path();
    const QString placingPath = root() + QLatin1Char('/') + placingFileName;
    const QByteArray libraryOnDisk = readFile(libraryPath);
    ASSERT_TRUE(Files::exists(placingPath));
    const QByteArray placingOnDisk = readFile(placingPath);
    ASSERT_EQ(decodeGames(libraryOnDisk).value_or(QList<GameEntry>()).value(0).path, iso);
    ASSERT_EQ(readPlacing(root()).records.size(), 1);

    // Once the library is written, the record goes.
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    EXPECT_TRUE(Background::waitUntilIdle());
    settle(organizer);
    EXPECT_FALSE(Files::exists(placingPath));
    EXPECT_EQ(decodeGames(readFile(libraryPath)).value_or(QList<GameEntry>()).value(0).path, placed);

    // Had the program been killed before, the next start finds the game where its file is.
    store.reset();
    writeFile(libraryPath, libraryOnDisk);
    writeFile(placingPath, placingOnDisk);
    logged.clear();
    auto next = makeStore();
    ASSERT_EQ(pathOf(*next, jak.id), iso);
    organizer.recoverInterruptedMoves(*next);
    settle(organizer);
    EXPECT_EQ(pathOf(*next, jak.id), placed);
    EXPECT_EQ(readFile(placed), "jak");
    EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("finished an interrupted move")))
        << logged.join('\n').toStdString();
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    EXPECT_TRUE(Background::waitUntilIdle());
    settle(organizer);
    EXPECT_FALSE(Files::exists(placingPath));
}
