// The guide in a process of its own (the guide probe) on a private Xvfb with openbox: a game started
// through the library (a shell-script "PCSX2.app" that shows the test window) is paused by
// Control+Escape typed through XTest, the panel comes up above it with the focus, Escape resumes it,
// "Save state" sends F1 and records the state file the game writes, and the next launch asks where to
// start. A probe killed while the game is paused leaves a record that the next one resumes. Skips when
// Xvfb or openbox is missing.

#include "guide/GameProcess.h"
#include "guide/GameWindows.h"
#include "guide/GuideOverlay.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/ProcessPause.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowSystem.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include <X11/Xlib.h>

using namespace quelm;

namespace {

const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>net.pcsx2.pcsx2</string>
<key>CFBundleExecutable</key><string>PCSX2</string>
<key>CFBundleName</key><string>PCSX2</string>
</dict></plist>
)";

// The guide probe, with the output lines it has written kept for `waitFor`.
class Probe {
public:
    explicit Probe(const QProcessEnvironment& env) {
        process_.setProcessEnvironment(env);
        process_.setProgram(test::guideProbeProgram());
        process_.start();
    }
    ~Probe() {
        if (process_.state() != QProcess::NotRunning) {
            process_.write("quit\n");
            if (!process_.waitForFinished(5000)) process_.kill();
            process_.waitForFinished();
        }
    }
    void send(const QByteArray& command) { process_.write(command + '\n'); }
    // The next line beginning with `prefix` (earlier lines are passed over).
    std::optional<QString> waitFor(const QString& prefix, int timeoutMs = 20000) {
        return test::waitForLine(process_, prefix, timeoutMs, &transcript_);
    }
    qint64 pid() const { return process_.processId(); }
    // Every line read so far (for failure messages).
    std::string transcript() const { return transcript_.join(QLatin1Char('\n')).toStdString(); }
    void killHard() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }

private:
    QProcess process_;
    QStringList transcript_;
};

bool stopped(qint64 pid) {
    return test::waitUntil([&] { return test::processState(pid) == 'T' || test::processState(pid) == 't'; }, 10000);
}
bool running(qint64 pid) {
    return test::waitUntil([&] {
        const char s = test::processState(pid);
        return s != 'T' && s != 't' && s != '?';
    });
}

// The guard of paused games that `parent` started (paused-game-guard), when one runs.
std::optional<qint64> guardOf(qint64 parent) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (QFileInfo(exe).fileName() != QLatin1String("paused-game-guard")) continue;
        const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent) return entry.toLongLong();
    }
    return std::nullopt;
}

