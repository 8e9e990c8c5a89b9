/*
 * Tests the shell helpers: run and runLoginShell for output and status, shellQuoted and
 * terminalSafe for text, findPython3 for choosing an interpreter, and runInTerminal with
 * terminalScript for scripts opened in a terminal. awaitResult turns the callback-style calls into
 * plain values by passing a short-lived receiver and waiting until Background is idle.
 * PythonSearchTest sets the login shell through FakeUserAccount and writes that shell's start
 * file. Its interpreters log their own path, so which candidates were asked, and in what order, is
 * read back from the log. TerminalTest swaps in FakeTerminalLauncher and captures the log, so
 * writes, refusals and launch failures are checked without a window.
 */
#include "shell/Shell.h"
#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TerminalLauncher.h"
#include "shell/DependencyChecker.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "support/fakes/FakeUserAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelm;
using quelm::test::HomeTest;

namespace {

// Starts an asynchronous call for a receiver and waits for the result it hands back.
template <typename Result, typename Start>
Result awaitResult(Start start) {
    // The receiver lives only for this call; the result callback must have run once the background
    // is idle.
    QObject receiver;
    std::optional<Result> result;
    start(&receiver, [&](Result r) { result = std::move(r); });
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_TRUE(result.has_value());
    // A default Result is returned when no result came, so the test continues after the failed
    // expectation.
    return result.value_or(Result{});
}

ShellResult runAndWait(const QString& command) {
    return awaitResult<ShellResult>([&](QObject* receiver, auto then) { run(receiver, command, then); });
}

PythonChoice findPython3AndWait(const QStringList& requirements, const QStringList& fixedCandidates) {
    return awaitResult<PythonChoice>(
        [&](QObject* receiver, auto then) { findPython3(receiver, requirements, then, fixedCandidates); });
}

} // namespace

// ---- run ---------------------------------------------------------------------------------------------

TEST(ShellRunTest, JoinsBothStreamsInTheOrderWrittenAndKeepsTheStatus) {
    // Both streams come back joined in the order written, the exit status 3 is kept, and the final
    // newline stays.
    const ShellResult r = runAndWait(QStringLiteral("echo one; echo two >&2; echo three; exit 3"));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.output, QStringLiteral("one\ntwo\nthree\n")); // not trimmed
}

TEST(ShellRunTest, MissingCommandGivesTheShellsStatusAndMessage) {
    const ShellResult r = runAndWait(QStringLiteral("quelm-no-such-command-here --version"));
    // 127 is the shell's status for a command it cannot find, and its message names the command.
    EXPECT_EQ(r.status, 127);
    EXPECT_TRUE(r.output.contains(QStringLiteral("quelm-no-such-command-here"))) << r.output.toStdString();
}

TEST(ShellRunTest, PutsTheSearchPathPrefixFirst) {
    // The prefix's length is fixed here, so any change to it shows up.
    EXPECT_EQ(loginShellPrefix().size(), 93);
    const ShellResult r = runAndWait(QStringLiteral("printf %s \"$PATH\""));
    EXPECT_EQ(r.status, 0);
    // The prefix's directories come before the inherited PATH.
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:")))
        << r.output.toStdString();
}

