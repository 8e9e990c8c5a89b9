#pragma once

#include "library/GameEntry.h"
#include "library/LibraryStore.h"
#include "library/MovedFileSearch.h"
#include "library/PlaySessions.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace quelm {

struct EmulatorHooks;

// Whether the game's save states can be made and loaded through the in-game guide: its console is
// known and played by an emulator that is installed and offers them.
bool supportsSaveStates(const GameEntry& game, const EmulatorHooks& emulators);

// The play-time text of the statistics, translated, minutes truncated: "0 min" for no play at all,
// "< 1 min", "%ld min", "%ld h %02ld min".
QString durationText(double seconds);

// The starts of the last `n` days, oldest first, today last (local calendar).
QList<Date> recentDays(int n);

// The launch sequence of the library (LibraryStore::launches()): the checks in their order, the start
// through the emulator launcher, the watch of the started application until its first window is up,
// bringing a running game forward, and getting a moved or evicted game file back (MovedFileSearch).
// It keeps the identity of each launch and publishes what the screens show of it: every published
// field has a getter and a change signal, sent after the value changed. The games it changes are
// written through the store. Owned by the store; main thread.
class LibraryLaunch : public QObject {
    Q_OBJECT
public:
    // The launch in progress.
    struct Launching {
        QUuid gameID;
        Date start;
        QString engine; // the emulator's display name; empty for a native game
        bool loading = false; // true once the application runs and its window is awaited
        std::optional<QString> note; // a line shown under the progress

        friend bool operator==(const Launching&, const Launching&) = default;
    };

    // The emulator of a launch is not ready.
    struct SetupIssue {
        QString emulatorID;
        QString message;

        friend bool operator==(const SetupIssue&, const SetupIssue&) = default;
    };

    // A launch waiting behind the one-time controller notice.
    struct ControllerNotice {
        GameEntry game;
        QString emulatorID;

        friend bool operator==(const ControllerNotice&, const ControllerNotice&) = default;
    };

    // The longest wait for a launched game's first window; polls of that wait; the pause between the
    // first window and the end of the progress; the longest wait for a cloud download and its polls.
    static constexpr double kLaunchWatchLimit = 120.0;
    static constexpr double kLaunchWatchPoll = 0.3;
    static constexpr double kLaunchEndDelay = 0.6;
    // Polls of a started game whose progress is over (hidden, or past its limit) until the game shows.
    static constexpr double kShownWatchPoll = 1.0;
    static constexpr double kDownloadLimit = 600.0;
    static constexpr double kDownloadPoll = 0.5;

    explicit LibraryLaunch(LibraryStore& store);

    // ---- Published fields ---------------------------------------------------------------------------

    // The game whose launch waits for the save-state question.
    const std::optional<GameEntry>& pendingLaunch() const { return pendingLaunch_; }
    const std::optional<ControllerNotice>& controllerNotice() const { return controllerNotice_; }
    const std::optional<SetupIssue>& setupIssue() const { return setupIssue_; }
    // The game whose file could not be found again.
    const std::optional<GameEntry>& missingFile() const { return missingFile_; }
    const std::optional<Launching>& launching() const { return launching_; }

    // The screens answer the questions above by clearing them (and launching again where asked).
    void setPendingLaunch(std::optional<GameEntry> game);
    void setControllerNotice(std::optional<ControllerNotice> notice);
    void setSetupIssue(std::optional<SetupIssue> issue);
    void setMissingFile(std::optional<GameEntry> game);
    // Hides the progress (the launch goes on); a record shows one.
    void setLaunching(std::optional<Launching> launching);

    // ---- Launching ----------------------------------------------------------------------------------

    // The one way to start a game: runs the launch checks in their order and publishes the outcome.
    // `resume` unset asks about a usable save state; true continues from it; false starts normally.
    void launch(const GameEntry& game, std::optional<bool> resume = std::nullopt, bool skipControllerNotice = false);
    // The user cancelled the launch in progress: `launching` is cleared and, when the application has
    // not been opened yet, it is ended as soon as it is, with no play session. (Hiding the progress is
    // setLaunching(std::nullopt): the launch goes on.)
    void cancelLaunch();
    void bringToFront(const PlaySessions::Session& session);
    // Gets a missing game file back (cloud download or search), then launches again; otherwise raises
    // `missingFile`.
    void recoverMissingFile(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice);
    // Lets the user point to the game's file; launches afterwards when asked.
    void relocate(const GameEntry& game, bool launchAfter);
    // The game's window shows the game: its session's play begins and its record says it was played.
    void gameShown(const QUuid& id);
    // The guide opened over the game of `app`, so the player saw it: a start still waiting for its game
    // to show counts as played from now (its title may not have said so yet).
    void gameSeen(const RunningApp& app);

Q_SIGNALS:
    void pendingLaunchChanged();
    void controllerNoticeChanged();
    void setupIssueChanged();
    void missingFileChanged();
    void launchingChanged();

private:
    void launched(quint64 serial, const QUuid& id, const RunningApp& app, bool loadStateAfterLaunch);
    void watchLaunch(quint64 serial, const QUuid& id, const RunningApp& app);
    void watchLaunchStep(quint64 serial, const QUuid& id, const RunningApp& app, const Date& start);
    void endLaunch(quint64 serial, const QUuid& id);
    void recordPlayed(const QUuid& id);
    bool launchIsCurrent(quint64 serial, const QUuid& id) const;
    void publishLaunching(std::optional<Launching> record, quint64 serial);
    // Writes the game's new path and saves; nothing when the game left the library meanwhile.
    std::optional<GameEntry> recordPath(const QUuid& id, const QString& path);
    void waitForDownload(const GameEntry& game, const QString& folder, const Date& start, std::optional<bool> resume,
                         bool skipControllerNotice);
    void applySearchResult(const std::optional<QString>& path, const GameEntry& game, std::optional<bool> resume,
                           bool skipControllerNotice);
    void relaunch(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice);
    // The search for the game's file, made from the library as it is now.
    MovedFileSearch movedFileSearch(const GameEntry& game) const;

    LibraryStore& store_;
    std::optional<GameEntry> pendingLaunch_;
    std::optional<ControllerNotice> controllerNotice_;
    std::optional<SetupIssue> setupIssue_;
    std::optional<GameEntry> missingFile_;
    std::optional<Launching> launching_;
    quint64 launchSerial_ = 0; // the identity of the latest launch
    quint64 launchingSerial_ = 0; // the launch whose record `launching` holds
    QSet<quint64> awaitingApplication_; // launches handed to the launcher, application not yet seen
    QSet<quint64> cancelledLaunches_;
};

} // namespace quelm
