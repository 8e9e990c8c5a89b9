#pragma once

// What the guide's parts share: the session the guide is open over, its status line, the panel, and the
// guide's own moves that the parts ask for.

#include "library/GameEntry.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <memory>
#include <optional>

class QImage;

namespace quelm {

class ControllerInput;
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

// The moves of the guide itself that its parts ask for (GuideOverlay makes them).
class GuideMoves {
public:
    // Orders the panel out without resuming anything.
    virtual void hideMenu() = 0;
    // Brings the program itself to the front (up to ten attempts).
    virtual void returnToApp() = 0;
    // Shows the game's page in the program's window.
    virtual void openGamePage(const GameEntry& game) = 0;

protected:
    ~GuideMoves() = default;
};

// What the guide's parts (GuidePause, GuideStates, GuideScreenshots, GuideQuit, GuidePlacement and the
// capsule, GuideCapsule) truly share, held by the guide and handed to each of them when it is made with
// the other parts it uses: the stores the guide was started with, the session and the status line, the
// panel, the guide's comings and goings, the games whose launch it followed and the launch whose question
// was handed to the user. Main thread.
class GuideShared : public QObject {
    Q_OBJECT
public:
    explicit GuideShared(GuideMoves& moves);
    ~GuideShared() override;

    GuideMoves& moves() const { return moves_; }

    // ---- The stores the guide was started with (null before its start) ----

    LibraryStore* library() const;
    ControllerInput* controller() const;
    void setStores(LibraryStore* library, ControllerInput* controller);

    // ---- The session and the status line ----

    const std::optional<GuideSession>& session() const { return session_; }
    void setSession(std::optional<GuideSession> session);
    // The session's application name ("?" without one).
    QString sessionAppName() const;
    // The panel's status line (nothing: none).
    const std::optional<QString>& toast() const { return toast_; }
    void setToast(std::optional<QString> text);

    // ---- The panel ----

    // The panel's window (null until it first opened), and whether it is on screen.
    GuidePanel* panel() const { return panel_.get(); }
    void setPanel(std::unique_ptr<GuidePanel> panel);
    bool panelVisible() const;

    // ---- Comings and goings ----

    // Whether the guide is resuming or quitting a game (pad input is swallowed meanwhile).
    bool leaving() const { return leaving_; }
    void setLeaving(bool leaving) { leaving_ = leaving; }
    // Going back to the program: until it is in front, the paused game coming forward (the focus falling
    // back to it as the panel goes) is not the user's doing and does not resume it.
    bool returning() const { return returning_; }
    void setReturning(bool returning) { returning_ = returning; }
    // The games whose launch the guide followed, by process.
    const QHash<qint64, QUuid>& launched() const { return launched_; }
    std::optional<QUuid> launchedGame(qint64 pid) const;
    void followLaunch(qint64 pid, const QUuid& gameID) { launched_.insert(pid, gameID); }
    // Forgets the launch of `pid`; the game it followed, if any.
    std::optional<QUuid> forgetLaunch(qint64 pid);
    // The process whose emulator's start-up question has been handed to the user.
    const std::optional<qint64>& launchQuestionPID() const { return launchQuestionPID_; }
    void setLaunchQuestionPID(std::optional<qint64> pid) { launchQuestionPID_ = pid; }

Q_SIGNALS:
    void sessionChanged();
    void toastChanged();

private:
    GuideMoves& moves_;
    QPointer<LibraryStore> library_;
    QPointer<ControllerInput> controller_;
    std::optional<GuideSession> session_;
    std::optional<QString> toast_;
    std::unique_ptr<GuidePanel> panel_;
    bool leaving_ = false;
    bool returning_ = false;
    QHash<qint64, QUuid> launched_;
    std::optional<qint64> launchQuestionPID_;
};

} // namespace quelm
