#pragma once

#include "platform/ServiceReplacement.h"

namespace quelm {

// How the program presents itself: an ordinary application, an accessory without its own presence in
// the task switcher while the guide is open over a game, or a background-only process.
enum class ActivationPolicy { regular, accessory, prohibited };

// The program's activation policy. This system has no such setting for an application: the value is
// kept for the program's own decisions and changes nothing outside it.
class ActivationPolicyService {
public:
    virtual ~ActivationPolicyService();
    virtual ActivationPolicy policy() const;
    virtual void setPolicy(ActivationPolicy policy);

    // The process-wide service (a plain stored value unless a test installed another).
    static ActivationPolicyService& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<ActivationPolicyService> replacement;

private:
    ActivationPolicy policy_ = ActivationPolicy::regular;
};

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
