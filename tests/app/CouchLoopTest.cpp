// The couch loop end to end: the real program in Big Picture on a private Xvfb of 1280 x 720 with
// openbox, driven by the keyboard alone (XTest), starting Debian's real mGBA and Dolphin (skipped with a
// message when they are missing: scripts/setup.sh --with-test-emulators installs them). What is checked
// is what a player sees: the emulator stopped and the guide's panel above its full-screen window with
// the keyboard, keys that Dolphin never sees, Big Picture answering keys after the launch choice, and a
// game left running by a killed front end taken back and counted, an emulator's question at its start
// above its full-screen window with the keys, and a game an emulator cannot load left unplayed.
#include "emulators/Emulators.h"
#include "library/GameEntry.h"
#include "library/LibraryFile.h"
#include "library/LibraryStore.h"
#include "library/RunningGamesRecord.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
    explicit Screen(const QString& name) {
        // The program's windows go when it is killed, between a listing and a look at them: such an error
        // is an answer ("absent"), not a reason to end the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        d_ = XOpenDisplay(name.toLocal8Bit().constData());
    }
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
    // What the screen shows (within `area` when one is given).
    QImage grab(QRect area = {}) {
        const Window root = DefaultRootWindow(d_);
        XWindowAttributes a{};
        XGetWindowAttributes(d_, root, &a);
        area = area.isNull() ? QRect(0, 0, a.width, a.height) : area.intersected(QRect(0, 0, a.width, a.height));
        if (area.isEmpty()) return {};
        XImage* image = XGetImage(d_, root, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                                  AllPlanes, ZPixmap);
        if (!image) return {};
        QImage picture(area.width(), area.height(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) picture.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return picture;
    }
    // Whether `w` is on screen with the keyboard, has drawn something (not one flat colour) and has stayed
    // so, unchanged, for a moment: what a person sees before they answer a box.
    bool readyToRead(Window w, int steadyMs = 500) {
        QImage last;
        QElapsedTimer since;
        since.start();
        return eventually(
            [&] {
                const QImage now = viewable(w) && hasKeyboard(w) ? grab(geometry(w)) : QImage();
                bool drawn = false;
                for (int y = 0; y < now.height() && !drawn; ++y)
                    for (int x = 0; x < now.width() && !drawn; ++x) drawn = now.pixel(x, y) != now.pixel(0, 0);
                if (!drawn || now != last) {
                    last = now;
                    since.restart();
                    return false;
                }
                return since.elapsed() >= steadyMs;
            },
            kStartBound);
    }
    // What the screen shows once it has stopped moving (the fades and slides are over).
    QImage still() {
        QImage last = grab();
        QElapsedTimer since;
        since.start();
        eventually([&] {
            const QImage now = grab();
            if (now != last) {
                last = now;
                since.restart();
            }
            return since.elapsed() >= 600;
        });
        return last;
    }
    // What the screen shows once it has changed from `before` and stopped moving again: on a loaded
    // machine a key may take longer to answer than the screen takes to stay still a moment, so a still
    // screen alone does not say that the key has been answered.
    QImage changedFrom(const QImage& before) {
        eventually([&] { return grab() != before; });
        return still();
    }
    // What the screen shows, into the tests' output folder (for a person to look at).
    void save(const QString& name) { grab().save(test::outputDir() + QStringLiteral("/couch-%1.png").arg(name)); }
    // Asks the window manager to make `w` the active window, as a click on it would.
    void activate(Window w) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a direct user action
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(d_, False);
    }
    // Waits until the window manager has handled what was sent to it before: it handles its requests in
    // turn, and answers one for a new window's frame extents by setting them on that window.
    bool managerCaughtUp() {
        const Window probe = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = probe;
        event.xclient.message_type = XInternAtom(d_, "_NET_REQUEST_FRAME_EXTENTS", False);
        event.xclient.format = 32;
        XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(d_, False);
        const bool answered =
            eventually([&] { return !longs(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }, 5000);
        XDestroyWindow(d_, probe);
        XSync(d_, False);
        return answered;
    }
    // Asks the window manager to close `w`, as a taskbar's close does (_NET_CLOSE_WINDOW).
    void close(Window w) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d_, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // a direct user action
        XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(d_, False);
    }
    // Where the keys go now, for a failure's message: the focus window, the active window, and whether
    // another client holds the whole keyboard (an active grab sends every key to it whatever the focus).
    std::string keyboardState() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d_, &focus, &revert);
        const auto active = longs(DefaultRootWindow(d_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        const int grab = XGrabKeyboard(d_, DefaultRootWindow(d_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grab == GrabSuccess) XUngrabKeyboard(d_, CurrentTime);
        XSync(d_, False);
        char text[160];
        std::snprintf(text, sizeof text, "focus 0x%lx, active 0x%lx, keyboard %s, keys down:", focus,
                      active.empty() ? 0ul : active.front(),
                      grab == GrabSuccess      ? "free"
                      : grab == AlreadyGrabbed ? "grabbed by a client"
                                               : "not grabbable");
        std::string out = text;
        char keys[32] = {};
        XQueryKeymap(d_, keys);
        for (int code = 0; code < 256; ++code)
            if (keys[code / 8] & (1 << (code % 8))) {
                const char* name = XKeysymToString(XkbKeycodeToKeysym(d_, KeyCode(code), 0, 0));
                out += ' ';
                out += name ? name : std::to_string(code);
            }
        return out;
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
            library.save();
            library.flush();
        }
        EXPECT_TRUE(test::readFile(libraryFilePath()).contains(title.toUtf8())) << libraryFilePath().toStdString();
        return game;
    }

    void startProgram() {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = server->environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("PATH"), (programsFirst.isEmpty() ? QString() : programsFirst + u':') +
                                                       environment.value(QStringLiteral("PATH")) +
                                                       QStringLiteral(":/usr/games"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        program->setProcessEnvironment(environment);
        program->setProgram(test::quelmProgram());
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->setStandardOutputFile(QProcess::nullDevice());
        program->start();
        ASSERT_TRUE(program->waitForStarted());
        pid = program->processId();
        ASSERT_TRUE(eventually([&] { return mainWindow().has_value(); }, kStartBound)) << "no window";
    }
    void stopProgram() {
        if (!program) return;
        if (program->state() != QProcess::NotRunning) {
            program->terminate();
            if (!program->waitForFinished(20000)) {
                program->kill();
                program->waitForFinished();
            }
        }
        EXPECT_EQ(test::badEnd(*program).toStdString(), "");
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

    // Debian's emulator program where the program finds it (this process does not look in /usr/games);
    // empty when it is not installed.
    static QString emulatorProgram(const char* executable) {
        return QStandardPaths::findExecutable(QString::fromLatin1(executable), {QStringLiteral("/usr/games")});
    }
    // Why a test of `executable` cannot run here, if it cannot.
    static std::optional<std::string> missing(const char* executable) {
        if (!emulatorProgram(executable).isEmpty()) return std::nullopt;
        return std::string(executable) + " is not installed (scripts/setup.sh --with-test-emulators)";
    }

    // Dolphin's settings where the program finds them for the Debian package (under ~/.config): no video
    // and no sound; `asked`: it has asked about statistics already (no first-start question);
    // `confirmStop`: it asks before it stops. Its hot keys are its defaults (a file of hot keys would leave
    // every key it does not name without one): Escape stops, Alt+Return turns full screen on and off,
    // Shift+F1 saves the state the guide asks for.
    void configureDolphin(bool asked, bool confirmStop) {
        const EmulatorDescriptor* dolphin = Emulators::find(QStringLiteral("dolphin"));
        ASSERT_TRUE(dolphin);
        const EmulatorInstall install = EmulatorInstall::fromPath(emulatorProgram("dolphin-emu"));
        test::writeFile(dolphin->pathInFolder(QStringLiteral("Config/Dolphin.ini"), install),
                        QByteArray(asked ? "[Analytics]\nPermissionAsked = True\nEnabled = False\n" : "") +
                            "[Core]\nGFXBackend = Null\n[DSP]\nBackend = No Audio Output\n[Interface]\nConfirmStop = " +
                            (confirmStop ? "True" : "False") + "\n");
    }

    // Dolphin as the program starts it, with a state folder on a disk that stalls: while the file `gate` is
    // there, its renames of temporary files whose path holds `part` wait (support/HeldRenames.cpp).
    void slowStateFolder(const QString& part, const QString& gate) {
        programsFirst = home(QStringLiteral("held-programs"));
        const QString dolphin = test::writeFile(
            programsFirst + QStringLiteral("/dolphin-emu"),
            QStringLiteral("#!/bin/sh\nexport LD_PRELOAD='%1' QUELM_HELD_RENAMES_IN='%2' QUELM_HELD_RENAMES_GATE='%3'\n"
                           "exec '%4' \"$@\"\n")
                .arg(test::heldRenamesLibrary(), part, gate, emulatorProgram("dolphin-emu"))
                .toUtf8());
        ASSERT_TRUE(QFile::setPermissions(dolphin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Tiny, the library's one game: a cartridge that loops for mGBA ("gba"), a program that loops for
    // Dolphin ("gc").
    GameEntry addTiny(const QString& console) {
        const bool gameCube = console == QLatin1String("gc");
        return addGame(QStringLiteral("Tiny"), console,
                       gameCube ? test::writeFile(home(QStringLiteral("Games/Tiny.dol")), tinyGameCubeProgram())
                                : test::writeFile(home(QStringLiteral("Games/Tiny.gba")), tinyCartridge()));
    }

    // The emulator's process and its game window.
    struct Playing {
        qint64 emulator = 0;
        Window game = 0;
    };
    // The program started in Big Picture, and Play on its game: the emulator runs, its game window has
    // the keyboard (Dolphin's also full screen).
    void startPlaying(const char* executable, Playing& out) {
        startProgram();
        openBigPicture();
        const std::optional<qint64> emulator = play(QString::fromLatin1(executable));
        ASSERT_TRUE(emulator) << executable << " did not start";
        const std::optional<Window> game = gameWindow(*emulator);
        ASSERT_TRUE(game);
        if (std::string_view(executable) == "dolphin-emu")
            ASSERT_TRUE(dolphinFullScreenInFront(*game)) << "Dolphin is not full screen in front";
        else
            ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*game); }, kStartBound));
        out = {*emulator, *game};
    }
    // Tiny in the library (see addTiny), and its play started (see startPlaying).
    void playTiny(const QString& console, Playing& out) {
        addTiny(console);
        startPlaying(console == QLatin1String("gc") ? "dolphin-emu" : "mgba-qt", out);
    }

    // A on the selected game, then A on Play, until the emulator runs; its process.
    std::optional<qint64> play(const QString& executable) {
        std::optional<qint64> started;
        for (int i = 0; i < 4 && !started; ++i) {
            screen->press({XK_Return});
            eventually([&] { return (started = emulatorPid(executable)).has_value(); }, 6000);
        }
        if (!started) eventually([&] { return (started = emulatorPid(executable)).has_value(); }, kStartBound);
        if (!started) screen->save(QStringLiteral("no-%1").arg(executable));
        return started;
    }

    // The emulator's largest window, once it is shown.
    std::optional<Window> gameWindow(qint64 emulator) {
        std::optional<Window> window;
        eventually([&] { return (window = screen->largestShown(screen->windowsOf(emulator))).has_value(); },
                   kStartBound);
        return window;
    }

    // Dolphin's game window full screen with the keyboard. Dolphin is started full screen and gets
    // there by itself, a moment after its window takes the keyboard: a player's Alt+Return then would
    // turn full screen off again, so the key is pressed only when it has not got there after a while.
    bool dolphinFullScreenInFront(Window game) {
        const auto inFront = [&] { return screen->fullScreen(game) && screen->hasKeyboard(game); };
        if (!eventually([&] { return screen->hasKeyboard(game); }, kStartBound)) return false;
        if (eventually(inFront)) return true;
        screen->press({XK_Alt_L, XK_Return});
        if (eventually(inFront)) return true;
        screen->save(QStringLiteral("dolphin-not-full-screen"));
        keepPlacementLog(QStringLiteral("dolphin-not-full-screen"));
        return false;
    }

    // The guide's own account of where it put its windows, kept beside the screenshots of a failure.
    void keepPlacementLog(const QString& name) {
        QFile::copy(home(QStringLiteral("Library/Logs/Quelm-placement.log")),
                    test::outputDir() + QStringLiteral("/couch-%1-placement.log").arg(name));
    }

    // Control+Escape over the running game: it stops, and the guide's panel comes above its window with
    // the keyboard; answers the panel.
    std::optional<Window> openGuide(qint64 emulator, Window game) {
        // The program's windows on screen before: its own window may cover the screen too (a desktop
        // window the size of the screen), and is no panel.
        std::vector<Window> shownBefore;
        for (Window w : screen->windowsOf(pid))
            if (screen->viewable(w)) shownBefore.push_back(w);
        screen->press({XK_Control_L, XK_Escape});
        const bool paused = eventually([&] { return stateOf(emulator) == 'T'; });
        EXPECT_TRUE(paused) << "the game was not paused";
        if (!paused) keepPlacementLog(QStringLiteral("not-paused"));
        std::optional<Window> panel;
        const bool above = eventually([&] {
            panel = guidePanel(shownBefore);
            return panel && screen->stackPlace(*panel) > screen->stackPlace(game) && screen->hasKeyboard(*panel);
        });
        EXPECT_TRUE(above) << "the guide is not above the game with the keyboard";
        if (!above) screen->save(QStringLiteral("no-guide"));
        return above ? panel : std::nullopt;
    }

    // Down and back up, then Return on "Resume": the keys reach the guide, and the game runs again in
    // front with the keyboard.
    void resumeFromGuide(qint64 emulator, Window game, Window panel) {
        screen->press({XK_Down});
        screen->press({XK_Up});
        screen->press({XK_Return});
        EXPECT_TRUE(eventually([&] { return stateOf(emulator) != 'T'; })) << "the game was left stopped";
        EXPECT_TRUE(eventually([&] { return !screen->viewable(panel); })) << "the guide stayed";
        EXPECT_TRUE(eventually([&] { return screen->hasKeyboard(game); })) << "the keyboard did not go back";
    }

    // The guide's panel: the program's window that covers the whole screen and is not Big Picture's
    // nor any other shown before the guide was asked for.
    std::optional<Window> guidePanel(const std::vector<Window>& shownBefore) {
        std::vector<Window> candidates;
        for (Window w : screen->windowsOf(pid))
            if (std::find(shownBefore.begin(), shownBefore.end(), w) == shownBefore.end() && screen->viewable(w) &&
                screen->title(w) == QLatin1String("Quelm") && screen->geometry(w) == QRect(0, 0, 1280, 720))
                candidates.push_back(w);
        for (Window w : candidates)
            if (!screen->fullScreen(w)) return w;
        if (!candidates.empty()) return candidates.front();
        return std::nullopt;
    }

    std::unique_ptr<Screen> screen;
    std::unique_ptr<QProcess> program;
    qint64 pid = 0;
    QString programsFirst; // a folder of programs the program finds before the system's
};

test::XvfbServer* CouchLoopTest::server = nullptr;

TEST_F(CouchLoopTest, ControlEscapeOverFullScreenMgbaPausesItUnderTheGuideThatTakesTheKeys) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(playTiny(QStringLiteral("gba"), playing));
    const std::optional<qint64> mgba = playing.emulator;
    const std::optional<Window> game = playing.game;
    ASSERT_TRUE(eventually([&] { return screen->fullScreen(*game) && screen->hasKeyboard(*game); }, kStartBound))
        << "mGBA is not full screen in front";

    const std::optional<Window> panel = openGuide(*mgba, *game);
    ASSERT_TRUE(panel);
    resumeFromGuide(*mgba, *game, *panel);
}

