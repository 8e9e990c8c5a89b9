#pragma once

// Where the program's window and a running game's windows are: the screens they are on and the game's
// windows in the window list. Global display space unless said otherwise; nothing here keeps state.

#include "platform/Screens.h"
#include "platform/WindowSystem.h"

#include <QRectF>
#include <QSet>
#include <cstdint>
#include <optional>

namespace quelm {

// A window of a game's process in the window list: its number and its bounds (global display space).
struct GameWindowInfo {
    std::uint32_t number = 0;
    QRectF bounds;
    QRectF content; // without the window manager's frame; empty when not known
    QString title;

    bool operator==(const GameWindowInfo&) const = default;
};

class GameWindows {
public:
    // The display bounds of the screen that shows the program's first visible window that is not a panel
    // and can become the main window. Main thread.
    static std::optional<QRectF> appScreenBounds();
    // The program's first window that is not a panel and can become the main window, visible or not.
    static std::optional<AppWindowInfo> appMainWindow();
    // The game's window: among its on-screen, layer-0 windows larger than 100 by 100, the first (front
    // to back) that covers a whole display, else the first one. Any thread.
    static std::optional<GameWindowInfo> gameWindowInfo(std::int32_t pid);
    // The screen that shows the larger part of the game's window (ties: the screen listed first).
    static std::optional<ScreenInfo> gameScreen(std::int32_t pid);
    // That screen's bounds, else the main screen's, else the first screen's, else nothing.
    static std::optional<QRectF> screenForGame(std::optional<qint64> pid);
    // The numbers of the process's on-screen layer-0 windows. Any thread.
    static QSet<std::uint32_t> windowNumbers(std::int32_t pid);
    // A window-list entry's number when it belongs to `pid` and sits at layer 0.
    static std::optional<std::uint32_t> layerZeroWindowNumber(const WindowListEntry& entry, std::int32_t pid);
    // Whether a window's bounds cover one of the active displays (a full-screen window).
    static bool coversADisplay(const QRectF& bounds);
    // A window-list entry's area when it belongs to `pid`, is not among `before`, sits at layer 0 and is
    // wider than 100 and higher than 60.
    static std::optional<double> newWindowArea(const WindowListEntry& entry, std::int32_t pid,
                                               const QSet<std::uint32_t>& before);
};

// Moves the pointer to the centre of the program's screen when there are several screens and it is
// elsewhere (before a game opens, so that it opens there). Main thread.
void moveMouseToAppScreen();

} // namespace quelm
