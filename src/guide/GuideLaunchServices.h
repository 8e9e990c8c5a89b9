#pragma once

#include "guide/GuideOverlay.h"
#include "guide/RunningApp.h"
#include "platform/RunningApplications.h"

#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

namespace quelm {

// What the library's launch and play sessions ask of the in-game guide, behind one replaceable object
// so that tests drive the launch through a fake. The window lookup, the pointer move and the window
// raise are the guide's own; thaw, place, watchLaunch and gameLaunched are stand-ins until the guide's
// panels land (see docs/architecture.md): thaw runs its closure at once, the others do nothing.
class GuideLaunchServices {
public:
    virtual ~GuideLaunchServices();

    // GuideOverlay.thaw: resumes a game the guide paused (after the controller is let go when asked),
    // then runs `then` on the main thread.
    virtual void thaw(bool waitForRelease, std::function<void()> then);
    // GuideOverlay.place: starts placing a just-launched or re-activated game window.
    virtual void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain);
    // GuideOverlay.watchLaunch: loads the save state once the game's window is up.
    virtual void watchLaunch(const RunningApp& app);
    // GuideOverlay.gameWindowInfo: the process's main on-screen window; nothing while it has none.
    virtual std::optional<GameWindowInfo> gameWindowInfo(std::int32_t pid);
    // GuideOverlay.gameLaunched: a game has just started in `app`.
    virtual void gameLaunched(const RunningApp& app, std::optional<QUuid> gameID);
    // moveMouseToAppScreen.
    virtual void moveMouseToAppScreen();
    // raiseMainWindow (any thread).
    virtual void raiseMainWindow(std::int32_t pid);

    static GuideLaunchServices& shared();
    // Installs `services` as the shared one (nullptr restores the default). The caller keeps ownership.
    static void setShared(GuideLaunchServices* services);
};

// The guide's view of an application the program started.
RunningApp runningAppInfo(const RunningAppPtr& app);

} // namespace quelm
