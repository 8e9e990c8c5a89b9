#pragma once

#include <atomic>

namespace quelm {

namespace test {
template <class Service>
class ScopedService;
}

// The stand-in that takes a platform service's place, if any. Each service keeps one as the static
// member `replacement` and answers it from `shared()` before its own. Only `test::ScopedService` (in the
// test support library) puts one in place, for the span of a scope, so a replaced service is always
// restored; the program itself never replaces a service.
template <class Service>
class ServiceReplacement {
public:
    Service* get() const { return current_.load(std::memory_order_acquire); }

private:
    friend class test::ScopedService<Service>;
    Service* exchange(Service* service) { return current_.exchange(service, std::memory_order_acq_rel); }

    std::atomic<Service*> current_{nullptr};
};

} // namespace quelm
