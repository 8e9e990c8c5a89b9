// Builds run through the real "/bin/sh -lc" with the stand-in build tool of tests/fixtures.

#include "BuildFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class BuildRunTest : public test::BuildTest {
protected:
    GameInfo zelda() {
        return test::switchGame(home(QStringLiteral("Games/Zelda")), QStringLiteral("Zelda"),
                                QStringLiteral("0100000000010000"));
    }
    QString built(const QString& name) { return home(QStringLiteral("Games/Zelda/out/") + name); }
    QString installed(const QString& name) { return home(QStringLiteral("Applications/") + name); }
};

TEST_F(BuildRunTest, ASuccessfulBuildIsInstalledAndTheGameScannedAgain) {
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "success");
    test::ScopedEnvironment result("QUELM_FAKE_RESULT", built(QStringLiteral("Zelda.app")).toUtf8());
    // An existing Applications folder lets the move succeed;
    // AFailedMoveKeepsTheResultWhereTheToolLeftIt covers its absence.
    QDir().mkpath(home(QStringLiteral("Applications")));
    test::writeFile(home(QStringLiteral("Games/Zelda/Zelda [0100000000010000][v0].nsp")), QByteArray());
    BuildStore& s = makeReadyStore(zelda());
    s.setLanguage(QStringLiteral("de"));
    s.build();
    // build() enters the running state and logs the echoed command before returning; the tool's
    // output arrives later.
    EXPECT_EQ(s.state(), BuildState::running());
    EXPECT_TRUE(s.log().first().startsWith(QStringLiteral("$ python3 scripts/build_ipa_from_nsp.py ")));
    ASSERT_TRUE(waitForEnd());

    // On success the app is moved from "out" into Applications. The state then names the installed
    // path, and the built copy is gone.
    EXPECT_EQ(s.state(), BuildState::success(installed(QStringLiteral("Zelda.app"))));
    EXPECT_TRUE(QFileInfo::exists(installed(QStringLiteral("Zelda.app/Contents/Info.plist"))));
    EXPECT_FALSE(QFileInfo::exists(built(QStringLiteral("Zelda.app"))));
    EXPECT_TRUE(s.log().contains(QStringLiteral("App installed in ") + installed(QStringLiteral("Zelda.app"))));
    EXPECT_TRUE(s.log().contains(QStringLiteral("plain text from the tool")));
    EXPECT_TRUE(s.log().contains(QStringLiteral("a warning on stderr")));
    EXPECT_TRUE(s.log().contains(QStringLiteral("✓ [1/2] extract: 12 files")));
    ASSERT_EQ(s.stages().size(), 2);
    EXPECT_EQ(s.overallProgress(), 1);
    ASSERT_TRUE(s.game()); // scanned again from its folder
    EXPECT_EQ(s.game()->files.size(), 1);
    // Arguments in order: game folder, "-k" with the key file, the target platform, JSON progress,
    // and "-l" with the language set above.
    EXPECT_EQ(test::fakeBuildToolCalls(s.nxnativePath()),
              (QList<QStringList>{{zelda().folder, QStringLiteral("-k"), s.keysPath(), QStringLiteral("--platform"),
                                   QStringLiteral("mac-app"), QStringLiteral("--progress"), QStringLiteral("json"),
                                   QStringLiteral("-l"), QStringLiteral("de")}}));
}

TEST_F(BuildRunTest, WithoutADoneLineTheTitleIdNamesTheResult) {
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "titleid");
    test::ScopedEnvironment result("QUELM_FAKE_RESULT",
                                   home(QStringLiteral("Games/Zelda/0100000000010000.ipa")).toUtf8());
    BuildStore& s = makeReadyStore(zelda());
    s.setPlatform(Platform::ios);
    s.build();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(s.state(), BuildState::success(home(QStringLiteral("Games/Zelda/0100000000010000.ipa"))));
    // The platform pair comes right after the folder and the two key arguments, which places it at
    // indexes 3 and 4.
    EXPECT_EQ(test::fakeBuildToolCalls(s.nxnativePath()).first().mid(3, 2),
              (QStringList{QStringLiteral("--platform"), QStringLiteral("ios")}));
}

TEST_F(BuildRunTest, ALastLineWithoutALineFeedIsStillRead) {
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "nolf");
    test::ScopedEnvironment result("QUELM_FAKE_RESULT", built(QStringLiteral("Zelda.app")).toUtf8());
    BuildStore& s = makeReadyStore(zelda());
    // Without installing, success names the result where the tool left it.
    s.setInstallToApplications(false);
    s.build();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(s.state(), BuildState::success(built(QStringLiteral("Zelda.app"))));
}

