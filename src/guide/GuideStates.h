#pragma once

// Saving and loading states from the guide, and the state loaded once a continued game's window shows.

#include "emulators/StateKeys.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class FileWatch;
class GuideCapsule;
class GuideShared;
class GuidePause;
struct GuideSession;

// Quick slot 1 of the session's emulator, saved or loaded with its shortcut sent to the game once it is
// in front, or with its menu command through the accessibility interface; a save is checked in the
// emulator's state folder. Part of the guide, which owns it; main thread.
class GuideStates : public QObject {
    Q_OBJECT
public:
    static constexpr double kStateCommandDelay = 0.35;
    static constexpr double kStateCheckDelay = 2.5;
    // A busy computer or a big state can take longer: the folder is looked at again until this long
    // after the key before the save is called missing.
    static constexpr double kStateCheckLimit = 15.0;
    static constexpr double kStateSinceMargin = 1.0;
    static constexpr double kActivePoll = 0.05;
    static constexpr double kActiveLimit = 1.0;
    static constexpr double kWatchPoll = 0.5;
    static constexpr double kWatchLimit = 60.0;
    static constexpr double kLoadAfterWindow = 5.0;
    // How long after the load's command the emulator is given to read a state file before the guide
    // says it read none.
    static constexpr double kLoadCheckLimit = 5.0;
    static constexpr double kLoadCheckPoll = 0.1;

    GuideStates(GuideShared& shared, GuideCapsule& capsule, GuidePause& pausing);

    // The save and load shortcuts of the session's emulator, when it has them.
    std::optional<Emulators::StateKeys> stateKeys() const;
    // Whether the guide can reach the session's save states: a shortcut, or the menu through the
    // accessibility interface.
    bool canReachSaveStates() const;
    // The menu subtitle of the Save state and Load state rows.
    QString stateSubtitle() const;
    // Saves (or loads) quick slot 1 of the session's emulator; `then` is told whether the command went.
    // A load with no state of the game to load sends nothing and says so (the game stays paused).
    void saveOrLoadState(bool save, std::function<void(bool)> then = nullptr);
    // Whether a state of the session's game may be there to load: its emulator's state folders are
    // unknown, or they hold a file that may be its state (the one recorded for it, or any that counts).
    bool hasStateToLoad() const;
    // The newest state file of the game at or after `since` that its emulator (process `pid`) has
    // finished writing; nothing while the newest is still being written.
    static std::optional<QString> finishedState(const QString& emulatorID, const QString& gamePath, const Date& since,
                                                qint64 pid);
    // Follows a continued game until its window shows, then loads its save state.
    void watchLaunch(const RunningApp& app);
    // Waits (on the scheduler, polling every 0.05 s, at most 1 s) until `pid` owns the active window,
    // then posts the stroke; `done` is told whether it was sent.
    void postKeyWhenActive(qint64 pid, Emulators::Key key, std::function<void(bool)> done);

private:
    std::optional<QString> sessionEmulatorID() const;
    // `reads`: the state folders watched from before the load's command (none for a save).
    void sendStateCommand(std::optional<Emulators::StateKeys> row, bool save, const GuideSession& session,
                          const QString& name, std::function<void(bool)> then, std::shared_ptr<FileWatch> reads);
    void stateCommandSent(bool sent, bool save, const GuideSession& session, const QString& name,
                          std::function<void(bool)> then, std::optional<Emulators::Key> key,
                          std::shared_ptr<FileWatch> reads);
    // "State loaded" once the emulator has read a state file of the game; when it reads none before the
    // limit, the warning.
    void lookForLoad(const GuideSession& session, std::shared_ptr<FileWatch> reads, const Date& deadline);
    // `again`: the save's stroke to send once more when no state file came of the first (an emulator
    // busy when the key went by can miss it); the warning comes after that one.
    void verifyStateSaved(const GuideSession& session, const Date& since, std::optional<Emulators::Key> again);
    // The save's state file is there: recorded in the game's entry, and said.
    void stateFileFound(const GuideSession& session, const QString& path);
    // Looks in the state folder until `deadline`, then warns that no save came.
    void lookForState(const QString& emulatorID, const GuideSession& session, const Date& since, const Date& deadline);
    void watchLaunchStep(const RunningApp& app, const Date& start);
    void loadStateAfterLaunch(const RunningApp& app);
    void postKeyStep(qint64 pid, Emulators::Key key, Date deadline, std::function<void(bool)> done);

    GuideShared& shared_;
    GuideCapsule& capsule_;
    GuidePause& pausing_;
};

} // namespace quelm
