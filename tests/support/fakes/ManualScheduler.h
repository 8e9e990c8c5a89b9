#pragma once

#include "platform/Scheduler.h"
#include "support/ScopedService.h"

#include <cstdint>
#include <map>

namespace quelm {

// Virtual time for tests: nothing fires until `advance` moves the clock past a timer's due time.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(Date start = Date::fromSecondsSinceReference(800000000.0));
    Date now() const override { return now_; }
    TimerId after(double seconds, Action action) override;
    TimerId every(double seconds, Action action) override;
    void cancel(TimerId id) override;
    bool isPending(TimerId id) const override;

    // Moves virtual time forward by `seconds`, firing every timer that falls due, in due order
    // (timers scheduled by a firing action fire too when they fall inside the span).
    void advance(double seconds);
    // Fires whatever is due now without moving time.
    void runDue() { advance(0); }
    // Sets the wall clock without firing timers (for tests of dates, such as midnight).
    void setNow(Date d) {
        start_ = d.addingSeconds(-elapsed_);
        now_ = d;
    }
    std::size_t pendingCount() const { return timers_.size(); }

private:
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        std::uint64_t seq;
        Action action;
    };
    Date start_;
    Date now_;
    double elapsed_ = 0;
    std::map<TimerId, Timer> timers_;
    TimerId next_ = 1;
    std::uint64_t seq_ = 0;
};

// Installs a ManualScheduler as the shared one for the lifetime of the guard.
class ScopedManualScheduler {
public:
    explicit ScopedManualScheduler(Date start = Date::fromSecondsSinceReference(800000000.0))
        : scheduler(start) {}
    ManualScheduler scheduler;

private:
    test::ScopedService<Scheduler> guard_{scheduler};
};

} // namespace quelm
