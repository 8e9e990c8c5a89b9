#pragma once

#include <QPointer>
#include <functional>

namespace quelm {

class AppState;
class BuildStore;
class LibraryStore;

// What the quit asks before the program ends: the app-wide state (for the closing overlay) and the
// build store (for a native build that runs). The start-up sequence hands them over when the window's
// content appears; they are held weakly, so a quit still works once either is gone, and from places
// that hold no store (the menu, the top bar's button, Big Picture's power item).
namespace AppQuit {
void setStores(AppState* appState, BuildStore* buildStore);
AppState* appState();
BuildStore* buildStore();
// The library whose changes must be on disk before the program ends (held weakly too).
void setLibrary(LibraryStore* library);
LibraryStore* library();
} // namespace AppQuit

// How long the closing overlay is shown before the program terminates.
inline constexpr double kQuitOverlayDelay = 1.1;

// The one quit operation. While a native build runs it asks whether to stop it ("Keep building" /
// "Quit anyway"); then it shows the closing overlay (AppState.quitting) and terminates 1.1 s later.
// A second request while quitting terminates at once. Without any AppState (the window root was never
// shown) it terminates at once.
//
// Before the overlay and again before it terminates, the library's changes are written (waiting for a
// write under way). When they cannot be, the user is told why and chooses: "Try again" writes again,
// "Quit anyway" ends without them, "Cancel" (or closing the question) keeps the program open and the
// closing overlay goes.
void quitApp();

// Asks the application to terminate.
void terminateApp();
// Replaces what terminateApp does (nullptr restores QCoreApplication::quit). Tests only.
void setTerminateAction(std::function<void()> action);

} // namespace quelm