TEST_F(CouchLoopTest, DolphinNeverSeesTheHotKeyAndOpensNoWindowOfItsOwnInReply) {
    if (const auto why = missing("dolphin-emu")) GTEST_SKIP() << *why;
    const EmulatorDescriptor* dolphin = Emulators::find(QStringLiteral("dolphin"));
    ASSERT_TRUE(dolphin);
    const EmulatorInstall install = EmulatorInstall::fromPath(emulatorProgram("dolphin-emu"));
    // No first-start question; it asks before it stops (Alt+Return is the mark that it has read the keys
    // typed before).
    ASSERT_NO_FATAL_FAILURE(configureDolphin(true, true));
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(playTiny(QStringLiteral("gc"), playing));
    const std::optional<qint64> emulator = playing.emulator;
    const std::optional<Window> game = playing.game;
    const std::vector<Window> before = screen->windowsOf(*emulator);

    const std::optional<Window> panel = openGuide(*emulator, *game);
    ASSERT_TRUE(panel);
    resumeFromGuide(*emulator, *game, *panel);

    // Alt+Return leaves full screen once Dolphin has read the keys typed before it: by then a leaked
    // Escape would have asked whether to stop.
    screen->press({XK_Alt_L, XK_Return});
    const bool readKeys = eventually([&] { return !screen->fullScreen(*game); }, kStartBound);
    if (!readKeys) screen->save(QStringLiteral("dolphin-after-guide"));
    EXPECT_TRUE(readKeys) << "Dolphin read no keys";
    std::vector<QString> opened;
    for (Window w : screen->windowsOf(*emulator))
        if (std::find(before.begin(), before.end(), w) == before.end() && screen->viewable(w))
            opened.push_back(screen->title(w));
    EXPECT_TRUE(opened.empty()) << "Dolphin opened " << opened.front().toStdString();

    // "Save state" in the guide: Dolphin, back in front, writes its state file.
    const QString states = dolphin->pathInFolder(dolphin->stateFolder, install);
    ASSERT_TRUE(states.startsWith(home(QStringLiteral(".local/share/dolphin-emu")))) << states.toStdString();
    const auto stateFiles = [&] { return QDir(states).entryList(QDir::Files); };
    const QStringList before2 = stateFiles();
    const std::optional<Window> again = openGuide(*emulator, *game);
    ASSERT_TRUE(again);
    screen->press({XK_Down});
    screen->press({XK_Return});
    const bool saved = eventually([&] { return stateFiles().size() > before2.size(); }, kStartBound);
    if (!saved) screen->save(QStringLiteral("dolphin-no-state"));
    EXPECT_TRUE(saved) << "Dolphin made no save state in " << states.toStdString();
    EXPECT_TRUE(eventually([&] { return stateOf(*emulator) != 'T'; }));
}

