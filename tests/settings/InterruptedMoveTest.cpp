// Moves cut off in the middle: a real child process moving a game of many track files from another file
// system (/dev/shm) into the Quelm folder is killed, and the program started again settles the game in
// one place; quitting waits for the item under way, or sends it back when it takes too long.
#include "OrganizerFixture.h"

#include "library/CompanionFiles.h"
#include "library/LibraryWriter.h"
#include "platform/Background.h"
#include "settings/FolderMoves.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <unistd.h>

using namespace quelm;
using namespace quelm::test;

namespace {

constexpr int kTracks = 30;

// A cue sheet with `kTracks` track files in `folder`; returns the sheet's path.
QString writeDisc(const QString& folder, const QString& title) {
    QByteArray sheet;
    for (int t = 1; t <= kTracks; ++t) {
        const QString track = QStringLiteral("%1 (Track %2).bin").arg(title).arg(t, 2, 10, QLatin1Char('0'));
        sheet += "FILE \"" + track.toUtf8() + "\" BINARY\n  TRACK " + QByteArray::number(t) + " AUDIO\n";
        writeFile(folder + QLatin1Char('/') + track, QByteArray(64 * 1024, char('a' + t % 26)));
    }
    return writeFile(folder + QLatin1Char('/') + title + QStringLiteral(".cue"), sheet);
}

// Every name under `folder` (recursively) that is the rest of an interrupted copy.
QStringList partialCopies(const QString& folder) {
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(partialCopyPrefix)) found << entry.filePath();
        if (entry.isDir() && !entry.isSymLink()) found << partialCopies(entry.filePath());
    }
    return found;
}

QStringList filesUnder(const QString& folder) {
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            found << filesUnder(entry.filePath());
        else if (entry.suffix() == QLatin1String("bin") || entry.suffix() == QLatin1String("cue"))
            found << entry.filePath();
    }
    return found;
}

// The real services (volumes told apart by their devices), without the running applications and the
// emulator table of this machine.
void withoutThisMachinesApps(FolderOrganizer& organizer) {
    organizer.services().runningApplicationPaths = [] { return QStringList(); };
    organizer.services().emulators = [] { return QList<FolderServices::EmulatorRow>(); };
}

class KilledMoveTest : public HomeTest {
protected:
    KilledMoveTest() {
        // The game lives on another file system where there is one.
        const QString shm = QStringLiteral("/dev/shm");
        otherVolume = std::make_unique<QTemporaryDir>(
            (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) +
            QStringLiteral("/quelm-move-XXXXXX"));
    }

    QString roms() const { return otherVolume->path() + QStringLiteral("/Roms"); }
    QString root() const { return home(QStringLiteral("Quelm")); }

    static std::unique_ptr<LibraryStore> makeStore() {
        LibraryStore::Environment env;
        env.applicationFolders = {Files::homeFolder() + QStringLiteral("/NoApps")};
        auto store = std::make_unique<LibraryStore>(env);
        EXPECT_TRUE(waitUntil([&] { return store->pendingTasks() == 0 && !store->scanning(); }));
        return store;
    }

