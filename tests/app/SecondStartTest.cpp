// The real program started twice with the same home: the second start hands over to the first, which
// comes to the front, and ends at once; once the first is gone, a new start runs.
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>

#include <csignal>
#include <sys/resource.h>

using namespace quelm;

namespace {

class SecondStartTest : public test::HomeTest {
protected:
    // `noRoom`: no file of the program can hold a byte (as on a full disk, a write fails; the signal
    // such a write sends is ignored).
    std::unique_ptr<QProcess> start(bool noRoom = false) {
        auto program = std::make_unique<QProcess>();
        if (noRoom)
            program->setChildProcessModifier([] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit none{0, 0};
                ::setrlimit(RLIMIT_FSIZE, &none);
            });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program->setProcessEnvironment(environment);
        program->setProgram(test::quelmProgram());
        program->setProcessChannelMode(QProcess::SeparateChannels);
        program->start(QIODevice::ReadOnly);
        EXPECT_TRUE(program->waitForStarted());
        return program;
    }
    // Waits until the program answers on this home's socket.
    bool listening(QProcess& program) {
        const QString name = SingleInstance().serverName();
        return test::waitUntil(
                   [&] {
                       if (program.state() == QProcess::NotRunning) return true;
                       QLocalSocket probe;
                       probe.connectToServer(name);
                       return probe.waitForConnected(100);
                   },
                   60000) &&
               program.state() == QProcess::Running;
    }
    // The program ended, by itself, successfully.
    static bool endedAtOnce(QProcess& program) {
        return test::waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000) &&
               program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    }
    // Waits for the program to say that another start brought it to the front.
    static bool broughtToFront(QProcess& program) {
        QByteArray said;
        return test::waitUntil([&] {
            said += program.readAllStandardError();
            return said.contains("another start brought this copy to the front");
        });
    }
    static void end(QProcess& program) {
        program.kill();
        program.waitForFinished();
    }
};

} // namespace

TEST_F(SecondStartTest, ASecondStartBringsTheFirstToTheFrontAndEnds) {
    auto first = start();
    ASSERT_TRUE(listening(*first)) << first->readAllStandardError().constData();
    auto second = start();
    EXPECT_TRUE(endedAtOnce(*second)) << "exit code " << second->exitCode() << ": "
                                      << second->readAllStandardError().constData();
    EXPECT_TRUE(broughtToFront(*first));
    EXPECT_EQ(first->state(), QProcess::Running);

    // The first ends without cleaning up: its lock is stale, and the next start runs and is reached.
    end(*first);
    auto third = start();
    ASSERT_TRUE(listening(*third)) << third->readAllStandardError().constData();
    auto fourth = start();
    EXPECT_TRUE(endedAtOnce(*fourth)) << "exit code " << fourth->exitCode() << ": "
                                      << fourth->readAllStandardError().constData();
    EXPECT_TRUE(broughtToFront(*third));
    end(*third);
}

// With no room for the lock file the program still starts, as no other copy runs; a second start then
// finds it running and brings it to the front.
TEST_F(SecondStartTest, WithNoRoomForTheLockFileTheFirstStartRunsAndTheSecondHandsOver) {
    auto first = start(true);
    ASSERT_TRUE(listening(*first)) << "exit code " << first->exitCode() << ": "
                                   << first->readAllStandardError().constData();
    auto second = start(true);
    EXPECT_TRUE(endedAtOnce(*second)) << "exit code " << second->exitCode() << ": "
                                      << second->readAllStandardError().constData();
    EXPECT_TRUE(broughtToFront(*first));
    end(*first);
}

// Neither lock can be taken (the folder for them is a file): the start cannot tell whether another copy
// runs, and says which folder and why.
TEST(SingleInstanceTest, WithoutAnyLockTheStartSaysItCannotTell) {
    test::TempHome home;
    test::writeFile(home(QStringLiteral("Support")), "not a folder");
    SingleInstance instance(home(QStringLiteral("Support/VuzedEza")));
    EXPECT_EQ(instance.claim(0), SingleInstance::Claim::unknown);
    EXPECT_EQ(instance.problem(), home(QStringLiteral("Support")) + QStringLiteral(" (Not a directory)"));
}
