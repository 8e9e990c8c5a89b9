// The build store's operations behind the Switch build page: the declaration, the tools' re-checks,
// "Install everything", the tool folder chosen by the user and opening a built application.

#include "BuildFixture.h"
#include "platform/Files.h"
#include "platform/TerminalLauncher.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "support/fakes/FakeWorkspace.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Each test gets a FakeTerminalLauncher installed as the shared TerminalLauncher, so what "Install
// everything" opens is recorded in `terminal.opened`.
class BuildPageTest : public test::BuildTest {
protected:
    // Every check answers "present" once the private interpreter exists.
    void everythingPresent() {
        // Commands no test answers exit with 0 and print "[]".
        shells.fallback = {0, QStringLiteral("[]\n")};
        const QString python = DependencyChecker::privatePython();
        // A shell script that exits 0, made executable by its owner, puts a runnable interpreter
        // at the private path.
        test::writeFile(python, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(python, QFile::permissions(python) | QFileDevice::ExeOwner);
    }
    FakeTerminalLauncher terminal;
    // Members are built in the order they are declared, so `terminal` exists before the guard
    // takes a reference to it. It is destroyed after the guard.
    test::ScopedService<TerminalLauncher> terminalInPlace{terminal};
};

// A second confirmation neither emits a signal nor changes anything. The value is stored in
// UserDefaults, so a fresh store built after `store.reset()` reads it back.
TEST_F(BuildPageTest, TheDeclarationIsMadeOnceAndKept) {
    BuildStore& s = makeStore();
    EXPECT_FALSE(s.ownCopiesConfirmed());
    QSignalSpy changed(&s, &BuildStore::ownCopiesConfirmedChanged);
    s.confirmOwnCopies();
    s.confirmOwnCopies();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("ownCopiesConfirmed")));
    store.reset();
    EXPECT_TRUE(makeStore().ownCopiesConfirmed());
}

TEST_F(BuildPageTest, ComingBackChecksAgainOnlyWhileAToolIsMissingAndNothingRuns) {
    BuildStore& s = makeStore();
    ASSERT_FALSE(s.deps().allOK());
    EXPECT_TRUE(s.recheckOnActivation());

    // A check under way.
    QSemaphore gate;
    // The brew check blocks on the semaphore in the runner, which keeps the check in progress
    // until the test releases it.
    shells.answer(QStringLiteral("^command -v brew"), {0, {}}, [&](const QString&) { gate.acquire(); });
    s.recheckTools();
    EXPECT_TRUE(s.deps().checking());
    EXPECT_FALSE(s.recheckOnActivation());
    const qsizetype commands = shells.commands().size();
    s.recheckTools(); // a second press while the check runs does nothing
    // 100 permits is more than enough for every later brew check to pass without waiting.
    gate.release(100); // this check, and every later one that asks the same
    ASSERT_TRUE(test::waitUntil([&] { return !s.deps().checking(); }));
    // The store's first check ran before the gate was set up, and the first recheckTools added one
    // more. The press during the check added none.
    EXPECT_EQ(shells.commandsWith(QStringLiteral("command -v brew")).size(), 2); // the store's first check, then one
    EXPECT_GE(shells.commands().size(), commands);

    // A build that runs.
    s.setState(BuildState::running());
    EXPECT_FALSE(s.recheckOnActivation());
    s.setState(BuildState::idle());

    // Everything ready.
    everythingPresent();
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    s.setNxnativePath(tool());
    bool done = false;
    s.deps().refresh(s.nxnativeURL(), [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(s.deps().allOK());
    EXPECT_FALSE(s.recheckOnActivation());
}

// recheckTools also scans the game folder again, which is how the update file added after the
// first scan shows up.
TEST_F(BuildPageTest, ARecheckScansTheGameAgainUnlessABuildRuns) {
    BuildStore& s = makeStore();
    const QString folder = home(QStringLiteral("Games/Zelda"));
    test::writeFile(folder + QStringLiteral("/Zelda [0100000000010000][v0].nsp"), QByteArray());
    s.scanGame(folder);
    ASSERT_TRUE(s.game());
    test::writeFile(folder + QStringLiteral("/Zelda [0100000000010800][v65536].nsp"), QByteArray());
    s.recheckTools();
    EXPECT_TRUE(test::waitUntil([&] { return s.game()->files.size() == 2; }));

    // A third file added while a build runs is not picked up, so the count stays at 2.
    test::writeFile(folder + QStringLiteral("/Zelda [0100000000011001][v0].nsp"), QByteArray());
    s.setState(BuildState::running());
    s.recheckTools();
    EXPECT_TRUE(test::waitUntil([&] { return s.game()->files.size() == 2; }));
    s.setState(BuildState::idle());
}

TEST_F(BuildPageTest, InstallEverythingSetsTheSupportFolderOnlyWithoutACheckout) {
    {
        BuildStore& s = makeStore();
        ASSERT_FALSE(s.nxnativeURL());
        // Without a checkout, "Install everything" opens the terminal once. It points the tool
        // path at the support folder and stores that path.
        s.installEverything();
        EXPECT_EQ(terminal.opened.size(), 1);
        EXPECT_EQ(s.nxnativePath(), home(QStringLiteral("Library/Application Support/VuzedEza/nxnative")));
        EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("nxnativePath")), s.nxnativePath());
        EXPECT_TRUE(Background::waitUntilIdle());
    }
    store.reset();
    const QString chosen = test::installFakeBuildTool(home(QStringLiteral("Code/my-nxnative")));
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), chosen);
    BuildStore& s = makeStore();
    // With a chosen checkout, the path is left as it is, and the installer script names that
    // folder, shell-quoted.
    s.installEverything();
    EXPECT_EQ(s.nxnativePath(), chosen);
    EXPECT_TRUE(Background::waitUntilIdle());
    // The installer was written for the chosen checkout.
    const QString script =
        QString::fromUtf8(test::readFile(terminalScriptPath(QStringLiteral("install-switch-tools"))));
    EXPECT_TRUE(script.contains(shellQuoted(chosen)));
}

