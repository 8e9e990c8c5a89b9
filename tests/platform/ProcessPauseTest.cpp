// Pausing real processes: the record written before each stop, the resume at the next start (only of a
// process whose boot and start time still match), and the termination signals resuming what is paused.

#include "platform/ProcessPause.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ResumeGuard.h"
#include "platform/RunningApplications.h"
#include "platform/Termination.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// A child that leads its own process group, as the applications the program starts do.
class Sleeper {
public:
    // `ours`: started as the program starts games (marked in its environment).
    explicit Sleeper(bool ours = false) {
        process.setProgram(QStringLiteral("/bin/sleep"));
        process.setArguments({QStringLiteral("60")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QString::fromLatin1(PausedProcesses::kStartedMarker));
        if (ours)
            env.insert(QString::fromLatin1(PausedProcesses::kStartedMarker),
                       QFile::decodeName(PausedProcesses::startedMarkerValue()));
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start();
        process.waitForStarted();
    }
    ~Sleeper() {
        ::kill(pid(), SIGCONT);
        process.kill();
        process.waitForFinished();
    }
    qint64 pid() const { return process.processId(); }
    char state() const { return processState(pid()); }
    bool stopped() const {
        return waitUntil([&] { return state() == 't' || state() == 'T'; }, 5000);
    }
    bool running() const {
        return waitUntil([&] { return state() != 't' && state() != 'T'; }, 5000);
    }

    QProcess process;
};

// A game started as the program starts games (through its own service), by the copy of the program whose
// home is the current one.
class StartedGame {
public:
    StartedGame() {
        RunningApplications::OpenRequest request;
        request.executable = QStringLiteral("/bin/sleep");
        request.arguments = {QStringLiteral("60")};
        apps.open(request, [this](RunningApp started) { app = started; });
        waitUntil([&] { return bool(app); });
    }
    ~StartedGame() {
        if (pid() <= 0) return;
        ::kill(pid_t(pid()), SIGCONT);
        ::kill(pid_t(pid()), SIGKILL);
        int status = 0;
        ::waitpid(pid_t(pid()), &status, 0);
    }
    qint64 pid() const { return app ? app->processIdentifier() : 0; }
    bool stopped() const {
        return waitUntil([&] { return processState(pid()) == 'T'; }, 5000);
    }
    bool running() const {
        return waitUntil([&] { return processState(pid()) != 'T' && processState(pid()) != 't'; }, 5000);
    }

    ProcessRunningApplications apps;
    RunningApp app;
};

QList<PausedProcessRecord> recorded() {
    QFile file(PausedProcesses::recordPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<PausedProcessRecord> records;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject o = v.toObject();
        records.append({qint64(o.value(QStringLiteral("pid")).toDouble()),
                        o.value(QStringLiteral("startTime")).toString().toULongLong(),
                        o.value(QStringLiteral("bootID")).toString()});
    }
    return records;
}

// A real fault (the sanitizers' own check of it left out, so that the fault itself happens).
__attribute__((noinline, no_sanitize("undefined"))) void writeThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

class ProcessPauseTest : public HomeTest {
protected:
    SignalProcessPause signals_;
};

TEST_F(ProcessPauseTest, APauseIsRecordedBeforeTheStopAndForgottenAfterTheResume) {
    Sleeper game;
    ASSERT_TRUE(signals_.pause(game.pid()));
    EXPECT_TRUE(game.stopped());
    const QList<PausedProcessRecord> records = recorded();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].pid, game.pid());
    EXPECT_EQ(records[0].startTime, PausedProcesses::startTime(game.pid()));
    EXPECT_EQ(records[0].bootID, PausedProcesses::bootID());

    ASSERT_TRUE(signals_.resume(game.pid()));
    EXPECT_TRUE(game.running());
    EXPECT_FALSE(QFile::exists(PausedProcesses::recordPath()));
}

TEST_F(ProcessPauseTest, NeitherThisProgramItsGroupNorProcessOneIsEverSignalled) {
    EXPECT_FALSE(signals_.pause(1));
    EXPECT_FALSE(signals_.pause(::getpid()));
    EXPECT_FALSE(signals_.pause(0));
    EXPECT_FALSE(signals_.pause(-5));
    QProcess sameGroup; // a child left in this program's group
    sameGroup.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sameGroup.waitForStarted());
    EXPECT_FALSE(signals_.pause(sameGroup.processId()));
    sameGroup.kill();
    sameGroup.waitForFinished();
}

TEST_F(ProcessPauseTest, TheNextStartResumesARecordedProcessThatStillMatches) {
    Sleeper game;
    ASSERT_TRUE(signals_.pause(game.pid())); // then the program is killed: nothing resumes it
    ASSERT_TRUE(game.stopped());
    EXPECT_EQ(PausedProcesses::resumeRecordedPauses(), 1);
    EXPECT_TRUE(game.running());
    EXPECT_FALSE(QFile::exists(PausedProcesses::recordPath()));
}

