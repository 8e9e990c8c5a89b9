#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <limits>

namespace quelm {

namespace {
std::atomic<Scheduler*> g_override{nullptr};
}

Scheduler& Scheduler::shared() {
    if (Scheduler* s = g_override.load()) return *s;
    static QtScheduler* real = new QtScheduler();
    return *real;
}

void Scheduler::setShared(Scheduler* scheduler) { g_override.store(scheduler); }

struct QtScheduler::Entry {
    QTimer timer;
    Action action;
};

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}
QtScheduler::~QtScheduler() = default;

Date QtScheduler::now() const { return Date::fromUnixSeconds(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0); }

Scheduler::TimerId QtScheduler::start(double seconds, Action action, bool repeating) {
    const TimerId id = next_++;
    auto entry = std::make_unique<Entry>();
    entry->action = std::move(action);
    entry->timer.setSingleShot(!repeating);
    entry->timer.setTimerType(Qt::PreciseTimer);
    const double ms = std::max(0.0, seconds * 1000.0);
    entry->timer.setInterval(int(std::min(ms, double(std::numeric_limits<int>::max()))));
    QObject::connect(&entry->timer, &QTimer::timeout, this, [this, id, repeating] {
        auto it = entries_.find(id);
        if (it == entries_.end()) return;
        Action action = it->second->action; // keep a copy: the action may cancel its own timer
        if (!repeating) entries_.erase(it);
        action();
    });
    entry->timer.start();
    entries_.emplace(id, std::move(entry));
    return id;
}

Scheduler::TimerId QtScheduler::after(double seconds, Action action) { return start(seconds, std::move(action), false); }
Scheduler::TimerId QtScheduler::every(double seconds, Action action) { return start(seconds, std::move(action), true); }

void QtScheduler::cancel(TimerId id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second->timer.stop();
    // Deleting the timer from inside its own timeout is unsafe; defer the deletion.
    it->second.release()->timer.deleteLater();
    entries_.erase(it);
}

bool QtScheduler::isPending(TimerId id) const { return entries_.count(id) != 0; }

ManualScheduler::ManualScheduler(Date start) : start_(start), now_(start) {}

Scheduler::TimerId ManualScheduler::after(double seconds, Action action) {
    const TimerId id = next_++;
    timers_.emplace(id, Timer{elapsed_ + std::max(0.0, seconds), 0, seq_++, std::move(action)});
    return id;
}

Scheduler::TimerId ManualScheduler::every(double seconds, Action action) {
    const TimerId id = next_++;
    const double interval = std::max(1e-6, seconds);
    timers_.emplace(id, Timer{elapsed_ + interval, interval, seq_++, std::move(action)});
    return id;
}

void ManualScheduler::cancel(TimerId id) { timers_.erase(id); }
bool ManualScheduler::isPending(TimerId id) const { return timers_.count(id) != 0; }

void ManualScheduler::advance(double seconds) {
    // Small tolerance so that sums of decimal delays (0.38 + 0.11) land on their due times.
    constexpr double kEpsilon = 1e-9;
    const double target = elapsed_ + std::max(0.0, seconds);
    for (;;) {
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due > target + kEpsilon) continue;
            if (best == timers_.end() || it->second.due < best->second.due - kEpsilon ||
                (std::abs(it->second.due - best->second.due) <= kEpsilon && it->second.seq < best->second.seq))
                best = it;
        }
        if (best == timers_.end()) break;
        const TimerId id = best->first;
        const double due = best->second.due;
        if (due > elapsed_) {
            elapsed_ = due;
            now_ = start_.addingSeconds(elapsed_);
        }
        Action action = best->second.action;
        if (best->second.interval > 0) {
            best->second.due += best->second.interval;
            best->second.seq = seq_++;
        } else {
            timers_.erase(best);
        }
        action();
        (void)id;
    }
    if (target > elapsed_) {
        elapsed_ = target;
        now_ = start_.addingSeconds(elapsed_);
    }
}

} // namespace quelm