class X11GuidePanelTest : public test::HomeTest {
protected:
    static void SetUpTestSuite() {
        server = new test::XvfbServer("1024x768x24");
        if (!server->name().isEmpty())
            server->startWindowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static test::XvfbServer* server;

    void SetUp() override {
        if (server->name().isEmpty()) GTEST_SKIP() << server->why();
        windows = std::make_unique<X11WindowSystem>(server->name());
        keyboard = std::make_unique<X11KeyboardService>(server->name());
        windowsInPlace.emplace(*windows);
        keyboardInPlace.emplace(*keyboard);

        // The emulator: a script that shows the test window in its own process.
        const QString bundle = home(QStringLiteral("Applications/PCSX2.app"));
        test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), kInfoPlist);
        const QString script = bundle + QStringLiteral("/Contents/MacOS/PCSX2");
        test::writeFile(script, "#!/bin/sh\nexec \"$QUELM_TEST_WINDOW\" 0 0 800 600\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        stateFile = Files::underHome(QStringLiteral("Library/Application Support/PCSX2/sstates/Ico.p2s"));
        Files::makeFolder(QFileInfo(stateFile).absolutePath());

        LibraryStore::Environment env;
        env.applicationFolders = {};
        LibraryStore library(env);
        test::waitUntil([&] { return library.pendingTasks() == 0; });
        const QString game = test::writeFile(home(QStringLiteral("Games/Ico.iso")), "game");
        library.setGames({GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), game)});
        library.save();
        Background::waitUntilIdle();
    }
    void TearDown() override {
        if (gamePid > 0) {
            ::kill(pid_t(gamePid), SIGCONT);
            ::kill(pid_t(gamePid), SIGKILL);
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = server->environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QUELM_TEST_WINDOW"), test::testWindowProgram());
        env.insert(QStringLiteral("QUELM_TEST_STATE_FILE"), stateFile);
        return env;
    }

    // Launches Ico in the probe and waits until its window is the active one.
    bool launchIco(Probe& probe) {
        probe.send("launch Ico");
        const auto line = probe.waitFor(QStringLiteral("running "));
        if (!line) return false;
        gamePid = line->mid(8).toLongLong();
        const auto pid = std::int32_t(gamePid);
        if (!test::waitUntil([&] { return GameWindows::gameWindowInfo(pid).has_value(); })) return false;
        windows->activateProcess(pid);
        return test::waitUntil([&] { return windows->activeProcess() == pid; });
    }
    void type(std::uint16_t key, std::uint64_t flags = 0) {
        for (const KeyEvent& event : GameProcess::keyStrokes(key, flags)) keyboard->post(event);
    }
    void controlEscape() {
        keyboard->post({Keys::control, true, Keys::controlFlag});
        keyboard->post({Keys::escape, true, Keys::controlFlag});
        keyboard->post({Keys::escape, false, Keys::controlFlag});
        keyboard->post({Keys::control, false, 0});
    }

    std::unique_ptr<X11WindowSystem> windows;
    std::unique_ptr<X11KeyboardService> keyboard;
    std::optional<test::ScopedService<WindowSystem>> windowsInPlace;
    std::optional<test::ScopedService<KeyboardService>> keyboardInPlace;
    QString stateFile;
    qint64 gamePid = 0;
};

test::XvfbServer* X11GuidePanelTest::server = nullptr;

TEST_F(X11GuidePanelTest, ControlEscapePausesTheGameUnderThePanelAndSaveStateRecordsItsFile) {
    Probe probe(environment());
    ASSERT_TRUE(probe.waitFor(QStringLiteral("started")));
    ASSERT_TRUE(launchIco(probe));

    controlEscape();
    ASSERT_TRUE(probe.waitFor(QStringLiteral("panel shown")));
    EXPECT_TRUE(probe.waitFor(QStringLiteral("frozen %1").arg(gamePid)));
    EXPECT_TRUE(stopped(gamePid));
    // Above the game, with the focus.
    EXPECT_TRUE(test::waitUntil([&] { return windows->activeProcess() == std::int32_t(probe.pid()); }));
    const auto list = windows->windowList(windowListOnScreenOnly | windowListExcludeDesktopElements);
    ASSERT_TRUE(list && !list->isEmpty());
    EXPECT_EQ(list->first().ownerPid, std::int32_t(probe.pid()));

    type(Keys::escape);
    EXPECT_TRUE(probe.waitFor(QStringLiteral("thawed")));
    EXPECT_TRUE(probe.waitFor(QStringLiteral("panel hidden")));
    EXPECT_TRUE(running(gamePid));
    EXPECT_TRUE(test::waitUntil([&] { return windows->activeProcess() == std::int32_t(gamePid); }));

    // Save state: the game resumes, gets F1, writes its state; the library records the file.
    controlEscape();
    ASSERT_TRUE(probe.waitFor(QStringLiteral("panel shown")));
    ASSERT_TRUE(stopped(gamePid));
    EXPECT_TRUE(test::waitUntil([&] { return windows->activeProcess() == std::int32_t(probe.pid()); }))
        << "active: " << windows->activeProcess().value_or(-1);
    type(Keys::downArrow);
    type(Keys::returnKey);
    const auto state = probe.waitFor(QStringLiteral("state "));
    ASSERT_TRUE(state) << probe.transcript();
    EXPECT_EQ(state->mid(6), stateFile);
    EXPECT_TRUE(running(gamePid));

    // The game ends; the next launch asks where to start.
    ::kill(pid_t(gamePid), SIGTERM);
    gamePid = 0;
    ASSERT_TRUE(probe.waitFor(QStringLiteral("idle")));
    probe.send("launch Ico");
    EXPECT_TRUE(probe.waitFor(QStringLiteral("asks Ico")));
}

