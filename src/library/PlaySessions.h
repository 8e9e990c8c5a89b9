#pragma once

#include "library/GameEntry.h"
#include "library/LibraryStore.h"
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
    void startSession(const QUuid& id, const RunningApp& app);
    void tick();
    void addPlayTime(const QUuid& id, const Date& date, double seconds);
    RunningApp isRunning(const QUuid& id) const;
    std::optional<LibraryStore::CurrentGame> currentGame() const;
    const QHash<QUuid, LibraryStore::Session>& sessions() const { return sessions_; }
    bool timerActive() const { return timer_ != 0; }

    QList<GameEntry> recentlyPlayed() const;
    QList<GameEntry> heroGames() const;
    double totalPlaySeconds() const;
    double weekPlaySeconds() const;
    std::optional<GameEntry> mostPlayed() const;

private:
    LibraryStore& store_;
    QHash<QUuid, LibraryStore::Session> sessions_;
    Scheduler::TimerId timer_ = 0;
    Scheduler* timerScheduler_ = nullptr;
};

} // namespace quelm
