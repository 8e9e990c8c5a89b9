/*
 * Tests DependencyChecker in two ways: its static readers are checked on literal text, and its
 * checks and installs are checked as whole flows. CheckerTest registers a FakeCommandRunner as the
 * CommandRunner service and matches its answers to commands by pattern. It waits on
 * Background::waitUntilIdle before reading rows, details or recorded commands. PrivatePythonTest
 * runs the machine's /usr/bin/python3 for real, with pip limited to a local wheel folder through
 * PIP_NO_INDEX and PIP_FIND_LINKS, so the private environment is built and filled without a
 * network. Both fixtures drop the checker, wait for idle, then reset the chosen interpreter to
 * python3.
 */
#include "shell/DependencyChecker.h"

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeTerminalLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// ---- readers ------------------------------------------------------------------------------------------

TEST(RequirementReadersTest, ReadmeInstallLinesGiveTheirNames) {
    struct Case {
        const char* readme;
        QStringList lines;
    };
    // builtIn stands for every case where no usable install line is found and the reader falls
    // back to the built-in list.
    const QStringList builtIn = DependencyChecker::builtInRequirements();
    // The cases show the rules: only the first line with "-m pip install " counts, and a line with
    // two such phrases keeps only the words after the last one. Quoted words stay whole, and
    // options are dropped. A line left with no word that starts with a letter, a plain "pip
    // install", or an empty README gives the built-in list.
    const Case cases[] = {
        {"# nxnative\n\n    python3 -m pip install -U lz4 \"capstone>=5,<6\" fonttools\n",
         {QStringLiteral("lz4"), QStringLiteral("capstone>=5,<6"), QStringLiteral("fonttools")}},
        {"python -m pip install a\npython -m pip install b\n", {QStringLiteral("a")}}, // the first line only
        {"x -m pip install y -m pip install 'zbic; python_version < \"3.14\"' --user",
         {QStringLiteral("zbic; python_version < \"3.14\"")}},
        {"python3 -m pip install --upgrade --user\n", builtIn}, // options only
        {"python3 -m pip install 3d _x\n", builtIn}, // no word starts with a letter
        {"pip install lz4\n", builtIn}, // not "-m pip install "
        {"", builtIn},
    };
    for (const Case& c : cases) {
        // The README text goes into any failure message, so the failing case can be told apart.
        SCOPED_TRACE(c.readme);
        EXPECT_EQ(DependencyChecker::requirementsFromReadme(QString::fromUtf8(c.readme)), c.lines);
    }
    // With no folder, or a folder with no README, there is nothing to read, so the built-in list
    // comes back.
    EXPECT_EQ(DependencyChecker::requirements(std::nullopt), builtIn);
    EXPECT_EQ(DependencyChecker::requirements(QStringLiteral("/no/such/folder")), builtIn);
}

TEST(RequirementReadersTest, WordsNamesTailsAndLogHints) {
    // Single quotes keep blanks, and double quotes keep single quotes as text. A backslash stays
    // as a character and does not join "f" to "g". An empty '' gives no word at all.
    EXPECT_EQ(DependencyChecker::splitShellWords(QStringLiteral("  a 'b c'\t\"d 'e'\" f\\ g ''")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d 'e'"), QStringLiteral("f\\"),
                           QStringLiteral("g")}));
    // An unclosed quote still gives its text instead of failing.
    EXPECT_EQ(DependencyChecker::splitShellWords(QStringLiteral("'unclosed quote")),
              QStringList{QStringLiteral("unclosed quote")});
    // Each line gives its leading name without version specifiers or markers, and dots,
    // underscores and dashes stay part of the name. A line that starts with ">=1" has no name and
    // is left out.
    EXPECT_EQ(DependencyChecker::requirementNames({QStringLiteral("capstone>=5,<6"),
                                                   QStringLiteral("backports.zstd; python_version < '3.14'"),
                                                   QStringLiteral(">=1"), QStringLiteral("a_b-c.d")}),
              (QStringList{QStringLiteral("capstone"), QStringLiteral("backports.zstd"), QStringLiteral("a_b-c.d")}));
    // Blank and whitespace-only lines are dropped, leaving 1,2,3,4, and the last three are joined
    // with " · ", giving "2 · 3 · 4".
    EXPECT_EQ(DependencyChecker::outputTail(QStringLiteral("1\n\n2\n3\n  \n4\n")), QStringLiteral("2 · 3 · 4"));
    EXPECT_EQ(DependencyChecker::outputTail(QString()), QString());
    // Each "pip install " hint gives its module words: a closing ")" or a ";" ends the words,
    // options such as -U and words such as "9x" are dropped, and a name seen earlier (lz4) is not
    // listed again.
    EXPECT_EQ(DependencyChecker::modulesFromLog({QStringLiteral("[RED] missing module (pip install lz4)"),
                                                 QStringLiteral("no hint here"),
                                                 QStringLiteral("try: pip install nsz \"capstone>=5\" -U; or not"),
                                                 QStringLiteral("again pip install lz4 pip install fonttools 9x)")}),
              (QStringList{QStringLiteral("lz4"), QStringLiteral("nsz"), QStringLiteral("capstone>=5"),
                           QStringLiteral("fonttools")}));
}

