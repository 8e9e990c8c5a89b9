#pragma once

#include "platform/Accessibility.h"
#include "platform/RunningApplications.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// OpenEmu's launch road and its window automation. OpenEmu takes no command line: it is made ready with
// none of its windows open (its windows closed when it runs, or it is opened in the background and its
// first window closed), the game is handed to it as a document, its question whether to import the
// game is answered with the button that is not Cancel, the windows left behind are closed once the
// game's window shows, and the game's window is placed full screen. Every step runs on the main thread
// on the scheduler's delays; the window presses are the window manager's close requests, the question
// is read through the accessibility interface (which this system does not offer, so there the watcher
// idles until its minute is over).

namespace quelm::Emulators {

// The delays of the road, in seconds.
inline constexpr double openEmuClosedWait = 1.2; // after closing the windows of a running OpenEmu
inline constexpr double openEmuNothingClosedWait = 0.2;
inline constexpr double openEmuFirstWindowLimit = 10.0;
inline constexpr double openEmuFirstWindowPoll = 0.25;
inline constexpr double openEmuFirstWindowSettle = 1.0;
inline constexpr double openEmuAfterClosing = 0.6;
inline constexpr double openEmuImportPoll = 0.4;
inline constexpr double openEmuImportLimit = 60.0;
inline constexpr double openEmuOlderWindowsPoll = 0.3;
inline constexpr double openEmuOlderWindowsLimit = 20.0;

// Asks every window of the process to close, as its close button would; true when at least one request
// was accepted. Any thread.
bool closeWindows(std::int32_t pid);

// The running OpenEmu (the first one that has not ended), or null.
RunningApp runningOpenEmu();

// Starts the road: OpenEmu's two answers stored, OpenEmu made ready, then `continuation` runs on the
// main thread with whether it is ready.
void launchInOpenEmu(const QString& openEmuAppPath, std::function<void(bool ready)> continuation);
// OpenEmu runs: its windows are closed, and `completion` runs true 1.2 s later (0.2 s when none was).
void closeRunningOpenEmuWindows(std::int32_t pid, std::function<void(bool ready)> completion);
// The answer of opening OpenEmu: false at once without an application; otherwise its first window is
// awaited (at most 10 s, every 0.25 s), 1.0 s later its windows are closed (0.6 s more when one was),
// and `completion` hears whether OpenEmu still runs.
void openEmuOpened(const RunningApp& app, std::function<void(bool ready)> completion);

// OpenEmu's question whether to import the game: looked for every 0.4 s for a minute and answered with
// the button that is not Cancel; then the windows seen before are closed once the game's window shows
// (at most 20 s) and `completion` runs with OpenEmu's application. Never called when nothing answered.
void answerOpenEmuImport(std::function<void(RunningApp)> completion);
// Closes the windows of `seen` that remain once a new window of at least 400 x 300 shows (every 0.3 s,
// at most 20 s), then runs `then`.
void closeOlderOpenEmuWindows(const RunningApp& app, const QList<AXElementPtr>& seen, std::function<void()> then);

// Element queries, down to depth 7 (the children of the element are depth 0).
// The values of its static texts, text fields and text areas, depth first.
QStringList axTexts(const AXElementPtr& element, int depth);
// Its buttons that are not window-frame buttons (close, minimise, zoom, full screen), not searched
// inside.
QList<AXElementPtr> axPushButtons(const AXElementPtr& element, int depth);
// Its direct children that are sheets.
QList<AXElementPtr> axSheets(const AXElementPtr& element);
// Its title; nothing when it has none.
std::optional<QString> axTitle(const AXElementPtr& element);
// The titles of a cancel button, lower-cased.
const QStringList& cancelWords();
// In a window or sheet that asks about importing (a text with "import", a text with "?") and has
// exactly two push buttons: the one to press, never its cancel button; null otherwise.
AXElementPtr importAnswerButton(const AXElementPtr& candidate);

} // namespace quelm::Emulators
