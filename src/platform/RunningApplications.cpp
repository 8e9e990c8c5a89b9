#include "platform/RunningApplications.h"

#include "platform/AppBundle.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/ProcessPause.h"
#include "platform/X11Errors.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace quelm {

namespace {

const int kRunningAppMetaType = qRegisterMetaType<quelm::RunningApp>();

// ---- X11: the windows of a process --------------------------------------------------------------

struct Display11 {
    Display* display = nullptr;
    Display11() {
        const QByteArray name = qgetenv("DISPLAY");
        if (!name.isEmpty()) display = X11Errors::open(name.constData());
    }
    ~Display11() {
        if (display) XCloseDisplay(display);
    }
};

std::vector<unsigned long> windowProperty(Display* d, Window w, const char* name, Atom type) {
    std::vector<unsigned long> out;
    Atom prop = XInternAtom(d, name, True);
    if (prop == None) return out;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, prop, 0, 4096, False, type, &actualType, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            auto* values = reinterpret_cast<unsigned long*>(data);
            out.assign(values, values + count);
        }
        XFree(data);
    }
    return out;
}

std::vector<Window> windowsOfProcess(Display* d, qint64 pid) {
    std::vector<Window> out;
    const Window root = DefaultRootWindow(d);
    for (unsigned long w : windowProperty(d, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto owner = windowProperty(d, Window(w), "_NET_WM_PID", XA_CARDINAL);
        if (!owner.empty() && qint64(owner.front()) == pid) out.push_back(Window(w));
    }
    return out;
}

std::optional<qint64> activeWindowProcess(Display* d) {
    const auto active = windowProperty(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.empty() || active.front() == 0) return std::nullopt;
    const auto owner = windowProperty(d, Window(active.front()), "_NET_WM_PID", XA_CARDINAL);
    if (owner.empty()) return std::nullopt;
    return qint64(owner.front());
}

bool activateWindow(Display* d, Window w) {
    const Atom activeAtom = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = activeAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the request is honoured even without user time
    event.xclient.data.l[1] = CurrentTime;
    const Window root = DefaultRootWindow(d);
    const Status sent = XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XMapRaised(d, w);
    XFlush(d);
    return sent != 0;
}

} // namespace

// =====================================================================================================
// The service
// =====================================================================================================

RunningApplications::~RunningApplications() = default;

RunningApplications& RunningApplications::shared() {
    if (RunningApplications* s = replacement.get()) return *s;
    static ProcessRunningApplications* real = new ProcessRunningApplications();
    return *real;
}

bool RunningApplications::takesInput(const RunningApp&) const { return false; }

bool RunningApplications::sendInput(const RunningApp&, const QByteArray&) { return false; }

