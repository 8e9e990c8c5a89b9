/*
 * Tests BuildStore, which reads its settings from UserDefaults, looks for the nxnative tool
 * folder, scans a dropped game, decides whether a build may start and builds the shell command for
 * it. Each fixture test gets a store from the BuildTest fixture (makeStore or makeReadyStore) over
 * a temporary home, so values written to UserDefaults::standard() before makeStore are what the
 * new store starts from. Results are read back through the store's accessors, the stored defaults
 * and the gameChanged signal. The last test calls the static argument, echo and command builders
 * without any store.
 */
#include "BuildFixture.h"
#include "support/SwitchFixtures.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class BuildStoreTest : public test::BuildTest {};

// The block keeps the first store, made over empty defaults, apart from the second, which sees the
// values written after it.
TEST_F(BuildStoreTest, SettingsAreReadWithTheirDefaults) {
    {
        BuildStore& s = makeStore();
        EXPECT_TRUE(s.installToApplications()); // absent
        EXPECT_FALSE(s.showFPS());
        EXPECT_EQ(s.platform(), Platform::mac);
        EXPECT_EQ(s.state(), BuildState::idle());
        EXPECT_EQ(s.nxUpdate(), NxUpdateStatus::idle());
        // No candidate folder exists in the fresh home, so the search finds nothing and the store
        // writes no nxnativePath entry.
        EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("nxnativePath"))); // no folder found
    }
    auto& d = UserDefaults::standard();
    d.set(QStringLiteral("installToApplications"), false);
    d.set(QStringLiteral("showFPS"), true);
    d.set(QStringLiteral("language"), QStringLiteral("fr"));
    // A fixed UTC instant; a stored last check makes the store start in upToDate carrying that
    // same date.
    const QDateTime last = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    d.set(QStringLiteral("nxnativeLastCheck"), last);
    BuildStore& s = makeStore();
    EXPECT_FALSE(s.installToApplications());
    EXPECT_TRUE(s.showFPS());
    EXPECT_EQ(s.language(), QStringLiteral("fr"));
    EXPECT_EQ(s.nxUpdate(), NxUpdateStatus::upToDate(Date::fromDateTime(last)));
    // A string under a Boolean key is not read as false but as the default, true.
    d.set(QStringLiteral("installToApplications"), QStringLiteral("no")); // not a Boolean: the default
    EXPECT_TRUE(makeStore().installToApplications());
}

// Three candidates exist: home/nxnative and home/Documents/nxnative both hold the fake tool, while
// the Application Support folder is empty. The store takes Documents/nxnative, so that place is
// tried before home/nxnative, and the empty folder is never chosen.
TEST_F(BuildStoreTest, TheToolFolderIsLookedForInOrderAndStored) {
    test::installFakeBuildTool(home(QStringLiteral("nxnative")));
    test::installFakeBuildTool(home(QStringLiteral("Documents/nxnative")));
    QDir().mkpath(home(QStringLiteral("Library/Application Support/VuzedEza/nxnative")));
    BuildStore& s = makeStore();
    EXPECT_EQ(s.nxnativePath(), home(QStringLiteral("Documents/nxnative")));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("nxnativePath")), s.nxnativePath());
    // While the folder still holds the build script, nxnativeURL gives the same path as
    // nxnativePath.
    EXPECT_EQ(s.nxnativeURL(), s.nxnativePath());
    // A folder without the build script is no tool, tested afresh on every call.
    QFile::remove(home(QStringLiteral("Documents/nxnative/scripts/build_ipa_from_nsp.py")));
    // nxnativePath keeps its value, but nxnativeURL now comes back empty, and a fresh search moves
    // on to home/nxnative, the next folder with the script.
    EXPECT_FALSE(s.nxnativeURL());
    EXPECT_EQ(BuildStore::findNxnativeFolder(), home(QStringLiteral("nxnative")));
}

