#pragma once

#include "platform/ServiceReplacement.h"

namespace quelm {

// Waits that block the calling (background) thread, as the window placement steps need between their
// requests: the calling thread sleeps. Tests put a recorder in its place so that nothing sleeps.
class BlockingWaiter {
public:
    virtual ~BlockingWaiter();
    virtual void wait(double seconds);
    // Seconds on a monotonic clock that only moves forward; the waits above move it. Background steps
    // measure their time limits with it, so that a recorder in its place makes those limits exact.
    virtual double elapsed() const;

    // The process-wide waiter (sleeping unless a test installed another).
    static BlockingWaiter& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<BlockingWaiter> replacement;
};

// BlockingWaiter::shared().wait(seconds).
void blockingWait(double seconds);
// BlockingWaiter::shared().elapsed().
double blockingClock();

} // namespace quelm
