#pragma once

#include "platform/HotKey.h"

#include <functional>

namespace quelm {

// A hot key pressed by hand, for tests.
class FakeHotKeyService final : public HotKeyService {
public:
    bool registerControlEscape(std::function<void()> pressed) override;
    bool isRegistered() const override { return static_cast<bool>(pressed_); }

    // Makes the next registrations fail (or succeed again).
    void setFails(bool fails) { fails_ = fails; }
    int registrations() const { return registrations_; }
    // A press of Control+Escape: the callback runs now (when registered).
    void press();

private:
    std::function<void()> pressed_;
    bool fails_ = false;
    int registrations_ = 0;
};

} // namespace quelm