TEST_F(BuildStoreTest, CanBuildAndTheReadinessHintFollowTheSteps) {
    BuildStore& s = makeReadyStore(
        test::switchGame(home(QStringLiteral("Zelda")), QStringLiteral("Zelda"), QStringLiteral("0100000000010000")));
    EXPECT_TRUE(s.canBuild());
    EXPECT_EQ(s.readinessHint(), QString());

    // Three variants of the ready game: one whose only file is an update (title ID ending 800, no
    // 000 base), one carrying a problem text, and one marked as a dump.
    GameInfo noBase = *s.game();
    noBase.files = {GameFile{home(QStringLiteral("Zelda/u.nsp")), QStringLiteral("0100000000010800"), 1}};
    GameInfo withProblem = *s.game();
    withProblem.problem = QStringLiteral("incomplete");
    GameInfo dump = *s.game();
    dump.isDump = true;
    struct Case {
        const char* name;
        std::function<void()> change;
        bool can;
        QString hint;
    };
    const QString keys = s.keysPath();
    const QString tool = s.nxnativePath();
    const GameInfo game = *s.game();
    // Each case breaks one input and names the expected canBuild and hint. A problem and a running
    // build block the build with an empty hint; a dump builds even with no key file.
    const Case cases[] = {
        {"no tool", [&] { s.setNxnativePath(home(QStringLiteral("empty"))); }, false,
         QStringLiteral("nxnative is needed (“Install everything” button).")},
        {"no game", [&] { s.setGame(std::nullopt); }, false, QStringLiteral("Add the game folder.")},
        {"no base file", [&] { s.setGame(noBase); }, false, QStringLiteral("The base game is missing.")},
        {"a problem", [&] { s.setGame(withProblem); }, false, QString()},
        {"no keys", [&] { s.setKeysPath(QString()); }, false, QStringLiteral("Add your prod.keys.")},
        {"a dump needs no keys",
         [&] {
             s.setKeysPath(QString());
             s.setGame(dump);
         },
         true, QString()},
        {"building", [&] { s.setState(BuildState::running()); }, false, QString()},
        {"not confirmed", [&] { UserDefaults::standard().remove(QStringLiteral("ownCopiesConfirmed")); }, false,
         QStringLiteral("Confirm above that you use your own games and keys.")},
    };
    // After each case all five inputs are put back and canBuild must be true again, so no change
    // leaks into the next case; ASSERT stops the loop at once if the reset fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(s.canBuild(), c.can);
        EXPECT_EQ(s.readinessHint(), c.hint);
        s.setNxnativePath(tool);
        s.setKeysPath(keys);
        s.setGame(game);
        s.setState(BuildState::idle());
        // The "not confirmed" case removes this key, so it has to be written back as true.
        UserDefaults::standard().set(QStringLiteral("ownCopiesConfirmed"), true);
        ASSERT_TRUE(s.canBuild());
    }
}

// Dropping one of the files scans its whole folder: both .nsp files are taken and the folder is
// the file's parent.
TEST_F(BuildStoreTest, ScanningADroppedFileTakesItsWholeFolder) {
    BuildStore& s = makeStore();
    const QString folder = home(QStringLiteral("Games/Zelda"));
    test::touch(folder + QStringLiteral("/Zelda [0100000000010000][v0].nsp"));
    test::touch(folder + QStringLiteral("/Zelda [0100000000010800][v65536].nsp"));
    s.scanGame(folder + QStringLiteral("/Zelda [0100000000010800][v65536].nsp"));
    ASSERT_TRUE(s.game());
    EXPECT_EQ(s.game()->folder, folder);
    EXPECT_EQ(s.game()->files.size(), 2);
    EXPECT_FALSE(s.scanError());

    // Games holds only the Zelda subfolder; the scan does not go into it, so no game is found, the
    // previous game is cleared and the error names the folder.
    s.scanGame(home(QStringLiteral("Games")));
    EXPECT_FALSE(s.game());
    EXPECT_EQ(s.scanError(), QStringLiteral("No .nsp / .xci file, nor a Switch 2 game (a .nup file, or a folder with "
                                            "base/exefs and base/romfs), in “Games”."));
}