void RunningApplications::openBundle(const QString& bundlePath, OpenRequest request, OpenCompletion completion) {
    const std::optional<AppBundleInfo> info = AppBundle::read(bundlePath);
    const QString bundleName = QFileInfo(bundlePath).completeBaseName();
    QString executable = info && info->executable && !info->executable->isEmpty() ? *info->executable : bundleName;
    // The executable name comes from the bundle: it may not climb out of Contents/MacOS.
    if (executable.contains(QLatin1Char('/')) || executable == QLatin1String("..")) executable.clear();
    request.executable = bundlePath + QStringLiteral("/Contents/MacOS/") + executable;
    request.bundlePath = bundlePath;
    request.bundleIdentifier = info ? info->identifier : std::nullopt;
    request.name = info && info->displayName ? *info->displayName : info && info->name ? *info->name : bundleName;
    if (executable.isEmpty() || !QFileInfo(request.executable).isExecutable() ||
        QFileInfo(request.executable).isDir()) {
        postTo(this, [completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    open(std::move(request), std::move(completion));
}

// =====================================================================================================
// Real processes
// =====================================================================================================

struct ProcessRunningApplications::Impl {
    struct Followed {
        RunningApp app;
        int pidfd = -1;
        QSocketNotifier* notifier = nullptr;
        int input = -1; // the program's end of the child's command input
    };
    ProcessRunningApplications* owner = nullptr;
    std::map<qint64, Followed> followed; // by pid, in start order through `order`
    QList<RunningApp> order;
    // Where the system has no pidfd: one thread per child blocked in waitpid, joined once its child's
    // end has been handed back, and when the service goes.
    std::map<qint64, std::thread> waiters;

    void ended(qint64 pid) {
        if (auto waiter = waiters.find(pid); waiter != waiters.end()) {
            // Its last act was handing this end back: the join returns at once.
            waiter->second.join();
            waiters.erase(waiter);
        }
        auto it = followed.find(pid);
        if (it == followed.end()) return;
        Followed f = it->second;
        followed.erase(it);
        order.removeIf([&](const RunningApp& a) { return a == f.app; });
        if (f.notifier) {
            f.notifier->setEnabled(false);
            f.notifier->deleteLater();
        }
        if (f.pidfd >= 0) ::close(f.pidfd);
        if (f.input >= 0) ::close(f.input);
        f.app->markTerminated();
        Q_EMIT owner->didTerminate(f.app);
    }
};

ProcessRunningApplications::ProcessRunningApplications(QObject* parent)
    : RunningApplications(parent),
      d_(std::make_shared<Impl>()) {
    d_->owner = this;
}

ProcessRunningApplications::~ProcessRunningApplications() {
    // A child still followed by a waiter thread keeps the service until it ends: the thread is joined,
    // never left behind. (The process-wide service lives as long as the program.)
    for (auto& [pid, waiter] : d_->waiters) waiter.join();
    for (auto& [pid, f] : d_->followed) {
        delete f.notifier;
        if (f.pidfd >= 0) ::close(f.pidfd);
        if (f.input >= 0) ::close(f.input);
    }
    d_->owner = nullptr;
}

void ProcessRunningApplications::open(OpenRequest request, OpenCompletion completion) {
    // Arguments and environment as C strings for posix_spawn; no shell is involved.
    std::vector<QByteArray> argStore;
    argStore.push_back(QFile::encodeName(request.executable));
    for (const QString& a : std::as_const(request.arguments)) argStore.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<QByteArray, QByteArray> env;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray line(*e);
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) env[line.left(eq)] = line.mid(eq + 1);
    }
    for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it) {
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('='))) continue;
        env[it.key().toLocal8Bit()] = it.value().toLocal8Bit();
    }
    // Known as ours at the next start should the record of paused games be lost (ProcessPause.h).
    env[QByteArray(PausedProcesses::kStartedMarker)] = PausedProcesses::startedMarkerValue();
    std::vector<QByteArray> envStore;
    for (const auto& [k, v] : env) envStore.push_back(k + '=' + v);
    std::vector<char*> envp;
    for (QByteArray& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts in a session of its own, leading its own process group, so a signal meant for the
    // program does not reach it. In the program's session, the end of the program would orphan the group
    // and the system would hang up a game the guide has paused (SIGHUP, then SIGCONT): it would die with
    // its unsaved game instead of waiting to be resumed.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // It starts in the folder asked for, so that no file in the program's own folder changes how it runs.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray directory = request.workingDirectory ? QFile::encodeName(*request.workingDirectory) : QByteArray();
    if (!directory.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    // A command input: a pipe whose ends close on exec, so no other child inherits them; its read end
    // becomes the child's standard input (dup2 leaves that copy open), and the program keeps the write
    // end, which never blocks. Without it (no descriptor left) the program is not started: it would
    // read the program's own input.
    int pipeEnds[2] = {-1, -1};
    int rc = 0;
    if (request.commandInput) {
        if (::pipe2(pipeEnds, O_CLOEXEC) == 0 && ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK) == 0)
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
        else
            rc = errno;
    }
    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
    if (rc != 0 && pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
        pipeEnds[1] = -1;
    }

    RunningApp app;
    if (rc == 0) {
        const QString name = request.name.isEmpty() ? QFileInfo(request.executable).fileName() : request.name;
        app = std::make_shared<RunningApplication>(qint64(pid), request.bundleIdentifier, request.bundlePath, name);
        Impl::Followed f;
        f.app = app;
        f.input = pipeEnds[1];
        f.pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (f.pidfd >= 0) {
            ::fcntl(f.pidfd, F_SETFD, FD_CLOEXEC);
            f.notifier = new QSocketNotifier(f.pidfd, QSocketNotifier::Read, this);
            const qint64 p = pid;
            std::weak_ptr<Impl> weak = d_;
            connect(f.notifier, &QSocketNotifier::activated, this, [weak, p] {
                // The pidfd is readable once the process has ended: reap it and tell.
                int status = 0;
                ::waitpid(pid_t(p), &status, WNOHANG);
                if (auto d = weak.lock()) d->ended(p);
            });
        } else {
            // No pidfd here: a helper thread waits for this one child (waitpid on its own pid only, so
            // no other child of the program is reaped by mistake) and hands its end back to the service.
            std::weak_ptr<Impl> weak = d_;
            const qint64 p = pid;
            d_->waiters[p] = std::thread([this, weak, p] {
                int status = 0;
                while (::waitpid(pid_t(p), &status, 0) < 0 && errno == EINTR) {}
                // The service joins this thread before it is destroyed, so `this` is still there.
                postTo(this, [weak, p] {
                    if (auto d = weak.lock()) d->ended(p);
                });
            });
        }
        d_->followed[qint64(pid)] = f;
        d_->order.append(app);
    }
    postTo(this, [app, completion = std::move(completion)] { completion(app); });
}

