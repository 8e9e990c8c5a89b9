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
#include <QSet>
#include <QUuid>
#include <optional>

namespace quelm {

// The play sessions of the library (LibraryStore::sessions()): one per running game, crediting play
// time every kSessionTick seconds and as soon as a started application ends, then closing with the
// game's session count and length (and the store's sessionEnded signal); the set of running games it
// publishes; and the statistics read from the games' play time. The games it changes are written
// through the store. Owned by the store; main thread.
class PlaySessions : public QObject {
    Q_OBJECT
public:
    // The play session of a running game.
    struct Session {
        RunningApp app;
        Date last; // play time is credited up to here
        Date start;
    };
    // The game in front, with its application and the start of its session.
    struct CurrentGame {
        GameEntry game;
        RunningApp app;
        Date start;
    };

    // Seconds between two play-session ticks.
    static constexpr double kSessionTick = 20.0;

    explicit PlaySessions(LibraryStore& store);

    // The games that run now (published: runningChanged after a change).
    const QSet<QUuid>& running() const { return running_; }
    void setRunning(QSet<QUuid> running);

    // `awaitGameWindow`: the session waits for the game to show (see awaitGameWindow) from its start.
    void startSession(const QUuid& id, const RunningApp& app, bool awaitGameWindow = false);
    // A launched game's session waits for the game's window to show the game: until then no play time
    // is credited, and should the emulator end first, the start failed (the emulator's error is shown,
    // no session is counted). `shown` ends the wait, and the session's play begins then; answers
    // whether the game was awaited.
    bool awaitGameWindow(const QUuid& id, bool shown);
    // While the emulator of `app` waits for the player to answer its question, its game's play time
    // stands still.
    void holdPlayTime(const RunningApp& app, bool held);
    // The emulator of `app` said it could not load the game it was started with: when it ends before
    // the game shows, `message` says why the game did not start.
    void startFailed(const RunningApp& app, const QString& message);
    // Credits play time to every running game and closes the sessions of ended applications.
    void tick();
    void addPlayTime(const QUuid& id, const Date& date, double seconds);
    // The game's running application; nothing when it has no session or the application ended.
    RunningApp isRunning(const QUuid& id) const;
    std::optional<CurrentGame> currentGame() const;
    // Every open session, by game.
    const QHash<QUuid, Session>& all() const { return sessions_; }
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

Q_SIGNALS:
    void runningChanged();

private:
    void ensureTimer();
    // The record of running games, as the sessions are now.
    void writeRecord();
    // The game whose session runs in `app`; null when none.
    const QUuid* gameOf(const RunningApp& app) const;
    void countSession(const QUuid& id, double length);

    LibraryStore& store_;
    QSet<QUuid> running_;
    bool recordRead_ = false;
    QSet<QUuid> awaitingWindow_; // launched games whose window has not been seen yet
    QSet<QUuid> held_; // games whose emulator waits for the player's answer: no play time meanwhile
    QHash<QUuid, QString> failures_; // awaited games whose emulator said it could not load them
    QList<RunningGameRecord> written_;
    QHash<QUuid, Session> sessions_;
    Scheduler::TimerId timer_ = 0;
    Scheduler* timerScheduler_ = nullptr;
};

} // namespace quelm
