#pragma once

// How the controller test is left with the controller alone: every event is dropped while it is open,
// so both stick clicks are read as state, 20 times a second, from the controller service on the
// current controller. The first sample with both held leaves, once.

#include "platform/Scheduler.h"

#include <QObject>
#include <functional>

namespace quelm {

class ControllerService;

class ControllerLeaveCheck : public QObject {
    Q_OBJECT
public:
    static constexpr double kPeriod = 0.05;

    // `current` gives the controller to read (-1: none); `leave` runs at most once.
    ControllerLeaveCheck(ControllerService& service, std::function<int()> current, std::function<void()> leave,
                         QObject* parent = nullptr);
    ~ControllerLeaveCheck() override;

    // Starts the samples on the shared scheduler (once).
    void start();
    // One sample: nothing once done, without a controller or one without the full gamepad layout;
    // both stick buttons held now: done, then `leave`.
    void checkLeave();
    bool done() const { return done_; }

private:
    ControllerService& service_;
    std::function<int()> current_;
    std::function<void()> leave_;
    bool done_ = false;
    Scheduler* scheduler_ = nullptr;
    Scheduler::TimerId timer_ = 0;
};

} // namespace quelm