// ---- the checks, answered from a table ----------------------------------------------------------------

class CheckerTest : public test::HomeTest {
protected:
    CheckerTest() {
        // English, so details compare with the English texts.
        setCurrentLanguage(AppLanguage::english);
        // Empty candidate lists mean no interpreter of the machine is found, only the ones a test
        // writes.
        env.baseCandidates = {};
        env.pythonCandidates = {};
    }
    ~CheckerTest() override {
        // The checker goes first so its background work ends without it, then the chosen
        // interpreter is reset for the next test.
        checker.reset();
        Background::waitUntilIdle();
        setChosenPython(QStringLiteral("python3"));
    }
    DependencyChecker& make() {
        // A new checker copies env as it stands, so a test must set env before calling make.
        checker = std::make_unique<DependencyChecker>(env);
        return *checker;
    }
    void refresh(const std::optional<QString>& folder) {
        bool done = false;
        // The completion callback must have run by the time the background queue is idle.
        checker->refresh(folder, [&] { done = true; });
        EXPECT_TRUE(Background::waitUntilIdle());
        EXPECT_TRUE(done);
    }
    // An executable stand-in for an interpreter (its checks are answered by the runner).
    QString interpreter(const QString& path) {
        // Only the file's existence and execute bit matter, since the runner answers the checks
        // made with it.
        test::writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QString status(const DependencyChecker& c) {
        QString out;
        // One character per row in order: '?' while ok is unknown, '+' when it passed, '-' when it
        // failed.
        for (const DepItem& row : c.items()) out += !row.ok ? u'?' : *row.ok ? u'+' : u'-';
        return out;
    }

    FakeCommandRunner shells;
    // Registers shells as the CommandRunner service for the fixture's lifetime; being declared
    // after shells, it is destroyed before it.
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    DependencyChecker::Environment env;
    std::unique_ptr<DependencyChecker> checker;
};

TEST_F(CheckerTest, RowsStartUnknownAndFollowTheirChecks) {
    DependencyChecker& c = make();
    // Seven rows, all unknown before any refresh; unknown rows make allOK false but are not
    // counted as missing.
    EXPECT_EQ(status(c), QStringLiteral("???????"));
    EXPECT_FALSE(c.allOK());
    EXPECT_TRUE(c.missing().isEmpty());

    // Only the exact git probe and the dotnet probe answer 0; every other command gets the
    // runner's default, which the status below shows counts as failure.
    shells.answer(QStringLiteral("^command -v git >/dev/null 2>&1$"), {0, {}});
    shells.answer(QStringLiteral("^command -v dotnet"), {0, {}});
    refresh(std::nullopt);
    EXPECT_EQ(status(c), QStringLiteral("-+--+--")); // brew, git, python, tools, dotnet, xcode, nxnative
    EXPECT_EQ(c.missing().size(), 5);
    // With no private interpreter on disk, the detail is its path followed by the floor and every
    // built-in module name.
    EXPECT_EQ(c.item(QStringLiteral("python"))->detail,
              DependencyChecker::privatePython() +
                  QStringLiteral(" – missing: Python 3.12+, lz4, capstone, fonttools, nsz, zbic, backports.zstd"));
    EXPECT_FALSE(c.checking());

    // Status 0 with an empty JSON list passes every probe, and once the private interpreter exists
    // the python row shows only its path.
    shells.fallback = {0, QStringLiteral("[]\n")};
    interpreter(DependencyChecker::privatePython());
    refresh(home(QStringLiteral("tool")));
    EXPECT_EQ(status(c), QStringLiteral("+++++++"));
    EXPECT_TRUE(c.allOK());
    EXPECT_EQ(c.item(QStringLiteral("python"))->detail, DependencyChecker::privatePython());
    // The python check is given the built-in list when the folder has no README.
    EXPECT_FALSE(shells.commandsWith(QStringLiteral("\"capstone>=5,<6\"")).isEmpty());
}

TEST_F(CheckerTest, OverlappingRefreshesStayCheckingUntilTheLastEnds) {
    shells.fallback = {0, QStringLiteral("[]\n")}; // everything present: no install follows the checks
    interpreter(DependencyChecker::privatePython());
    DependencyChecker& c = make();
    int changes = 0;
    QObject::connect(&c, &DependencyChecker::checkingChanged, [&] { ++changes; });
    QList<bool> checkingAtEnd;
    // Both refreshes start before either ends: the first completion still sees checking true, and
    // checkingChanged fires once on start and once at the last end.
    c.refresh(std::nullopt, [&] { checkingAtEnd << c.checking(); });
    c.refresh(std::nullopt, [&] { checkingAtEnd << c.checking(); });
    EXPECT_TRUE(c.checking());
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(checkingAtEnd, (QList<bool>{true, false}));
    EXPECT_EQ(changes, 2);
}

TEST_F(CheckerTest, TheAutomaticInstallRunsOncePerRequirementSetAndAgainAfterInstallEverything) {
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> terminalInPlace{terminal};
    // The only base candidate exists, while the private interpreter does not, so the checker has
    // to create the environment from the base.
    env.baseCandidates = {interpreter(home(QStringLiteral("base/python3")))};
    shells.answer(QStringLiteral("import sys, venv, ensurepip"), {0, {}});
    // Making the environment makes its interpreter; the module check keeps finding everything missing.
    shells.answer(QStringLiteral(" -m venv "), {0, {}},
                  [this](const QString&) { interpreter(DependencyChecker::privatePython()); });
    // The module check always reports lz4 missing, so an install follows. The install exits 1 with
    // two lines of output.
    shells.answer(QStringLiteral(" -c 'import json"), {0, QStringLiteral("[\"lz4\"]\n")});
    shells.answer(QStringLiteral("-m pip install"), {1, QStringLiteral("ERROR: no lz4\nfor you\n")});
    DependencyChecker& c = make();
    QStringList details;
    // Successive distinct python details are kept, so the progress texts shown along the way can
    // be checked afterwards.
    QObject::connect(&c, &DependencyChecker::itemsChanged, [&] {
        const QString d = c.item(QStringLiteral("python"))->detail;
        if (details.isEmpty() || details.last() != d) details << d;
    });
    refresh(std::nullopt);
    const auto venvs = [&] { return shells.commandsWith(QStringLiteral(" -m venv ")).size(); };
    const auto installs = [&] { return shells.commandsWith(QStringLiteral("--quiet 'lz4'")).size(); };
    EXPECT_EQ(venvs(), 1);
    EXPECT_EQ(installs(), 1);
    EXPECT_TRUE(details.contains(QStringLiteral("Creating Quelm's Python…")));
    EXPECT_TRUE(details.contains(
        QStringLiteral("Installing the Python modules (lz4, capstone, fonttools, nsz, zbic, backports.zstd)…")));
    const DepItem python = *c.item(QStringLiteral("python"));
    EXPECT_EQ(python.ok, false);
    // The failure detail is the fixed prefix plus the pip output's tail, with its lines joined by
    // " · ".
    EXPECT_EQ(python.detail, QStringLiteral("The Python modules couldn't be installed: ERROR: no lz4 · for you"));
    EXPECT_FALSE(c.settingUpPython());

    refresh(std::nullopt); // the same requirement set: no second install
    EXPECT_EQ(installs(), 1);

    // installEverything opens the terminal script and also runs the module install again, even for
    // the same requirement set.
    c.installEverything(home(QStringLiteral("Library/Application Support/VuzedEza/nxnative")));
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("install-switch-tools"))});
    EXPECT_EQ(installs(), 2);
}