// The upper-case .NUP extension is still read as a container. Reading it switches the target from
// ios to mac.
TEST_F(BuildStoreTest, AContainerIsReadInAnyCaseAndFallsBackToItsFolder) {
    BuildStore& s = makeStore();
    s.setPlatform(Platform::ios);
    const QString nup = test::writeFile(home(QStringLiteral("S2/Sky.NUP")), test::sampleNup());
    s.scanGame(nup);
    ASSERT_TRUE(s.game());
    EXPECT_EQ(s.game()->nupFile, nup);
    EXPECT_EQ(s.platform(), Platform::mac); // a Switch 2 title builds only for the Mac

    // A container that yields no game: the folder around it is scanned.
    test::writeFile(home(QStringLiteral("Mixed/broken.nup")), "NUP but nothing else");
    // The broken container yields no game, so the folder around it is scanned instead: the .nsp
    // beside it becomes the game, with no container file set.
    test::touch(home(QStringLiteral("Mixed/Game [0100000000020000][v0].nsp")));
    s.scanGame(home(QStringLiteral("Mixed/broken.nup")));
    ASSERT_TRUE(s.game());
    EXPECT_FALSE(s.game()->nupFile);
    EXPECT_EQ(s.game()->titleID, QStringLiteral("0100000000020000"));
}

// Title IDs starting with 04, in either letter case, force the Mac target; a 0100 title keeps the
// ios target set just before each scan.
TEST_F(BuildStoreTest, SwitchTwoTitlesAndDumpsForceTheMacTarget) {
    BuildStore& s = makeStore();
    struct Case {
        const char* file;
        Platform after;
    };
    for (const Case& c :
         {Case{"A/A [0400000000010000][v0].nsp", Platform::mac}, Case{"B/B [04aa000000010000][v0].nsp", Platform::mac},
          Case{"C/C [0100000000010000][v0].nsp", Platform::ios}}) {
        SCOPED_TRACE(c.file);
        s.setPlatform(Platform::ios);
        test::touch(home(QString::fromLatin1(c.file)));
        s.scanGame(home(QString::fromLatin1(c.file)));
        ASSERT_TRUE(s.game());
        EXPECT_EQ(s.platform(), c.after);
    }
    s.setPlatform(Platform::ios);
    // A dump folder made with a 04 title ID is found as a dump and also forces the Mac target.
    test::makeDump(home(QStringLiteral("Dump")), 0x0400ABCDEF120000ull);
    s.scanGame(home(QStringLiteral("Dump")));
    ASSERT_TRUE(s.game());
    EXPECT_TRUE(s.game()->isDump);
    EXPECT_EQ(s.platform(), Platform::mac);
}

// A prod.keys beside the game is adopted and stored in the defaults while no key path is set. Once
// a path is set, even to a file that does not exist, later scans keep it.
TEST_F(BuildStoreTest, AKeyFileBesideTheGameIsTakenOnlyWhenNoneIsChosen) {
    BuildStore& s = makeStore();
    test::touch(home(QStringLiteral("G/G [0100000000010000][v0].nsp")));
    const QString keys = test::writeFile(home(QStringLiteral("G/prod.keys")), "k");
    s.scanGame(home(QStringLiteral("G")));
    EXPECT_EQ(s.keysPath(), keys);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("keysPath")), keys);
    s.setKeysPath(home(QStringLiteral("gone.keys")));
    s.scanGame(home(QStringLiteral("G")));
    EXPECT_EQ(s.keysPath(), home(QStringLiteral("gone.keys")));
}

// A failed state goes back to idle on a scan; a running state survives even a scan of a folder
// that does not exist.
TEST_F(BuildStoreTest, AScanResetsAFinishedStateButNotARunningOne) {
    BuildStore& s = makeStore();
    test::touch(home(QStringLiteral("G/G [0100000000010000][v0].nsp")));
    s.setState(BuildState::failed(QStringLiteral("x")));
    s.scanGame(home(QStringLiteral("G")));
    EXPECT_EQ(s.state(), BuildState::idle());
    s.setState(BuildState::running());
    s.scanGame(home(QStringLiteral("nothing")));
    EXPECT_EQ(s.state(), BuildState::running());
}

