#include "platform/ResumeGuard.h"

#include "platform/Log.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QUELM_HELPER_DIR
#error "QUELM_HELPER_DIR names the build's folder of the program's helpers"
#endif

extern char** environ;

namespace quelm::ResumeGuard {

namespace {

// Not named after the program: what a user types to end a hung program by its name (pkill quelm, pkill
// -f quelm, killall quelm) must leave the guard alone, since the guard is what lets the game run again.
constexpr char kHelperName[] = "paused-game-guard";
// How long a guard told to end is given before it is ended by force (it ends at once when it runs).
constexpr int kDismissMilliseconds = 1000;

struct Held {
    bool group = false;
    int pidfd = -1;
};

struct Guard {
    pid_t pid = -1;
    int pidfd = -1; // the guard's own, to wait for its end
    int channel = -1; // the program's end of its standard input
};

// Kept for the life of the process (never destroyed): the watch of the guard may run until its end.
std::mutex& g_mutex = *new std::mutex;
std::map<qint64, Held>& g_held = *new std::map<qint64, Held>;
Guard g_guard;
bool g_reportedMissing = false;
// Wakes the watch of the guard when the guard changes (an eventfd; -1 until the watch runs).
int g_watchWake = -1;

int pidfdOpen(pid_t pid) {
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// Tells the guard to end without acting, and waits for its end (at once; a guard that does not end is
// ended by force), so nothing of it is left behind.
void dismiss(Guard& guard) {
    if (guard.pid <= 0) return;
    if (guard.channel >= 0) {
        const char quit = 'q';
        [[maybe_unused]] const ssize_t n = ::send(guard.channel, &quit, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(guard.channel);
    }
    bool ended = false;
    if (guard.pidfd >= 0) {
        pollfd p{guard.pidfd, POLLIN, 0};
        while (::poll(&p, 1, kDismissMilliseconds) < 0 && errno == EINTR) {}
        ended = p.revents != 0;
    }
    if (!ended) ::kill(guard.pid, SIGKILL);
    int status = 0;
    while (::waitpid(guard.pid, &status, 0) < 0 && errno == EINTR) {}
    if (guard.pidfd >= 0) ::close(guard.pidfd);
    guard = Guard{};
}

// Starts a guard over what is held now; nothing when nothing is held or it cannot start.
Guard spawnGuard() {
    Guard guard;
    if (g_held.empty()) return guard;
    const QString path = helperPath();
    if (!QFileInfo(path).isExecutable()) {
        if (!g_reportedMissing)
            Log::system(QStringLiteral("Quelm: %1 is missing; a paused game is resumed at the next start only "
                                       "should Quelm be killed")
                            .arg(path));
        g_reportedMissing = true;
        return guard;
    }
    int channel[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return guard;

    const QByteArray program = QFile::encodeName(path);
    std::vector<QByteArray> argStore{program};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    // Each pidfd goes to its place, 3 + its index (dup2 leaves that copy open across the start). They
    // are copied above those places first, so that putting one in place never overwrites another.
    const int firstFree = 3 + int(g_held.size());
    std::vector<int> copies;
    for (const auto& [pid, held] : g_held) {
        const int copy = ::fcntl(held.pidfd, F_DUPFD_CLOEXEC, firstFree);
        if (copy < 0) break;
        copies.push_back(copy);
        argStore.push_back(QByteArray::number(pid) + (held.group ? ":g" : ":p"));
        posix_spawn_file_actions_adddup2(&actions, copy, 3 + int(copies.size()) - 1);
    }
    if (copies.size() != g_held.size()) {
        for (int copy : copies) ::close(copy);
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[0]);
        ::close(channel[1]);
        return guard;
    }
    // Its command line names it alone, not the folder of the program (pkill -f matches the command line).
    QByteArray shownName(kHelperName);
    std::vector<char*> argv{shownName.data()};
    for (size_t i = 1; i < argStore.size(); ++i) argv.push_back(argStore[i].data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: a signal meant for the program's group or terminal never ends it too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    for (int copy : copies) ::close(copy);
    ::close(channel[1]);
    if (rc != 0) {
        ::close(channel[0]);
        Log::system(
            QStringLiteral("Quelm: %1 could not be started: %2").arg(path, QString::fromLocal8Bit(strerror(rc))));
        return guard;
    }
    guard.pid = pid;
    guard.channel = channel[0];
    guard.pidfd = pidfdOpen(pid);
    return guard;
}

void startWatch();

// A new guard over what is held now takes over before the old one goes: at no moment is a paused
// process left without one. A process that ended meanwhile needs none.
void renew() {
    for (auto it = g_held.begin(); it != g_held.end();) {
        pollfd p{it->second.pidfd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            ::close(it->second.pidfd);
            it = g_held.erase(it);
        } else {
            ++it;
        }
    }
    Guard old = g_guard;
    g_guard = spawnGuard();
    dismiss(old);
    if (g_guard.pid > 0) startWatch();
    if (g_watchWake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_watchWake, &one, sizeof one);
    }
}

// The watch of the guard, on a thread of its own (it answers while the main thread is busy or hung):
// a guard that ended while games are held (killed on its own) is replaced at once by a new one.
void watchGuard() {
    for (;;) {
        int guardEnd = -1;
        pid_t watched = -1;
        {
            std::lock_guard lock(g_mutex);
            if (g_guard.pid > 0 && g_guard.pidfd >= 0) {
                guardEnd = ::fcntl(g_guard.pidfd, F_DUPFD_CLOEXEC, 3);
                watched = g_guard.pid;
            }
        }
        pollfd fds[2] = {{g_watchWake, POLLIN, 0}, {guardEnd, POLLIN, 0}};
        const int ready = ::poll(fds, guardEnd >= 0 ? 2 : 1, -1);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_watchWake, &count, sizeof count);
        }
        const bool guardEnded = ready > 0 && guardEnd >= 0 && fds[1].revents != 0;
        if (guardEnd >= 0) ::close(guardEnd);
        if (!guardEnded) continue;
        std::lock_guard lock(g_mutex);
        if (g_guard.pid != watched) continue; // the program replaced or dismissed it meanwhile
        renew(); // a guard that ended with the games it guarded leaves nothing to guard
        if (g_guard.pid > 0)
            Log::system(QStringLiteral("Quelm: the guard of paused games (process %1) ended; process %2 took over")
                            .arg(watched)
                            .arg(g_guard.pid));
    }
}

// Starts the watch once, with the first guard. A fork while the watch holds the lock would leave the
// child's copy of the lock held for good: forks wait for it; and the child, which has no watch of its
// own, starts one with its own first guard.
void startWatch() {
    if (g_watchWake >= 0) return;
    static bool forksHandled = false;
    if (!forksHandled) {
        forksHandled = true;
        ::pthread_atfork([] { g_mutex.lock(); }, [] { g_mutex.unlock(); },
                         [] {
                             if (g_watchWake >= 0) ::close(g_watchWake);
                             g_watchWake = -1;
                             g_mutex.unlock();
                         });
    }
    g_watchWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (g_watchWake < 0) return;
    std::thread(watchGuard).detach();
}

} // namespace

QString helperPath() {
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty()) {
        const QString beside = QFileInfo(program).absolutePath() + QLatin1Char('/') + QLatin1String(kHelperName);
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    return QStringLiteral(QUELM_HELPER_DIR "/") + QLatin1String(kHelperName);
}

bool hold(qint64 pid, bool group) {
    if (pid <= 1) return false;
    std::lock_guard lock(g_mutex);
    auto it = g_held.find(pid);
    if (it != g_held.end()) {
        if (it->second.group == group && g_guard.pid > 0) return true;
        it->second.group = group;
    } else {
        const int fd = pidfdOpen(pid_t(pid));
        if (fd < 0) return false;
        g_held[pid] = Held{group, fd};
    }
    renew();
    return g_guard.pid > 0;
}

void release(qint64 pid) {
    std::lock_guard lock(g_mutex);
    auto it = g_held.find(pid);
    if (it == g_held.end()) return;
    ::close(it->second.pidfd);
    g_held.erase(it);
    renew();
}

std::optional<qint64> guardProcess() {
    std::lock_guard lock(g_mutex);
    if (g_guard.pid <= 0) return std::nullopt;
    return qint64(g_guard.pid);
}

} // namespace quelm::ResumeGuard
