// The library writer: bursts of changes, failed writes, the last state at the end, the loading state.
#include "library/LibraryWriter.h"
#include "library/LibraryStore.h"

#include "library/LibraryFile.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace quelm;
using quelm::test::readFile;
using quelm::test::waitUntil;
using quelm::test::writeFile;

namespace {

class LibraryWriterTest : public quelm::test::HomeTest {
protected:
    LibraryWriterTest() { QDir().mkpath(home(QStringLiteral("NoApps"))); }

    std::unique_ptr<LibraryStore> makeStore(const QString& libraryPath) {
        LibraryStore::Environment env;
        env.libraryPath = libraryPath;
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        auto store = std::make_unique<LibraryStore>(env);
        EXPECT_TRUE(waitUntil([&] { return store->pendingTasks() == 0; }));
        return store;
    }
    // Lets the gathering delay pass and the write finish.
    void writeNow(double seconds = LibraryWriter::kGatherDelay) {
        clock.scheduler.advance(seconds);
        EXPECT_TRUE(Background::waitUntilIdle());
    }
    static QList<GameEntry> gamesIn(const QString& path) {
        return decodeGames(readFile(path)).value_or(QList<GameEntry>());
    }

    ScopedManualScheduler clock;
    CapturedLog capturedLog;
    QStringList& logged = capturedLog.lines;
};

} // namespace

TEST_F(LibraryWriterTest, ABurstOfChangesIsOneWriteOffTheMainThread) {
    const QString path = home(QStringLiteral("library.json"));
    auto store = makeStore(path);
    for (int i = 0; i < 200; ++i)
        store->add(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"), QStringLiteral("/g/%1.iso").arg(i));
    store->rename(store->games().first().id, QStringLiteral("Renamed"));
    // Nothing is written while the burst is gathered.
    EXPECT_EQ(store->writer().writeCount(), 0);
    EXPECT_TRUE(store->writer().isDirty());
    EXPECT_FALSE(QFile::exists(path));

    writeNow();
    EXPECT_EQ(store->writer().writeCount(), 1);
    EXPECT_FALSE(store->writer().isDirty());
    const QList<GameEntry> written = gamesIn(path);
    ASSERT_EQ(written.size(), 200);
    EXPECT_EQ(written.first().title, QStringLiteral("Renamed"));
    EXPECT_EQ(written, store->games());

    // Nothing more to write: time passing writes nothing.
    writeNow(60);
    EXPECT_EQ(store->writer().writeCount(), 1);
}

TEST_F(LibraryWriterTest, ChangesDuringAWriteAreWrittenAfterIt) {
    const QString path = home(QStringLiteral("library.json"));
    auto store = makeStore(path);
    store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    clock.scheduler.advance(LibraryWriter::kGatherDelay); // the write starts
    store->add(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/g/b.iso"));
    EXPECT_TRUE(Background::waitUntilIdle());
    writeNow();
    EXPECT_EQ(store->writer().writeCount(), 2);
    EXPECT_EQ(gamesIn(path).size(), 2);
}

TEST_F(LibraryWriterTest, AFailedWriteIsRetriedAndLosesNothing) {
    // The library's folder is a file for now: every write fails.
    const QString folder = home(QStringLiteral("Support"));
    writeFile(folder, "not a folder");
    const QString path = folder + QStringLiteral("/library.json");
    auto store = makeStore(path);
    QSignalSpy failureChanged(store.get(), &LibraryStore::saveFailureChanged);
    store->add(QStringLiteral("Kept"), QStringLiteral("ps2"), QStringLiteral("/g/kept.iso"));
    writeNow();
    EXPECT_EQ(store->writer().writeCount(), 1);
    EXPECT_TRUE(store->writer().isDirty());
    EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("could not be saved"))) << logged.join('\n').toStdString();
    // The store says why, in the user's words.
    ASSERT_TRUE(store->saveFailure());
    EXPECT_EQ(store->saveFailure()->code, ENOTDIR);
    EXPECT_EQ(store->saveFailureReason(), QStringLiteral("The folder %1 can't be found.").arg(folder));
    EXPECT_EQ(failureChanged.count(), 1);

    // Still failing: tried again after the retry delay, still dirty, the same reason told once.
    writeNow(LibraryWriter::kRetryDelay);
    EXPECT_EQ(store->writer().writeCount(), 2);
    EXPECT_TRUE(store->writer().isDirty());
    EXPECT_EQ(failureChanged.count(), 1);

    // The folder can be written again: the next retry writes everything, with a change made meanwhile.
    QFile::remove(folder);
    QDir().mkpath(folder);
    store->add(QStringLiteral("Later"), QStringLiteral("ps2"), QStringLiteral("/g/later.iso"));
    writeNow(LibraryWriter::retryDelay(2));
    EXPECT_FALSE(store->writer().isDirty());
    EXPECT_FALSE(store->saveFailure());
    EXPECT_EQ(failureChanged.count(), 2);
    const QList<GameEntry> written = gamesIn(path);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].title, QStringLiteral("Kept"));
    EXPECT_EQ(written[1].title, QStringLiteral("Later"));
}