RunningApp RunningApplications::adopt(qint64, const QString&, const std::optional<QString>&,
                                      const std::optional<QString>&, bool) {
    return nullptr;
}

RunningApp ProcessRunningApplications::adopt(qint64 pid, const QString& name,
                                             const std::optional<QString>& bundleIdentifier,
                                             const std::optional<QString>& bundlePath, bool commandInput) {
    if (pid <= 0) return nullptr;
    if (auto it = d_->followed.find(pid); it != d_->followed.end()) return it->second.app;
    Impl::Followed f;
    f.pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (f.pidfd < 0) return nullptr; // gone, or no pidfd on this system: it cannot be followed
    ::fcntl(f.pidfd, F_SETFD, FD_CLOEXEC);
    f.app = std::make_shared<RunningApplication>(pid, bundleIdentifier, bundlePath, name);
    if (commandInput) {
        // The pipe the earlier run gave it as its standard input; it still reads it, and a new writer
        // end is opened on it (a pipe of its own only: nothing else is written to).
        const QByteArray input = QByteArray("/proc/") + QByteArray::number(pid) + "/fd/0";
        f.input = ::open(input.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (f.input >= 0 && (::fstat(f.input, &status) != 0 || !S_ISFIFO(status.st_mode))) {
            ::close(f.input);
            f.input = -1;
        }
    }
    f.notifier = new QSocketNotifier(f.pidfd, QSocketNotifier::Read, this);
    std::weak_ptr<Impl> weak = d_;
    // Not a child of this run: there is nothing to reap, only the end to tell.
    connect(f.notifier, &QSocketNotifier::activated, this, [weak, pid] {
        if (auto d = weak.lock()) d->ended(pid);
    });
    d_->followed[pid] = f;
    d_->order.append(f.app);
    return f.app;
}

QList<RunningApp> ProcessRunningApplications::runningApplications() const { return d_->order; }

RunningApp ProcessRunningApplications::frontmostApplication() const {
    Display11 x;
    if (!x.display) return nullptr;
    const std::optional<qint64> pid = activeWindowProcess(x.display);
    if (!pid) return nullptr;
    auto it = d_->followed.find(*pid);
    return it == d_->followed.end() ? nullptr : it->second.app;
}

bool ProcessRunningApplications::activate(const RunningApp& app) {
    if (!app || app->isTerminated()) return false;
    Display11 x;
    if (!x.display) return false;
    const std::vector<Window> windows = windowsOfProcess(x.display, app->processIdentifier());
    if (windows.empty()) return false;
    return activateWindow(x.display, windows.back());
}

bool ProcessRunningApplications::takesInput(const RunningApp& app) const {
    if (!app || app->isTerminated()) return false;
    const auto it = d_->followed.find(app->processIdentifier());
    return it != d_->followed.end() && it->second.app == app && it->second.input >= 0;
}

bool ProcessRunningApplications::sendInput(const RunningApp& app, const QByteArray& bytes) {
    if (bytes.isEmpty() || !takesInput(app)) return false;
    const int input = d_->followed.find(app->processIdentifier())->second.input;
    // A child that closed its end must not end the program with SIGPIPE, and a child that is paused or
    // slow must not hold the main thread: the write never waits (the end is non-blocking), and the
    // SIGPIPE a closed pipe raises is held back for this thread and taken, unless one was already due.
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigpending(&pending);
    const bool alreadyDue = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = ::write(input, bytes.constData(), size_t(bytes.size()));
    if (written < 0 && errno == EPIPE && !alreadyDue) {
        const timespec none{};
        while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == ssize_t(bytes.size());
}

bool ProcessRunningApplications::terminate(const RunningApp& app) {
    if (!app || app->isTerminated()) return false;
    // Only processes this service started and still follows are signalled: a pid that was reaped may
    // belong to someone else by now.
    if (d_->followed.find(app->processIdentifier()) == d_->followed.end()) return false;
    return ::kill(pid_t(app->processIdentifier()), SIGTERM) == 0;
}

} // namespace quelm