TEST_F(CheckerTest, WithoutABaseInterpreterNothingIsCreated) {
    // The one base candidate's check waits until the test lets it answer (it does not pass).
    QSemaphore gate;
    env.baseCandidates = {interpreter(home(QStringLiteral("old/python3")))};
    // The base check blocks on the gate in the runner's thread, which keeps installModules
    // running, and then answers status 1.
    shells.answer(QStringLiteral("import sys, venv, ensurepip"), {1, {}}, [&](const QString&) { gate.acquire(); });
    DependencyChecker& c = make();
    std::optional<std::optional<QString>> answer;
    // The outer optional is set when the callback runs; the inner one holds the message, which is
    // empty on success.
    c.installModules(std::nullopt, {}, [&](const std::optional<QString>& m) { answer = m; });
    EXPECT_TRUE(c.settingUpPython());
    EXPECT_EQ(c.item(QStringLiteral("python"))->ok, std::nullopt);
    // A second install while one runs answers at once and changes nothing.
    std::optional<std::optional<QString>> second;
    c.installModules(std::nullopt, {}, [&](const std::optional<QString>& m) { second = m; });
    ASSERT_TRUE(second);
    // The second callback ran at once with no message.
    EXPECT_FALSE(*second);
    // A refresh meanwhile leaves the Python row alone.
    bool refreshed = false;
    c.refresh(std::nullopt, [&] { refreshed = true; });
    // waitUntil is used rather than waitUntilIdle, because the gated install keeps the background
    // busy.
    ASSERT_TRUE(test::waitUntil([&] { return refreshed; }));
    EXPECT_EQ(c.item(QStringLiteral("python"))->ok, std::nullopt);
    EXPECT_EQ(c.item(QStringLiteral("brew"))->ok, false);

    // Releasing the gate lets the base check fail. With no other base candidate, the install
    // answers noBase and never runs venv.
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(Background::waitUntilIdle());
    const QString noBase =
        QStringLiteral("No Python 3.12 or newer on this computer yet: click “Install everything”, it installs one.");
    EXPECT_EQ(*answer, noBase);
    EXPECT_EQ(c.item(QStringLiteral("python"))->detail, noBase);
    EXPECT_EQ(c.item(QStringLiteral("python"))->ok, false);
    EXPECT_TRUE(shells.commandsWith(QStringLiteral(" -m venv ")).isEmpty());
}

