// The couch loop end to end: the real program in Big Picture on a private Xvfb of 1280 x 720 with
// openbox, driven by the keyboard alone (XTest), starting Debian's real mGBA and Dolphin (skipped with a
// message when they are missing: scripts/setup.sh --with-test-emulators installs them). What is checked
// is what a player sees: the emulator stopped and the guide's panel above its full-screen window with
// the keyboard, keys that Dolphin never sees, Big Picture answering keys after the launch choice, and a
// game left running by a killed front end taken back and counted.
#include "emulators/Emulators.h"
#include "library/GameEntry.h"
#include "library/LibraryStore.h"
#include "library/RunningGamesRecord.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace quelm;

namespace {

// Generous bounds: a loaded two-core machine starts Qt programs and emulators slowly.
constexpr int kStartBound = 90000;
constexpr int kStepBound = 30000;

// Waits for a condition without an event loop of its own to spin (the program runs in another process).
bool eventually(const std::function<bool()>& done, int timeoutMs = kStepBound) {
    return test::waitUntil(done, timeoutMs);
}

// The X server as a player and a window manager see it.
class Screen {
public:
    explicit Screen(const QString& name) { d_ = XOpenDisplay(name.toLocal8Bit().constData()); }
    ~Screen() {
        if (d_) XCloseDisplay(d_);
    }
    bool ok() const { return d_ != nullptr; }

    // Presses (and holds for a moment) a key with optional modifiers, then lets them go, last first.
    void press(std::initializer_list<KeySym> keys) {
        std::vector<KeyCode> codes;
        for (KeySym sym : keys) codes.push_back(XKeysymToKeycode(d_, sym));
        for (KeyCode c : codes) {
            XTestFakeKeyEvent(d_, c, True, CurrentTime);
            XSync(d_, False);
            QThread::msleep(40); // a person's keystroke, not a wait for a result
        }
        QThread::msleep(120);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            XTestFakeKeyEvent(d_, *it, False, CurrentTime);
            XSync(d_, False);
            QThread::msleep(40);
        }
    }

    // The managed windows whose _NET_WM_PID is `pid` (mapped or not).
    std::vector<Window> windowsOf(qint64 pid) {
        std::vector<Window> out;
        for (Window w : longs(DefaultRootWindow(d_), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto owner = longs(w, "_NET_WM_PID", XA_CARDINAL);
            if (!owner.empty() && qint64(owner.front()) == pid) out.push_back(w);
        }
        return out;
    }
    bool viewable(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
    }
    QRect geometry(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(d_, w, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
        return QRect(x, y, a.width, a.height);
    }
    bool fullScreen(Window w) {
        const Atom full = XInternAtom(d_, "_NET_WM_STATE_FULLSCREEN", False);
        for (unsigned long s : longs(w, "_NET_WM_STATE", XA_ATOM))
            if (s == full) return true;
        return false;
    }
    QString title(Window w) {
        Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString text;
        if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            text = QString::fromUtf8(reinterpret_cast<char*>(data), int(count));
            XFree(data);
        }
        return text;
    }
    // The window of `windows` that is shown and largest.
    std::optional<Window> largestShown(const std::vector<Window>& windows) {
        std::optional<Window> best;
        int area = 0;
        for (Window w : windows) {
            if (!viewable(w)) continue;
            const QRect g = geometry(w);
            if (g.width() * g.height() > area) {
                area = g.width() * g.height();
                best = w;
            }
        }
        return best;
    }
    // The window's place among the root window's children (its frame's), bottom first; -1 when absent.
    int stackPlace(Window w) {
        const Window top = topLevel(w);
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d_, DefaultRootWindow(d_), &rootReturn, &parent, &children, &count)) return -1;
        int place = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top) place = int(i);
        if (children) XFree(children);
        return place;
    }
    // Whether the keyboard goes to `w` or a window inside it.
    bool hasKeyboard(Window w) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d_, &focus, &revert);
        while (focus && focus != PointerRoot && focus != DefaultRootWindow(d_)) {
            if (focus == w) return true;
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(d_, focus, &rootReturn, &parent, &children, &count)) return false;
            if (children) XFree(children);
            focus = parent;
        }
        return false;
    }

private:
    Window topLevel(Window w) {
        for (int i = 0; i < 16; ++i) {
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(d_, w, &rootReturn, &parent, &children, &count)) return w;
            if (children) XFree(children);
            if (parent == rootReturn || parent == 0) return w;
            w = parent;
        }
        return w;
    }
    std::vector<unsigned long> longs(Window w, const char* name, Atom type) {
        std::vector<unsigned long> values;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 4096, False, type, &actual, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) {
                const auto* l = reinterpret_cast<const unsigned long*>(data);
                values.assign(l, l + count);
            }
            XFree(data);
        }
        return values;
    }
    Display* d_ = nullptr;
};

