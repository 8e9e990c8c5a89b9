#pragma once

#include <QPointer>

#include <functional>

class QObject;
class QWindow;

namespace quelm {

// The main window's first frame. Work that would hold it up (reading a big library: its pages and
// its decoding slow every other thread's start) waits until the window shows something. The program
// calls expect() before it makes its stores and watch() once the window is shown; tests and tools
// that never call expect() run their work at once.
namespace FirstFrame {

// From now until the window given to watch() is on screen, later() holds its work.
void expect();
// Ends the wait once `window` has painted its first exposure (or after kLongestWait seconds, should
// it never be exposed: minimised, on another desktop).
void watch(QWindow* window);
// Runs `work` now, or once the first frame is on screen when one is expected; dropped if `context`
// is gone by then. Main thread.
void later(QObject* context, std::function<void()> work);
// True while a first frame is awaited.
bool awaited();

inline constexpr double kLongestWait = 2.0;

} // namespace FirstFrame

} // namespace quelm