TEST_F(BuildRunTest, AFailureShowsTheLastWarningOrTheExitCode) {
    struct Case {
        const char* mode;
        QString message;
    };
    // "fail-red" ends the build with the last warning line as its message. Plain "fail" reports
    // the exit code, 2 here.
    for (const Case& c : {Case{"fail-red", QStringLiteral("The shader compiler crashed")},
                          Case{"fail", QStringLiteral("The build failed (code 2). Check the log.")}}) {
        SCOPED_TRACE(c.mode);
        test::ScopedEnvironment mode("QUELM_FAKE_TOOL", c.mode);
        BuildStore& s = makeReadyStore(zelda());
        s.build();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(s.state(), BuildState::failed(c.message));
        // An ordinary failure starts no pip install; only a module hint does.
        EXPECT_TRUE(shells.commandsWith(QStringLiteral("pip install")).isEmpty());
    }
}

TEST_F(BuildRunTest, AModuleHintGivesOneInstallAndOneRebuild) {
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "pip");
    // The private interpreter is this machine's python3; the runner answers its checks and installs.
    QDir().mkpath(home(QStringLiteral("Library/Application Support/VuzedEza/python/bin")));
    // The private interpreter is a link to this machine's python3, so the rebuild after the
    // install can run.
    QFile::link(QStringLiteral("/usr/bin/python3"), DependencyChecker::privatePython());
    shells.answer(QStringLiteral(" -c 'import json"), {0, QStringLiteral("[]\n")});
    shells.answer(QStringLiteral("-m pip install"), {0, {}});
    shells.fallback = {0, {}}; // every tool present
    BuildStore& s = makeReadyStore(zelda());
    QStringList states;
    // Each state change appends its kind as a number. When the idle state of the install step
    // arrives, the log must already announce the install and the rebuild.
    QObject::connect(&s, &BuildStore::stateChanged, [&] {
        states << QString::number(int(s.state().kind));
        if (s.state().kind == BuildState::Kind::idle) {
            EXPECT_TRUE(
                s.log().contains(QStringLiteral("Installing what nxnative asks for (lz4), then building again…")));
        }
    });
    s.build();
    ASSERT_TRUE(test::waitUntil([&] { return s.state().kind == BuildState::Kind::failed; }, 30000));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(s.state(), BuildState::failed(QStringLiteral("A Python module is missing (pip install lz4)")));
    // There is exactly one rebuild: the tool ran twice and the install ran once. The second
    // failure ends with a message that names the module instead of trying again.
    EXPECT_EQ(test::fakeBuildToolCalls(s.nxnativePath()).size(), 2);
    // The one install command lists the base modules and then "lz4", the module the hint asked
    // for.
    EXPECT_EQ(shells
                  .commandsWith(QStringLiteral("'capstone>=5,<6' 'fonttools' 'nsz' 'zbic' 'backports.zstd; "
                                               "python_version < '\\''3.14'\\''' 'lz4' 2>&1"))
                  .size(),
              1);
    EXPECT_TRUE(s.autoFixed());
    // running, idle (install), running (rebuild), failed
    EXPECT_EQ(states,
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("4")}));
}

TEST_F(BuildRunTest, CancellingEndsAsCancelledWhateverTheStatus) {
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "wait");
    BuildStore& s = makeReadyStore(zelda());
    // Cancelling with no build leaves the state idle.
    s.cancelBuild(); // before any build: nothing
    EXPECT_EQ(s.state(), BuildState::idle());
    s.build();
    // Waiting for two stage rows makes sure the tool is running before it is cancelled.
    ASSERT_TRUE(test::waitUntil([&] { return s.stages().size() == 2; }));
    // Cancelling first gives "cancelling" while the process is still there, then a failure that
    // reads "Build cancelled.".
    s.cancelBuild();
    EXPECT_EQ(s.state(), BuildState::cancelling());
    EXPECT_TRUE(s.isBuilding());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(s.state(), BuildState::failed(QStringLiteral("Build cancelled.")));
    s.cancelBuild(); // after the end: nothing
    EXPECT_EQ(s.state(), BuildState::failed(QStringLiteral("Build cancelled.")));
}