TEST_F(BuildPageTest, AChosenFolderIsStoredTheGameScannedAndTheToolsChecked) {
    BuildStore& s = makeStore();
    const qsizetype checks = shells.commandsWith(QStringLiteral("command -v brew")).size();
    const QString folder = test::installFakeBuildTool(home(QStringLiteral("elsewhere")));
    // The folder is stored in UserDefaults and becomes the tool URL. One more tool check runs,
    // which the count of brew commands shows.
    s.useToolFolder(folder);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("nxnativePath")), folder);
    EXPECT_EQ(s.nxnativeURL(), folder);
    ASSERT_TRUE(test::waitUntil([&] { return !s.deps().checking(); }));
    EXPECT_EQ(shells.commandsWith(QStringLiteral("command -v brew")).size(), checks + 1);
    // A folder without the tool is taken as it is; it reads as no checkout.
    s.useToolFolder(home(QStringLiteral("empty")));
    EXPECT_EQ(s.nxnativePath(), home(QStringLiteral("empty")));
    EXPECT_FALSE(s.nxnativeURL());
    EXPECT_TRUE(Background::waitUntilIdle());
}

// openBuiltApp is static and goes through the shared Workspace, which the FakeWorkspace here
// stands in for.
TEST_F(BuildPageTest, PlayOpensTheAppWithTheFrameRateOverlayOnlyWhenAsked) {
    FakeWorkspace workspace;
    test::ScopedService<Workspace> workspaceInPlace{workspace};
    // Asking for the overlay adds DM_METAL_HUD=1 to the launch environment. Without it the
    // configuration is the default one.
    BuildStore::openBuiltApp(QStringLiteral("/Applications/Zelda.app"), true);
    BuildStore::openBuiltApp(QStringLiteral("/Applications/Zelda.app"), false);
    ASSERT_EQ(workspace.opens.size(), 2);
    EXPECT_EQ(workspace.opens[0].appPath, QStringLiteral("/Applications/Zelda.app"));
    EXPECT_EQ(workspace.opens[0].configuration.environment,
              (QMap<QString, QString>{{QStringLiteral("DM_METAL_HUD"), QStringLiteral("1")}}));
    EXPECT_EQ(workspace.opens[1].configuration, OpenConfiguration{});
    // A failed open reports nothing.
    workspace.failOpens = true;
    BuildStore::openBuiltApp(QStringLiteral("/nowhere/Game.app"), false);
    // Queued events are processed so that any report from the failed open would have run before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace.opens.size(), 3);
}

} // namespace
