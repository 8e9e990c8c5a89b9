#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelm {

// The guard of paused games: while the program holds a process stopped, a small program of its own
// ("paused-game-guard", beside the program) waits on the program's end, and lets the process (its
// group) run again when the program is gone without resuming it: killed with SIGKILL, which nothing in
// the program can catch. It holds a pidfd of each process (a process that ended is never taken for one
// that took over its id), acts only once the program is gone, and ends as soon as nothing is paused,
// told so by the program. Its name does not hold the program's, so the commands that end a hung program
// by name leave it running; and the program watches it from a thread of its own: a guard killed while
// games are held is replaced at once. Used by the signalling ProcessPause; main thread.
namespace ResumeGuard {

// Adds a stopped process to what is guarded (`group`: its whole group was stopped). False when it could
// not be guarded (no helper, no pidfd); the pause goes on without it.
bool hold(qint64 pid, bool group);
// Takes it out (it was resumed, or it ended): once nothing is left, the guard ends.
void release(qint64 pid);
// The guard's process while one runs (for tests).
std::optional<qint64> guardProcess();
// Where the helper is looked for first: beside the running program; then in the build's folder.
QString helperPath();

} // namespace ResumeGuard

} // namespace quelm