TEST_F(BuildRunTest, AScanDuringABuildLeavesThatBuildsGameTargetAndResultAlone) {
    test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "wait");
    // The test writes the file named by QUELM_FAKE_GO only after the scan below, which places the
    // scan in the middle of the build.
    test::ScopedEnvironment go("QUELM_FAKE_GO", home(QStringLiteral("go")).toUtf8());
    test::ScopedEnvironment result("QUELM_FAKE_RESULT",
                                   home(QStringLiteral("Games/Zelda/0100000000010000.ipa")).toUtf8());
    BuildStore& s = makeReadyStore(zelda());
    s.setPlatform(Platform::ios);
    s.build();
    ASSERT_TRUE(test::waitUntil([&] { return s.stages().size() == 2; }));
    // A Switch 2 game dropped meanwhile: the store's game and target change, the build's do not.
    test::writeFile(home(QStringLiteral("Games/Other/Other [0400000000020000][v0].nsp")), QByteArray());
    // Title id 0400… makes the scan pick the Mac target for the new game. The running build keeps
    // its own game and target.
    s.scanGame(home(QStringLiteral("Games/Other")));
    EXPECT_EQ(s.platform(), Platform::mac);
    EXPECT_EQ(s.state(), BuildState::running());
    test::writeFile(home(QStringLiteral("go")), QByteArray());
    ASSERT_TRUE(waitForEnd());
    // The iPhone package of the first game, found by its title id in its own folder, and not moved.
    EXPECT_EQ(s.state(), BuildState::success(home(QStringLiteral("Games/Zelda/0100000000010000.ipa"))));
    ASSERT_TRUE(s.lastRun());
    EXPECT_EQ(s.lastRun()->game.name, QStringLiteral("Zelda"));
    EXPECT_EQ(s.lastRun()->target, Platform::ios);
}

// ---- installing into the applications folder -----------------------------------------------------------

class AppInstallTest : public BuildRunTest {
protected:
    // The environment guards end when this function returns, so it waits for the build to finish
    // first, while the tool still sees its mode and result.
    BuildStore& buildOnce() {
        test::ScopedEnvironment mode("QUELM_FAKE_TOOL", "success");
        test::ScopedEnvironment result("QUELM_FAKE_RESULT", built(QStringLiteral("Zelda.app")).toUtf8());
        BuildStore& s = makeReadyStore(zelda());
        s.build();
        EXPECT_TRUE(waitForEnd());
        return s;
    }
};

TEST_F(AppInstallTest, AnEarlierApplicationIsReplacedAndGoesToTheTrash) {
    // A file inside an earlier Zelda.app shows where the old application goes.
    test::writeFile(installed(QStringLiteral("Zelda.app/old.txt")), "old");
    BuildStore& s = buildOnce();
    EXPECT_EQ(s.state(), BuildState::success(installed(QStringLiteral("Zelda.app"))));
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("Zelda.app/old.txt"))));
    // The replaced application ends up under the home's ".local/share/Trash/files", and no warning
    // line is logged.
    EXPECT_TRUE(QFileInfo::exists(home(QStringLiteral(".local/share/Trash/files/Zelda.app/old.txt"))));
    EXPECT_TRUE(s.redLines().isEmpty());
}

TEST_F(AppInstallTest, AResultAlreadyInPlaceMovesNothing) {
    // When the applications folder is the tool's own "out" folder, the result is already in place
    // and stays at the built path.
    environment.applicationsFolder = home(QStringLiteral("Games/Zelda/out"));
    BuildStore& s = buildOnce();
    EXPECT_EQ(s.state(), BuildState::success(built(QStringLiteral("Zelda.app"))));
    EXPECT_TRUE(QFileInfo::exists(built(QStringLiteral("Zelda.app/Contents/Info.plist"))));
}

TEST_F(AppInstallTest, AFailedMoveKeepsTheResultWhereTheToolLeftIt) {
    // No applications folder at all (as on this system).
    BuildStore& s = buildOnce();
    // No Applications folder exists here, so the move fails. The build still succeeds with the
    // built path, and exactly one warning line explains why.
    EXPECT_EQ(s.state(), BuildState::success(built(QStringLiteral("Zelda.app"))));
    EXPECT_TRUE(QFileInfo::exists(built(QStringLiteral("Zelda.app/Contents/Info.plist"))));
    ASSERT_EQ(s.redLines().size(), 1);
    EXPECT_TRUE(s.redLines().first().startsWith(QStringLiteral("Could not move the app to Applications: ")));
}

} // namespace
