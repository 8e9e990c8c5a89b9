/*
 * Keeps the program's activation policy value and routes blocking waits. shared() returns the
 * service stored by setShared when there is one, else a heap instance made on first use and kept
 * for the process's life. blockingWait calls whatever waiter setBlockingWaiter installed, else
 * sleeps. ScopedWaitRecorder installs itself as that waiter for its own lifetime and records each
 * wait.
 */
#include "platform/ActivationPolicy.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quelm {

namespace {
std::atomic<ActivationPolicyService*> g_override{nullptr};

std::mutex g_waiterMutex;
std::function<void(double)> g_waiter;
} // namespace

ActivationPolicyService::~ActivationPolicyService() = default;
ActivationPolicy ActivationPolicyService::policy() const { return policy_; }
void ActivationPolicyService::setPolicy(ActivationPolicy policy) { policy_ = policy; }

ActivationPolicyService& ActivationPolicyService::shared() {
    if (ActivationPolicyService* s = g_override.load()) return *s;
    static ActivationPolicyService* real = new ActivationPolicyService();
    return *real;
}

void ActivationPolicyService::setShared(ActivationPolicyService* service) { g_override.store(service); }

void blockingWait(double seconds) {
    std::function<void(double)> waiter;
    {
        std::lock_guard lock(g_waiterMutex);
        // The waiter is copied under the lock and called outside it, so a waiter that itself calls
        // setBlockingWaiter cannot deadlock on this mutex.
        waiter = g_waiter;
    }
    if (waiter) {
        waiter(seconds);
        return;
    }
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void setBlockingWaiter(std::function<void(double)> waiter) {
    std::lock_guard lock(g_waiterMutex);
    g_waiter = std::move(waiter);
}

ScopedWaitRecorder::ScopedWaitRecorder() {
    setBlockingWaiter([this](double seconds) {
        {
            std::lock_guard lock(mutex_);
            waits_.append(seconds);
        }
        if (hook) hook(seconds);
    });
}

ScopedWaitRecorder::~ScopedWaitRecorder() { setBlockingWaiter(nullptr); }

QList<double> ScopedWaitRecorder::waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
}

} // namespace quelm
