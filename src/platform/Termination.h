#pragma once

#include <QObject>
#include <functional>

namespace quelm::Termination {

// Turns the termination signals (SIGTERM, SIGINT, SIGHUP) into a call of `handler` on `context`'s
// thread through the event loop, so that the program ends the way a quit does (its objects are
// destroyed and write what they hold). A second signal while the first is being handled ends the
// process at once. Main thread; one handler per process (a later call replaces the earlier one).
void onSignal(QObject* context, std::function<void()> handler);

// The usual handler: quits the application's event loop.
void quitOnSignal(QObject* context);

} // namespace quelm::Termination
