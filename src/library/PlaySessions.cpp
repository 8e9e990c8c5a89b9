// Play sessions: time played per game and per day, finished sessions, and the statistics read from
// them.

#include "library/PlaySessions.h"

#include "l10n/Localization.h"
#include "library/LaunchGuide.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryOrder.h"
#include "library/RunningGamesRecord.h"
#include "platform/TextFormat.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quelm {

PlaySessions::PlaySessions(LibraryStore& store)
    : store_(store) {
    // Any started application that ends runs the tick at once, so a game's own exit closes its session
    // without waiting for the timer.
    connect(&RunningApplications::shared(), &RunningApplications::didTerminate, this,
            [this](const RunningApp&) { tick(); });
}

void PlaySessions::setRunning(QSet<QUuid> running) {
    if (running_ == running) return;
    running_ = std::move(running);
    Q_EMIT runningChanged();
}

void PlaySessions::startSession(const QUuid& id, const RunningApp& app, bool awaitGameWindow) {
    const Date now = quelm::now();
    sessions_.insert(id, Session{app, now, now});
    held_.remove(id);
    failures_.remove(id);
    if (awaitGameWindow)
        awaitingWindow_.insert(id);
    else
        awaitingWindow_.remove(id);
    QSet<QUuid> running = running_;
    running.insert(id);
    setRunning(std::move(running));
    store_.guide().gameLaunched(app, id);
    ensureTimer();
    writeRecord();
    // The application may have ended before its launch result arrived here; its termination notice
    // found no session then, so close the session now rather than at the next timer tick.
    if (app->isTerminated()) tick();
}

bool PlaySessions::awaitGameWindow(const QUuid& id, bool shown) {
    if (!shown) {
        if (sessions_.contains(id)) awaitingWindow_.insert(id);
        return false;
    }
    if (!awaitingWindow_.remove(id)) return false;
    failures_.remove(id);
    // Play begins now: the emulator's start, its loading and its questions before were no play.
    const auto it = sessions_.find(id);
    if (it != sessions_.end()) {
        const Date now = quelm::now();
        it->start = now;
        it->last = now;
        writeRecord();
    }
    return true;
}

const QUuid* PlaySessions::gameOf(const RunningApp& app) const {
    if (!app) return nullptr;
    for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it)
        if (it->app && it->app->processIdentifier() == app->processIdentifier()) return &it.key();
    return nullptr;
}

void PlaySessions::holdPlayTime(const RunningApp& app, bool held) {
    const QUuid* found = gameOf(app);
    if (!found) return;
    const QUuid id = *found;
    if (held == held_.contains(id)) return;
    if (held) {
        tick(); // the time up to the question is credited
        if (sessions_.contains(id)) held_.insert(id);
        return;
    }
    held_.remove(id);
    const auto it = sessions_.find(id);
    if (it != sessions_.end()) it->last = quelm::now(); // the wait for the answer is not credited
}

void PlaySessions::startFailed(const RunningApp& app, const QString& message) {
    if (const QUuid* id = gameOf(app); id && awaitingWindow_.contains(*id)) failures_.insert(*id, message);
}

void PlaySessions::ensureTimer() {
    if (timer_ != 0) return;
    QPointer<PlaySessions> self(this);
    timerScheduler_ = &Scheduler::shared();
    timer_ = timerScheduler_->every(kSessionTick, [self] {
        if (self) self->tick();
    });
}

void PlaySessions::writeRecord() {
    if (!recordRead_) return; // the earlier run's games are not taken back yet: its record stays
    QList<RunningGameRecord> records;
    for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it) {
        if (!it->app || it->app->isTerminated()) continue;
        if (auto record = RunningGamesRecord::make(it.key(), it->app, it->start, it->last)) records.append(*record);
    }
    if (records == written_) return;
    if (RunningGamesRecord::write(records)) written_ = records;
}

void PlaySessions::countSession(const QUuid& id, double length) {
    const std::optional<qsizetype> at = store_.index(id);
    if (!at) return;
    GameEntry updated = store_.games()[*at];
    updated.sessionCount = updated.sessionCount.value_or(0) + 1;
    updated.lastSessionSeconds = length;
    store_.setGame(*at, updated);
    Q_EMIT store_.sessionEnded(updated.title.toString(), length);
}

void PlaySessions::takeBackRunningGames() {
    if (recordRead_) return;
    recordRead_ = true;
    const QList<RunningGameRecord> records = RunningGamesRecord::read();
    written_ = records; // what the file holds: written again once the games taken back differ from it
    QSet<QUuid> running = running_;
    bool counted = false;
    for (const RunningGameRecord& r : records) {
        if (sessions_.contains(r.game) || !store_.index(r.game)) continue;
        RunningApp app;
        if (RunningGamesRecord::stillRunning(r)) {
            app = RunningApplications::shared().adopt(r.pid, r.name, r.bundleIdentifier, r.bundlePath, r.commandInput);
            // The process followed now is the recorded one (not another that took over its id since).
            if (app && !RunningGamesRecord::stillRunning(r)) app = nullptr;
        }
        if (!app || app->isTerminated()) {
            // It ended while the program was away: its session ends where its play time was credited.
            countSession(r.game, std::max(0.0, r.last.secondsSince(r.start)));
            counted = true;
            continue;
        }
        sessions_.insert(r.game, Session{app, r.last, r.start});
        running.insert(r.game);
        store_.guide().gameLaunched(app, r.game);
    }
    setRunning(std::move(running));
    if (!sessions_.isEmpty()) {
        ensureTimer();
        tick(); // the time it ran while the program was away is credited now
    } else {
        writeRecord();
        if (counted) store_.save();
    }
}

