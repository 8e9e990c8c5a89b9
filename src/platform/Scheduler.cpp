#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <limits>

namespace quelm {

Scheduler& Scheduler::shared() {
    if (Scheduler* s = replacement.get()) return *s;
    static QtScheduler* real = new QtScheduler();
    return *real;
}

struct QtScheduler::Entry {
    QTimer timer;
    Action action;
};

QtScheduler::QtScheduler(QObject* parent)
    : QObject(parent) {}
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

Scheduler::TimerId QtScheduler::after(double seconds, Action action) {
    return start(seconds, std::move(action), false);
}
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

} // namespace quelm
