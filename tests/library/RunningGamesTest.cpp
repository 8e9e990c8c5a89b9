// Games left running by an earlier run of the program (killed, crashed): the record of running games
// is read when the library has been, a game whose emulator still runs (the same process: id, start time,
// boot) is followed again with its session going on, and one that ended meanwhile is counted once.
#include "PlayingFixture.h"

#include "library/PlaySessions.h"
#include "library/RunningGamesRecord.h"
#include "platform/Files.h"
#include "platform/ProcessPause.h"

#include <QDir>
#include <QProcess>
#include <csignal>

using namespace quelm;
using namespace quelm::test;
using namespace Qt::StringLiterals;

namespace {

class RunningGamesTest : public PlayingTest {
protected:
    ~RunningGamesTest() override {
        emulator.kill();
        emulator.waitForFinished();
    }
    // A real process standing in for the emulator the earlier run started.
    qint64 startEmulator() {
        emulator.start(u"sleep"_s, {u"600"_s});
        EXPECT_TRUE(emulator.waitForStarted());
        return emulator.processId();
    }
    // What the earlier run left: its library file holding `games`.
    void earlierRun(const QList<GameEntry>& games) {
        makeStore(games);
        store->flush();
        store.reset();
    }
    RunningGameRecord record(const GameEntry& g, qint64 pid, double startedAgo, double creditedAgo) {
        RunningGameRecord r;
        r.game = g.id;
        r.pid = pid;
        r.startTime = PausedProcesses::startTime(pid).value_or(1);
        r.bootID = PausedProcesses::bootID().value_or(u"boot"_s);
        r.name = u"Emu"_s;
        r.start = quelm::now().addingSeconds(-startedAgo);
        r.last = quelm::now().addingSeconds(-creditedAgo);
        return r;
    }
    // The store of the next start, over the library file as it is.
    void nextStart() {
        LibraryStore::Environment env;
        env.applicationFolders = {home(u"NoApps"_s)};
        store = std::make_unique<LibraryStore>(env);
        store->setEmulators(launcher.services());
        store->setGuide(&guide);
        QObject::connect(store.get(), &LibraryStore::sessionEnded, [this](const QString& title, double seconds) {
            nudge.ended.append({title, seconds});
        });
        ASSERT_TRUE(waitUntil([&] { return store->pendingTasks() == 0; }));
    }

    QProcess emulator;
};

} // namespace

TEST_F(RunningGamesTest, AGameStillRunningIsTakenBackAndItsSessionCountedWhenItEnds) {
    const GameEntry okami = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    earlierRun({okami});
    const qint64 pid = startEmulator();
    ASSERT_TRUE(RunningGamesRecord::write({record(okami, pid, 600, 60)}));

    nextStart();
    const RunningApp app = store->sessions().isRunning(okami.id);
    ASSERT_TRUE(app) << "the running game was not taken back";
    EXPECT_EQ(app->processIdentifier(), pid);
    EXPECT_TRUE(store->sessions().running().contains(okami.id));
    EXPECT_EQ(store->sessions().currentGame()->game.id, okami.id); // the guide and the hot key reach it
    // The minute it ran while the program was away is credited; its session goes on from its start.
    EXPECT_DOUBLE_EQ(store->game(okami.id)->playSeconds.value_or(0), 60);
    EXPECT_FALSE(store->game(okami.id)->sessionCount);
    // It stays in the record while it runs.
    ASSERT_EQ(RunningGamesRecord::read().size(), 1);
    EXPECT_EQ(RunningGamesRecord::read().first().pid, pid);

    clock.scheduler.advance(30);
    apps.end(app);
    EXPECT_EQ(store->game(okami.id)->sessionCount, 1);
    EXPECT_DOUBLE_EQ(store->game(okami.id)->lastSessionSeconds.value_or(0), 630);
    EXPECT_DOUBLE_EQ(store->game(okami.id)->playSeconds.value_or(0), 90);
    EXPECT_TRUE(store->sessions().running().isEmpty());
    EXPECT_TRUE(RunningGamesRecord::read().isEmpty());
    EXPECT_FALSE(QFile::exists(RunningGamesRecord::path()));
}

