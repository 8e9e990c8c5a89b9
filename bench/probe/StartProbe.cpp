// The start probe: runs a program on an X display and measures from its exec to its first frame; can
// then measure its resident memory and how often its threads wake up while it has nothing to do.
//
//   quelm_start_probe make-library COUNT FILE [plain]
//       writes a library file of COUNT sample games: the benchmarks' rich ones (about 840 bytes a game:
//       settings, a source folder, ten days of play each), or plain ones (about 190 bytes a game: id,
//       title, console, path and date added; bench::plainSampleLibrary)
//   quelm_start_probe bare-window                 a bare Qt window (the reference)
//   quelm_start_probe run [--settle S] [--idle S] -- PROGRAM [ARGS...]
//       prints "first-frame-ms N"; with --settle, "rss-kb N" S seconds later; with --idle, the
//       voluntary context switches per second of the main thread and of all threads over S seconds.
#include "../BenchSupport.h"
#include "library/LibraryFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A line "Key:   value" of a /proc status file.
long long statusValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
    }
    return -1;
}

// Voluntary context switches of each thread of `pid`, by thread id.
std::map<std::string, long long> switches(pid_t pid) {
    std::map<std::string, long long> counts;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = ::opendir(tasks.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const long long n = statusValue(tasks + "/" + e->d_name + "/status", "voluntary_ctxt_switches");
            if (n >= 0) counts[e->d_name] = n;
        }
        ::closedir(dir);
    }
    return counts;
}

// The switches from `before` to `after` of the main thread, and of all threads: a thread started
// meanwhile counts whole; one that ended meanwhile is not seen at the end, and its last switches are
// not counted (never a count below zero).
std::pair<long long, long long> switchesBetween(const std::map<std::string, long long>& before,
                                                const std::map<std::string, long long>& after, pid_t pid) {
    long long main = 0, all = 0;
    for (const auto& [thread, count] : after) {
        const auto earlier = before.find(thread);
        const long long made = count - (earlier == before.end() ? 0 : earlier->second);
        all += made;
        if (thread == std::to_string(pid)) main = made;
    }
    return {main, all};
}

// True once the window shows anything but black.
bool painted(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool any = false;
    for (int y = 0; y < image->height && !any; y += 4) {
        for (int x = 0; x < image->width && !any; x += 4) any = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    }
    XDestroyImage(image);
    return any;
}

int run(int argc, char** argv) {
    double settle = 0, idle = 0;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--settle") && i + 1 < argc) settle = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--idle") && i + 1 < argc) idle = std::atof(argv[++i]);
    }
    if (i + 1 >= argc) return 2;
    char** program = argv + i + 1;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(program[0], program);
        _exit(127);
    }
    // Top-level windows as they are mapped; the first one that shows a painted frame ends the wait.
    std::vector<Window> mapped;
    double firstFrame = -1;
    while (firstFrame < 0 && msSince(start) < 30000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) mapped.push_back(event.xmap.window);
        }
        for (Window w : mapped) {
            if (painted(display, w)) {
                firstFrame = msSince(start);
                break;
            }
        }
        if (firstFrame < 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "the program ended before its first frame\n");
            return 1;
        }
    }
    std::printf("first-frame-ms %.1f\n", firstFrame);
    if (settle > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        std::printf("rss-kb %lld\n", statusValue("/proc/" + std::to_string(pid) + "/status", "VmRSS"));
    }
    if (idle > 0) {
        const auto before = switches(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        const auto [main, all] = switchesBetween(before, switches(pid), pid);
        std::printf("idle-main-wakeups-per-s %.2f\nidle-all-wakeups-per-s %.2f\n", double(main) / idle,
                    double(all) / idle);
    }
    std::fflush(stdout);
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
    XCloseDisplay(display);
    return firstFrame < 0 ? 1 : 0;
}

int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x1c, 0x1c, 0x1e));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}

int makeLibrary(const char* count, const char* file, bool plain) {
    const QString path = QString::fromLocal8Bit(file);
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    const int n = std::atoi(count);
    out.write(*quelm::encodeGames(plain ? quelm::bench::plainSampleLibrary(n) : quelm::bench::sampleLibrary(n)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && !std::strcmp(argv[1], "make-library"))
        return makeLibrary(argv[2], argv[3], argc >= 5 && !std::strcmp(argv[4], "plain"));
    if (argc >= 2 && !std::strcmp(argv[1], "bare-window")) return bareWindow(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "run")) return run(argc, argv);
    std::fprintf(stderr, "usage: quelm_start_probe make-library COUNT FILE [plain] | bare-window | run [--settle S] "
                         "[--idle S] -- PROGRAM [ARGS...]\n");
    return 2;
}