// The program killed outright together with its guard (a kill of everything of the user's, say): the
// game stays stopped until the program's next start resumes it from the record.
TEST_F(X11GuidePanelTest, AGamePausedByAKilledProgramIsResumedAtItsNextStart) {
    {
        Probe first(environment());
        ASSERT_TRUE(first.waitFor(QStringLiteral("resumed 0")));
        ASSERT_TRUE(first.waitFor(QStringLiteral("started")));
        ASSERT_TRUE(launchIco(first));
        controlEscape();
        ASSERT_TRUE(first.waitFor(QStringLiteral("frozen")));
        ASSERT_TRUE(stopped(gamePid));
        const std::optional<qint64> guard = guardOf(first.pid());
        ASSERT_TRUE(guard) << "no guard holds the paused game";
        ::kill(pid_t(*guard), SIGKILL);
        first.killHard();
    }
    EXPECT_TRUE(stopped(gamePid)); // nothing resumed it
    EXPECT_TRUE(QFile::exists(PausedProcesses::recordPath()));

    Probe second(environment());
    EXPECT_TRUE(second.waitFor(QStringLiteral("resumed 1")));
    EXPECT_TRUE(running(gamePid));
}

// The order of the root window's children (bottom to top) and the window the pointer is over.
class RootProbe {
public:
    explicit RootProbe(const QString& display)
        : display_(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~RootProbe() {
        if (display_) XCloseDisplay(display_);
    }
    // The position of `window`'s top-level (the child of the root holding it) in the stacking order.
    int stackIndex(unsigned long window) const {
        const ::Window top = topLevel(window);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return -1;
        int index = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top) index = int(i);
        if (children) XFree(children);
        return index;
    }
    // The top-level window that takes a click at `point`.
    unsigned long windowAt(QPoint point) const {
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, point.x(), point.y());
        XSync(display_, False);
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return child;
    }
    unsigned long topLevel(unsigned long window) const {
        ::Window current = window;
        while (true) {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, current, &root, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == root) return current;
            current = parent;
        }
    }

private:
    Display* display_;
};

TEST_F(X11GuidePanelTest, ShareCapturesTheGamesWindowByItsNumberIntoTheList) {
    Probe probe(environment());
    ASSERT_TRUE(probe.waitFor(QStringLiteral("started")));
    ASSERT_TRUE(launchIco(probe));
    probe.send("share");
    const auto shot = probe.waitFor(QStringLiteral("shot "));
    ASSERT_TRUE(shot) << probe.transcript();
    const QImage image(shot->mid(5));
    EXPECT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(image.pixel(400, 300), qRgb(255, 255, 255)); // the test window is white
    EXPECT_TRUE(QFileInfo(shot->mid(5)).fileName().startsWith(QStringLiteral("Ico 20")));
}

TEST_F(X11GuidePanelTest, TheMenusScreenshotShowsTheGameUnderThePanel) {
    Probe probe(environment());
    ASSERT_TRUE(probe.waitFor(QStringLiteral("started")));
    ASSERT_TRUE(launchIco(probe));
    controlEscape();
    ASSERT_TRUE(probe.waitFor(QStringLiteral("panel shown")));
    ASSERT_TRUE(stopped(gamePid));
    probe.send("menu shot");
    EXPECT_TRUE(probe.waitFor(QStringLiteral("status Screenshot saved in Pictures"))) << probe.transcript();
    const auto shot = probe.waitFor(QStringLiteral("shot "));
    ASSERT_TRUE(shot) << probe.transcript();
    const QImage image(shot->mid(5));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 800);
    // The game's white, not the panel's dimmed side panel.
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 255, 255));
    EXPECT_TRUE(stopped(gamePid)); // still paused
}

