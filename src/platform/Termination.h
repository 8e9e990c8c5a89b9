#pragma once

#include <QObject>
#include <functional>

namespace quelm::Termination {

// The program's one handler of the termination signals (SIGTERM, SIGINT, SIGHUP). Inside the signal
// handler it runs the signal-safe actions registered below (such as letting paused games run again),
// then wakes the main thread through a pipe, where `handler` runs on `context`'s thread while it lives,
// so that the program ends the way a quit does (its objects are destroyed and write what they hold).
// A second signal before the orderly end ends the process at once (after the signal-safe actions).
// Main thread; one handler per process (a later call replaces the earlier one and arms it again).
void onSignal(QObject* context, std::function<void()> handler);

// The usual handler: quits the application's event loop.
void quitOnSignal(QObject* context);

// Something to do inside the signal handler itself, before the program is asked to end: it must be
// async-signal-safe (no allocation, no locks, no Qt). Registering the same action twice keeps one;
// a small fixed number can be registered. Any thread.
//
// The actions also run when the program crashes: the first registration installs a handler of the
// fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) that runs them, then gives the signal to
// whatever handled it before (by default, the end of the program with a core).
using SignalSafeAction = void (*)();
void addSignalSafeAction(SignalSafeAction action);

} // namespace quelm::Termination