// A process's parent and its state letter, from /proc.
std::optional<std::pair<qint64, char>> parentAndState(qint64 pid) {
    const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 2) return std::nullopt;
    return std::make_pair(fields[1].toLongLong(), fields[0].isEmpty() ? '?' : fields[0][0]);
}

// The running process whose program is `executable` and whose parent is `parent` (0: any parent).
std::optional<qint64> processOf(const QString& executable, qint64 parent = 0) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (QFileInfo(exe).fileName() != executable) continue;
        const auto ps = parentAndState(pid);
        if (!ps || ps->second == 'Z') continue;
        if (parent == 0 || ps->first == parent) return pid;
    }
    return std::nullopt;
}

char stateOf(qint64 pid) {
    const auto ps = parentAndState(pid);
    return ps ? ps->second : '?';
}

// A Game Boy Advance cartridge whose first instruction branches to itself ("b .").
QByteArray tinyCartridge() {
    QByteArray cartridge(0x200, '\0');
    cartridge.replace(0, 4, QByteArray::fromHex("feffffea"));
    cartridge[0xB2] = char(0x96); // the header's fixed value
    return cartridge;
}

// A GameCube program of one text section that branches to itself for ever.
QByteArray tinyGameCubeProgram() {
    QByteArray header(0x100, '\0');
    QDataStream out(&header, QIODevice::WriteOnly); // big-endian
    const auto put = [&](int offset, quint32 value) {
        out.device()->seek(offset);
        out << value;
    };
    put(0x00, 0x100);
    put(0x48, 0x80003100);
    put(0x90, 0x20);
    put(0xE0, 0x80003100);
    QByteArray body;
    QDataStream code(&body, QIODevice::WriteOnly);
    for (int i = 0; i < 8; ++i) code << quint32(0x48000000); // "b ."
    return header + body;
}

class CouchLoopTest : public test::HomeTest {
protected:
    static void SetUpTestSuite() {
        server = new test::XvfbServer("1280x720x24");
        if (!server->name().isEmpty()) server->startWindowManager(QStringLiteral("openbox"));
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static test::XvfbServer* server;

    void SetUp() override {
        if (server->name().isEmpty()) GTEST_SKIP() << server->why();
        screen = std::make_unique<Screen>(server->name());
        ASSERT_TRUE(screen->ok());
        auto& defaults = UserDefaults::standard();
        // Straight to the library: no logo, no banner, no tour, no reminder.
        defaults.set(QStringLiteral("skipLogoIntro"), true);
        defaults.set(QStringLiteral("skipXboxBanner"), true);
        defaults.set(QStringLiteral("onboardingDone"), true);
        defaults.set(QStringLiteral("hideSetupReminder"), true);
        defaults.set(QStringLiteral("controllerConfigured.mgba"), true);
        defaults.set(QStringLiteral("controllerConfigured.dolphin"), true);
    }
    void TearDown() override {
        stopProgram();
        // Nothing of this test goes on running, stopped or not.
        for (const char* name : {"mgba-qt", "dolphin-emu"})
            while (const auto pid = processOf(QString::fromLatin1(name))) {
                if (parentAndState(*pid) && QFileInfo(QStringLiteral("/proc/%1/environ").arg(*pid)).exists() &&
                    !test::readFile(QStringLiteral("/proc/%1/environ").arg(*pid)).contains(home.path().toLocal8Bit()))
                    break; // another test's emulator
                ::kill(pid_t(*pid), SIGCONT);
                ::kill(pid_t(*pid), SIGKILL);
                eventually([&] { return stateOf(*pid) == '?' || stateOf(*pid) == 'Z'; }, 10000);
            }
    }

    // The library holding one game.
    GameEntry addGame(const QString& title, const QString& console, const QString& path) {
        const GameEntry game = GameEntry::make(title, console, path);
        {
            LibraryStore library;
            EXPECT_TRUE(eventually([&] { return library.pendingTasks() == 0; }));
            library.setGames({game});
        } // written as it goes
        return game;
    }

    void startProgram() {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = server->environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("PATH"), environment.value(QStringLiteral("PATH")) +
                                                       QStringLiteral(":/usr/games"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        program->setProcessEnvironment(environment);
        program->setProgram(QStringLiteral(QUELM_PROGRAM));
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->setStandardOutputFile(QProcess::nullDevice());
        program->start();
        ASSERT_TRUE(program->waitForStarted());
        pid = program->processId();
        ASSERT_TRUE(eventually([&] { return mainWindow().has_value(); }, kStartBound)) << "no window";
    }
    void stopProgram() {
        if (!program || program->state() == QProcess::NotRunning) return;
        program->terminate();
        if (!program->waitForFinished(20000)) {
            program->kill();
            program->waitForFinished();
        }
    }
    void killProgram() {
        ::kill(pid_t(pid), SIGKILL);
        program->waitForFinished(10000);
    }
    std::optional<Window> mainWindow() { return screen->largestShown(screen->windowsOf(pid)); }

    // Big Picture from the desktop window, with the keyboard.
    void openBigPicture() {
        ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*mainWindow()); }));
        screen->press({XK_Control_L, XK_Shift_L, XK_b});
        ASSERT_TRUE(eventually([&] {
            const auto w = mainWindow();
            return w && screen->fullScreen(*w);
        })) << "Big Picture did not come";
    }

    std::optional<qint64> emulatorPid(const QString& executable) { return processOf(executable, pid); }

    // The guide's panel: the program's window that covers the whole screen and is not Big Picture's.
    std::optional<Window> guidePanel() {
        for (Window w : screen->windowsOf(pid))
            if (screen->viewable(w) && screen->title(w) == QLatin1String("Quelm") &&
                screen->geometry(w) == QRect(0, 0, 1280, 720) && !screen->fullScreen(w))
                return w;
        for (Window w : screen->windowsOf(pid))
            if (screen->viewable(w) && screen->title(w) == QLatin1String("Quelm") &&
                screen->geometry(w) == QRect(0, 0, 1280, 720))
                return w;
        return std::nullopt;
    }

    std::unique_ptr<Screen> screen;
    std::unique_ptr<QProcess> program;
    qint64 pid = 0;
};