// Dolphin on a fresh configuration asks at its first start whether it may report statistics, in a box
// typed as an ordinary window that names no owner, while its game window is full screen. The box comes
// above that window with the keyboard (no accessibility bus here: the window list alone tells it), keeps
// it when Dolphin brings its game window forward, and Return answers it: the game goes on in front,
// full screen with the keyboard.
TEST_F(CouchLoopTest, DolphinsFirstStartQuestionComesAboveItsFullScreenGameAndReturnAnswersIt) {
    if (const auto why = missing("dolphin-emu")) GTEST_SKIP() << *why;
    // Nothing said of statistics yet: the question comes.
    ASSERT_NO_FATAL_FAILURE(configureDolphin(false, false));
    addTiny(QStringLiteral("gc"));
    startProgram();
    openBigPicture();

    const std::optional<qint64> emulator = play(QStringLiteral("dolphin-emu"));
    ASSERT_TRUE(emulator) << "Dolphin did not start";
    std::optional<Window> question;
    ASSERT_TRUE(eventually(
        [&] {
            for (Window w : screen->windowsOf(*emulator))
                if (screen->viewable(w) && screen->title(w) == QLatin1String("Allow Usage Statistics Reporting"))
                    question = w;
            return question.has_value();
        },
        kStartBound))
        << "Dolphin asked nothing";
    const std::optional<Window> game = gameWindow(*emulator);
    ASSERT_TRUE(game);
    ASSERT_NE(*game, *question);
    ASSERT_TRUE(eventually([&] { return screen->fullScreen(*game); }, kStartBound)) << "Dolphin is not full screen";
    const bool above = eventually(
        [&] { return screen->stackPlace(*question) > screen->stackPlace(*game) && screen->hasKeyboard(*question); });
    if (!above) {
        screen->save(QStringLiteral("dolphin-question-under"));
        keepPlacementLog(QStringLiteral("dolphin-question-under"));
    }
    ASSERT_TRUE(above) << "the question is not above Dolphin's full-screen window with the keyboard";

    // Dolphin brings its game window forward as the game comes up, with the question still open: the
    // question keeps the keyboard, so the player's Return still answers it.
    screen->activate(*game);
    ASSERT_TRUE(screen->managerCaughtUp()) << "the window manager does not answer";
    // The player reads the question before answering it: it is drawn, has the keyboard, and stays so.
    ASSERT_TRUE(screen->readyToRead(*question))
        << "the question lost the keyboard to Dolphin's game window: " << screen->keyboardState();
    const std::string beforePress = screen->keyboardState();
    screen->press({XK_Return});
    const bool answered = eventually([&] { return !screen->viewable(*question); });
    if (!answered) {
        screen->save(QStringLiteral("dolphin-question-unanswered"));
        keepPlacementLog(QStringLiteral("dolphin-question-unanswered"));
        const std::string after = screen->keyboardState();
        screen->press({XK_Return});
        const bool second = eventually([&] { return !screen->viewable(*question); }, 5000);
        ADD_FAILURE() << "question 0x" << std::hex << *question << " game 0x" << *game << std::dec
                      << "; before the press: " << beforePress << "; after: " << after << "; a second Return "
                      << (second ? "answered it" : "did not answer it either");
    }
    EXPECT_TRUE(answered) << "Return did not answer it (the keyboard "
                          << (screen->hasKeyboard(*question) ? "is" : "is not") << " on it)";
    const bool playing = eventually([&] { return screen->fullScreen(*game) && screen->hasKeyboard(*game); });
    if (!playing) screen->save(QStringLiteral("dolphin-after-question"));
    EXPECT_TRUE(playing) << "the game is not in front with the keyboard after the answer";
    // The game runs in it (its title lists the game's core and renderer), and only now is it played.
    EXPECT_TRUE(eventually([&] { return screen->title(*game).contains(QLatin1String(" | ")); }, kStartBound))
        << screen->title(*game).toStdString();
    EXPECT_TRUE(eventually([&] { return test::readFile(libraryFilePath()).contains("lastPlayed"); }))
        << "the game was not recorded as played";
    stopProgram();
    LibraryStore library;
    ASSERT_TRUE(eventually([&] { return library.pendingTasks() == 0; }));
    ASSERT_EQ(library.games().size(), 1);
    EXPECT_TRUE(library.games().first().lastPlayed);
    EXPECT_EQ(library.games().first().status, GameStatus::playing);
}