TEST_F(RunningGamesTest, AGameThatEndedMeanwhileOrWhoseIdWasTakenOverIsCountedOnceAndNotFollowed) {
    const GameEntry okami = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    const GameEntry ico = game(u"Ico"_s, u"ps2"_s, u"Games/ico.iso"_s);
    earlierRun({okami, ico});
    QProcess ended;
    ended.start(u"true"_s, {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId(); // known until the end is noticed
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 pid = startEmulator();
    RunningGameRecord other = record(ico, pid, 300, 100);
    other.startTime += 1; // another process has the recorded id now
    ASSERT_TRUE(RunningGamesRecord::write({record(okami, endedPid, 500, 200), other}));

    nextStart();
    EXPECT_TRUE(store->sessions().running().isEmpty());
    EXPECT_FALSE(store->sessions().isRunning(ico.id)); // never a stranger's process
    EXPECT_TRUE(apps.runningApplications().isEmpty());
    // Each session ends where its play time was credited.
    EXPECT_EQ(store->game(okami.id)->sessionCount, 1);
    EXPECT_DOUBLE_EQ(store->game(okami.id)->lastSessionSeconds.value_or(0), 300);
    EXPECT_EQ(store->game(ico.id)->sessionCount, 1);
    EXPECT_DOUBLE_EQ(store->game(ico.id)->lastSessionSeconds.value_or(0), 200);
    EXPECT_FALSE(QFile::exists(RunningGamesRecord::path()));

    // Counted once: the next start finds nothing more.
    store->flush();
    store.reset();
    nextStart();
    EXPECT_EQ(store->game(okami.id)->sessionCount, 1);
    EXPECT_EQ(store->game(ico.id)->sessionCount, 1);
}

TEST_F(RunningGamesTest, AnUnreadableRecordIsSetAsideAndALaunchIsRecordedAgain) {
    const GameEntry okami = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    earlierRun({okami});
    writeFile(RunningGamesRecord::path(), "[{\"game\": ");

    nextStart();
    EXPECT_TRUE(store->sessions().running().isEmpty());
    EXPECT_FALSE(QFile::exists(RunningGamesRecord::path()));
    const QStringList aside = QDir(Files::supportFolder()).entryList({u"running-games*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(u", "_s).toStdString();
    EXPECT_EQ(readFile(Files::supportFolder() + u"/"_s + aside.first()), "[{\"game\": ");

    // A game started now is recorded (its process is a real one).
    const qint64 pid = startEmulator();
    store->sessions().startSession(okami.id, apps.adopt(pid, u"Emu"_s, std::nullopt, std::nullopt));
    ASSERT_EQ(RunningGamesRecord::read().size(), 1);
    EXPECT_EQ(RunningGamesRecord::read().first().game, okami.id);
}

// A game taken back is the application it was started as: the identifier and bundle that say which
// emulator it is (its save states, shortcuts and menus in the guide) are kept in the record, and so is
// its command input (RetroArch's states and screenshots go through it). A record written before they
// were kept still takes its game back, without them.
TEST_F(RunningGamesTest, AGameTakenBackKeepsTheIdentityOfItsApplication) {
    const GameEntry okami = game(u"Okami"_s, u"ps2"_s, u"Games/okami.iso"_s);
    const GameEntry ico = game(u"Ico"_s, u"ps2"_s, u"Games/ico.iso"_s);
    earlierRun({okami, ico});
    const qint64 pid = startEmulator();
    const auto started =
        std::make_shared<RunningApplication>(pid, u"net.pcsx2.pcsx2"_s, u"/opt/Emulators/PCSX2.app"_s, u"PCSX2"_s);
    auto made =
        RunningGamesRecord::make(okami.id, started, quelm::now().addingSeconds(-600), quelm::now().addingSeconds(-60));
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->commandInput); // it was not started with one
    made->commandInput = true;
    // What an earlier version wrote beside it: no identifier, no bundle.
    QProcess older;
    older.start(u"sleep"_s, {u"600"_s});
    ASSERT_TRUE(older.waitForStarted());
    ASSERT_TRUE(RunningGamesRecord::write({*made, record(ico, older.processId(), 60, 10)}));
    QByteArray text = readFile(RunningGamesRecord::path());
    ASSERT_TRUE(text.contains("net.pcsx2.pcsx2"));

    nextStart();
    const RunningApp app = store->sessions().isRunning(okami.id);
    ASSERT_TRUE(app) << "the running game was not taken back";
    EXPECT_EQ(app->processIdentifier(), pid);
    EXPECT_EQ(app->localizedName(), u"PCSX2"_s);
    EXPECT_EQ(app->bundleIdentifier(), std::optional<QString>(u"net.pcsx2.pcsx2"_s));
    EXPECT_EQ(app->bundlePath(), std::optional<QString>(u"/opt/Emulators/PCSX2.app"_s));
    EXPECT_TRUE(apps.takesInput(app));
    const RunningApp old = store->sessions().isRunning(ico.id);
    ASSERT_TRUE(old) << "an older record was not taken back";
    EXPECT_FALSE(apps.takesInput(old));
    EXPECT_EQ(old->bundleIdentifier(), std::nullopt);
    EXPECT_EQ(old->bundlePath(), std::nullopt);
    // Written again as it is: the identity stays for the start after.
    text = readFile(RunningGamesRecord::path());
    EXPECT_TRUE(text.contains("net.pcsx2.pcsx2")) << text.toStdString();
    for (const RunningGameRecord& r : RunningGamesRecord::read())
        EXPECT_EQ(r.commandInput, r.game == okami.id) << r.name.toStdString();
    ::kill(pid_t(older.processId()), SIGKILL);
    older.waitForFinished();
}