TEST_F(ProcessPauseTest, AReusedIdIsNeverSignalled) {
    Sleeper other;
    ::kill(other.pid(), SIGSTOP); // stopped by someone else
    ASSERT_TRUE(other.stopped());
    const QJsonArray record{QJsonObject{{QStringLiteral("pid"), double(other.pid())},
                                        {QStringLiteral("startTime"), QStringLiteral("12")}, // another process's
                                        {QStringLiteral("bootID"), *PausedProcesses::bootID()}}};
    writeFile(PausedProcesses::recordPath(), QJsonDocument(record).toJson());
    EXPECT_EQ(PausedProcesses::resumeRecordedPauses(), 0);
    EXPECT_EQ(other.state(), 'T');
}

// A record that cannot be read: no pause happens without one (it could not be undone after a kill), and
// the next start resumes every stopped process the program started, leaves other stopped processes
// alone, and sets the record aside so that pauses are recorded again.
TEST_F(ProcessPauseTest, AnUnreadableRecordRefusesPausesAndIsSetAsideAfterResumingOurGames) {
    CapturedLog capturedLog;
    QStringList& logged = capturedLog.lines;
    writeFile(PausedProcesses::recordPath(), "{not json");
    Sleeper game(true), helper(true), stranger;
    EXPECT_FALSE(signals_.pause(game.pid()));
    EXPECT_NE(game.state(), 'T');
    EXPECT_EQ(readFile(PausedProcesses::recordPath()), QByteArray("{not json"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("was not paused"))) << logged[0].toStdString();

    // Stopped unrecorded (as an earlier version did), then the program was killed.
    for (const Sleeper* s : {&game, &helper, &stranger}) {
        ::kill(s->pid(), SIGSTOP);
        ASSERT_TRUE(s->stopped());
    }
    const QList<qint64> ours = PausedProcesses::stoppedProcessesOfOurs();
    EXPECT_TRUE(ours.contains(game.pid()) && ours.contains(helper.pid()));
    EXPECT_FALSE(ours.contains(stranger.pid()));
    logged.clear();
    EXPECT_EQ(PausedProcesses::resumeRecordedPauses(), ours.size());
    EXPECT_TRUE(game.running());
    EXPECT_TRUE(helper.running());
    EXPECT_EQ(stranger.state(), 'T');
    EXPECT_FALSE(QFile::exists(PausedProcesses::recordPath()));
    const QStringList aside = QDir(QFileInfo(PausedProcesses::recordPath()).path())
                                  .entryList({QStringLiteral("paused-processes*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(QFileInfo(PausedProcesses::recordPath()).path() + QLatin1Char('/') + aside[0]),
              QByteArray("{not json"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(aside[0])) << logged[0].toStdString();

    // Pauses are recorded again.
    ASSERT_TRUE(signals_.pause(game.pid()));
    EXPECT_EQ(recorded().size(), 1);
    signals_.resume(game.pid());
}

// Two copies of the program run side by side as one user, each with a home of its own: the one whose record
// cannot be read resumes the games it started itself, never the game the other one holds paused.
TEST_F(ProcessPauseTest, AnUnreadableRecordNeverResumesAGameAnotherCopyHoldsPaused) {
    std::optional<TempHome> otherHome(std::in_place);
    StartedGame theirs;
    otherHome.reset(); // this copy's home again
    StartedGame ours;
    ASSERT_TRUE(theirs.app && ours.app);
    for (const StartedGame* game : {&theirs, &ours}) {
        ::kill(-pid_t(game->pid()), SIGSTOP);
        ASSERT_TRUE(game->stopped());
    }
    writeFile(PausedProcesses::recordPath(), "{not json");

    EXPECT_EQ(PausedProcesses::stoppedProcessesOfOurs(), QList<qint64>{ours.pid()});
    EXPECT_EQ(PausedProcesses::resumeRecordedPauses(), 1);
    EXPECT_TRUE(ours.running());
    EXPECT_EQ(processState(theirs.pid()), 'T');
}

// A record that cannot be written refuses the pause: the game runs on.
TEST_F(ProcessPauseTest, APauseThatCannotBeRecordedDoesNotHappen) {
    Sleeper game(true);
    // The support folder is a file: nothing can be written under it.
    const QString support = Files::supportFolder();
    QDir(support).removeRecursively();
    writeFile(support, "in the way");
    EXPECT_FALSE(signals_.pause(game.pid()));
    EXPECT_NE(game.state(), 'T');
    QFile::remove(support);
}

// A crash while a game is paused (any fatal signal, sent or raised by a fault) lets the game run again
// before the program ends.
TEST_F(ProcessPauseTest, ACrashResumesThePausedGroupsBeforeTheProgramEnds) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto notAClean = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
    const struct {
        const char* what;
        int signal; // 0: a real fault
    } cases[] = {{"SIGSEGV", SIGSEGV}, {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS},
                 {"SIGFPE", SIGFPE},   {"SIGILL", SIGILL},   {"a write through a null pointer", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sleeper game(true);
        EXPECT_EXIT(
            {
                SignalProcessPause crashing;
                if (!crashing.pause(game.pid())) std::_Exit(0);
                if (c.signal) ::raise(c.signal);
                writeThroughNull();
                std::_Exit(0);
            },
            notAClean, "");
        EXPECT_TRUE(game.running());
        EXPECT_NE(game.state(), 'T');
    }
}

// A program killed outright (SIGKILL: no handler of its own runs) with a game paused: the guard it
// started with the pause lets the game run again at once, without waiting for the program's next start.
TEST_F(ProcessPauseTest, AProgramKilledOutrightLeavesItsPausedGameRunning) {
    GTEST_FLAG_SET(death_test_style, "fast");
    Sleeper game(true);
    EXPECT_EXIT(
        {
            SignalProcessPause killed;
            if (!killed.pause(game.pid())) std::_Exit(0);
            if (!ResumeGuard::guardProcess()) std::_Exit(0);
            ::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(game.running()) << "the game was left stopped";
}

// The guard killed on its own while the game is held (SIGKILL: it has no last word): the program starts a
// new one at once, so that the program killed afterwards still leaves the game running. Neither the
// guard's program nor its command line holds the program's name, which `pkill -f quelm` would match.
TEST_F(ProcessPauseTest, AGuardKilledOnItsOwnIsReplacedAndTheGameOutlivesTheProgramKilledAfter) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_FALSE(ResumeGuard::helperPath().section(QLatin1Char('/'), -1).contains(QLatin1String("quelm")));
    Sleeper game(true);
    EXPECT_EXIT(
        {
            SignalProcessPause killed;
            if (!killed.pause(game.pid())) std::_Exit(0);
            const std::optional<qint64> first = ResumeGuard::guardProcess();
            if (!first) std::_Exit(0);
            if (readFile(QStringLiteral("/proc/%1/cmdline").arg(*first)).toLower().contains("quelm")) std::_Exit(0);
            ::kill(pid_t(*first), SIGKILL);
            const bool replaced = waitUntil(
                [&] {
                    const std::optional<qint64> now = ResumeGuard::guardProcess();
                    return now && *now != *first && processState(*now) != '?';
                },
                5000);
            if (!replaced || !game.stopped()) std::_Exit(0);
            ::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(game.running()) << "the game was left stopped";
}

// The guard acts only once the program is gone: while the program holds the game it stays stopped; the
// guard ends when the game is resumed or when the game ends, and nothing of it is left.
TEST_F(ProcessPauseTest, TheGuardEndsWithThePauseAndWithTheGame) {
    const auto gone = [](qint64 pid) { return processState(pid) == '?' || processState(pid) == 'Z'; };
    Sleeper game;
    ASSERT_TRUE(signals_.pause(game.pid()));
    const std::optional<qint64> guard = ResumeGuard::guardProcess();
    ASSERT_TRUE(guard) << "no guard started";
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(*guard)).symLinkTarget(), ResumeGuard::helperPath());
    EXPECT_TRUE(game.stopped());
    ASSERT_TRUE(signals_.resume(game.pid()));
    EXPECT_FALSE(ResumeGuard::guardProcess());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(*guard))) << "the guard was left behind";
    EXPECT_TRUE(game.running());

    // Paused again, then the game ends: the guard has nothing left to guard and ends by itself.
    ASSERT_TRUE(signals_.pause(game.pid()));
    const std::optional<qint64> second = ResumeGuard::guardProcess();
    ASSERT_TRUE(second);
    const qint64 ended = game.pid();
    ::kill(pid_t(ended), SIGKILL);
    game.process.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return gone(*second); }, 5000)) << "the guard outlived the game";
    signals_.forget(ended); // as the program does when it sees the game end
    EXPECT_FALSE(ResumeGuard::guardProcess());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(*second)));
}

TEST_F(ProcessPauseTest, ATerminationSignalResumesThePausedGroupsThenQuits) {
    Sleeper game;
    QObject context;
    bool quit = false;
    Termination::onSignal(&context, [&] { quit = true; });
    ASSERT_TRUE(signals_.pause(game.pid()));
    ASSERT_TRUE(game.stopped());
    ::raise(SIGHUP);
    EXPECT_TRUE(game.running()); // resumed inside the handler already
    EXPECT_TRUE(waitUntil([&] { return quit; }));
    signals_.resume(game.pid());
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
}

} // namespace