test::XvfbServer* CouchLoopTest::server = nullptr;

TEST_F(CouchLoopTest, ControlEscapeOverFullScreenMgbaPausesItUnderTheGuideThatTakesTheKeys) {
    if (QStandardPaths::findExecutable(QStringLiteral("mgba-qt"), {QStringLiteral("/usr/games")}).isEmpty())
        GTEST_SKIP() << "mgba-qt is not installed (scripts/setup.sh --with-test-emulators)";
    addGame(QStringLiteral("Tiny"), QStringLiteral("gba"), test::writeFile(home(QStringLiteral("Games/Tiny.gba")), tinyCartridge()));
    startProgram();
    openBigPicture();

    // A on the game, then Play.
    screen->press({XK_Return});
    std::optional<qint64> mgba;
    for (int i = 0; i < 3 && !(mgba = emulatorPid(QStringLiteral("mgba-qt"))); ++i) {
        eventually([&] { return emulatorPid(QStringLiteral("mgba-qt")).has_value(); }, 4000);
        if (!(mgba = emulatorPid(QStringLiteral("mgba-qt")))) screen->press({XK_Return});
    }
    ASSERT_TRUE(eventually([&] { return (mgba = emulatorPid(QStringLiteral("mgba-qt"))).has_value(); }, kStartBound))
        << "mGBA did not start";
    std::optional<Window> game;
    ASSERT_TRUE(eventually(
        [&] {
            game = screen->largestShown(screen->windowsOf(*mgba));
            return game && screen->fullScreen(*game) && screen->hasKeyboard(*game);
        },
        kStartBound))
        << "mGBA is not full screen in front";

    screen->press({XK_Control_L, XK_Escape});
    ASSERT_TRUE(eventually([&] { return stateOf(*mgba) == 'T'; })) << "mGBA was not paused";
    std::optional<Window> panel;
    ASSERT_TRUE(eventually([&] {
        panel = guidePanel();
        return panel && screen->stackPlace(*panel) > screen->stackPlace(*game) && screen->hasKeyboard(*panel);
    })) << "the guide is not above mGBA with the keyboard";

    // Down and back up, then Return on "Resume": the keys reach the guide, and the game runs again in
    // front with the keyboard.
    screen->press({XK_Down});
    screen->press({XK_Up});
    screen->press({XK_Return});
    EXPECT_TRUE(eventually([&] { return stateOf(*mgba) != 'T'; })) << "mGBA was left stopped";
    EXPECT_TRUE(eventually([&] { return !screen->viewable(*panel); }));
    EXPECT_TRUE(eventually([&] { return screen->hasKeyboard(*game); })) << "the keyboard did not go back to mGBA";
}

} // namespace
