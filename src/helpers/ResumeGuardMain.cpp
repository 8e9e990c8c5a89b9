// paused-game-guard: started by the program while it holds games paused, it lets them run again when
// the program ends in a way the program itself cannot act on (SIGKILL, or anything that gives it no
// last word). It uses nothing but the C library, so it starts in a moment and holds almost no memory.
//
//   paused-game-guard <target>...
//
// Standard input is one end of a socket pair whose other end only the program holds. Each target is
// "<pid>:g" (the process leads a group that was stopped whole) or "<pid>:p" (the process alone), and the
// i-th target's pidfd is open at descriptor 3 + i, so a process that ended and whose id was taken over
// is never signalled.
//
// What it does:
//   - a byte "q" from the program: the program let the games run (or took them back); it ends at once;
//   - the end of the socket with no "q" (the program is gone): every target that still runs gets
//     SIGCONT (its group too, while the process still leads it), and it ends;
//   - every target ended: nothing is left to guard; it ends.
// It never signals anything while the program lives.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

struct Target {
    pid_t pid = 0;
    bool group = false;
    int pidfd = -1;
    bool ended = false;
};

bool sendSignal(int pidfd, int signal) { return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0; }

void resume(const Target& t) {
    // Still the process it was given (the pidfd answers for that very process, whatever its id now names).
    if (!sendSignal(t.pidfd, SIGCONT)) return;
    // The rest of its group: only while it still leads that group, so the group id is still its own.
    if (t.group && ::getpgid(t.pid) == t.pid) ::kill(-t.pid, SIGCONT);
}

bool parse(const char* text, Target* out) {
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || pid <= 1 || pid > 0x7fffffffL || *end != ':') return false;
    if (end[1] == 'g')
        out->group = true;
    else if (end[1] == 'p')
        out->group = false;
    else
        return false;
    if (end[2] != '\0') return false;
    out->pid = pid_t(pid);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Target> targets;
    for (int i = 1; i < argc; ++i) {
        Target t;
        if (!parse(argv[i], &t)) {
            std::fprintf(stderr, "paused-game-guard: not a target: %s\n", argv[i]);
            return 2;
        }
        t.pidfd = 3 + (i - 1);
        targets.push_back(t);
    }
    // Nothing else of the program's is kept open here.
    ::close_range(unsigned(3 + targets.size()), ~0u, 0);
    // A signal meant for the program's terminal or session never reaches this one (it runs in a
    // session of its own); those left are the default ones.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);

    std::vector<pollfd> fds(targets.size() + 1);
    for (;;) {
        fds[0] = {STDIN_FILENO, POLLIN, 0};
        size_t live = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            fds[i + 1] = {targets[i].ended ? -1 : targets[i].pidfd, POLLIN, 0};
            if (!targets[i].ended) ++live;
        }
        if (live == 0) return 0; // every game it guarded ended
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        for (size_t i = 0; i < targets.size(); ++i)
            if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) targets[i].ended = true;
        if (fds[0].revents == 0) continue;
        char bytes[64];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            if (std::memchr(bytes, 'q', size_t(n))) return 0; // the program let them go itself
            continue;
        }
        // The program is gone without a word.
        for (const Target& t : targets)
            if (!t.ended) resume(t);
        return 0;
    }
}
