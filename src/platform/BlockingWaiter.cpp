/*
 * Implements the sleeping waiter and routes every blocking wait and clock read through whichever
 * waiter is current.
 */
#include "platform/BlockingWaiter.h"

#include <chrono>
#include <thread>

namespace quelm {

BlockingWaiter::~BlockingWaiter() = default;

void BlockingWaiter::wait(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double BlockingWaiter::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

BlockingWaiter& BlockingWaiter::shared() {
    // A replacement is checked on every call, so a test can install or remove one at any time; the
    // sleeping waiter is never destroyed.
    if (BlockingWaiter* w = replacement.get()) return *w;
    static BlockingWaiter* sleeping = new BlockingWaiter();
    return *sleeping;
}

void blockingWait(double seconds) { BlockingWaiter::shared().wait(seconds); }

double blockingClock() { return BlockingWaiter::shared().elapsed(); }

} // namespace quelm