    // Runs the child in `mode` until it stops before moving the `stopAt`-th file, then kills it.
    void runChildAndKill(const char* mode, int stopAt) {
        const QString marker = home(QStringLiteral("child-stopped"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUELM_MOVE_CHILD"), QString::fromLatin1(mode));
        environment.insert(QStringLiteral("QUELM_MOVE_MARKER"), marker);
        environment.insert(QStringLiteral("QUELM_MOVE_STOP_AT"), QString::number(stopAt));
        child.setProcessEnvironment(environment);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--gtest_filter=InterruptedMoveChild.MovesUntilKilled")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QIODevice::ReadOnly);
        ASSERT_TRUE(child.waitForStarted());
        const bool stopped =
            waitUntil([&] { return QFile::exists(marker) || child.state() == QProcess::NotRunning; }, 120000);
        const QByteArray said = child.readAllStandardOutput();
        ASSERT_TRUE(stopped && QFile::exists(marker)) << said.constData();
        child.kill();
        child.waitForFinished();
    }

    // The game is whole in exactly one place, and the library names that place.
    void expectWholeInOnePlace(const LibraryStore& store, const QUuid& id, const QString& cue) {
        const QStringList old = filesUnder(roms());
        const QStringList placed = filesUnder(root());
        EXPECT_TRUE((old.size() == kTracks + 1 && placed.isEmpty()) || (old.isEmpty() && placed.size() == kTracks + 1))
            << old.size() << " files at the old place, " << placed.size() << " in the Quelm folder";
        const QString path = pathOf(store, id);
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_EQ(companionFiles(path).size(), kTracks) << path.toStdString();
        if (!old.isEmpty()) EXPECT_EQ(path, cue);
        EXPECT_TRUE(partialCopies(root()).isEmpty()) << partialCopies(root()).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(partialCopies(roms()).isEmpty());
    }

    std::unique_ptr<QTemporaryDir> otherVolume;
};

} // namespace

// The child side: moves the library's only game (a plan's move or an automatic placement) and stops
// before the file the parent names, where the parent kills it.
TEST(InterruptedMoveChild, MovesUntilKilled) {
    const QString mode = qEnvironmentVariable("QUELM_MOVE_CHILD");
    if (mode.isEmpty()) GTEST_SKIP() << "run by the interrupted-move tests as their child process";
    const QString marker = qEnvironmentVariable("QUELM_MOVE_MARKER");
    const int stopAt = qEnvironmentVariableIntValue("QUELM_MOVE_STOP_AT");
    LibraryStore::Environment env;
    env.applicationFolders = {Files::homeFolder() + QStringLiteral("/NoApps")};
    auto store = std::make_unique<LibraryStore>(env);
    ASSERT_TRUE(waitUntil([&] { return store->pendingTasks() == 0 && !store->scanning(); }));
    ASSERT_EQ(store->games().size(), 1);
    FolderOrganizer organizer;
    withoutThisMachinesApps(organizer);
    std::atomic<int> moves{0};
    organizer.setFaults(MoveFaults{{}, [&](const QString&, const QString&) -> std::optional<QString> {
                                       if (++moves == stopAt) {
                                           writeFile(marker, "stopped");
                                           for (;;) ::pause(); // killed here
                                       }
                                       return std::nullopt;
                                   }});
    if (mode == QLatin1String("plan")) {
        organizer.makePlan(*store);
        ASSERT_TRUE(waitUntil([&] { return organizer.plan().has_value(); }));
        organizer.applyPlan(*store, false);
    } else {
        ScopedManualScheduler clock;
        organizer.placeAutomatically(store->games().first(), *store);
        clock.scheduler.advance(1.5);
    }
    waitUntil([] { return false; }, 600000);
}

TEST_F(KilledMoveTest, APlanMoveKilledHalfwayIsRolledBackAtTheNextStart) {
    const QString cue = writeDisc(roms(), QStringLiteral("Actua Ice Hockey 2 (Europe)"));
    QUuid id;
    {
        auto store = makeStore();
        id = store->add(QStringLiteral("Actua Ice Hockey 2"), QStringLiteral("ps1"), cue).id;
    }
    installationTag(); // shared with the child through the settings file
    runChildAndKill("plan", 12);
    // Killed with the game split between the two places, its first files moved.
    ASSERT_EQ(filesUnder(roms()).size(), kTracks + 1 - 11);
    ASSERT_EQ(readJournal(root()).records.size(), 1);
    EXPECT_EQ(readJournal(root()).records.first().state, QStringLiteral("moving"));
    // The rest of a copy cut off while it was written.
    const QString container = QFileInfo(readJournal(root()).records.first().moves.first()[1]).path();
    writeFile(container + QLatin1Char('/') + partialCopyPrefix + QStringLiteral("cut-Track 12.bin"), "half");

    auto store = makeStore();
    FolderOrganizer organizer;
    withoutThisMachinesApps(organizer);
    organizer.recoverInterruptedMoves(*store);
    ASSERT_TRUE(waitUntil([&] { return !organizer.busy(); }));
    expectWholeInOnePlace(*store, id, cue);
    EXPECT_EQ(filesUnder(roms()).size(), kTracks + 1);
    EXPECT_FALSE(Files::exists(container));
    EXPECT_TRUE(readJournal(root()).records.isEmpty());
}

TEST_F(KilledMoveTest, AnAutomaticPlacementKilledHalfwayIsRolledBackAtTheNextStart) {
    const QString cue = writeDisc(roms(), QStringLiteral("Tomb Raider (Europe)"));
    QDir().mkpath(root() + QStringLiteral("/Games"));
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    QUuid id;
    {
        auto store = makeStore();
        id = store->add(QStringLiteral("Tomb Raider"), QStringLiteral("ps1"), cue).id;
    }
    runChildAndKill("place", 20);
    ASSERT_EQ(filesUnder(roms()).size(), kTracks + 1 - 19);
    const JournalRead placing = readPlacing(root());
    ASSERT_EQ(placing.records.size(), 1);
    EXPECT_EQ(placing.records.first().gameID, id);

    auto store = makeStore();
    FolderOrganizer organizer;
    withoutThisMachinesApps(organizer);
    organizer.recoverInterruptedMoves(*store);
    ASSERT_TRUE(waitUntil([&] { return !organizer.busy(); }));
    expectWholeInOnePlace(*store, id, cue);
    EXPECT_EQ(filesUnder(roms()).size(), kTracks + 1);
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + placingFileName));
    // Automatic placement leaves nothing to undo.
    EXPECT_EQ(readJournal(root()).status, JournalRead::Status::missing);
}

