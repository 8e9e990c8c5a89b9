/*
 * Eases a value on the shared scheduler: moveTo records the start point and time and starts one
 * frame timer whose step places the value along the curve until the target, where the timer stops;
 * jump sets it at once.
 */
#include "guide/views/EasedValue.h"

#include <algorithm>

namespace quelm {

EasedValue::EasedValue(double value, std::function<void()> changed)
    : value_(value),
      from_(value),
      to_(value),
      changed_(std::move(changed)) {}

EasedValue::~EasedValue() { stop(); }

void EasedValue::moveTo(double to, double seconds, const QEasingCurve& curve) {
    // A repeated call for the same target leaves a running move's clock alone.
    if (to == to_ && (moving() || value_ == to)) return;
    if (!Motion::enabled() || seconds <= 0) return jump(to);
    from_ = value_;
    to_ = to;
    start_ = quelm::now();
    seconds_ = seconds;
    curve_ = curve;
    if (!timer_) timer_ = Scheduler::shared().every(kFrame, [this] { step(); });
}

void EasedValue::jump(double to) {
    stop();
    from_ = to_ = value_ = to;
    if (changed_) changed_();
}

void EasedValue::step() {
    const double progress = std::clamp(quelm::now().secondsSince(start_) / seconds_, 0.0, 1.0);
    value_ = from_ + (to_ - from_) * curve_.valueForProgress(progress);
    if (progress >= 1) {
        value_ = to_;
        stop();
    }
    if (changed_) changed_();
}

void EasedValue::stop() {
    if (timer_) Scheduler::shared().cancel(timer_);
    timer_ = 0;
}

} // namespace quelm