// ---- the Terminal installer ---------------------------------------------------------------------------

TEST_F(CheckerTest, TheInstallerQuotesTheDestinationAndClonesOutsideTheMac) {
    // The apostrophe in the folder name checks the quoting: it becomes 'it'\''s' in the git clone
    // line.
    const QString destination = home(QStringLiteral("it's here/nxnative"));
    const QString script = make().installerScript(destination);
    EXPECT_TRUE(script.contains(QStringLiteral("git clone 'https://github.com/nxnative/nxnative.git' '") +
                                home(QStringLiteral("it'\\''s here/nxnative'"))));
    EXPECT_TRUE(
        script.contains(QStringLiteral("'https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh'")));

    // Run on this system against a local repository: the Mac steps are skipped and the checkout is cloned.
    test::writeFile(home(QStringLiteral(".gitconfig")), "[user]\n\tname = T\n\temail = t@example.invalid\n");
    // A local repository lets the clone run without a network; the .gitconfig written above gives
    // the commit an identity.
    const QString repository = home(QStringLiteral("repo"));
    test::writeFile(repository + QStringLiteral("/scripts/build_ipa_from_nsp.py"), "print()\n");
    for (const QStringList& args :
         {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
          QStringList{QStringLiteral("add"), QStringLiteral("-A")},
          QStringList{QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("x")}}) {
        QProcess git;
        git.setWorkingDirectory(repository);
        git.start(QStringLiteral("git"), args);
        // Each git step must finish and succeed, or the test stops here.
        ASSERT_TRUE(git.waitForFinished(30000));
        ASSERT_EQ(git.exitCode(), 0);
    }
    // The script built after this setting clones from this repository, as the checked file in
    // destination shows.
    UserDefaults::standard().set(QStringLiteral("nxnativeRepository"), repository);
    QProcess sh;
    sh.setProcessChannelMode(QProcess::MergedChannels);
    // Output is merged so the message check sees both streams; the script must exit 0 and leave
    // the checkout behind.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), make().installerScript(destination)});
    ASSERT_TRUE(sh.waitForFinished(60000));
    const QString output = QString::fromUtf8(sh.readAll());
    EXPECT_EQ(sh.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("not available on this system"))) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/scripts/build_ipa_from_nsp.py")));
}

