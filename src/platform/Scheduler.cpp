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

namespace {

// A timer may go while its own timeout is being sent (an action that cancels its repeating timer, a
// single-shot timer that ends): it is stopped and cut off at once, and deleted once control is back in
// the event loop.
struct DeleteTimerLater {
    void operator()(QTimer* timer) const {
        timer->stop();
        QObject::disconnect(timer, nullptr, nullptr, nullptr);
        timer->deleteLater();
    }
};

} // namespace

struct QtScheduler::Entry {
    std::unique_ptr<QTimer, DeleteTimerLater> timer;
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
    // A child of the scheduler, so that a timer whose deletion is still queued goes with it.
    entry->timer.reset(new QTimer(this));
    entry->timer->setSingleShot(!repeating);
    entry->timer->setTimerType(Qt::PreciseTimer);
    const double ms = std::max(0.0, seconds * 1000.0);
    entry->timer->setInterval(int(std::min(ms, double(std::numeric_limits<int>::max()))));
    QObject::connect(entry->timer.get(), &QTimer::timeout, this, [this, id, repeating] {
        auto it = entries_.find(id);
        if (it == entries_.end()) return;
        Action action = it->second->action; // keep a copy: the action may cancel its own timer
        if (!repeating) entries_.erase(it);
        action();
    });
    entry->timer->start();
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
    entries_.erase(it); // the action goes now, the timer once its timeout (if being sent) is over
}

bool QtScheduler::isPending(TimerId id) const { return entries_.count(id) != 0; }

} // namespace quelm