// A cartridge mGBA cannot load: mGBA says so in its own box, and once the player has answered it with
// Return, mGBA (left on its own screen) is ended, the game's record is as it was (never played, no
// status, no session) and the program says why the game did not start.
TEST_F(CouchLoopTest, ACartridgeMgbaCannotLoadLeavesTheRecordAndSaysTheGameCouldNotStart) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    const GameEntry broken = addGame(QStringLiteral("Broken"), QStringLiteral("gba"),
                                     test::writeFile(home(QStringLiteral("Games/Broken.gba")),
                                                     QByteArray("this is no cartridge at all ").repeated(3)));
    startProgram();
    openBigPicture();
    const std::optional<qint64> mgba = play(QStringLiteral("mgba-qt"));
    ASSERT_TRUE(mgba) << "mGBA did not start";
    std::optional<Window> report;
    ASSERT_TRUE(eventually(
        [&] {
            for (Window w : screen->windowsOf(*mgba))
                if (screen->viewable(w) && screen->title(w) == QLatin1String("An error occurred")) report = w;
            return report.has_value() && screen->hasKeyboard(*report);
        },
        kStartBound))
        << "mGBA's box did not come with the keyboard";
    // The program has seen it (as a player would take a moment to read it).
    const QString log = home(QStringLiteral("Library/Logs/Quelm-placement.log"));
    ASSERT_TRUE(eventually([&] { return test::readFile(log).contains("asks a question: handed over"); }))
        << "the program did not see mGBA's box";
    // mGBA's window coming forward meanwhile leaves the keyboard with its box.
    if (const std::optional<Window> main = gameWindow(*mgba); main && *main != *report) screen->activate(*main);
    ASSERT_TRUE(screen->managerCaughtUp()) << "the window manager does not answer";
    // The player reads the box before answering it: it is drawn, has the keyboard, and stays so.
    ASSERT_TRUE(screen->readyToRead(*report))
        << "mGBA's box lost the keyboard to its window: " << screen->keyboardState();
    const std::string beforePress = screen->keyboardState();
    screen->press({XK_Return});
    const bool ended = eventually([&] { return stateOf(*mgba) == '?' || stateOf(*mgba) == 'Z'; });
    if (!ended) {
        screen->save(QStringLiteral("mgba-left-running"));
        keepPlacementLog(QStringLiteral("mgba-left-running"));
        const std::string after = screen->keyboardState();
        const bool boxShown = screen->viewable(*report);
        screen->press({XK_Return});
        const bool second = eventually([&] { return stateOf(*mgba) == '?' || stateOf(*mgba) == 'Z'; }, 5000);
        ADD_FAILURE() << "box 0x" << std::hex << *report << std::dec << (boxShown ? " still shown" : " gone")
                      << "; before the press: " << beforePress << "; after: " << after << "; a second Return "
                      << (second ? "ended it" : "did not end it either");
    }
    ASSERT_TRUE(ended) << "mGBA was left on its own screen";
    // Big Picture is back with the keyboard, saying why.
    ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*mainWindow()); })) << "the program did not come back";
    screen->still();
    screen->save(QStringLiteral("mgba-could-not-start"));
    EXPECT_TRUE(
        test::readFile(home(QStringLiteral("Library/Logs/Quelm-placement.log"))).contains("could not load the game"));
    stopProgram();
    LibraryStore library;
    ASSERT_TRUE(eventually([&] { return library.pendingTasks() == 0; }));
    const std::optional<GameEntry> after = library.game(broken.id);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->lastPlayed) << "a game that never started was recorded as played";
    EXPECT_FALSE(after->status);
    EXPECT_FALSE(after->sessionCount);
    EXPECT_FALSE(after->playSeconds);
}