// A write that keeps failing is tried again less and less often, at most a minute apart; a change does
// not hurry it, asking for it does.
TEST_F(LibraryWriterTest, RetriesBackOffToAMinuteAndCanBeHurried) {
    const QString folder = home(QStringLiteral("Support"));
    writeFile(folder, "not a folder");
    auto store = makeStore(folder + QStringLiteral("/library.json"));
    store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    writeNow();
    ASSERT_EQ(store->writer().writeCount(), 1);
    const double waits[] = {5, 10, 20, 40, 60, 60};
    for (int failures = 1; failures <= 6; ++failures) {
        SCOPED_TRACE(failures);
        EXPECT_EQ(LibraryWriter::retryDelay(failures), waits[failures - 1]);
        store->add(QStringLiteral("During %1").arg(failures), QStringLiteral("ps2"),
                   QStringLiteral("/g/%1.iso").arg(failures));
        writeNow(waits[failures - 1] - 0.1);
        EXPECT_EQ(store->writer().writeCount(), failures);
        writeNow(0.1);
        EXPECT_EQ(store->writer().writeCount(), failures + 1);
    }

    // Room again: asked for, the write happens now, with everything.
    QFile::remove(folder);
    QDir().mkpath(folder);
    store->retrySave();
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(store->writer().writeCount(), 8);
    EXPECT_FALSE(store->saveFailure());
    EXPECT_EQ(gamesIn(folder + QStringLiteral("/library.json")), store->games());
}

