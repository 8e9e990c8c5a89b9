#pragma once

// Pausing the game while the guide's panel is shown, and resuming it.

#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace quelm {

class GuideContext;

// The game's process (and OpenEmu's helpers with it) paused with SIGSTOP when the panel opens over it,
// and resumed with SIGCONT: once the pad and the keys are let go, when the user brings the game forward, when it ends
// meanwhile (its helpers only) and when the program ends. Resuming from the menu also closes the panel
// and gives the game the focus back. Part of the guide, which owns it; main thread.
class GuidePause : public QObject {
    Q_OBJECT
public:
    static constexpr double kHeldPoll = 0.04;
    static constexpr double kHeldDeadline = 2.0;
    static constexpr double kAfterSignalDelay = 0.05;
    static constexpr double kFinishResumeDelay = 0.15;

    explicit GuidePause(GuideContext& guide);
    // Resumes what it paused.
    ~GuidePause() override;

    // The paused game process and the helpers paused with it.
    std::optional<qint64> frozenPID() const { return frozenPID_; }

    // Pauses the game's process (nothing when one is paused already or it ended) and its helpers. False
    // when the game runs on because it could not be paused (its pause could not be recorded, see
    // ProcessPause): the guide then says so (refusedText).
    bool freeze(const RunningApp& app);
    // What the guide says then (translated).
    static QString refusedText();
    // Resumes the paused process once the pad and the keyboard are let go (at most 2 s), then runs `then`.
    void thaw(bool waitForRelease, std::function<void()> then);
    void thawWhenReleased(bool waitForRelease, const Date& deadline, qint64 pid, std::function<void()> then);
    // Closes the panel and resumes the game, gives it the focus back, then runs `then`. Nothing while a
    // resume or a quit is under way.
    void resumeGame(const RunningApp& app, std::function<void()> then = nullptr);
    // The activated application's process (from the window system's notice): the paused game brought
    // forward by the user is resumed.
    void appActivated(std::optional<qint64> pid);
    // An application ended: when it was the paused game, its helpers are resumed and it is forgotten.
    void appTerminated(qint64 pid);
    // A window of `pid` was asked to close (its close button, a taskbar): when it is the paused game, it
    // runs again so that it can close (the panel goes, as with Resume); the request waits for it meanwhile.
    void closeRequested(qint64 pid);
    // Resumes every paused process; nothing is cleared (the program is ending).
    void thawAllOnExit();
    // Lets the paused game run for a moment while it stays the paused one (an emulator that acts on a
    // command only while it runs); false when `pid` is not the paused game.
    bool letRunBriefly(qint64 pid);
    // Pauses it again after that moment, unless it was resumed or ended meanwhile.
    void endBriefRun(qint64 pid);

private:
    void installObservers();
    void watchCloseRequests(qint64 pid);
    void stopWatchingCloseRequests();
    void refocusGame(const RunningApp& app, std::function<void()> then);
    void finishResume(std::function<void()> then);

    GuideContext& guide_;
    std::optional<qint64> frozenPID_;
    std::optional<qint64> briefRun_; // the paused game, running for a moment
    QList<qint64> frozenHelpers_;
    bool thawWatch_ = false;
    std::optional<int> activeObserver_;
    std::optional<int> closeObserver_; // the paused game's close requests
};

} // namespace quelm