// Escape that closes the guide (B) is still down when the game would run again: Dolphin, which reads
// the keyboard's state itself and stops on Escape (asking first), would take it as its own. The game runs
// again only once the key is up: twenty times over, Dolphin asks nothing and stays full screen.
TEST_F(CouchLoopTest, TheKeyThatClosesTheGuideNeverReachesDolphin) {
    if (const auto why = missing("dolphin-emu")) GTEST_SKIP() << *why;
    ASSERT_NO_FATAL_FAILURE(configureDolphin(true, true));
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(playTiny(QStringLiteral("gc"), playing));
    const std::optional<qint64> emulator = playing.emulator;
    const std::optional<Window> game = playing.game;
    const std::vector<Window> before = screen->windowsOf(*emulator);
    const auto opened = [&] {
        std::vector<QString> titles;
        for (Window w : screen->windowsOf(*emulator))
            if (std::find(before.begin(), before.end(), w) == before.end() && screen->viewable(w))
                titles.push_back(screen->title(w));
        return titles;
    };

    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        const std::optional<Window> panel = openGuide(*emulator, *game);
        ASSERT_TRUE(panel);
        screen->press({XK_Escape});
        ASSERT_TRUE(eventually([&] { return stateOf(*emulator) != 'T'; })) << "the game was left stopped";
        ASSERT_TRUE(eventually([&] { return !screen->viewable(*panel) && screen->hasKeyboard(*game); }))
            << "the game did not come back in front";
        const std::vector<QString> titles = opened();
        if (!titles.empty() || !screen->fullScreen(*game)) screen->save(QStringLiteral("dolphin-escape"));
        ASSERT_TRUE(titles.empty()) << "Dolphin opened " << titles.front().toStdString();
        ASSERT_TRUE(screen->fullScreen(*game)) << "Dolphin left full screen";
    }
    // Alt+Return leaves full screen once Dolphin has read the keys typed before it: by then an Escape it
    // took would have asked whether to stop.
    screen->press({XK_Alt_L, XK_Return});
    EXPECT_TRUE(eventually([&] { return !screen->fullScreen(*game); }, kStartBound)) << "Dolphin read no keys";
    const std::vector<QString> titles = opened();
    EXPECT_TRUE(titles.empty()) << "Dolphin opened " << titles.front().toStdString();
}

// The player closes the emulator's window while the guide holds the game paused (a taskbar's close: the
// window manager asks the stopped emulator to close): the game runs again, the guide goes, and the
// emulator closes.
TEST_F(CouchLoopTest, ClosingThePausedEmulatorsWindowClosesIt) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(playTiny(QStringLiteral("gba"), playing));
    const std::optional<qint64> mgba = playing.emulator;
    const std::optional<Window> game = playing.game;
    const std::optional<Window> panel = openGuide(*mgba, *game);
    ASSERT_TRUE(panel);

    screen->close(*game);
    const bool closed = eventually([&] { return stateOf(*mgba) == '?' || stateOf(*mgba) == 'Z'; });
    if (!closed) screen->save(QStringLiteral("not-closed"));
    EXPECT_TRUE(closed) << "mGBA did not close (state " << stateOf(*mgba) << ")";
    EXPECT_TRUE(eventually([&] { return !screen->viewable(*panel); })) << "the guide stayed";
}