// ---- settling records left by an interruption, in process ---------------------------------------------

namespace {

// Holds the organiser's worker at its fourth file move until `go` is released; `reached` says it got there.
struct MoveGate {
    QSemaphore reached, go;
    std::atomic<int> moves{0};
};

class InterruptedMoveTest : public OrganizerTest {
protected:
    void holdAtFourthMove(MoveGate& gate) {
        organizer.setFaults(MoveFaults{{}, [&gate](const QString&, const QString&) -> std::optional<QString> {
                                           if (++gate.moves == 4) {
                                               gate.reached.release();
                                               gate.go.acquire();
                                           }
                                           return std::nullopt;
                                       }});
    }

    // A game of a cue sheet and `tracks` tracks under Roms; returns the sheet.
    QString disc(const QString& name, int tracks) {
        QByteArray sheet;
        for (int t = 1; t <= tracks; ++t) {
            sheet += "FILE \"" + name.toUtf8() + " " + QByteArray::number(t) + ".bin\" BINARY\n";
            file(QStringLiteral("Roms/%1 %2.bin").arg(name).arg(t), QByteArray::number(t));
        }
        return file(QStringLiteral("Roms/%1.cue").arg(name), sheet);
    }

    // The record of a disc made by disc() on its way into a new folder of its own (which is made), with
    // nothing moved yet.
    FolderMove movingRecord(const GameEntry& game, const QString& name, int tracks) {
        const QString container = root() + QStringLiteral("/Games/PlayStation/") + name;
        QDir().mkpath(container);
        FolderMove record;
        record.gameID = game.id;
        record.oldPath = game.path.toString();
        record.installation = installationTag();
        record.state = QStringLiteral("moving");
        record.newPath = container + QLatin1Char('/') + name + QStringLiteral(".cue");
        QStringList names{name + QStringLiteral(".cue")};
        for (int t = 1; t <= tracks; ++t) names << QStringLiteral("%1 %2.bin").arg(name).arg(t);
        for (const QString& n : std::as_const(names))
            record.moves << QStringList{h(QStringLiteral("Roms/") + n), container + QLatin1Char('/') + n};
        return record;
    }
};

} // namespace

TEST_F(InterruptedMoveTest, AnItemWhoseFilesAllArrivedIsFinished) {
    auto store = makeStore();
    const QString cue = disc(QStringLiteral("Crash"), 3);
    const GameEntry crash = store->add(QStringLiteral("Crash"), QStringLiteral("ps1"), cue);
    // Every file reached the Quelm folder; the program ended before the library and the journal said so.
    const FolderMove record = movingRecord(crash, QStringLiteral("Crash"), 3);
    const QString container = QFileInfo(record.newPath.value()).path();
    for (const QStringList& pair : record.moves) ASSERT_TRUE(QFile::rename(pair[0], pair[1]));
    ASSERT_TRUE(writeJournal(root(), {record}));

    organizer.recoverInterruptedMoves(*store);
    settle(organizer);
    EXPECT_EQ(pathOf(*store, crash.id), container + QStringLiteral("/Crash.cue"));
    const JournalRead journal = readJournal(root());
    ASSERT_EQ(journal.records.size(), 1);
    EXPECT_FALSE(journal.records.first().state.has_value());
    EXPECT_EQ(journal.records.first().moves, record.moves);

    // And it can be undone whole.
    organizer.undoMoves(*store);
    settle(organizer);
    EXPECT_EQ(organizer.report(), QStringLiteral("Everything is back where it was."));
    EXPECT_EQ(pathOf(*store, crash.id), cue);
    for (const QStringList& pair : record.moves) EXPECT_TRUE(Files::exists(pair[0])) << pair[0].toStdString();
}

