// Pausing real processes: the record written before each stop, the resume at the next start (only of a
// process whose boot and start time still match), and the termination signals resuming what is paused.

#include "platform/ProcessPause.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Termination.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <unistd.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// A child that leads its own process group, as the applications the program starts do.
class Sleeper {
public:
    Sleeper() {
        process.setProgram(QStringLiteral("/bin/sleep"));
        process.setArguments({QStringLiteral("60")});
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

TEST_F(ProcessPauseTest, AnUnreadableRecordIsLoggedAndLeftAlone) {
    QStringList logged;
    Log::setSink([&](const QString& line) { logged << line; });
    writeFile(PausedProcesses::recordPath(), "{not json");
    EXPECT_EQ(PausedProcesses::resumeRecordedPauses(), 0);
    Log::setSink(nullptr);
    EXPECT_EQ(readFile(PausedProcesses::recordPath()), QByteArray("{not json"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("cannot be read")));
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