// The launch choice of a game with a save state, answered from the keyboard each way the player can (B,
// the save state, the title screen): afterwards Big Picture answers the arrows, Escape and Menu with no
// click, also once the game started from the choice has ended.
TEST_F(CouchLoopTest, BigPictureAnswersTheKeysAfterEachAnswerToTheLaunchChoice) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    GameEntry tiny = GameEntry::make(QStringLiteral("Tiny"), QStringLiteral("gba"),
                                     test::writeFile(home(QStringLiteral("Games/Tiny.gba")), tinyCartridge()));
    const QStringList stateFolders = Emulators::saveStateFolders(QStringLiteral("mgba"), tiny.path.toString());
    ASSERT_FALSE(stateFolders.isEmpty()) << "mGBA keeps no save states";
    tiny.stateSavedAt = quelm::now().addingSeconds(-3600);
    tiny.statePath = test::writeFile(stateFolders.first() + QStringLiteral("/Tiny.ss1"), "state");
    const GameEntry other = GameEntry::make(QStringLiteral("Wee"), QStringLiteral("gba"),
                                            test::writeFile(home(QStringLiteral("Games/Wee.gba")), tinyCartridge()));
    {
        LibraryStore library;
        ASSERT_TRUE(eventually([&] { return library.pendingTasks() == 0; }));
        library.setGames({tiny, other});
        library.save();
        library.flush();
    }
    startProgram();

    enum class Answer { cancel, saveState, titleScreen };
    const std::pair<Answer, const char*> answers[] = {
        {Answer::cancel, "B"}, {Answer::saveState, "the save state"}, {Answer::titleScreen, "the title screen"}};
    for (const auto& [answer, name] : answers) {
        SCOPED_TRACE(name);
        openBigPicture();
        const Window big = *mainWindow();
        // Tiny's page, and Play on it: the question comes up.
        const QImage chosen = screen->still();
        screen->press({XK_Return});
        const QImage gamePage = screen->changedFrom(chosen);
        screen->press({XK_Return});
        const QImage asked = screen->changedFrom(gamePage);
        ASSERT_FALSE(emulatorPid(QStringLiteral("mgba-qt"))) << "the game started without the question";
        switch (answer) {
        case Answer::cancel: screen->press({XK_Escape}); break;
        case Answer::saveState: screen->press({XK_Return}); break;
        case Answer::titleScreen:
            screen->press({XK_Down});
            screen->press({XK_Return});
            break;
        }
        if (answer != Answer::cancel) {
            std::optional<qint64> mgba;
            ASSERT_TRUE(
                eventually([&] { return (mgba = emulatorPid(QStringLiteral("mgba-qt"))).has_value(); }, kStartBound))
                << "the answer did not start the game";
            const QByteArray arguments = test::readFile(QStringLiteral("/proc/%1/cmdline").arg(*mgba));
            EXPECT_EQ(arguments.contains("Tiny.ss1"), answer == Answer::saveState) << arguments.toStdString();
            const std::optional<Window> game = gameWindow(*mgba);
            ASSERT_TRUE(game);
            ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*game); }, kStartBound));
            // The game plays (the guide opens over it and closes), then the player closes the emulator: Big
            // Picture comes back with the keyboard.
            const std::optional<Window> panel = openGuide(*mgba, *game);
            ASSERT_TRUE(panel);
            resumeFromGuide(*mgba, *game, *panel);
            ::kill(pid_t(*mgba), SIGTERM);
            ASSERT_TRUE(eventually([&] { return stateOf(*mgba) == '?' || stateOf(*mgba) == 'Z'; }));
        }
        ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(big); })) << "Big Picture did not get the keyboard";
        // Play closed the game's page: the grid again. An arrow moves the highlight, and back.
        const QImage grid = screen->changedFrom(asked);
        EXPECT_NE(grid, asked) << "the question stayed";
        screen->press({XK_Right});
        const QImage moved = screen->changedFrom(grid);
        if (moved == grid) screen->save(QStringLiteral("choice-%1-no-arrow").arg(int(answer)));
        EXPECT_NE(moved, grid) << "an arrow did nothing";
        screen->press({XK_Left});
        const QImage back = screen->changedFrom(moved);
        // Return opens the game's page, Escape goes back to the grid, still in Big Picture.
        screen->press({XK_Return});
        const QImage page = screen->changedFrom(back);
        EXPECT_NE(page, back) << "Return did nothing";
        screen->press({XK_Escape});
        EXPECT_NE(screen->changedFrom(page), page) << "Escape did nothing";
        EXPECT_TRUE(screen->fullScreen(big)) << "Escape left Big Picture from the game's page";
        // Menu on the grid leaves Big Picture.
        screen->press({XK_Menu});
        const bool left = eventually([&] { return !screen->fullScreen(big); });
        if (!left) screen->save(QStringLiteral("choice-%1-no-menu").arg(int(answer)));
        ASSERT_TRUE(left) << "Menu did nothing";
    }
}

TEST_F(CouchLoopTest, AGameLeftRunningByAKilledFrontEndIsTakenBackAndItsSessionCounted) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    const GameEntry tiny = addTiny(QStringLiteral("gba"));
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(startPlaying("mgba-qt", playing));
    const std::optional<qint64> mgba = playing.emulator;
    const std::optional<Window> game = playing.game;
    ASSERT_TRUE(eventually([&] { return RunningGamesRecord::read().size() == 1; })) << "the game was not recorded";

    // The front end dies with the guide open (the game paused); the next start resumes the game and
    // takes it back: the guide works over it again.
    ASSERT_TRUE(openGuide(*mgba, *game));
    killProgram();
    startProgram();
    EXPECT_TRUE(eventually([&] { return stateOf(*mgba) != 'T'; })) << "the game was left stopped";
    ASSERT_TRUE(eventually([&] { return screen->viewable(*game); }));
    // Bring the game forward as the player would, and open the guide over it.
    screen->activate(*game);
    ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*game); }));
    {
        const std::optional<Window> panel = openGuide(*mgba, *game);
        ASSERT_TRUE(panel) << "the guide does not work over the game taken back";
        resumeFromGuide(*mgba, *game, *panel);
    }

    // It is still mGBA's game: "Save state" in the guide makes mGBA write its state beside the game,
    // and "Load state" makes it read that state back.
    const QString state = QFileInfo(tiny.path.toString()).absolutePath() + QStringLiteral("/Tiny.ss1");
    ASSERT_FALSE(QFile::exists(state));
    ASSERT_TRUE(openGuide(*mgba, *game));
    screen->press({XK_Down});
    screen->press({XK_Return});
    const bool saved = eventually([&] { return QFile::exists(state); }, kStartBound);
    if (!saved) screen->save(QStringLiteral("taken-back-no-state"));
    ASSERT_TRUE(saved) << "mGBA wrote no save state for the game taken back";
    EXPECT_TRUE(eventually([&] { return stateOf(*mgba) != 'T'; }));
    // The save is over once the program has found the file and recorded it in the game's entry.
    ASSERT_TRUE(eventually([&] { return test::readFile(libraryFilePath()).contains("Tiny.ss1"); }, kStartBound))
        << "the save state was not recorded";
    // Its last reading is set well before its writing, so that mGBA reading it shows (relatime).
    QFile written(state);
    ASSERT_TRUE(eventually([&] { return written.open(QIODevice::ReadWrite); }));
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    ASSERT_TRUE(written.setFileTime(longAgo, QFileDevice::FileAccessTime));
    written.close();
    ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*game); }));
    ASSERT_TRUE(openGuide(*mgba, *game));
    screen->press({XK_Down});
    screen->press({XK_Down});
    screen->press({XK_Return});
    const bool loaded = eventually([&] { return QFileInfo(state).lastRead() > longAgo.addSecs(60); }, kStartBound);
    if (!loaded) screen->save(QStringLiteral("taken-back-not-loaded"));
    EXPECT_TRUE(loaded) << "mGBA did not read its save state back";
    EXPECT_TRUE(eventually([&] { return stateOf(*mgba) != 'T'; }));

    // The game ends: its one session is counted.
    ::kill(pid_t(*mgba), SIGTERM);
    ASSERT_TRUE(eventually([&] { return stateOf(*mgba) == '?' || stateOf(*mgba) == 'Z'; }));
    ASSERT_TRUE(eventually([&] { return RunningGamesRecord::read().isEmpty(); }));
    stopProgram();
    LibraryStore library;
    ASSERT_TRUE(eventually([&] { return library.pendingTasks() == 0; }));
    ASSERT_TRUE(library.game(tiny.id));
    EXPECT_EQ(library.game(tiny.id)->sessionCount, 1);
    // The state saved through the guide is the game's, offered at its next start.
    EXPECT_EQ(library.game(tiny.id)->statePath, std::optional<QString>(state));
}

