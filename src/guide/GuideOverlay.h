#pragma once

#include "platform/RunningApplications.h"

#include <QRect>
#include <QUuid>
#include <functional>
#include <optional>

namespace quelm {

// A game process's main on-screen window.
struct GameWindowInfo {
    qint64 windowNumber = 0;
    QRect bounds;
    bool coversDisplay = false;
};

// The in-game guide, as far as the library uses it. Stand-in until the guide lands: it places no
// window, shows no hint and never sees a game window (a launch's progress then ends when the
// application ends or after the watch limit). The guide replaces these bodies; tests install a
// subclass with setShared.
class GuideOverlay {
public:
    virtual ~GuideOverlay();

    // When the guide has paused a game: waits (if asked) until no controller button is held, resumes
    // it, then runs `then` on the main thread; runs `then` at once when nothing is paused.
    virtual void thaw(bool waitForRelease, std::function<void()> then);
    // Starts placing a just-launched or re-activated game window (screen, full screen, curtain).
    virtual void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain);
    // After a launch that must resume a save state: loads it once the game's window is up.
    virtual void watchLaunch(const RunningApp& app);
    // The process's main on-screen window; nothing while it has none.
    virtual std::optional<GameWindowInfo> gameWindowInfo(qint64 pid);
    // A game has just started in `app` (playing `gameID` when given).
    virtual void gameLaunched(const RunningApp& app, std::optional<QUuid> gameID);
    // With two or more screens, moves the pointer to the centre of the screen that shows the program's
    // window when it is elsewhere, so that an emulator opens there.
    virtual void moveMouseToAppScreen();
    // Makes the largest window of the process its main window and raises it (any thread).
    virtual void raiseMainWindow(qint64 pid);

    // The one process-wide guide.
    static GuideOverlay& shared();
    // Installs `guide` as the shared one (nullptr restores the default). The caller keeps ownership.
    static void setShared(GuideOverlay* guide);
};

} // namespace quelm
