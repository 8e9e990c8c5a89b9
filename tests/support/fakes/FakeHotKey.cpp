/*
 * Keeps the Control+Escape callback on a registration that is allowed to succeed, and runs it on
 * press.
 */
#include "support/fakes/FakeHotKey.h"

namespace quelm {

bool FakeHotKeyService::registerControlEscape(std::function<void()> pressed) {
    if (fails_) return false;
    ++registrations_;
    pressed_ = std::move(pressed);
    return true;
}

void FakeHotKeyService::press() {
    if (pressed_) pressed_();
}

} // namespace quelm