// The front end killed outright (SIGKILL: nothing of its own runs) while the guide holds the game
// paused: the game runs again at once, not at the front end's next start, and the guard that let it run
// is gone too.
TEST_F(CouchLoopTest, AFrontEndKilledOutrightWithTheGuideOpenLeavesTheGameRunning) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(playTiny(QStringLiteral("gba"), playing));
    const std::optional<qint64> mgba = playing.emulator;
    const std::optional<Window> game = playing.game;
    ASSERT_TRUE(openGuide(*mgba, *game));
    // The guard of this run: the helper whose environment names this test's home.
    const auto guard = [&] {
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
            if (QFileInfo(exe).fileName() != QLatin1String("paused-game-guard")) continue;
            if (test::readFile(QStringLiteral("/proc/%1/environ").arg(entry)).contains(home.path().toLocal8Bit()) &&
                stateOf(entry.toLongLong()) != 'Z')
                return true;
        }
        return false;
    };
    ASSERT_TRUE(guard()) << "no guard holds the paused game";

    QElapsedTimer sinceKill;
    sinceKill.start();
    killProgram();
    const bool running = eventually([&] { return stateOf(*mgba) != 'T'; }, 3000);
    const qint64 after = sinceKill.elapsed();
    EXPECT_TRUE(running) << "mGBA was left stopped";
    std::printf("[ figures  ] mGBA running again %lld ms after the kill\n", static_cast<long long>(after));
    EXPECT_TRUE(eventually([&] { return !guard(); })) << "the guard was left behind";
}

// What a user types at a hung program: `pkill -9 quelm` (every process whose name holds "quelm" gets
// SIGKILL, in the order of their ids), and a guard killed on its own first, then the program. Either
// way the game the guide holds paused runs again within 3 s.
TEST_F(CouchLoopTest, TheGameTheGuideHoldsRunsAgainWhenTheProgramIsKilledByNameOrAfterItsGuard) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    addTiny(QStringLiteral("gba"));
    // The processes of this test's program (its home in their environment), which are not this test.
    const auto ours = [&](qint64 process) {
        return process != qint64(::getpid()) && stateOf(process) != 'Z' &&
               test::readFile(QStringLiteral("/proc/%1/environ").arg(process)).contains(home.path().toLocal8Bit());
    };
    const auto guards = [&] {
        QList<qint64> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const qint64 process = entry.toLongLong();
            if (process > 0 && ours(process) &&
                QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget()).fileName() ==
                    QLatin1String("paused-game-guard"))
                found << process;
        }
        return found;
    };
    enum class Kill { byName, guardThenProgram };
    for (const auto& [how, name] : {std::pair{Kill::byName, "pkill -9 quelm"},
                                    std::pair{Kill::guardThenProgram, "the guard, then the program"}}) {
        SCOPED_TRACE(name);
        Playing playing;
        ASSERT_NO_FATAL_FAILURE(startPlaying("mgba-qt", playing));
        const std::optional<qint64> mgba = playing.emulator;
        const std::optional<Window> game = playing.game;
        ASSERT_TRUE(openGuide(*mgba, *game));
        const QList<qint64> guarding = guards();
        ASSERT_EQ(guarding.size(), 1) << "no guard holds the paused game";

        QElapsedTimer sinceKill;
        if (how == Kill::byName) {
            // What pkill picks: the processes whose name matches, as pgrep lists them (ids in order).
            QProcess pgrep;
            pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("quelm")});
            ASSERT_TRUE(pgrep.waitForFinished(10000));
            QList<qint64> matched;
            for (const QByteArray& line : pgrep.readAllStandardOutput().split('\n'))
                if (const qint64 process = line.trimmed().toLongLong(); process > 0 && ours(process))
                    matched << process;
            ASSERT_TRUE(matched.contains(pid)) << "pgrep quelm does not find the program";
            sinceKill.start();
            for (const qint64 process : matched) ::kill(pid_t(process), SIGKILL);
        } else {
            ::kill(pid_t(guarding.front()), SIGKILL);
            ASSERT_TRUE(eventually([&] {
                const QList<qint64> now = guards();
                return now.size() == 1 && now.front() != guarding.front();
            })) << "no new guard took over";
            EXPECT_EQ(stateOf(*mgba), 'T') << "the game ran while the guide held it";
            sinceKill.start();
            ::kill(pid_t(pid), SIGKILL);
        }
        program->waitForFinished(10000);
        const bool running = eventually([&] { return stateOf(*mgba) != 'T'; }, 3000);
        const qint64 after = sinceKill.elapsed();
        EXPECT_TRUE(running) << "mGBA was left stopped";
        std::printf("[ figures  ] %s: mGBA running again %lld ms after the kill\n", name,
                    static_cast<long long>(after));
        EXPECT_TRUE(eventually([&] { return guards().isEmpty(); })) << "the guard was left behind";
        ::kill(pid_t(*mgba), SIGKILL);
        ASSERT_TRUE(eventually([&] { return stateOf(*mgba) == '?' || stateOf(*mgba) == 'Z'; }));
    }
}

} // namespace

