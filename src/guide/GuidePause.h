#pragma once

// Pausing the game while the guide's panel is shown, and resuming it.

#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace quelm {

class GuideShared;
class GuideCapsule;

// The game's process (and OpenEmu's helpers with it) paused with SIGSTOP when the panel opens over it,
// and resumed with SIGCONT: once the pad and the keys are let go, when the user brings the game forward,
// when it ends meanwhile (its helpers only) and when the program ends. Resuming from the menu also closes
// the panel and gives the game the focus back. Each game is paused and resumed on its own: a game held
// paused ("Back to Quelm") stays so while another game is started, paused under the guide and resumed.
// Part of the guide, which owns it; main thread.
class GuidePause : public QObject {
    Q_OBJECT
public:
    static constexpr double kHeldPoll = 0.04;
    static constexpr double kHeldDeadline = 2.0;
    static constexpr double kAfterSignalDelay = 0.05;
    static constexpr double kFinishResumeDelay = 0.15;

    GuidePause(GuideShared& shared, GuideCapsule& capsule);
    // Resumes what it paused.
    ~GuidePause() override;

    // The paused game processes, in the order they were paused.
    QList<qint64> pausedPIDs() const;
    bool isPaused(qint64 pid) const;

    // Pauses the game's process (nothing when it is paused already or it ended) and its helpers. False
    // when the game runs on because it could not be paused (its pause could not be recorded, see
    // ProcessPause): the guide then says so (refusedText).
    bool freeze(const RunningApp& app);
    // What the guide says then (translated).
    static QString refusedText();
    // Resumes the paused process `pid` once the pad and the keyboard are let go (at most 2 s), then runs
    // `then`; at once when that process is not paused.
    void thaw(qint64 pid, bool waitForRelease, std::function<void()> then);
    void thawWhenReleased(bool waitForRelease, const Date& deadline, qint64 pid, std::function<void()> then);
    // Closes the panel and resumes the game of `app` (that one only), gives it the focus back, then runs
    // `then`. Nothing while a resume or a quit is under way.
    void resumeGame(const RunningApp& app, std::function<void()> then = nullptr);
    // The activated application's process (from the window system's notice): a paused game brought
    // forward by the user while the panel is hidden is resumed.
    void appActivated(std::optional<qint64> pid);
    // An application ended: when it was a paused game, its helpers are resumed and it is forgotten.
    void appTerminated(qint64 pid);
    // A window of `pid` was asked to close (its close button, a taskbar): when it is a paused game, it
    // runs again so that it can close (the panel goes when it is open over it, as with Resume).
    void closeRequested(qint64 pid);
    // Resumes every paused process; nothing is cleared (the program is ending).
    void thawAllOnExit();
    // Lets a paused game run for a moment while it stays paused for the guide (an emulator that acts on a
    // command only while it runs); false when `pid` is not paused.
    bool letRunBriefly(qint64 pid);
    // Pauses it again after that moment, unless it was resumed or ended meanwhile.
    void endBriefRun(qint64 pid);

private:
    struct Paused {
        qint64 pid = 0;
        QList<qint64> helpers; // OpenEmu's, paused with it
        std::optional<int> closeObserver; // its close requests
    };
    // Forgets a paused game: its helpers run again, its close requests are no longer watched.
    void drop(qint64 pid);
    void installObservers();
    std::optional<int> watchCloseRequests(qint64 pid);
    void refocusGame(const RunningApp& app, std::function<void()> then);
    void finishResume(std::function<void()> then);

    GuideShared& shared_;
    GuideCapsule& capsule_;
    QList<Paused> paused_;
    QList<qint64> briefRuns_; // paused games, running for a moment
    bool thawWatch_ = false;
    std::optional<int> activeObserver_;
};

} // namespace quelm