// ---- the private environment, for real ----------------------------------------------------------------

// A wheel made by hand: a module and the metadata pip reads.
QString makeWheel(const QString& folder) {
    // Writes a pure-Python module and its dist-info files (METADATA, WHEEL, RECORD), then zips
    // them from inside the build folder so the archive paths are relative.
    const QString build = folder + QStringLiteral("/src");
    test::writeFile(build + QStringLiteral("/quelmdemo.py"), "VALUE = 60\n");
    test::writeFile(build + QStringLiteral("/quelmdemo-1.0.dist-info/METADATA"),
                    "Metadata-Version: 2.1\nName: quelmdemo\nVersion: 1.0\n");
    test::writeFile(build + QStringLiteral("/quelmdemo-1.0.dist-info/WHEEL"),
                    "Wheel-Version: 1.0\nGenerator: hand\nRoot-Is-Purelib: true\nTag: py3-none-any\n");
    test::writeFile(build + QStringLiteral("/quelmdemo-1.0.dist-info/RECORD"),
                    "quelmdemo.py,,\nquelmdemo-1.0.dist-info/METADATA,,\nquelmdemo-1.0.dist-info/WHEEL,,\n"
                    "quelmdemo-1.0.dist-info/RECORD,,\n");
    const QString wheels = folder + QStringLiteral("/wheels");
    QDir().mkpath(wheels);
    QProcess zip;
    zip.setWorkingDirectory(build);
    // sys.argv[1] is the wheel's path, and the tag py3-none-any in its name lets any Python 3
    // install it.
    zip.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import zipfile, os, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                              "for d, _, fs in os.walk('.'):\n    for f in fs: z.write(os.path.join(d, f))\nz.close()"),
               wheels + QStringLiteral("/quelmdemo-1.0-py3-none-any.whl")});
    EXPECT_TRUE(zip.waitForFinished(30000));
    EXPECT_EQ(zip.exitCode(), 0);
    // The folder holding the wheel, used as PIP_FIND_LINKS.
    return wheels;
}

// The machine's python3 as it runs: its (major, minor).
PythonFloor machineFloor() {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.version_info[0], sys.version_info[1])")});
    p.waitForFinished(30000);
    // Output such as "3 12" splits on the blank. A missing part reads as empty and so becomes 0.
    const QStringList v = QString::fromUtf8(p.readAll()).split(u' ');
    return {v.value(0).trimmed().toInt(), v.value(1).trimmed().toInt()};
}

