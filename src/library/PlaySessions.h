#pragma once

#include "library/GameEntry.h"
#include "library/LibraryStore.h"
#include "library/RunningGamesRecord.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

namespace quelm {

// The play sessions behind the store: one per running game, crediting play time every
// LibraryStore::kSessionTick seconds and as soon as a started application ends, then closing with the
// game's session count and length (and the store's sessionEnded signal); and the statistics read from
// the games' play time. The games it changes are written through the store. Owned by the store; main
// thread.
class PlaySessions : public QObject {
    Q_OBJECT
public:
    explicit PlaySessions(LibraryStore& store);

    // See the store's functions of the same names.
    void startSession(const QUuid& id, const RunningApp& app, bool awaitGameWindow = false);
    // Answers whether the game was awaited (`shown`: its wait ends here).
    bool awaitGameWindow(const QUuid& id, bool shown);
    void holdPlayTime(const RunningApp& app, bool held);
    void startFailed(const RunningApp& app, const QString& message);
    void tick();
    void addPlayTime(const QUuid& id, const Date& date, double seconds);
    RunningApp isRunning(const QUuid& id) const;
    std::optional<LibraryStore::CurrentGame> currentGame() const;
    const QHash<QUuid, LibraryStore::Session>& sessions() const { return sessions_; }
    bool timerActive() const { return timer_ != 0; }
    // Takes back the games an earlier run left running (the record of running games): each whose
    // emulator still runs is followed again with its session going on from its recorded start; one that
    // ended meanwhile has its session counted up to the time last credited. Once, when the library has
    // been read; until then the record is only read, never written.
    void takeBackRunningGames();

    QList<GameEntry> recentlyPlayed() const;
    QList<GameEntry> heroGames() const;
    double totalPlaySeconds() const;
    double weekPlaySeconds() const;
    std::optional<GameEntry> mostPlayed() const;

private:
    void ensureTimer();
    // The record of running games, as the sessions are now.
    void writeRecord();
    // The game whose session runs in `app`; null when none.
    const QUuid* gameOf(const RunningApp& app) const;
    void countSession(const QUuid& id, double length);

    LibraryStore& store_;
    bool recordRead_ = false;
    QSet<QUuid> awaitingWindow_; // launched games whose window has not been seen yet
    QSet<QUuid> held_; // games whose emulator waits for the player's answer: no play time meanwhile
    QHash<QUuid, QString> failures_; // awaited games whose emulator said it could not load them
    QList<RunningGameRecord> written_;
    QHash<QUuid, LibraryStore::Session> sessions_;
    Scheduler::TimerId timer_ = 0;
    Scheduler* timerScheduler_ = nullptr;
};

} // namespace quelm
