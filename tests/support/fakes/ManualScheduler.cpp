/*
 * A scheduler whose clock moves only through advance(). Timers hold a due time in seconds since
 * start, and advance() runs every timer due by the target in due order, with ties broken by seq,
 * moving now_ to each due time before running that timer's action. A repeating timer is moved on
 * by its interval and gets a fresh seq, so it runs after the others due at the same moment.
 */
#include "support/fakes/ManualScheduler.h"

#include <algorithm>
#include <cmath>

namespace quelm {

ManualScheduler::ManualScheduler(Date start)
    : start_(start),
      now_(start) {}

Scheduler::TimerId ManualScheduler::after(double seconds, Action action) {
    const TimerId id = next_++;
    // A negative delay counts as zero: the timer is due now and runs on the next advance, even
    // advance(0).
    timers_.emplace(id, Timer{elapsed_ + std::max(0.0, seconds), 0, seq_++, std::move(action)});
    return id;
}

Scheduler::TimerId ManualScheduler::every(double seconds, Action action) {
    const TimerId id = next_++;
    // The interval is floored at 1e-6, so a zero interval cannot keep one advance() running
    // forever.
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
    // The search starts over after each action, so timers added or cancelled by an action are
    // seen; one that an action schedules within the target runs in this same call.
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
        // A due time may sit within kEpsilon below elapsed_; the clock is never moved back.
        if (due > elapsed_) {
            elapsed_ = due;
            now_ = start_.addingSeconds(elapsed_);
        }
        // The action is copied before the timer is erased or moved on, so it stays alive even if
        // it cancels its own timer.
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
    // The clock ends on the target: advance(1.0) with one timer at 0.4 runs it at 0.4 and then
    // leaves the clock at 1.0.
    if (target > elapsed_) {
        elapsed_ = target;
        now_ = start_.addingSeconds(elapsed_);
    }
}

} // namespace quelm