TEST(ShellRunTest, InvalidUtf8IsReplacedAndNothingIsTrimmed) {
    // The byte \377 is not valid UTF-8 and becomes U+FFFD, and the blanks at both ends stay.
    const ShellResult r = runAndWait(QStringLiteral("printf '  a\\377b  '"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, QStringLiteral("  a\uFFFDb  "));
}

TEST(ShellRunTest, ANulCharacterIsRefusedInsteadOfCuttingTheCommand) {
    // A NUL cannot pass inside a C-string argument, so the call answers -1 with a message instead
    // of running only the part before it.
    const ShellResult r = runLoginShell(QStringLiteral("echo a") + QChar(0) + QStringLiteral("; echo b"));
    EXPECT_EQ(r.status, -1);
    EXPECT_FALSE(r.output.isEmpty());
}

TEST_F(HomeTest, PathWithBlanksMustBeQuotedByTheCaller) {
    const QString path = test::writeFile(home(QStringLiteral("a folder/a file.txt")), "content");
    // Unquoted, the path splits at its blank, so cat fails; quoted, it reads the file.
    EXPECT_NE(runAndWait(QStringLiteral("cat ") + path).status, 0);
    const ShellResult quoted = runAndWait(QStringLiteral("cat ") + shellQuoted(path));
    EXPECT_EQ(quoted.status, 0);
    EXPECT_EQ(quoted.output, QStringLiteral("content"));
}

// ---- quoting ----------------------------------------------------------------------------------------

TEST(ShellQuotingTest, WrapsInSingleQuotesAndEscapesQuotes) {
    // An empty string becomes ''. An apostrophe closes the quote, adds an escaped quote and
    // reopens it.
    EXPECT_EQ(shellQuoted(QStringLiteral("plain")), QStringLiteral("'plain'"));
    EXPECT_EQ(shellQuoted(QString()), QStringLiteral("''"));
    EXPECT_EQ(shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
}

// ESC, BEL, CR, LF, TAB, DEL and the C1 controls U+009B and U+0085 are removed. The rest of an
// escape sequence stays as visible text, and U+00A0 and other printable Unicode are kept.
TEST(ShellQuotingTest, TerminalSafeTextKeepsEverythingButControlCharacters) {
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("v1.2 – “beta” ✓ 日本"), QStringLiteral("v1.2 – “beta” ✓ 日本")},
        {QStringLiteral("a\u001b[2Jb\u001b]0;title\u0007c"), QStringLiteral("a[2Jb]0;titlec")},
        {QStringLiteral("line\r\nnext\ttab\x7f"), QStringLiteral("linenexttab")},
        {QStringLiteral("c1\u009b2K\u0085end\u00a0"), QStringLiteral("c12Kend\u00a0")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(terminalSafe(c.in), c.out) << c.in.toStdString();
}

// Every value must come back exactly with status 0, and the canary file must never appear, which
// shows no substitution ran.
TEST_F(HomeTest, HostileValuesRoundTripThroughARealShellAndRunNothing) {
    const QString canary = home(QStringLiteral("canary"));
    const QStringList values = {
        QStringLiteral("it's"),
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("'\\''"),
        QStringLiteral("\"double\" quotes"),
        QStringLiteral("$(touch ") + canary + QLatin1Char(')'),
        QStringLiteral("`touch ") + canary + QLatin1Char('`'),
        QStringLiteral("'; touch ") + canary + QStringLiteral("; echo '"),
        QStringLiteral("line one\nline two\n"),
        QStringLiteral("\n"),
        QStringLiteral("$HOME ${PATH} $((1+1)) !! ~ * ? [a] {a,b}"),
        QStringLiteral("back\\slash \\n \\\\"),
        QStringLiteral("tab\there; & | > < #comment"),
        QStringLiteral("-n"),
        QStringLiteral("ünïcødé ✓ 漢字"),
        QString(),
    };
    for (const QString& value : values) {
        // printf '%s' prints its argument as it is, so values such as "-n" or backslashes are not
        // taken as options or escapes.
        const ShellResult r = runAndWait(QStringLiteral("printf '%s' ") + shellQuoted(value));
        EXPECT_EQ(r.status, 0) << value.toStdString();
        EXPECT_EQ(r.output, value) << value.toStdString();
    }
    // Also as a word of a script: the same value comes back through a variable.
    const QString value = QStringLiteral("a'b\"c$(touch ") + canary + QStringLiteral(")`d`\ne");
    // The same holds when the quoted value is assigned to a variable and then expanded in double
    // quotes.
    const ShellResult r =
        runAndWait(QStringLiteral("v=") + shellQuoted(value) + QStringLiteral("; printf '%s' \"$v\""));
    EXPECT_EQ(r.output, value);
    EXPECT_FALSE(QFile::exists(canary));
}

// ---- findPython3 --------------------------------------------------------------------------------------

namespace {

class PythonSearchTest : public HomeTest {
protected:
    // Each test starts with zsh as the login shell and a .zshrc whose PATH holds only system
    // folders.
    void SetUp() override {
        log_ = home(QStringLiteral("calls.log"));
        setChosenPython(QStringLiteral("python3"));
        // The user's login shell is zsh here; the interactive shell the search asks finds nothing of the
        // machine's own unless a test says so.
        account_.shell = QStringLiteral("/bin/zsh");
        test::writeFile(home(QStringLiteral(".zshrc")), "PATH=/usr/bin:/bin\n");
    }

    FakeUserAccount account_;
    test::ScopedService<UserAccount> accountInPlace_{account_};

    // A stand-in interpreter that records its calls and answers a fixed module-check result.
    QString fakePython(const QString& path, const QByteArray& answer, int status = 0) {
        // The script appends its own path to the log and prints a greeting before the answer. A
        // "[]" answer is still taken as ready, so the check reads past that greeting.
        test::writeFile(path, "#!/bin/sh\necho \"$0\" >> '" + log_.toUtf8() + "'\necho 'Python says hello'\necho '" +
                                  answer + "'\nexit " + QByteArray::number(status) + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QString privatePath() const { return DependencyChecker::privatePython(); }
    QStringList calls() const {
        // One entry per call, in call order; blank lines are skipped.
        return QString::fromUtf8(test::readFile(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Three lines whose names are lz4, capstone and backports.zstd, one of them with a marker.
    const QStringList requirements{QStringLiteral("lz4"), QStringLiteral("capstone>=5,<6"),
                                   QStringLiteral("backports.zstd; python_version < '3.14'")};
    QString log_;
    QStringList candidates; // the fixed candidates the search is given (none of the machine's own)
};

} // namespace

TEST_F(PythonSearchTest, TooOldEverywhereWithoutPrivateEnvironmentGivesPrivatePathAndEveryName) {
    // No private interpreter exists, and both candidates report Python too old. The missing third
    // path is never run, so the log holds only old1 and old2.
    const QString old1 = fakePython(home(QStringLiteral("a/python3.11")), R"(["Python 3.12+", "capstone"])");
    const QString old2 = fakePython(home(QStringLiteral("b/python3")), R"(["Python 3.12+"])");
    candidates = QStringList{old1, old2, home(QStringLiteral("missing/python3"))};
    const PythonChoice choice = findPython3AndWait(requirements, candidates);
    // The answer is the private path with the floor and every requirement name, not the
    // candidates' own lists. That path is also recorded as the chosen interpreter.
    EXPECT_EQ(choice.path, privatePath());
    EXPECT_EQ(choice.problems, (QStringList{QStringLiteral("Python 3.12+"), QStringLiteral("lz4"),
                                            QStringLiteral("capstone"), QStringLiteral("backports.zstd")}));
    EXPECT_EQ(chosenPython(), privatePath());
    EXPECT_EQ(calls(), (QStringList{old1, old2}));
}

TEST_F(PythonSearchTest, ReadySystemInterpreterWinsOverPrivateOneMissingAModule) {
    // The private interpreter lacks capstone while a candidate is ready, so the ready candidate
    // wins and is recorded.
    fakePython(privatePath(), R"(["capstone"])");
    const QString system = fakePython(home(QStringLiteral("brew/python3.13")), "[]");
    candidates = QStringList{system};
    const PythonChoice choice = findPython3AndWait(requirements, candidates);
    EXPECT_EQ(choice, (PythonChoice{system, {}}));
    EXPECT_EQ(chosenPython(), system);
}

TEST_F(PythonSearchTest, PrivateInterpreterListIsTheFallbackWhenNothingIsReady) {
    fakePython(privatePath(), R"(["capstone"])");
    const QString lacking = fakePython(home(QStringLiteral("brew/python3.13")), R"(["lz4"])");
    // One candidate lacks lz4, one prints text that is not JSON, and one exits 1 despite "[]".
    // None is ready, so the private interpreter's own list is the answer.
    const QString broken = fakePython(home(QStringLiteral("brew/python3.14")), "not json", 0);
    const QString failing = fakePython(home(QStringLiteral("brew/python3.12")), "[]", 1);
    candidates = QStringList{lacking, broken, failing};
    const PythonChoice choice = findPython3AndWait(requirements, candidates);
    EXPECT_EQ(choice, (PythonChoice{privatePath(), {QStringLiteral("capstone")}}));
    // The private interpreter and the three candidates are each asked once.
    EXPECT_EQ(calls().size(), 4);
}

TEST_F(PythonSearchTest, ReadyPrivateInterpreterIsChosenFirst) {
    // A ready private interpreter ends the search: the other candidate is never run.
    fakePython(privatePath(), "[]");
    const QString other = fakePython(home(QStringLiteral("brew/python3")), "[]");
    candidates = QStringList{other};
    EXPECT_EQ(findPython3AndWait(requirements, candidates), (PythonChoice{privatePath(), {}}));
    EXPECT_EQ(calls(), QStringList{privatePath()});
}

TEST_F(PythonSearchTest, LoginShellLookupCountsOnlyItsLastLineAndEachPathIsCheckedOnce) {
    const QString bin = home(QStringLiteral("bin"));
    const QString python = fakePython(bin + QStringLiteral("/python3"), R"(["Python 3.12+"])");
    // The start file prints lines before setting PATH, and the lookup uses only the last line of
    // its output.
    test::writeFile(home(QStringLiteral(".zshrc")),
                    "echo 'Welcome to this shell'\necho\nPATH='" + bin.toUtf8() + "':/usr/bin:/bin\n");
    findPython3AndWait(requirements, candidates);
    EXPECT_EQ(calls(), QStringList{python}); // found by the lookup despite the greeting lines
    QFile::remove(log_);
    candidates = QStringList{python};
    findPython3AndWait(requirements, candidates);
    // The path found by the lookup and the same path given as a candidate are run once.
    EXPECT_EQ(calls(), QStringList{python}); // found by the lookup and listed again: checked once
}

TEST_F(PythonSearchTest, TheLookupAsksTheUsersOwnLoginShell) {
    const QString bin = home(QStringLiteral("bin"));
    const QString python = fakePython(bin + QStringLiteral("/python3"), R"(["Python 3.12+"])");
    struct Case {
        const char* shell;
        const char* startFile;
    };
    // For each shell present, only its own start file puts bin on PATH, and no fixed candidates
    // are given.
    for (const Case c : {Case{"/bin/bash", ".bashrc"}, Case{"/bin/zsh", ".zshrc"}}) {
        if (!QFileInfo(QString::fromLatin1(c.shell)).isExecutable()) continue;
        account_.shell = QString::fromLatin1(c.shell);
        test::writeFile(home(QStringLiteral(".zshrc")), "PATH=/usr/bin:/bin\n");
        test::writeFile(home(QStringLiteral(".bashrc")), "PATH=/usr/bin:/bin\n");
        test::writeFile(home(QString::fromLatin1(c.startFile)), "PATH='" + bin.toUtf8() + "':/usr/bin:/bin\n");
        QFile::remove(log_);
        findPython3AndWait(requirements, {});
        EXPECT_EQ(calls(), QStringList{python}) << c.shell; // found only through that shell's own start file
    }
}

TEST_F(PythonSearchTest, LookupAnsweringAnAliasAddsNoCandidate) {
    // The lookup's answer here is not a path, so it adds no candidate; the fixed one lacks lz4, so
    // the private path is chosen.
    test::writeFile(home(QStringLiteral(".zshrc")), "alias python3=/nowhere/python3\n");
    const QString fixed = fakePython(home(QStringLiteral("brew/python3")), R"(["lz4"])");
    candidates = QStringList{fixed};
    const PythonChoice choice = findPython3AndWait(requirements, candidates);
    EXPECT_EQ(calls(), QStringList{fixed});
    EXPECT_EQ(choice.path, privatePath());
}

TEST_F(PythonSearchTest, ModuleCheckRunsUnderARealPython) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "no python3 on this machine";
    const QString version =
        runAndWait(shellQuoted(python) + QStringLiteral(" -c 'import sys; print(sys.version_info >= (3, 12))'"))
            .output.trimmed();
    // The absent module is listed by name, and the line with the false marker is skipped; without
    // an explicit floor, 3.12 is used.
    const auto missing =
        DependencyChecker::checkModulesNow(python, {QStringLiteral("quelm-surely-absent-module>=1"),
                                                    QStringLiteral("other-absent; python_version < '3.0'")});
    ASSERT_TRUE(missing.has_value());
    QStringList expected;
    if (version == QLatin1String("False")) expected << QStringLiteral("Python 3.12+");
    expected << QStringLiteral("quelm-surely-absent-module");
    EXPECT_EQ(*missing, expected);
}

TEST(RequirementNamesTest, TakesTheLeadingNameOfEachLine) {
    EXPECT_EQ(DependencyChecker::requirementNames({QStringLiteral("capstone>=5,<6"),
                                                   QStringLiteral("backports.zstd; python_version < '3.14'"),
                                                   QStringLiteral(">=1"), QStringLiteral("fonttools")}),
              (QStringList{QStringLiteral("capstone"), QStringLiteral("backports.zstd"), QStringLiteral("fonttools")}));
}

// ---- runInTerminal ----------------------------------------------------------------------------------

namespace {

class TerminalTest : public HomeTest {
protected:
    FakeTerminalLauncher launcher;
    // The launcher is registered as the TerminalLauncher service for the fixture's lifetime.
    test::ScopedService<TerminalLauncher> launcherInPlace{launcher};
    CapturedLog capturedLog;
    // Points at the captured log lines, so tests read what was logged.
    QStringList& logged = capturedLog.lines;
};

unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    // Keeps the permission bits, with setuid, setgid and sticky. 0 when stat fails, so a missing
    // file never equals 0755.
    return st.st_mode & 07777;
}

} // namespace

TEST_F(TerminalTest, WritesTheCommandFileExecutableAndOpensIt) {
    // The file is the name plus ".sh" in the support folder, holds terminalScript of the command,
    // starts with a shebang, has mode 0755 and is opened.
    runInTerminal(QStringLiteral("echo first\n"), QStringLiteral("install-switch-tools"));
    // A shell script of this system: "<name>.sh".
    const QString path = Files::supportFolder() + QStringLiteral("/install-switch-tools.sh");
    EXPECT_EQ(test::readFile(path), terminalScript(QStringLiteral("echo first\n")).toUtf8());
    EXPECT_TRUE(test::readFile(path).startsWith("#!/bin/sh\n"));
    EXPECT_EQ(modeOf(path), 0755u);
    EXPECT_EQ(launcher.opened, QStringList{path});

    // Writing again replaces the content and keeps the mode; each call opens the file, and nothing
    // is logged.
    runInTerminal(QStringLiteral("echo second"), QStringLiteral("install-switch-tools"));
    EXPECT_EQ(test::readFile(path), terminalScript(QStringLiteral("echo second")).toUtf8());
    EXPECT_EQ(modeOf(path), 0755u);
    EXPECT_EQ(launcher.opened.size(), 2);
    EXPECT_TRUE(logged.isEmpty());

    // The script runs as written.
    const ShellResult r = runAndWait(shellQuoted(path));
    // Run outside a terminal, the script prints only its command's output and ends.
    EXPECT_EQ(r.output, QStringLiteral("second\n"));
}

TEST_F(TerminalTest, AFailedWriteIsLoggedAndNothingOpens) {
    // A file in the support folder's place makes the write fail, so one line naming the script is
    // logged and nothing opens.
    test::writeFile(Files::supportFolder(), "a file where the folder should be");
    runInTerminal(QStringLiteral("echo"), QStringLiteral("install-emulators"));
    EXPECT_TRUE(launcher.opened.isEmpty());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Quelm: could not write install-emulators: ")))
        << logged[0].toStdString();
}

TEST_F(TerminalTest, NamesThatAreNotPlainFileNamesAreRefused) {
    // A parent escape, a slash, an empty name and a leading dot are each refused with one log
    // line, and no file is written.
    for (const QString& name :
         {QStringLiteral("../escape"), QStringLiteral("a/b"), QString(), QStringLiteral(".hidden")}) {
        runInTerminal(QStringLiteral("echo"), name);
    }
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(logged.size(), 4);
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("Library/Application Support/escape.sh"))));
}

TEST_F(TerminalTest, ALauncherThatFindsNoTerminalIsLoggedAndSaidInTheUsersWords) {
    // The launcher is still called, so opened records it. The answer is the user message ending in
    // the script path, and the launcher's own text is logged.
    launcher.failure = QStringLiteral("no terminal application was found on this system");
    EXPECT_EQ(runInTerminal(QStringLiteral("echo"), QStringLiteral("update-rpcs3")),
              QStringLiteral("Quelm found no terminal program to run this in. Install one (GNOME Terminal, Konsole or "
                             "xterm, for example), or run it yourself: ") +
                  terminalScriptPath(QStringLiteral("update-rpcs3")));
    EXPECT_EQ(launcher.opened.size(), 1);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("no terminal application"))) << logged[0].toStdString();
    launcher.failure.reset();
    // Once the launcher succeeds again, there is no message.
    EXPECT_EQ(runInTerminal(QStringLiteral("echo"), QStringLiteral("update-rpcs3")), std::nullopt);
}

