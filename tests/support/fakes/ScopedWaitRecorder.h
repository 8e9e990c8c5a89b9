#pragma once

#include "platform/BlockingWaiter.h"
#include "support/ScopedService.h"

#include <QList>
#include <functional>
#include <mutex>

namespace quelm {

// Records the waits asked for during its lifetime, without sleeping; its clock is the sum of the waits.
class ScopedWaitRecorder final : public BlockingWaiter {
public:
    void wait(double seconds) override {
        {
            std::lock_guard lock(mutex_);
            waits_.append(seconds);
            if (seconds > 0) elapsed_ += seconds;
        }
        if (hook) hook(seconds);
    }
    double elapsed() const override {
        std::lock_guard lock(mutex_);
        return elapsed_;
    }
    QList<double> waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    // Also runs `hook` at every wait (for example to note the wait in a fake's operation list).
    std::function<void(double)> hook;

private:
    mutable std::mutex mutex_;
    QList<double> waits_;
    double elapsed_ = 0;
    test::ScopedService<BlockingWaiter> guard_{*this};
};

} // namespace quelm