void PlaySessions::tick() {
    if (sessions_.isEmpty()) return;
    const Date now = quelm::now();
    const QHash<QUuid, Session> snapshot = sessions_;
    QSet<QUuid> running = running_;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        const QUuid& id = it.key();
        const Session& session = it.value();
        if (session.app->isTerminated() && awaitingWindow_.remove(id)) {
            // It ended before its game ever showed: a failed start, not a session (its own message, if
            // it showed one, was handed to the player while it ran).
            sessions_.remove(id);
            running.remove(id);
            held_.remove(id);
            const QString name = session.app->localizedName();
            const QString failure = failures_.take(id);
            store_.setLastError(!failure.isEmpty()
                                    ? failure
                                    : format(localized(QStringLiteral("%@ closed before the game started.")),
                                             name.isEmpty() ? localized(QStringLiteral("The emulator")) : name));
            continue;
        }
        // Play time runs once the game shows, and not while its emulator waits for the player's answer.
        if (!awaitingWindow_.contains(id) && !held_.contains(id)) addPlayTime(id, now, now.secondsSince(session.last));
        if (session.app->isTerminated()) {
            countSession(id, now.secondsSince(session.start));
            sessions_.remove(id);
            running.remove(id);
            held_.remove(id);
        } else {
            sessions_.insert(id, Session{session.app, now, session.start});
        }
    }
    setRunning(std::move(running));
    if (sessions_.isEmpty() && timer_ != 0) {
        if (timerScheduler_ == &Scheduler::shared()) timerScheduler_->cancel(timer_);
        timer_ = 0;
        timerScheduler_ = nullptr;
    }
    writeRecord();
    store_.save();
}

void PlaySessions::addPlayTime(const QUuid& id, const Date& date, double seconds) {
    if (!(seconds > 0)) return; // also not-a-number
    const std::optional<qsizetype> at = store_.index(id);
    if (!at) return;
    GameEntry updated = store_.games()[*at];
    updated.playSeconds = updated.playSeconds.value_or(0) + seconds;
    if (!updated.daily) updated.daily.emplace();
    updated.daily->add(dayKey(date), seconds);
    store_.setGame(*at, updated);
}

RunningApp PlaySessions::isRunning(const QUuid& id) const {
    const auto it = sessions_.constFind(id);
    if (it == sessions_.constEnd() || !it->app || it->app->isTerminated()) return nullptr;
    return it->app;
}

std::optional<PlaySessions::CurrentGame> PlaySessions::currentGame() const {
    const RunningApp front = RunningApplications::shared().frontmostApplication();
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
    const std::optional<GameEntry> g = store_.game(*chosen);
    if (!g) return std::nullopt;
    return CurrentGame{*g, chosenSession->app, chosenSession->start};
}

// =====================================================================================================
// Statistics
// =====================================================================================================

QList<GameEntry> PlaySessions::recentlyPlayed() const {
    QList<GameEntry> out;
    for (const GameEntry& g : store_.games()) {
        if (g.lastPlayed) out.append(g);
    }
    sortByLastPlayed(out);
    return out;
}

QList<GameEntry> PlaySessions::heroGames() const {
    QList<GameEntry> candidates = recentlyPlayed();
    if (candidates.size() >= 5) candidates.resize(4);
    candidates.append(store_.favorites());
    QList<GameEntry> added = store_.games();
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

double PlaySessions::totalPlaySeconds() const {
    double total = 0;
    for (const GameEntry& g : store_.games()) total += g.playSeconds.value_or(0);
    return total;
}

double PlaySessions::weekPlaySeconds() const {
    double total = 0;
    for (const Date& day : recentDays(7)) {
        const QString key = dayKey(day);
        for (const GameEntry& g : store_.games()) {
            if (g.daily) total += g.daily->value(key, 0.0);
        }
    }
    return total;
}

std::optional<GameEntry> PlaySessions::mostPlayed() const {
    const GameEntry* best = nullptr;
    for (const GameEntry& g : store_.games()) {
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
    if (std::isnan(wholeMinutes))
        minutes = 0;
    else if (wholeMinutes >= 9.2e18)
        minutes = std::numeric_limits<qint64>::max();
    else if (wholeMinutes <= -9.2e18)
        minutes = std::numeric_limits<qint64>::min();
    else
        minutes = qint64(wholeMinutes);
    // No play at all reads as none: "< 1 min" would say the game ran.
    if (seconds == 0 || std::isnan(seconds)) return format(localized(QStringLiteral("%ld min")), qint64(0));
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
