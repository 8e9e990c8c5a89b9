/*
 * Starts a private Xvfb child with fork and execl and learns its display number from a pipe whose
 * write end is passed through -displayfd. why_ keeps a reason until name_ is set, so a failed
 * start always leaves one behind. startWindowManager runs a window manager through QProcess with a
 * throwaway HOME, then polls the root window first for _NET_SUPPORTING_WM_CHECK and then for a
 * mapped probe window in _NET_CLIENT_LIST. fail empties name_, which makes a later
 * startWindowManager return false at once; the destructor ends the window manager before the
 * server.
 */
#include "support/XvfbServer.h"

#include "support/TestSupport.h"

#include <QByteArray>
#include <QStandardPaths>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quelm::test {

XvfbServer::XvfbServer(const char* screen) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        why_ = "Xvfb is not installed";
        return;
    }
    // Set before any step below can fail, so each early return leaves this reason; it is cleared
    // only after a display number has been parsed.
    why_ = "Xvfb did not start";
    int fds[2];
    if (::pipe(fds) != 0) return;
    const QByteArray path = program.toLocal8Bit();
    // The write end's descriptor number as text for -displayfd; fork keeps the same descriptor
    // number open in the child, where Xvfb writes to it.
    const QByteArray fd = QByteArray::number(fds[1]);
    pid_ = ::fork();
    // In the child, stdout and stderr go to /dev/null, and if execl fails the child leaves with
    // status 127 through _exit, which skips the parent's atexit handlers.
    if (pid_ == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(path.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The write end was already closed above, even on a failed fork, so the read below reaches end
    // of file if Xvfb dies; with a pid of -1 only the read end is left to close.
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    // Xvfb writes the display number once it accepts connections (EOF if it fails to start).
    QByteArray number;
    // Reads one byte at a time up to a newline or end of file: "7\n" gives "7", while an Xvfb that
    // never starts gives an empty array.
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.append(c);
    ::close(fds[0]);
    bool ok = false;
    // With ok false (nothing or non-digits read) the server stays unnamed and why_ keeps its
    // reason; a number 7 gives the name ":7".
    const int n = number.trimmed().toInt(&ok);
    if (!ok) return;
    name_ = QStringLiteral(":%1").arg(n);
    why_.clear();
}

XvfbServer::~XvfbServer() {
    // The window manager is a client of this server, so it goes first: terminate, up to 3 s of
    // grace, then kill, and a final wait to reap it.
    if (wm_.state() != QProcess::NotRunning) {
        wm_.terminate();
        if (!wm_.waitForFinished(3000)) wm_.kill();
        wm_.waitForFinished();
    }
    // pid_ is -1 after a failed fork or after kill(), so the destructor neither signals nor waits
    // on a process that is already gone.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

void XvfbServer::kill() {
    // pid_ is reset after reaping so the destructor does not signal a pid that the system may have
    // given to another process; name_ is left as it is.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

QProcessEnvironment XvfbServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    return env;
}

void XvfbServer::fail(const QByteArray& why) {
    why_ = why;
    name_.clear();
}

bool XvfbServer::startWindowManager(const QString& program, const QStringList& arguments) {
    // An unnamed server (failed start or an earlier fail) refuses at once, without touching wm_.
    if (name_.isEmpty()) return false;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        fail(program.toLocal8Bit() + " is not installed");
        return false;
    }
    wm_.setProgram(path);
    wm_.setArguments(arguments);
    QProcessEnvironment env = environment();
    // HOME becomes the temporary folder and the inherited XDG locations are dropped, so none of
    // the user's own folders are handed to the window manager.
    env.insert(QStringLiteral("HOME"), wmHome_.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    wm_.setProcessEnvironment(env);
    wm_.setStandardOutputFile(QProcess::nullDevice());
    wm_.setStandardErrorFile(QProcess::nullDevice());
    wm_.start();
    // Three gates in order: the process launched, it published _NET_SUPPORTING_WM_CHECK within 15
    // s, and it then manages a probe window; any failure marks the whole server unusable, while
    // wm_ is left running until the destructor.
    if (!wm_.waitForStarted() || !waitUntil([this] { return windowManagerRunning(); }, 15000) ||
        !windowManagerManages()) {
        fail(program.toLocal8Bit() + " did not start");
        return false;
    }
    return true;
}

bool XvfbServer::windowManagerRunning() const {
    // A fresh connection for each poll, closed before returning, so no Display outlives the check.
    Display* d = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!d) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool running = false;
    // Asks for a single WINDOW item on the root window; the property exists only once the window
    // manager sets it, and data is freed whenever Xlib returned some.
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        running = count == 1;
        XFree(data);
    }
    XCloseDisplay(d);
    return running;
}

// The window manager announces itself before it is done starting, and a window mapped meanwhile may stay
// unmanaged: map probe windows until one is managed.
bool XvfbServer::windowManagerManages() const {
    Display* d = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!d) return false;
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    bool managed = false;
    // Up to 20 probes, each watched for 500 ms, so at most about 10 s of waiting after the 15 s
    // above.
    for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 200, 0, 0, 0);
        XMapWindow(d, probe);
        // XSync sends the map request to the server before polling starts, so the window manager
        // can see it.
        XSync(d, False);
        managed = waitUntil(
            [&] {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                bool found = false;
                // Reads up to 1024 entries of _NET_CLIENT_LIST; Xlib hands back 32-bit format
                // items as an array of unsigned long, hence the cast.
                if (XGetWindowProperty(d, DefaultRootWindow(d), clientList, 0, 1024, False, XA_WINDOW, &type, &format,
                                       &count, &after, &data) == Success &&
                    data) {
                    const auto* ids = reinterpret_cast<const unsigned long*>(data);
                    for (unsigned long i = 0; i < count; ++i) found = found || ids[i] == probe;
                    XFree(data);
                }
                return found;
            },
            500);
        // Destroyed whether it was managed or not, and synced before the next probe, so no probe
        // is left on screen for the tests.
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return managed;
}

} // namespace quelm::test
