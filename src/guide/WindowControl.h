#pragma once

// Acting on a running game's windows from outside: finding its largest window, moving it onto a
// screen, putting it in full screen, raising it and handing the activation over to it. Nothing here
// keeps state.

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <optional>

namespace quelm {

// Where a game's largest window is: whether its centre lies on the target, whether it is in full
// screen, and its size in the window list.
struct GameWindowState {
    bool onTarget = false;
    bool fullScreen = false;
    QSizeF size;
    bool operator==(const GameWindowState&) const = default;
};

class WindowControl {
public:
    // The process's window with the largest area (ties: the one listed first).
    static std::optional<std::uint32_t> largestWindowElement(std::int32_t pid);
    // Where the process's largest window is against `target` (the main display when absent).
    static std::optional<GameWindowState> gameWindowState(std::int32_t pid, std::optional<QRectF> target);
    // Moves the process's largest window onto `target`, centred, shrunk to it when it is a large window,
    // and back into full screen when it was (or when `fullScreen` asks for it). Blocks; background only.
    static void moveWindowToScreen(std::int32_t pid, QRectF target, bool fullScreen);
    // Raises the largest window, makes it the main one and puts it in full screen.
    static void enterFullScreenByAttribute(std::int32_t pid);
    // Brings the program forward, hands the activation over to process `pid` and raises its largest window,
    // waiting between the steps. Background thread only (it waits for the main thread); on the main
    // thread it does nothing.
    static void activateAndRaise(std::int32_t pid);
};

// Runs `fn` on the main thread and waits for it: from a background thread; on the main thread (or
// without an application object) it runs at once.
void runOnMainAndWait(const std::function<void()>& fn);

// Raises the process's largest window and makes it the main one.
void raiseMainWindow(std::int32_t pid);
std::function<void()> raiseMainWindowAction(std::int32_t pid);
// Hands the activation from this program to the application of process `pid` (main thread).
void handOverActivation(std::int32_t pid);
// The same; answers whether that application is the active one afterwards.
bool handOverActivationChecked(std::int32_t pid);

// Takes the captured panel down; does nothing once the panel is gone.
template <class Panel>
std::function<void()> orderOutAction(Panel* panel) {
    QPointer<Panel> guarded(panel);
    return [guarded] {
        if (guarded) guarded->hide();
    };
}
// Shows the captured panel in front, whether or not the program is active.
template <class Panel>
std::function<void()> orderFrontAction(Panel* panel) {
    QPointer<Panel> guarded(panel);
    return [guarded] {
        if (!guarded) return;
        guarded->show();
        guarded->raise();
    };
}

} // namespace quelm
