#pragma once

#include "platform/Date.h"
#include "platform/ServiceReplacement.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace quelm {

// Wall-clock time. Every part of the program asks the shared clock instead of the system, so tests
// can run on virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

// One-shot and repeating timers on the main thread. Every delay of the program goes through the shared
// scheduler; the real one runs on Qt timers, the manual one lets a test advance virtual time.
class Scheduler : public Clock {
public:
    using TimerId = std::uint64_t;
    using Action = std::function<void()>;

    // Runs `action` once, `seconds` from now. Returns an id that `cancel` takes.
    virtual TimerId after(double seconds, Action action) = 0;
    // Runs `action` every `seconds`, the first time `seconds` from now.
    virtual TimerId every(double seconds, Action action) = 0;
    // Cancels a pending timer; unknown and finished ids are ignored.
    virtual void cancel(TimerId id) = 0;
    virtual bool isPending(TimerId id) const = 0;

    // The process-wide scheduler (the real one unless a test installed another).
    static Scheduler& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<Scheduler> replacement;
};

// Convenience: the shared clock's current time.
inline Date now() { return Scheduler::shared().now(); }

// The real scheduler: Qt single-shot and repeating timers on the thread that owns it (the main thread).
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;
    Date now() const override;
    TimerId after(double seconds, Action action) override;
    TimerId every(double seconds, Action action) override;
    void cancel(TimerId id) override;
    bool isPending(TimerId id) const override;

private:
    TimerId start(double seconds, Action action, bool repeating);
    struct Entry;
    std::map<TimerId, std::unique_ptr<Entry>> entries_;
    TimerId next_ = 1;
};

} // namespace quelm