// Run in a terminal, a script waits for Return when it ends, also when it ends early, so its last lines
// stay readable in a terminal that closes with it; run by another program it ends at once.
TEST_F(TerminalTest, InATerminalTheScriptWaitsForReturnAtItsEnd) {
    // The script ends early with status 3, so "never" is not printed. Reading from /dev/null, it
    // does not wait, and its status passes through.
    runInTerminal(QStringLiteral("echo summary\nexit 3\necho never\n"), QStringLiteral("install-emulators"));
    const QString path = terminalScriptPath(QStringLiteral("install-emulators"));
    const ShellResult alone = runAndWait(shellQuoted(path) + QStringLiteral(" </dev/null"));
    EXPECT_EQ(alone.output, QStringLiteral("summary\n"));
    EXPECT_EQ(alone.status, 3);
    // A pseudo-terminal: the script prints its request and ends only once Return arrives.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty()) GTEST_SKIP() << "no script(1) here";
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    // script(1) runs the file under a pseudo-terminal: -q drops its notices, -e passes on the
    // child's status, -c gives the command, and /dev/null discards the transcript.
    terminal.start(QStringLiteral("script"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                                              shellQuoted(path), QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForStarted());
    QByteArray seen;
    // Reads output in 50 ms steps until the request appears; the process must still be running
    // until Return is written.
    ASSERT_TRUE(test::waitUntil([&] {
        terminal.waitForReadyRead(50);
        seen += terminal.readAll();
        return seen.contains("Press Return to close this window.");
    })) << seen.toStdString();
    EXPECT_TRUE(seen.contains("summary"));
    EXPECT_EQ(terminal.state(), QProcess::Running);
    terminal.write("\n");
    ASSERT_TRUE(terminal.waitForFinished(10000));
    EXPECT_FALSE(seen.contains("never"));
}

// The request at the script's end is in the user's language, whatever quotes its words hold, and the
// script still runs.
TEST_F(TerminalTest, TheRequestToPressReturnIsInTheUsersLanguage) {
    // For each language, the request is localized (different from English except in English),
    // assigned through shellQuoted, and the script still prints only "ok".
    for (AppLanguage language : allAppLanguages()) {
        setCurrentLanguage(language);
        const QString request = localized(QStringLiteral("Press Return to close this window."));
        if (language != AppLanguage::english)
            EXPECT_NE(request, QStringLiteral("Press Return to close this window."))
                << rawValue(language).toStdString();
        const QString script = terminalScript(QStringLiteral("echo ok\n"));
        EXPECT_TRUE(script.contains(QStringLiteral("quelm_close=") + shellQuoted(request))) << script.toStdString();
        runInTerminal(QStringLiteral("echo ok\n"), QStringLiteral("check"));
        const ShellResult r =
            runAndWait(shellQuoted(terminalScriptPath(QStringLiteral("check"))) + QStringLiteral(" </dev/null"));
        EXPECT_EQ(r.output, QStringLiteral("ok\n")) << rawValue(language).toStdString();
    }
    // Restores English for the tests that follow.
    setCurrentLanguage(AppLanguage::english);
}

TEST(DesktopTerminalLauncherTest, WithoutADesktopSessionItSaysSo) {
    // Both variables are saved and removed, then restored before the asserts, so a failed assert
    // cannot leave them unset.
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    DesktopTerminalLauncher launcher;
    const auto result = launcher.open(QStringLiteral("/nonexistent.command"));
    if (!display.isEmpty()) qputenv("DISPLAY", display);
    if (!wayland.isEmpty()) qputenv("WAYLAND_DISPLAY", wayland);
    ASSERT_TRUE(result.has_value());
    // With neither display variable set, the launcher answers with a message about the desktop
    // session.
    EXPECT_TRUE(result->contains(QStringLiteral("desktop session")));
}
