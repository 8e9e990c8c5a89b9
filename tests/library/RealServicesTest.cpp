// The real running-applications service and the real folder walk, against a real child process and a
// temporary home folder.

#include "PlayingFixture.h"
#include "library/LibraryLaunch.h"
#include "support/ScopedService.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>

using namespace quelm;
using namespace quelm::test;
using namespace Qt::StringLiterals;

namespace {

class RealServicesTest : public PlayingTest {
public:
    ~RealServicesTest() override { store.reset(); }
    ProcessRunningApplications real;
    ScopedService<RunningApplications> realInPlace{real};
};

} // namespace

TEST_F(RealServicesTest, SessionClosesRightAfterTheChildProcessExits) {
    // The launcher opens a short-lived program through the real service.
    launcher.installed.clear();
    EmulatorHooks hooks = launcher.services();
    hooks.launch = [](const EmulatorLaunchRequest&, EmulatorLaunchCompletion done) -> std::optional<QString> {
        RunningApplications::OpenRequest r;
        r.executable = u"/bin/sh"_s;
        r.arguments = {u"-c"_s, u"sleep 0.3"_s};
        r.name = u"Short"_s;
        RunningApplications::shared().open(r, [done](RunningApp app) { done(app, false); });
        return std::nullopt;
    };
    GameEntry g = game(u"Short"_s, u"switch"_s, u"Apps/Short.app"_s);
    makeStore({g});
    store->setEmulators(hooks);
    QSignalSpy ended(&real, &RunningApplications::didTerminate);
    store->launches().launch(g);
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().contains(g.id); }));
    const RunningApp app = store->sessions().isRunning(g.id);
    ASSERT_NE(app, nullptr);
    EXPECT_GT(app->processIdentifier(), 0);
    EXPECT_EQ(app->localizedName(), u"Short"_s);
    EXPECT_EQ(real.runningApplications(), QList<RunningApp>{app});
    QElapsedTimer timer;
    timer.start();
    // The manual clock never fires the 20 s tick: only the exit notice can close the session.
    ASSERT_TRUE(waitUntil([&] { return store->sessions().running().isEmpty(); }));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(app->isTerminated());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(store->game(g.id)->sessionCount, 1);
    EXPECT_TRUE(real.runningApplications().isEmpty());
}

