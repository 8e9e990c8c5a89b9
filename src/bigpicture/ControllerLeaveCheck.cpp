/*
 * Samples the current controller's two stick clicks on a repeating scheduler timer and, the first
 * time both are held on a controller with the extended layout, cancels the timer and calls the
 * leave callback.
 */
#include "bigpicture/ControllerLeaveCheck.h"

#include "platform/Controllers.h"

#include <QPointer>

namespace quelm {

ControllerLeaveCheck::ControllerLeaveCheck(ControllerService& service, std::function<int()> current,
                                           std::function<void()> leave, QObject* parent)
    : QObject(parent),
      service_(service),
      current_(std::move(current)),
      leave_(std::move(leave)) {}

ControllerLeaveCheck::~ControllerLeaveCheck() {
    if (timer_ && scheduler_) scheduler_->cancel(timer_);
}

void ControllerLeaveCheck::start() {
    if (timer_) return;
    scheduler_ = &Scheduler::shared();
    // The closure holds a guarded pointer, so a tick that fires after destruction does nothing.
    QPointer<ControllerLeaveCheck> self(this);
    timer_ = scheduler_->every(kPeriod, [self] {
        if (self) self->checkLeave();
    });
}

void ControllerLeaveCheck::checkLeave() {
    if (done_) return;
    const int id = current_ ? current_() : -1;
    if (id < 0) return;
    bool extended = false;
    for (const ControllerInfo& info : service_.controllers())
        if (info.id == id) extended = info.extendedGamepad;
    if (!extended) return;
    if (!service_.isPressed(id, PadElement::leftStickClick) || !service_.isPressed(id, PadElement::rightStickClick))
        return;
    // Set before the callback runs, so any later sample returns at once.
    done_ = true;
    if (timer_ && scheduler_) scheduler_->cancel(timer_);
    timer_ = 0;
    if (leave_) leave_();
}

} // namespace quelm