// A write now (at quit) says how the library stands, whatever an earlier write's answer still on its way
// says; one that fails leaves the retries going (the user chose to stay).
TEST_F(LibraryWriterTest, AWriteNowHoldsOverAnEarlierAnswerAndAFailedOneKeepsTrying) {
    const QString folder = home(QStringLiteral("Support"));
    writeFile(folder, "not a folder");
    auto store = makeStore(folder + QStringLiteral("/library.json"));
    store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    writeNow();
    ASSERT_TRUE(store->saveFailure());
    QFile::remove(folder);
    QDir().mkpath(folder);
    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(store->saveFailure());

    // A write starts (its answer waits for the event loop), then the folder goes and a later change
    // cannot be written now: the library is not saved, whatever that write's answer says.
    store->add(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/g/b.iso"));
    clock.scheduler.advance(LibraryWriter::kGatherDelay);
    QDir(folder).removeRecursively();
    writeFile(folder, "not a folder");
    store->add(QStringLiteral("C"), QStringLiteral("ps2"), QStringLiteral("/g/c.iso"));
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_TRUE(store->saveFailure());
    EXPECT_TRUE(store->writer().isDirty());

    // Still failing: tried again on its own.
    const qint64 writes = store->writer().writeCount();
    writeNow(LibraryWriter::kRetryDelay);
    EXPECT_EQ(store->writer().writeCount(), writes + 1);
}

// The reason of a failed write, for the user: the system's error number in plain words.
TEST(SaveFailureReasonTest, SaysWhatWentWrongInPlainWords) {
    const QString path = QStringLiteral("/home/me/Library/Application Support/VuzedEza/library.json");
    const QString folder = QStringLiteral("/home/me/Library/Application Support/VuzedEza");
    using Kind = SaveFailure::Kind;
    struct Case {
        SaveFailure failure;
        QString reason;
    };
    const Case cases[] = {
        {{Kind::write, ENOSPC, "No space left on device"}, "The disk that holds " + folder + " is full."},
        {{Kind::write, EDQUOT, "Disk quota exceeded"}, "The disk that holds " + folder + " is full."},
        {{Kind::write, EROFS, "Read-only file system"}, "The disk that holds " + folder + " can only be read."},
        {{Kind::write, EACCES, "Permission denied"}, "Quelm isn't allowed to write in " + folder + "."},
        {{Kind::write, ENOTDIR, "Not a directory"}, "The folder " + folder + " can't be found."},
        {{Kind::write, EIO, "Input/output error"}, "The disk that holds " + folder + " reported an error."},
        {{Kind::write, EFBIG, "File too large"}, "The file would be larger than this system allows."},
        {{Kind::write, EMLINK, "Too many links"}, "The system said: Too many links."},
        {{Kind::write, ENAMETOOLONG, QString()}, "The system said: File name too long."},
        {{Kind::write, 0, QString()}, "The system gave no reason."},
        {{Kind::encoding, 0, QString()}, "Some of its figures are not valid numbers."},
    };
    for (const Case& c : cases) EXPECT_EQ(saveFailureReason(c.failure, path), c.reason) << c.failure.code;
}

// whenSaved waits for the write that holds the changes made so far, however long that takes.
TEST_F(LibraryWriterTest, WhenSavedWaitsForTheChangesToBeOnDisk) {
    const QString folder = home(QStringLiteral("Support"));
    writeFile(folder, "not a folder"); // every write fails for now
    auto store = makeStore(folder + QStringLiteral("/library.json"));
    int ran = 0;
    store->whenSaved([&] { ++ran; });
    EXPECT_EQ(ran, 1); // nothing waited to be written

    store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    QList<int> order;
    store->whenSaved([&] { order << 1; });
    store->add(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/g/b.iso"));
    store->whenSaved([&] { order << 2; });
    writeNow();
    writeNow(LibraryWriter::kRetryDelay);
    EXPECT_TRUE(order.isEmpty()); // the writes failed: nothing is on disk yet

    QFile::remove(folder);
    QDir().mkpath(folder);
    writeNow(LibraryWriter::retryDelay(2));
    EXPECT_FALSE(store->writer().isDirty());
    EXPECT_EQ(order, (QList<int>{1, 2}));

    // One that waits when the store goes runs with the last write.
    store->add(QStringLiteral("C"), QStringLiteral("ps2"), QStringLiteral("/g/c.iso"));
    store->whenSaved([&] { order << 3; });
    store.reset();
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
}

TEST_F(LibraryWriterTest, TheLastStateIsWrittenWhenTheStoreGoes) {
    const QString path = home(QStringLiteral("library.json"));
    auto store = makeStore(path);
    store->add(QStringLiteral("A"), QStringLiteral("ps2"), QStringLiteral("/g/a.iso"));
    store->add(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/g/b.iso"));
    const QList<GameEntry> last = store->games();
    store.reset();
    EXPECT_EQ(gamesIn(path), last);
}

TEST_F(LibraryWriterTest, TheStoreSaysItIsLoadingUntilTheLibraryArrives) {
    const QString path = home(QStringLiteral("library.json"));
    QList<GameEntry> onDisk;
    for (int i = 0; i < 3; ++i)
        onDisk.append(GameEntry::make(QStringLiteral("Disk %1").arg(i), QStringLiteral("gc"),
                                      QStringLiteral("/d/%1.iso").arg(i)));
    writeFile(path, *encodeGames(onDisk));

    LibraryStore::Environment env;
    env.libraryPath = path;
    env.applicationFolders = {home(QStringLiteral("NoApps"))};
    LibraryStore store(env);
    QSignalSpy loadingChanged(&store, &LibraryStore::loadingChanged);
    // Made, not yet read: loading, and no games to show yet.
    EXPECT_TRUE(store.loading());
    EXPECT_TRUE(store.games().isEmpty());
    // A game added before the library arrives is kept, after the library's own.
    const GameEntry early = store.add(QStringLiteral("Early"), QStringLiteral("ps2"), QStringLiteral("/e.iso"));

    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(loadingChanged.count(), 1);
    ASSERT_EQ(store.games().size(), 4);
    EXPECT_EQ(store.games().mid(0, 3), onDisk);
    EXPECT_EQ(store.games().last().id, early.id);
    EXPECT_TRUE(store.loadResult().games.isEmpty()); // no second copy of the list
    ASSERT_TRUE(waitUntil([&] { return store.pendingTasks() == 0; }));
    writeNow();
    EXPECT_EQ(gamesIn(path).size(), 4);
}

// The program ends before the library has arrived (a quit right after start): the games added meanwhile
// are written with the library's own, whether a file was there or not.
TEST_F(LibraryWriterTest, AGameAddedBeforeTheLibraryArrivesIsWrittenByAnImmediateQuit) {
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "with a library file" : "without one");
        const QString path = home(fileThere ? QStringLiteral("there.json") : QStringLiteral("none.json"));
        const QList<GameEntry> onDisk{
            GameEntry::make(QStringLiteral("Disk"), QStringLiteral("gc"), QStringLiteral("/d.iso"))};
        if (fileThere) writeFile(path, *encodeGames(onDisk));
        LibraryStore::Environment env;
        env.libraryPath = path;
        env.applicationFolders = {home(QStringLiteral("NoApps"))};
        auto store = std::make_unique<LibraryStore>(env);
        ASSERT_TRUE(store->loading());
        const GameEntry early = store->add(QStringLiteral("Early"), QStringLiteral("ps2"), QStringLiteral("/e.iso"));
        QSignalSpy gamesChanged(store.get(), &LibraryStore::gamesChanged);
        store.reset(); // no event is handled in between: the library never arrived through the loop
        EXPECT_TRUE(gamesChanged.isEmpty()); // nothing is told while the store goes
        const QList<GameEntry> written = gamesIn(path);
        ASSERT_EQ(written.size(), fileThere ? 2 : 1);
        if (fileThere) EXPECT_EQ(written.first(), onDisk.first());
        EXPECT_EQ(written.last().id, early.id);
        EXPECT_TRUE(Background::waitUntilIdle()); // and no scan was started on the way out
    }
}

TEST_F(LibraryWriterTest, AnUnreadableFileIsNeverWrittenOverByAChangeMadeWhileLoading) {
    const QString path = home(QStringLiteral("library.json"));
    writeFile(path, "[{\"id\": 3}]");
    LibraryStore::Environment env;
    env.libraryPath = path;
    env.applicationFolders = {home(QStringLiteral("NoApps"))};
    LibraryStore store(env);
    store.add(QStringLiteral("Early"), QStringLiteral("ps2"), QStringLiteral("/e.iso"));
    ASSERT_TRUE(waitUntil([&] { return store.pendingTasks() == 0; }));
    writeNow();
    ASSERT_TRUE(store.loadResult().movedAsideTo);
    EXPECT_EQ(readFile(*store.loadResult().movedAsideTo), QByteArray("[{\"id\": 3}]"));
    EXPECT_EQ(gamesIn(path).size(), 1);
}

// A real program that keeps changing its library is ended by SIGTERM in the middle of a burst: the file
// holds the last state it reached.
TEST(LibraryTermination, SigtermDuringABurstLeavesTheLastStateOnDisk) {
    quelm::test::TempHome home;
    const QString path = home(QStringLiteral("library.json"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    child.setProcessEnvironment(environment);
    child.setProgram(test::libraryChildProgram());
    child.setArguments({path});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ASSERT_TRUE(child.waitForStarted());

    // Read the counts it prints until the burst is well under way.
    QByteArray out;
    long long last = 0;
    while (last < 40) {
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the child stopped printing";
        out += child.readAllStandardOutput();
        const QList<QByteArray> lines = out.trimmed().split('\n');
        last = lines.last().toLongLong();
    }
    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(test::badEnd(child).toStdString(), "");
    out += child.readAllStandardOutput();
    const long long finalCount = out.trimmed().split('\n').last().toLongLong();

    const QList<GameEntry> written = decodeGames(readFile(path)).value_or(QList<GameEntry>());
    ASSERT_EQ(written.size(), finalCount);
    EXPECT_EQ(written.last().title, QStringLiteral("Game %1").arg(finalCount));
}