TEST_F(RealServicesTest, TerminateEndsTheProcessAndAMissingProgramGivesNothing) {
    RunningApplications::OpenRequest r;
    r.executable = u"/bin/sleep"_s;
    r.arguments = {u"30"_s};
    RunningApp app;
    bool answered = false;
    real.open(r, [&](RunningApp a) {
        app = a;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->localizedName(), u"sleep"_s);
    EXPECT_TRUE(real.terminate(app));
    ASSERT_TRUE(waitUntil([&] { return app->isTerminated(); }));
    EXPECT_FALSE(real.terminate(app));

    r.executable = home(u"no-such-program"_s);
    answered = false;
    real.open(r, [&](RunningApp a) {
        app = a;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(app, nullptr);
}

TEST_F(RealServicesTest, OpenBundleRunsItsExecutable) {
    const QString bundle = home(u"Apps/Tool.app"_s);
    writeFile(bundle + u"/Contents/Info.plist"_s,
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>tool</string>"
              "<key>CFBundleIdentifier</key><string>org.example.tool</string>"
              "<key>CFBundleName</key><string>Tool</string></dict></plist>");
    writeFile(bundle + u"/Contents/MacOS/tool"_s, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(bundle + u"/Contents/MacOS/tool"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RunningApp app;
    bool answered = false;
    real.openBundle(bundle, {}, [&](RunningApp a) {
        app = a;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->bundleIdentifier(), u"org.example.tool"_s);
    EXPECT_EQ(app->bundlePath(), bundle);
    EXPECT_EQ(app->localizedName(), u"Tool"_s);
    EXPECT_TRUE(waitUntil([&] { return app->isTerminated(); }));
}

TEST_F(RealServicesTest, ACommandInputReachesTheChildAloneAndOutlivesItQuietly) {
    // The child reads one line of its standard input, closes it, writes the line into a file and waits
    // to be ended.
    const QString out = home(u"line.txt"_s);
    RunningApplications::OpenRequest reader;
    reader.executable = u"/bin/sh"_s;
    reader.arguments = {u"-c"_s, u"read line; exec 0<&-; printf '%s' \"$line\" > \"$0\"; exec sleep 30"_s, out};
    reader.commandInput = true;
    RunningApplications::OpenRequest other;
    other.executable = u"/bin/sleep"_s;
    other.arguments = {u"30"_s};
    RunningApp app, plain;
    real.open(reader, [&](RunningApp a) { app = a; });
    real.open(other, [&](RunningApp a) { plain = a; });
    ASSERT_TRUE(waitUntil([&] { return app && plain; }));
    EXPECT_TRUE(real.takesInput(app));
    EXPECT_FALSE(real.takesInput(plain));
    EXPECT_FALSE(real.sendInput(plain, "hello\n"));

    // Its input is a channel no other child holds.
    // What a descriptor link names, as written ("socket:[inode]"): not a path to resolve.
    const auto linkText = [](const QString& link) {
        std::error_code error;
        return QString::fromStdString(std::filesystem::read_symlink(link.toStdString(), error).string());
    };
    const QString input = linkText(u"/proc/%1/fd/0"_s.arg(app->processIdentifier()));
    EXPECT_TRUE(input.startsWith(u"pipe:["_s)) << input.toStdString();
    const QString plainFds = u"/proc/%1/fd"_s.arg(plain->processIdentifier());
    const QStringList fds = QDir(plainFds).entryList(QDir::System | QDir::NoDotAndDotDot);
    EXPECT_FALSE(fds.isEmpty());
    for (const QString& fd : fds) EXPECT_NE(linkText(plainFds + u'/' + fd), input) << fd.toStdString();

    EXPECT_TRUE(real.sendInput(app, "hello\n"));
    ASSERT_TRUE(waitUntil([&] { return readFile(out) == "hello"; }));

    // A child that closed its input, or ended, is written to no more: false, and the program goes on (no
    // SIGPIPE).
    EXPECT_FALSE(real.sendInput(app, "again\n"));
    real.terminate(app);
    real.terminate(plain);
    ASSERT_TRUE(waitUntil([&] { return app->isTerminated() && plain->isTerminated(); }));
    EXPECT_FALSE(real.takesInput(app));
    EXPECT_FALSE(real.sendInput(app, "again\n"));
}

// A game taken back by a later run (the program was killed while it ran) still reads its command input:
// the pipe that is its standard input gets a new writer; a process started without one is never written to.
TEST_F(RealServicesTest, ACommandInputIsWrittenToAgainByTheRunThatTakesTheGameBack) {
    const QString out = home(u"lines.txt"_s);
    RunningApplications::OpenRequest reader;
    reader.executable = u"/bin/sh"_s;
    // Reads on past the end of its input (as an emulator polling it each frame does).
    reader.arguments = {
        u"-c"_s, u"while :; do if read -r line; then printf '%s\\n' \"$line\" >> \"$0\"; else sleep 0.05; fi; done"_s,
        out};
    reader.commandInput = true;
    qint64 pid = 0;
    {
        ProcessRunningApplications earlier;
        RunningApp app;
        earlier.open(reader, [&](RunningApp a) { app = a; });
        ASSERT_TRUE(waitUntil([&] { return bool(app); }));
        pid = app->processIdentifier();
        ASSERT_TRUE(earlier.sendInput(app, "before\n"));
        ASSERT_TRUE(waitUntil([&] { return readFile(out) == "before\n"; }));
    } // the earlier run is gone, and its end of the pipe with it; the reader runs on

    const RunningApp without = real.adopt(pid, u"Reader"_s, std::nullopt, std::nullopt);
    ASSERT_TRUE(without);
    EXPECT_FALSE(real.takesInput(without));
    EXPECT_FALSE(real.sendInput(without, "never\n"));

    ProcessRunningApplications later;
    const RunningApp app = later.adopt(pid, u"Reader"_s, std::nullopt, std::nullopt, true);
    ASSERT_TRUE(app);
    EXPECT_TRUE(later.takesInput(app));
    EXPECT_TRUE(later.sendInput(app, "after\n"));
    EXPECT_TRUE(waitUntil([&] { return readFile(out) == "before\nafter\n"; })) << readFile(out).toStdString();

    ::kill(pid_t(pid), SIGKILL);
    int status = 0;
    ::waitpid(pid_t(pid), &status, 0); // a child of this process still: reaped here
    ASSERT_TRUE(waitUntil([&] { return app->isTerminated(); }));
    EXPECT_FALSE(later.sendInput(app, "gone\n"));
}

// ---- The folder walk --------------------------------------------------------------------------------------

TEST_F(RealServicesTest, FolderWalkMatchesNamesLiterallyAndSkipsHiddenFoldersAndCaches) {
    for (const char* f : {"Games/a\"b\\c.iso", "Games/Deep/er/x.iso", ".Trash/x.iso", "Library/Caches/y/x.iso",
                          ".hidden/x.iso", "Games/Zelda (USA).ISO", "Games/zelda.iso", "Games/Zelda.cue",
                          "Games/Port.app/Contents/x.iso", "Games/Z*.iso"})
        writeFile(home(QString::fromUtf8(f)), "x");
    FolderWalkSearch walk;
    const QString root = home(u""_s).chopped(1);
    EXPECT_EQ(walk.search(root, FileNameQuery::exact(u"a\"b\\c.iso"_s)), QStringList{home(u"Games/a\"b\\c.iso"_s)});
    EXPECT_EQ(walk.search(root, FileNameQuery::exact(u"x.iso"_s)), QStringList{home(u"Games/Deep/er/x.iso"_s)});
    QStringList titled = walk.search(root, FileNameQuery::titled(u"Zelda"_s, u"iso"_s));
    titled.sort();
    EXPECT_EQ(titled, (QStringList{home(u"Games/Zelda (USA).ISO"_s), home(u"Games/zelda.iso"_s)}));
    // "*" is a character like any other.
    EXPECT_EQ(walk.search(root, FileNameQuery::titled(u"Z*"_s, u"iso"_s)), QStringList{home(u"Games/Z*.iso"_s)});
    // A bundle is found by its name and not entered.
    EXPECT_EQ(walk.search(root, FileNameQuery::exact(u"Port.app"_s)), QStringList{home(u"Games/Port.app"_s)});
}

TEST_F(RealServicesTest, FolderWalkStopsAtItsEntryLimit) {
    for (int i = 0; i < 50; ++i) writeFile(home(QStringLiteral("Many/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), "x");
    writeFile(home(u"Many/zz/target.iso"_s), "x");
    const QString root = home(u"Many"_s);
    EXPECT_EQ(FolderWalkSearch(1000, 10).search(root, FileNameQuery::exact(u"target.iso"_s)).size(), 1);
    EXPECT_TRUE(FolderWalkSearch(20, 10).search(root, FileNameQuery::exact(u"target.iso"_s)).isEmpty());
}
