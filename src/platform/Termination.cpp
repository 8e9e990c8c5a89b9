/*
 * Turns termination signals into a call on the Qt event loop, and runs the registered signal-safe
 * actions on both termination and fatal signals. The termination handler writes one byte to a
 * self-pipe; a QSocketNotifier on the pipe's read end drains it and calls the handler given to
 * onSignal. A fatal signal runs the actions, restores the handler that was there before, and lets
 * that handler take the signal. The pipe and the termination handlers are set up only by onSignal;
 * the fatal handlers are set up by the first addSignalSafeAction.
 */
#include "platform/Termination.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace quelm::Termination {

namespace {

int g_pipe[2] = {-1, -1};
// Set by the first termination signal and cleared by onSignal; a second signal while it is set
// ends the process with the default action.
volatile std::sig_atomic_t g_pending = 0;

// The signal-safe actions, read by the handler without locks.
constexpr int kActionSlots = 8;
std::atomic<SignalSafeAction> g_actions[kActionSlots];

void runSignalSafeActions() {
    for (auto& slot : g_actions) {
        if (const SignalSafeAction action = slot.load()) action();
    }
}

// The fatal signals and what handled each before ours (set once, before ours is installed).
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previousFatal[std::size(kFatalSignals)];
std::atomic<bool> g_fatalInstalled{false};

extern "C" void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int saved = errno;
    runSignalSafeActions();
    // What handled the signal before takes it: a fault raised by an instruction comes again when the
    // handler returns; a signal sent (kill, raise, abort) is sent again, and waits until then.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] != signal) continue;
        ::sigaction(signal, &g_previousFatal[i], nullptr);
        break;
    }
    // A positive si_code means the kernel raised the signal from a fault, which repeats when the
    // handler returns; a sent signal, or one with no info, is raised again for the restored
    // handler.
    if (!info || info->si_code <= 0) ::raise(signal);
    errno = saved;
}

void installFatalSignalHandlers() {
    // Only the first call installs, so g_previousFatal keeps the handlers from before ours rather
    // than ours.
    if (g_fatalInstalled.exchange(true)) return;
    struct sigaction action {};
    action.sa_sigaction = &onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &action, &g_previousFatal[i]);
}

extern "C" void onTerminationSignal(int signal) {
    const int saved = errno;
    runSignalSafeActions();
    if (g_pending) {
        // Asked twice: the orderly end did not come; stop now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        errno = saved;
        return;
    }
    g_pending = 1;
    // The byte only wakes the notifier, and its value is discarded when drained; if the
    // non-blocking pipe is full the write is dropped, and a byte is already waiting.
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

struct Receiver {
    QPointer<QObject> context;
    std::function<void()> handler;
    QPointer<QSocketNotifier> notifier;
};

Receiver& receiver() {
    static Receiver r;
    return r;
}

} // namespace

void addSignalSafeAction(SignalSafeAction action) {
    if (!action) return;
    for (auto& slot : g_actions) {
        if (slot.load() == action) return;
    }
    installFatalSignalHandlers();
    for (auto& slot : g_actions) {
        SignalSafeAction empty = nullptr;
        // compare_exchange claims an empty slot atomically, so two registering threads never take
        // the same slot.
        if (slot.compare_exchange_strong(empty, action)) return;
    }
    Log::system(QStringLiteral("Too many actions for the termination signals; one is left out."));
}

void onSignal(QObject* context, std::function<void()> handler) {
    Receiver& r = receiver();
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            g_pipe[0] = g_pipe[1] = -1;
            Log::system(QStringLiteral("Termination signals cannot be caught: no pipe."));
            return;
        }
    }
    // A second call replaces the earlier notifier and handler but reuses the same pipe.
    delete r.notifier.data();
    r.context = context;
    r.handler = std::move(handler);
    r.notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(r.notifier, &QSocketNotifier::activated, context, [] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {}
        Receiver& current = receiver();
        // The handler is skipped once the context object has been destroyed.
        if (current.context && current.handler) current.handler();
    });
    g_pending = 0;
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
}

void quitOnSignal(QObject* context) {
    onSignal(context, [] { QCoreApplication::quit(); });
}

} // namespace quelm::Termination
