#pragma once

// A number that moves to a new value over a short time on the shared scheduler's clock, one step a
// frame, shaped by an easing curve; what the guide's menu uses for its selected row and status row.
// With motion off it takes each new value at once. Its frame timer runs only while it moves.

#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "ui/views/Theme.h"

#include <QEasingCurve>
#include <functional>

namespace quelm {

class EasedValue {
public:
    static constexpr double kFrame = 1.0 / 60;

    // `changed` runs after every step (and after a jump).
    explicit EasedValue(double value = 0, std::function<void()> changed = {});
    ~EasedValue();
    EasedValue(const EasedValue&) = delete;
    EasedValue& operator=(const EasedValue&) = delete;

    double value() const { return value_; }
    double target() const { return to_; }
    bool moving() const { return timer_ != 0; }

    // Moves from the value now to `to` over `seconds`; a move under way is taken over from where it is.
    void moveTo(double to, double seconds, const QEasingCurve& curve = Motion::easeOut());
    // Takes `to` at once.
    void jump(double to);

private:
    void step();
    void stop();

    double value_;
    double from_;
    double to_;
    Date start_;
    double seconds_ = 0;
    QEasingCurve curve_;
    Scheduler::TimerId timer_ = 0;
    std::function<void()> changed_;
};

} // namespace quelm
