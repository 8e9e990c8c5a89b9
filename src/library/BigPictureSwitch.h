#pragma once

#include "input/PadEvent.h"
#include "platform/AppWindows.h"
#include "platform/Date.h"

#include <QString>
#include <functional>

namespace quelm {

class AppState;

// The one road into and out of Big Picture for the whole program. What it keeps between requests
// (AppState::bigPictureSwitch) is shared with Big Picture's own exits and the "Report a Problem…"
// command.

// The main window (through the shared window service), or none.
AppWindows::Window* mainWindow();

// The presentation options while Big Picture is shown: auto-hide Dock and menu bar.
inline constexpr int kBigPicturePresentation = AppWindows::kAutoHideDock | AppWindows::kAutoHideMenuBar;
// How long the pending switch waits for floating windows to close, and the keeper's guard.
inline constexpr double kBigPictureCloseDelay = 0.35;
inline constexpr double kBigPictureToggleGuard = 2.0;

// The request every user action uses (AppState's own setter only writes the field). Turning on posts
// "quelm.closeWindowMenus", closes the settings sheet and the controller test, and switches at once,
// or 0.35 s later when a sheet, the settings or a popover was open.
void setBigPicture(AppState& appState, bool on);

// The switch itself, without closing floating windows: counters, the field, presentation options and
// the main window's full screen.
void applyBigPicture(AppState& appState, bool on);

// Re-asserts the presentation options and full screen while Big Picture is shown and the program is
// active; never toggles full screen within 2 s of the last toggle.
void keepBigPictureFullScreen(AppState& appState);

// The desktop window's handler for the controller's Menu button: only `menu` switches to Big Picture.
std::function<void(PadEvent)> menuOpensBigPicture(AppState& appState);

} // namespace quelm