// Without a compositor the capsule's panel is cut to its shape. Over a game that never draws again (a
// still picture), the Share toast that follows the wider launch toast is never seen over what is left
// of the first one: the launch toast gives the screen back what it covered as it goes.
TEST_F(X11GuidePanelTest, TheShareToastIsNeverSeenOverTheLaunchToastOnAStillGame) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QUELM_TEST_STILL"), QStringLiteral("1"));
    Probe probe(env);
    ASSERT_TRUE(probe.waitFor(QStringLiteral("started")));
    ASSERT_TRUE(launchIco(probe));
    ASSERT_FALSE(windows->compositorRunning());
    // The capsules' row, 40 below the top and 70 high, across the game's window: the first x that does
    // not show the game's teal, none when the game shows all along it.
    const X11ScreenCapture capture(server->name());
    const int row = 40 + 70 / 2;
    const auto capsuleLeft = [&]() -> std::optional<int> {
        const QImage seen = capture.captureArea(QRect(20, row, 760, 1));
        if (seen.isNull()) return -1;
        for (int x = 0; x < seen.width(); ++x)
            if (seen.pixelColor(x, 0) != QColor(32, 128, 128)) return 20 + x;
        return std::nullopt;
    };
    ASSERT_TRUE(test::waitUntil([&] { return !capsuleLeft().has_value(); })) << "the game does not show";
    std::optional<int> launch, share;
    ASSERT_TRUE(test::waitUntil([&] { return (launch = capsuleLeft()).has_value() && *launch > 0; }, 20000))
        << "no launch toast";
    EXPECT_TRUE(test::waitUntil([&] { return (share = capsuleLeft()).has_value() && *share > *launch + 20; }, 20000))
        << "the Share toast starts at " << share.value_or(-2) << ", the launch toast at " << *launch;
}

TEST_F(X11GuidePanelTest, TheCapsuleAndTheHintStayAboveAFullScreenGameAndClicksGoThroughTheCapsule) {
    Probe probe(environment());
    ASSERT_TRUE(probe.waitFor(QStringLiteral("started")));
    ASSERT_TRUE(launchIco(probe));
    const auto game = GameWindows::gameWindowInfo(std::int32_t(gamePid));
    ASSERT_TRUE(game);
    windows->setFullScreen(game->number, true);
    ASSERT_TRUE(test::waitUntil([&] { return windows->isFullScreen(game->number).value_or(false); }));
    RootProbe root(server->name());

    probe.send("hud");
    const auto hud = probe.waitFor(QStringLiteral("hud "));
    ASSERT_TRUE(hud) << probe.transcript();
    const unsigned long hudWindow = hud->mid(4).toULong();
    ASSERT_TRUE(test::waitUntil([&] { return root.stackIndex(hudWindow) > root.stackIndex(game->number); }));
    // The capsule is drawn at the top right, 40 below the top; a click there reaches the game.
    const QPoint onCapsule(1024 - 24 - 100, 40 + 28);
    EXPECT_TRUE(test::waitUntil([&] {
        const QImage seen = X11ScreenCapture(server->name()).captureArea(QRect(onCapsule, QSize(1, 1)));
        return !seen.isNull() && seen.pixel(0, 0) != qRgb(255, 255, 255);
    }));
    EXPECT_EQ(root.windowAt(onCapsule), root.topLevel(game->number));

    probe.send("hint");
    const auto hint = probe.waitFor(QStringLiteral("hint "));
    ASSERT_TRUE(hint) << probe.transcript();
    const unsigned long hintWindow = hint->mid(5).toULong();
    EXPECT_TRUE(test::waitUntil([&] { return root.stackIndex(hintWindow) > root.stackIndex(game->number); }));
    EXPECT_EQ(root.windowAt(QPoint(512, 40 + 46)), hintWindow); // the banner takes its clicks
}

} // namespace