class PrivatePythonTest : public test::HomeTest {
protected:
    // The members set the pip variables before the body runs, so every install in these tests
    // takes only the local wheel. The README in the tool folder names quelmdemo.
    PrivatePythonTest()
        : index("PIP_NO_INDEX", "1"),
          links("PIP_FIND_LINKS", makeWheel(home(QStringLiteral("offline"))).toUtf8()) {
        setCurrentLanguage(AppLanguage::english);
        test::writeFile(home(QStringLiteral("tool/README.md")), "Run: python3 -m pip install quelmdemo\n");
    }
    ~PrivatePythonTest() override {
        checker.reset();
        Background::waitUntilIdle();
        setChosenPython(QStringLiteral("python3"));
    }
    // The wait allows up to 240 s because venv creation and pip run for real. A callback that
    // never ran gives "no answer", which compares unequal to success.
    std::optional<QString> install() {
        std::optional<std::optional<QString>> answer;
        checker->installModules(home(QStringLiteral("tool")), {}, [&](const std::optional<QString>& m) { answer = m; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 240000));
        EXPECT_TRUE(Background::waitUntilIdle());
        return answer.value_or(QStringLiteral("no answer"));
    }
    // True only when the private interpreter imports the module and exits normally with status 0.
    bool imports() {
        QProcess p;
        p.start(DependencyChecker::privatePython(), {QStringLiteral("-c"), QStringLiteral("import quelmdemo")});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Sets a variable for its own lifetime; the destructor unsets it rather than restoring any
    // earlier value.
    class Env {
    public:
        Env(const char* name, const QByteArray& value)
            : name_(name) {
            qputenv(name, value);
        }
        ~Env() { qunsetenv(name_); }

    private:
        const char* name_;
    };
    Env index;
    Env links;
    std::unique_ptr<DependencyChecker> checker;
};

TEST_F(PrivatePythonTest, IsMadeFilledOfflineAndMadeAgainWhenBroken) {
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()) GTEST_SKIP() << "no /usr/bin/python3";
    DependencyChecker::Environment env;
    // The machine's own version as the floor, so /usr/bin/python3 meets it; the first base
    // candidate does not exist and must be passed over.
    env.floor = machineFloor();
    env.baseCandidates = {QStringLiteral("/no/python3"), QStringLiteral("/usr/bin/python3")};
    env.pythonCandidates = {};
    checker = std::make_unique<DependencyChecker>(env);

    EXPECT_EQ(install(), std::nullopt);
    EXPECT_TRUE(imports());
    const DepItem python = *checker->item(QStringLiteral("python"));
    EXPECT_EQ(python.ok, true);
    EXPECT_EQ(python.detail, DependencyChecker::privatePython());

    // An interpreter that no longer starts: the environment is deleted and made anew.
    QFile::remove(DependencyChecker::privatePython());
    // The interpreter now exits 1, and a marker file is left in the environment folder, so the
    // second install must see the break.
    test::writeFile(DependencyChecker::privatePython(), "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(DependencyChecker::privatePython(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    test::writeFile(DependencyChecker::environmentFolder() + QStringLiteral("/stale-marker"), QByteArray());
    EXPECT_EQ(install(), std::nullopt);
    EXPECT_TRUE(imports());
    // The marker is gone, which shows the whole folder was deleted and made anew.
    EXPECT_FALSE(QFileInfo::exists(DependencyChecker::environmentFolder() + QStringLiteral("/stale-marker")));
}

TEST_F(PrivatePythonTest, TheModuleCheckJudgesVersionsAndMarkers) {
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()) GTEST_SKIP() << "no /usr/bin/python3";
    const PythonFloor floor = machineFloor();
    const auto check = [&](const QStringList& lines) {
        // Runs the module check at once in this thread against the machine's interpreter.
        return DependencyChecker::checkModulesNow(QStringLiteral("/usr/bin/python3"), lines, floor);
    };
    // pip is installed in the machine's python; its version decides.
    EXPECT_EQ(check({QStringLiteral("pip>=1"), QStringLiteral("surely-not-installed-quelm")}),
              QStringList{QStringLiteral("surely-not-installed-quelm")});
    // An installed module failing its version is listed with its whole line. A false marker skips
    // a line, and a true one lists the absent name.
    EXPECT_EQ(check({QStringLiteral("pip<1")}), QStringList{QStringLiteral("pip<1")});
    EXPECT_EQ(check({QStringLiteral("absent-quelm; python_version < '3.0'")}), QStringList{});
    EXPECT_EQ(check({QStringLiteral("absent-quelm; python_version >= '3.0'")}),
              QStringList{QStringLiteral("absent-quelm")});
    // A floor the interpreter cannot meet adds "Python 99.0+".
    EXPECT_EQ(DependencyChecker::checkModulesNow(QStringLiteral("/usr/bin/python3"), {}, PythonFloor{99, 0}),
              QStringList{QStringLiteral("Python 99.0+")});
    // An interpreter that cannot run gives no list at all, which is not the same as an empty list.
    EXPECT_FALSE(DependencyChecker::checkModulesNow(QStringLiteral("/no/python3"), {}, floor));
}

} // namespace
