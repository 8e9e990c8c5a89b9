// Play sessions: time played per game and per day, finished sessions, and the statistics read from
// them.

#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"

#include "guide/GuideLaunchServices.h"
#include "l10n/Localization.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "settings/DonationNudge.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace quelm {

QMetaObject::Connection LibraryStore::observeTerminations() {
    // Any started application that ends runs the tick at once, so a game's own exit closes its session
    // without waiting for the timer.
    return connect(&RunningApplications::shared(), &RunningApplications::didTerminate, this,
                   [this](const RunningAppPtr&) { tick(); });
}

void LibraryStore::startSession(const QUuid& id, const RunningAppPtr& app) {
    const Date now = quelm::now();
    sessions_.insert(id, Session{app, now, now});
    QSet<QUuid> running = running_;
    running.insert(id);
    setRunning(std::move(running));
    GuideLaunchServices::shared().gameLaunched(runningAppInfo(app), id);
    if (sessionTimer_ == 0) {
        QPointer<LibraryStore> self(this);
        sessionScheduler_ = &Scheduler::shared();
        sessionTimer_ = sessionScheduler_->every(kSessionTick, [self] {
            if (self) self->tick();
        });
    }
    // The application may have ended before its launch result arrived here; its termination notice
    // found no session then, so close the session now rather than at the next timer tick.
    if (app->isTerminated()) tick();
}

void LibraryStore::tick() {
    if (sessions_.isEmpty()) return;
    const Date now = quelm::now();
    const QHash<QUuid, Session> snapshot = sessions_;
    QSet<QUuid> running = running_;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        const QUuid& id = it.key();
        const Session& session = it.value();
        addPlayTime(id, now, now.secondsSince(session.last));
        if (session.app->isTerminated()) {
            const double length = now.secondsSince(session.start);
            if (const std::optional<qsizetype> at = index(id)) {
                GameEntry updated = games_[*at];
                updated.sessionCount = updated.sessionCount.value_or(0) + 1;
                updated.lastSessionSeconds = length;
                setGame(*at, updated);
                DonationNudge::shared().sessionEnded(updated.title, length);
            }
            sessions_.remove(id);
            running.remove(id);
        } else {
            sessions_.insert(id, Session{session.app, now, session.start});
        }
    }
    setRunning(std::move(running));
    if (sessions_.isEmpty() && sessionTimer_ != 0) {
        if (sessionScheduler_ == &Scheduler::shared()) sessionScheduler_->cancel(sessionTimer_);
        sessionTimer_ = 0;
        sessionScheduler_ = nullptr;
    }
    save();
}

void LibraryStore::addPlayTime(const QUuid& id, const Date& date, double seconds) {
    if (!(seconds > 0)) return; // also not-a-number
    const std::optional<qsizetype> at = index(id);
    if (!at) return;
    GameEntry updated = games_[*at];
    updated.playSeconds = updated.playSeconds.value_or(0) + seconds;
    DailyPlay daily = updated.daily.value_or(DailyPlay());
    daily[dayKey(date)] += seconds;
    updated.daily = std::move(daily);
    setGame(*at, updated);
}

RunningAppPtr LibraryStore::isRunning(const QUuid& id) const {
    const auto it = sessions_.constFind(id);
    if (it == sessions_.constEnd() || !it->app || it->app->isTerminated()) return nullptr;
    return it->app;
}

std::optional<LibraryStore::CurrentGame> LibraryStore::currentGame() const {
    const RunningAppPtr front = RunningApplications::shared().frontmostApplication();
    const QUuid* chosen = nullptr;
    const Session* chosenSession = nullptr;
    for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it) {
        if (!it->app || it->app->isTerminated()) continue;
        if (front && it->app->processIdentifier() == front->processIdentifier()) {
            chosen = &it.key();
            chosenSession = &it.value();
            break;
        }
        if (!chosenSession || it->start > chosenSession->start) {
            chosen = &it.key();
            chosenSession = &it.value();
        }
    }
    if (!chosen) return std::nullopt;
    const std::optional<GameEntry> g = game(*chosen);
    if (!g) return std::nullopt;
    return CurrentGame{*g, chosenSession->app, chosenSession->start};
}

void LibraryStore::markStateSaved(const QUuid& id, const std::optional<QString>& statePath) {
    const std::optional<qsizetype> at = index(id);
    if (!at) return;
    GameEntry updated = games_[*at];
    updated.stateSavedAt = quelm::now();
    if (statePath) updated.statePath = statePath;
    setGame(*at, updated);
    save();
}

// =====================================================================================================
// Statistics
// =====================================================================================================

QList<GameEntry> LibraryStore::recentlyPlayed() const {
    QList<GameEntry> out;
    for (const GameEntry& g : games_) {
        if (g.lastPlayed) out.append(g);
    }
    sortByLastPlayed(out);
    return out;
}

QList<GameEntry> LibraryStore::heroGames() const {
    QList<GameEntry> candidates = recentlyPlayed();
    if (candidates.size() >= 5) candidates.resize(4);
    candidates.append(favorites());
    QList<GameEntry> added = games_;
    sortByAdded(added);
    candidates.append(added);
    QList<GameEntry> out;
    QSet<QUuid> seen;
    for (const GameEntry& g : std::as_const(candidates)) {
        if (out.size() >= 6) break;
        if (seen.contains(g.id)) continue;
        seen.insert(g.id);
        out.append(g);
    }
    return out;
}

double LibraryStore::totalPlaySeconds() const {
    double total = 0;
    for (const GameEntry& g : games_) total += g.playSeconds.value_or(0);
    return total;
}

double LibraryStore::weekPlaySeconds() const {
    double total = 0;
    for (const Date& day : recentDays(7)) {
        const QString key = dayKey(day);
        for (const GameEntry& g : games_) {
            if (g.daily) total += g.daily->value(key, 0.0);
        }
    }
    return total;
}

std::optional<GameEntry> LibraryStore::mostPlayed() const {
    const GameEntry* best = nullptr;
    for (const GameEntry& g : games_) {
        if (!g.playSeconds || !(*g.playSeconds > 0)) continue;
        if (!best || *g.playSeconds > *best->playSeconds) best = &g;
    }
    if (!best) return std::nullopt;
    return *best;
}

QString durationText(double seconds) {
    const double wholeMinutes = std::trunc(seconds / 60.0);
    // Not finite or beyond 64 bits: shown as the largest count (the program never passes one).
    qint64 minutes = 0;
    if (std::isnan(wholeMinutes)) minutes = 0;
    else if (wholeMinutes >= 9.2e18) minutes = std::numeric_limits<qint64>::max();
    else if (wholeMinutes <= -9.2e18) minutes = std::numeric_limits<qint64>::min();
    else minutes = qint64(wholeMinutes);
    if (minutes <= 0) return localized(QStringLiteral("< 1 min"));
    if (minutes < 60) return format(localized(QStringLiteral("%ld min")), minutes);
    return format(localized(QStringLiteral("%ld h %02ld min")), minutes / 60, minutes % 60);
}

QList<Date> recentDays(int n) {
    QList<Date> out;
    if (n <= 0) return out;
    const QDate today = quelm::now().toDateTime().toLocalTime().date();
    for (int offset = -(n - 1); offset <= 0; ++offset) {
        const QDate day = today.addDays(offset);
        if (!day.isValid()) continue;
        const QDateTime start = day.startOfDay();
        if (!start.isValid()) continue;
        out.append(Date::fromDateTime(start));
    }
    return out;
}

} // namespace quelm