// "Load state" of a game with no save state yet: nothing is loaded nor said to be, the guide says so and
// keeps the game paused. Once a state is saved, "Load state" is said done only once mGBA has read it.
TEST_F(CouchLoopTest, LoadStateWithoutAStateSaysSoAndALoadCountsOnceMgbaReadTheState) {
    if (const auto why = missing("mgba-qt")) GTEST_SKIP() << *why;
    const QString path = addTiny(QStringLiteral("gba")).path.toString();
    const QString state = QFileInfo(path).absolutePath() + QStringLiteral("/Tiny.ss1");
    const QString log = home(QStringLiteral("Library/Logs/Quelm-placement.log"));
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(startPlaying("mgba-qt", playing));
    const std::optional<qint64> mgba = playing.emulator;
    const std::optional<Window> game = playing.game;
    const std::optional<Window> panel = openGuide(*mgba, *game);
    ASSERT_TRUE(panel);
    screen->press({XK_Down});
    screen->press({XK_Down});
    screen->press({XK_Return});
    const bool said = eventually([&] { return test::readFile(log).contains("state: no save state of Tiny to load"); });
    if (!said) screen->save(QStringLiteral("load-without-state"));
    EXPECT_TRUE(said) << "the guide did not see that there is no state";
    EXPECT_FALSE(test::readFile(log).contains("read " + state.toLocal8Bit()));
    EXPECT_EQ(stateOf(*mgba), 'T') << "the game was resumed for a load of nothing";
    EXPECT_TRUE(screen->viewable(*panel)) << "the guide went";
    EXPECT_FALSE(QFile::exists(state));

    // B back to the game; then a state saved through the guide, and loaded.
    screen->press({XK_Escape});
    ASSERT_TRUE(
        eventually([&] { return stateOf(*mgba) != 'T' && !screen->viewable(*panel) && screen->hasKeyboard(*game); }));
    ASSERT_TRUE(openGuide(*mgba, *game));
    screen->press({XK_Down});
    screen->press({XK_Return});
    ASSERT_TRUE(eventually([&] { return test::readFile(libraryFilePath()).contains("Tiny.ss1"); }, kStartBound))
        << "the save state was not recorded";
    ASSERT_TRUE(eventually([&] { return screen->hasKeyboard(*game); }));
    ASSERT_TRUE(openGuide(*mgba, *game));
    screen->press({XK_Down});
    screen->press({XK_Down});
    screen->press({XK_Return});
    const bool read = eventually([&] { return test::readFile(log).contains("read " + state.toLocal8Bit()); });
    if (!read) screen->save(QStringLiteral("load-not-read"));
    EXPECT_TRUE(read) << "no load of the state was seen";
    EXPECT_TRUE(eventually([&] { return stateOf(*mgba) != 'T'; }));
}

// A slow disk: Dolphin writes its state into "….s01.tmp" and names it "….s01" once it is written. With
// the naming held for longer than the guide's checks take, the state only in its temporary file is never
// taken for the save: nothing is recorded nor said saved until the final file is there, and then the final
// file is.
TEST_F(CouchLoopTest, AStateDolphinIsStillWritingIsNotTheSaveItsFinalFileIs) {
    if (const auto why = missing("dolphin-emu")) GTEST_SKIP() << *why;
    const EmulatorDescriptor* dolphin = Emulators::find(QStringLiteral("dolphin"));
    ASSERT_TRUE(dolphin);
    ASSERT_NO_FATAL_FAILURE(configureDolphin(true, false));
    const QString states =
        dolphin->pathInFolder(dolphin->stateFolder, EmulatorInstall::fromPath(emulatorProgram("dolphin-emu")));
    ASSERT_TRUE(QDir().mkpath(states));
    // A disk that stalls: Dolphin's state stays in its temporary file, written whole, until the gate goes.
    const QString gate = home(QStringLiteral("renames-held"));
    test::writeFile(gate, "");
    ASSERT_NO_FATAL_FAILURE(slowStateFolder(QFileInfo(states).fileName() + QLatin1Char('/'), gate));
    addTiny(QStringLiteral("gc"));
    const QString log = home(QStringLiteral("Library/Logs/Quelm-placement.log"));
    Playing playing;
    ASSERT_NO_FATAL_FAILURE(startPlaying("dolphin-emu", playing));
    ASSERT_TRUE(openGuide(playing.emulator, playing.game));
    screen->press({XK_Down});
    screen->press({XK_Return});
    const auto temporaries = [&] { return QDir(states).entryList({QStringLiteral("*.tmp")}, QDir::Files); };
    const auto listing = [&] { return QDir(states).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString(); };
    ASSERT_TRUE(eventually([&] { return QFile::exists(gate + QStringLiteral(".waiting")); }, kStartBound))
        << "Dolphin wrote no state: " << listing();
    ASSERT_EQ(temporaries().size(), 1) << listing();
    const QString temporary = temporaries().first();
    // Its final file: the slot's name (…".s01"), which the temporary name begins with.
    const QString final =
        states + QLatin1Char('/') + QRegularExpression(QStringLiteral("^(.*\\.s\\d\\d)")).match(temporary).captured(1);
    ASSERT_FALSE(QFile::exists(final)) << listing();
    // Only the temporary file there, the guide looks at the folder (2.5 s after the key), sends the key once
    // more, and looks again: both times it finds no finished state, says nothing saved and records nothing.
    const auto looks = [&] { return test::readFile(log).count("state: no finished state yet"); };
    EXPECT_TRUE(eventually([&] { return looks() >= 2 || test::readFile(log).contains("state: saved"); }, kStartBound))
        << test::readFile(log).toStdString();
    EXPECT_FALSE(test::readFile(log).contains("state: saved")) << "the half-written state was taken as the save";
    EXPECT_FALSE(test::readFile(libraryFilePath()).contains("statePath")) << "a state was recorded: " << listing();
    EXPECT_FALSE(QFile::exists(final)) << listing();
    // The disk catches up: the finished state, never a temporary file, is recorded and said saved.
    ASSERT_TRUE(QFile::remove(gate));
    // (The library file writes its slashes as "\/": the name alone is looked for.)
    const QByteArray finalName = '/' + QFileInfo(final).fileName().toUtf8() + '"';
    EXPECT_TRUE(eventually([&] { return test::readFile(libraryFilePath()).contains(finalName); }, kStartBound))
        << "the final state " << final.toStdString()
        << " was not recorded: " << test::readFile(libraryFilePath()).toStdString();
    EXPECT_TRUE(QFile::exists(final));
    EXPECT_FALSE(test::readFile(libraryFilePath()).contains(".tmp"));
    EXPECT_TRUE(test::readFile(log).contains("state: saved") && test::readFile(log).contains(finalName.chopped(1)))
        << test::readFile(log).toStdString();
}
