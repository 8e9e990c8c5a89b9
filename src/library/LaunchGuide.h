#pragma once

#include "platform/RunningApplications.h"

#include <QUuid>
#include <functional>
#include <optional>

namespace quelm {

// What the library's launch sequence and play sessions ask of the in-game guide. The app object hands
// the store its guide (LibraryStore::setGuide); tests hand a fake. This base is what a store without a
// guide uses: it thaws nothing (runs `then` at once), places no window, sees no game window, and leaves
// the pointer and the windows alone.
class LaunchGuide {
public:
    virtual ~LaunchGuide();

    // When the guide has paused the game of process `pid`: waits (if asked) until no controller button
    // is held, resumes it (that game only), then runs `then` on the main thread; runs `then` at once when
    // that game is not paused.
    virtual void thaw(qint64 pid, bool waitForRelease, std::function<void()> then);
    // Starts placing a just-launched or re-activated game window (screen, full screen, curtain).
    virtual void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain);
    // After a launch that must resume a save state: loads it once the game's window is up.
    virtual void watchLaunch(const RunningApp& app);
    // Whether the process shows its main on-screen window yet (any thread).
    virtual bool hasGameWindow(qint64 pid);
    // Whether that window shows the game, not only the emulator (its own screen while it loads, or after
    // it could not). This base: whenever the window is up.
    virtual bool showsGame(const RunningApp& app);
    // Whether the guide can see windows at all (a window system it can read).
    virtual bool seesWindows();
    // A game has just started in `app` (playing `gameID` when given).
    virtual void gameLaunched(const RunningApp& app, std::optional<QUuid> gameID);
    // With two or more screens, moves the pointer to the centre of the screen that shows the program's
    // window when it is elsewhere, so that an emulator opens there (main thread).
    virtual void moveMouseToAppScreen();
    // Makes the largest window of the process its main window and raises it (any thread).
    virtual void raiseMainWindow(qint64 pid);
};

} // namespace quelm
