#pragma once

#include "support/ScopedService.h"
#include "ui/views/Theme.h"

#include <typeinfo>
#include <utility>

namespace quelm::test {

// Turns the screens' motion on or off for the lifetime of the guard, then puts back what was before.
// The test programs run with motion off (their `main` holds one such guard for the whole run); a test
// that watches an animation turns it on for the scope that watches. Counted with the service guards, so
// a test that ends with one still alive fails.
class ScopedMotion {
public:
    explicit ScopedMotion(bool on)
        : previous_(std::exchange(Motion::Switch::on_, on)) {
        replacedServices::add(typeid(Motion::Switch));
    }
    ~ScopedMotion() {
        Motion::Switch::on_ = previous_;
        replacedServices::remove(typeid(Motion::Switch));
    }
    ScopedMotion(const ScopedMotion&) = delete;
    ScopedMotion& operator=(const ScopedMotion&) = delete;

private:
    bool previous_;
};

} // namespace quelm::test