// The .nsp is removed before the calls so that any rescan shows up as the game going away. Setting
// the same path does nothing, and a new path during a build does not rescan; only a new path at
// rest does.
TEST_F(BuildStoreTest, ANewToolFolderRescansOnlyOnAChangeAtRest) {
    BuildStore& s = makeStore();
    test::touch(home(QStringLiteral("G/G [0100000000010000][v0].nsp")));
    s.scanGame(home(QStringLiteral("G")));
    int scans = 0;
    // Connected after the first scan so that scan is not counted.
    QObject::connect(&s, &BuildStore::gameChanged, [&] { ++scans; });
    QFile::remove(home(QStringLiteral("G/G [0100000000010000][v0].nsp")));
    s.setNxnativePath(s.nxnativePath()); // the same value
    s.setState(BuildState::running());
    s.setNxnativePath(home(QStringLiteral("other"))); // during a build
    EXPECT_EQ(scans, 0);
    s.setState(BuildState::idle());
    s.setNxnativePath(home(QStringLiteral("third")));
    EXPECT_EQ(scans, 1); // the game is gone now
    EXPECT_FALSE(s.game());
}

// buildArguments puts the container path first (the folder when no container is set), then -k with
// the keys, the platform, json progress, -l with a non-empty language and, for this ios build with
// showFPS off, --no-show-fps.
TEST(BuildArgumentsTest, TheCommandQuotesEveryWordAndTheEchoNone) {
    BuildRun run;
    run.game.folder = QStringLiteral("/Games/My Game's Files");
    run.game.nupFile = QStringLiteral("/Games/My Game's Files/Sky.nup");
    run.target = Platform::ios;
    const QStringList args =
        BuildStore::buildArguments(run, QStringLiteral("/Keys/prod.keys"), QStringLiteral("fr"), Platform::ios, false);
    EXPECT_EQ(args, (QStringList{QStringLiteral("/Games/My Game's Files/Sky.nup"), QStringLiteral("-k"),
                                 QStringLiteral("/Keys/prod.keys"), QStringLiteral("--platform"), QStringLiteral("ios"),
                                 QStringLiteral("--progress"), QStringLiteral("json"), QStringLiteral("-l"),
                                 QStringLiteral("fr"), QStringLiteral("--no-show-fps")}));
    // The echo joins the words with spaces and no quoting, behind a fixed "$ python3
    // scripts/build_ipa_from_nsp.py" prefix.
    EXPECT_EQ(BuildStore::buildEcho(args),
              QStringLiteral("$ python3 scripts/build_ipa_from_nsp.py /Games/My Game's Files/Sky.nup -k "
                             "/Keys/prod.keys --platform ios --progress json -l fr --no-show-fps"));
    // buildCommand puts the interpreter's directory first on PATH, adds fixed tool directories,
    // changes to the quoted tool folder and execs the quoted interpreter unbuffered. Each argument
    // is single-quoted, and a quote inside one is written as '\'', as in Game'\''s.
    EXPECT_EQ(BuildStore::buildCommand(QStringLiteral("/opt/py/bin/python3"), QStringLiteral("/Tools/nx'native"), args),
              QStringLiteral("export PATH='/opt/py/bin':$PATH; export PATH=\"/opt/homebrew/bin:/opt/homebrew/sbin:/usr/"
                             "local/bin:$HOME/.dotnet/tools:$PATH\"; cd '/Tools/nx'\\''native' && exec "
                             "'/opt/py/bin/python3' -u scripts/build_ipa_from_nsp.py '/Games/My Game'\\''s "
                             "Files/Sky.nup' '-k' '/Keys/prod.keys' '--platform' 'ios' '--progress' 'json' '-l' 'fr' "
                             "'--no-show-fps'"));
    // A bare interpreter name has no directory, so an empty quoted string is put before $PATH.
    EXPECT_TRUE(BuildStore::buildCommand(QStringLiteral("python3"), QStringLiteral("/t"), {})
                    .startsWith(QStringLiteral("export PATH='':$PATH; ")));

    // A Mac build without a language has neither "-l" nor a frame-rate flag; a dump gets no key file.
    run.game.nupFile.reset();
    run.game.isDump = true;
    run.target = Platform::mac;
    // The dump gets no -k even though a key path is passed, and the Mac target is spelled mac-app.
    EXPECT_EQ(BuildStore::buildArguments(run, QStringLiteral("/k"), QString(), Platform::mac, true),
              (QStringList{QStringLiteral("/Games/My Game's Files"), QStringLiteral("--platform"),
                           QStringLiteral("mac-app"), QStringLiteral("--progress"), QStringLiteral("json")}));
}

} // namespace