// A placement recorded with the rest of its run but never started (the program ended first): its files
// stay, the container folder made for it goes, the library is untouched, and nothing is logged.
TEST_F(InterruptedMoveTest, APlacementThatNeverStartedChangesNothing) {
    auto store = makeStore();
    const QString cue = disc(QStringLiteral("Medievil"), 2);
    const GameEntry game = store->add(QStringLiteral("Medievil"), QStringLiteral("ps1"), cue);
    const FolderMove record = movingRecord(game, QStringLiteral("Medievil"), 2);
    const QString container = QFileInfo(record.newPath.value()).path();
    ASSERT_TRUE(writePlacing(root(), {record}));
    logged.clear();

    organizer.recoverInterruptedMoves(*store);
    settle(organizer);
    for (const QStringList& pair : record.moves) EXPECT_TRUE(Files::exists(pair[0])) << pair[0].toStdString();
    EXPECT_FALSE(Files::exists(container));
    EXPECT_EQ(pathOf(*store, game.id), cue);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    // The record goes once the library has been written.
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    EXPECT_TRUE(Background::waitUntilIdle());
    settle(organizer);
    EXPECT_FALSE(Files::exists(root() + QLatin1Char('/') + placingFileName));
}

TEST_F(InterruptedMoveTest, UndoSaysWhatItCouldNotBringBack) {
    auto store = makeStore();
    const QString cue = disc(QStringLiteral("Spyro"), 2);
    const GameEntry spyro = store->add(QStringLiteral("Spyro"), QStringLiteral("ps1"), cue);
    // Interrupted on its way in, and one of its tracks is gone from both places.
    const FolderMove record = movingRecord(spyro, QStringLiteral("Spyro"), 2);
    ASSERT_TRUE(QFile::rename(record.moves[0][0], record.moves[0][1]));
    ASSERT_TRUE(QFile::remove(record.moves[1][0]));
    ASSERT_TRUE(writeJournal(root(), {record}));

    organizer.undoMoves(*store);
    settle(organizer);
    EXPECT_EQ(organizer.report(), QStringLiteral("1 item couldn't go back (its old place is taken or gone)."));
    EXPECT_TRUE(organizer.reportIsFailure()); // a warning, not a success
    // What could go back did, and the library names the old place.
    EXPECT_TRUE(Files::exists(cue));
    EXPECT_TRUE(Files::exists(h(QStringLiteral("Roms/Spyro 2.bin"))));
    EXPECT_EQ(pathOf(*store, spyro.id), cue);
}

TEST_F(InterruptedMoveTest, QuittingWaitsForTheItemUnderWayAndStartsNoOther) {
    auto store = makeStore();
    const GameEntry first =
        store->add(QStringLiteral("First"), QStringLiteral("ps1"), disc(QStringLiteral("First"), 8));
    const GameEntry second =
        store->add(QStringLiteral("Second"), QStringLiteral("ps1"), disc(QStringLiteral("Second"), 2));
    MoveGate gate;
    holdAtFourthMove(gate);
    planNow(*store);
    organizer.applyPlan(*store, false);
    ASSERT_TRUE(waitUntil([&] { return gate.reached.tryAcquire(); }));
    // The quit comes while the first game is half moved; the worker goes on once the wait has begun.
    postTo(&organizer, [&] { gate.go.release(); });
    EXPECT_TRUE(organizer.finishBeforeQuit(60, 60));

    const QString firstPath = pathOf(*store, first.id);
    EXPECT_TRUE(pathInside(firstPath, root())) << firstPath.toStdString();
    EXPECT_EQ(companionFiles(firstPath).size(), 8);
    EXPECT_TRUE(Files::exists(pathOf(*store, second.id)));
    EXPECT_FALSE(pathInside(pathOf(*store, second.id), root()));
    const JournalRead journal = readJournal(root());
    ASSERT_EQ(journal.records.size(), 1);
    EXPECT_FALSE(journal.records.first().state.has_value());
}

TEST_F(InterruptedMoveTest, AnItemThatTakesTooLongAtQuitGoesBack) {
    auto store = makeStore();
    const QString cue = disc(QStringLiteral("Slow"), 8);
    const GameEntry slow = store->add(QStringLiteral("Slow"), QStringLiteral("ps1"), cue);
    MoveGate gate;
    holdAtFourthMove(gate);
    planNow(*store);
    organizer.applyPlan(*store, false);
    ASSERT_TRUE(waitUntil([&] { return gate.reached.tryAcquire(); }));
    // No time at all for the item: it is told to stop, and the worker goes on once that is said.
    postTo(&organizer, [&] { gate.go.release(); });
    EXPECT_TRUE(organizer.finishBeforeQuit(0, 60));

    EXPECT_EQ(pathOf(*store, slow.id), cue);
    EXPECT_EQ(companionFiles(cue).size(), 8);
    EXPECT_FALSE(Files::exists(root() + QStringLiteral("/Games/PlayStation/Slow")));
    EXPECT_TRUE(readJournal(root()).records.isEmpty());
}
