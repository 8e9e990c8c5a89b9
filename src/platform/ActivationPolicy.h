#pragma once

#include <functional>
#include <mutex>
#include <QList>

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
    // Installs `service` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(ActivationPolicyService* service);

private:
    ActivationPolicy policy_ = ActivationPolicy::regular;
};

// Waits that block the calling (background) thread, as the window placement steps need between their
// requests. Tests replace the waiting with a recorder so that nothing sleeps.
void blockingWait(double seconds);
// Installs `waiter` in place of sleeping (nullptr restores real sleeping).
void setBlockingWaiter(std::function<void(double)> waiter);

// Records the waits asked for during its lifetime, without sleeping.
class ScopedWaitRecorder {
public:
    ScopedWaitRecorder();
    ~ScopedWaitRecorder();
    QList<double> waits() const;
    // Also runs `hook` at every wait (for example to note the wait in a fake's operation list).
    std::function<void(double)> hook;

private:
    mutable std::mutex mutex_;
    QList<double> waits_;
};

} // namespace quelm
