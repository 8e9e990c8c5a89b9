#pragma once

#include "platform/ServiceReplacement.h"

#include <typeinfo>

namespace quelm::test {

// Book-keeping of the guards below, for the listener that fails a test which ends with a service still
// replaced.
namespace replacedServices {
void add(const std::type_info& service);
void remove(const std::type_info& service);
} // namespace replacedServices

// Puts `standIn` in place of the platform service `Service` (what `Service::shared()` answers) for the
// lifetime of the guard, then restores whatever was in place before. Guards nest: declare them in the
// order they should be undone in reverse (members after the fakes they install, locals in a test body
// after the fixture's). The caller keeps ownership of the stand-in, which must outlive the guard.
template <class Service>
class ScopedService {
public:
    explicit ScopedService(Service& standIn)
        : previous_(Service::replacement.exchange(&standIn)) {
        replacedServices::add(typeid(Service));
    }
    ~ScopedService() {
        Service::replacement.exchange(previous_);
        replacedServices::remove(typeid(Service));
    }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous_;
};

} // namespace quelm::test
