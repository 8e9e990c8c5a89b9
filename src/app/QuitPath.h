#pragma once

#include <QPointer>
#include <functional>

namespace quelm {

class AppState;
class BuildStore;

// The window root's process-wide weak references to its stores, set every time its content appears;
// the quit path reaches the stores only through them, so it works from places that hold no store.
namespace RootViewRefs {
QPointer<AppState>& weakAppState();
QPointer<BuildStore>& weakBuildStore();
} // namespace RootViewRefs

// How long the closing overlay is shown before the program terminates.
inline constexpr double kQuitOverlayDelay = 1.1;

// The one quit operation. While a native build runs it asks whether to stop it ("Keep building" /
// "Quit anyway"); then it shows the closing overlay (AppState.quitting) and terminates 1.1 s later.
// A second request while quitting terminates at once. Without any AppState (the window root was never
// shown) it terminates at once.
void quitApp();

// Asks the application to terminate.
void terminateApp();
// Replaces what terminateApp does (nullptr restores QCoreApplication::quit). Tests only.
void setTerminateAction(std::function<void()> action);

} // namespace quelm
