#pragma once

// What the guide's parts are handed: the session the guide is open over, its status line, the capsule
// over the game, and the few moves of the panel they make.

#include "library/GameEntry.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QRectF>
#include <QUuid>
#include <optional>

class QImage;

namespace quelm {

class ControllerInput;
class GuideCapsule;
class LibraryStore;

// The game the guide is open over: the game, its running application and the start of its session.
struct GuideSession {
    GameEntry game;
    RunningApp app;
    Date start;
};

// The window the guide's menu is shown in, as the guide drives it: made once (by the factory the app
// object installs) and reused, its content rebuilt at each opening. The guide never includes the views.
class GuidePanel {
public:
    virtual ~GuidePanel();
    // Covers `screen` (global display space) with the panel, above every other window, with its content
    // rebuilt for this opening; `takeFocus` also makes it the key window.
    virtual void open(const QRectF& screen, bool takeFocus) = 0;
    // Puts it in front of the other windows again, whether or not the program is active.
    virtual void orderFront() = 0;
    // Stops holding the panel in front with the keyboard (it stays shown): the game is brought back
    // in front of it as the guide closes.
    virtual void letGo() {}
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Whether it shows on the current desktop.
    virtual bool isOnActiveSpace() const = 0;
    // What the screen showed when the panel last opened, and that picture's area (global display
    // space); a null image when the panel took none (a compositor shows the game through it).
    virtual QImage screenAtOpening(QRectF* area) const;
};

// The guide as its parts (GuidePause, GuideStates, GuideScreenshots, GuideQuit, GuidePlacement and the
// capsule, GuideCapsule) see it: they reach one another only through what they are handed when made.
// Main thread.
class GuideContext {
public:
    // ---- The session and the status line ----

    virtual const std::optional<GuideSession>& session() const = 0;
    virtual void setSession(std::optional<GuideSession> session) = 0;
    // The session's application name ("?" without one).
    QString sessionAppName() const;
    // The panel's status line (nothing: none).
    virtual void setToast(std::optional<QString> text) = 0;

    // ---- What the parts act on ----

    virtual GuideCapsule& capsule() const = 0;
    // The stores the guide was started with (null before its start).
    virtual LibraryStore* library() const = 0;
    virtual ControllerInput* controller() const = 0;
    // The game whose launch the guide followed in process `pid`.
    virtual std::optional<QUuid> launchedGame(qint64 pid) const = 0;
    // The process whose emulator's start-up question has been handed to the user.
    virtual std::optional<qint64> launchQuestionPID() const = 0;

    // ---- The panel ----

    // The panel's window (null until it first opened), and whether it is on screen.
    virtual GuidePanel* panel() const = 0;
    bool panelVisible() const;
    virtual void hideMenu() = 0;
    // Whether the guide is resuming or quitting a game (pad input is swallowed meanwhile).
    virtual bool leaving() const = 0;
    virtual void setLeaving(bool leaving) = 0;
    // Going back to the program: until it is in front, the paused game coming forward (the focus falling
    // back to it as the panel goes) is not the user's doing and does not resume it.
    virtual bool returning() const = 0;
    // Brings the program itself to the front (up to ten attempts).
    virtual void returnToApp() = 0;
    // Shows the game's page in the program's window.
    virtual void openGamePage(const GameEntry& game) = 0;

protected:
    ~GuideContext() = default;
};

} // namespace quelm
