#pragma once

#include "platform/PrivacyAccess.h"

#include <array>

namespace quelm {

// For tests: answers what `set` stored (nothing granted at first); counts the questions asked.
class FakePrivacyAccess final : public PrivacyAccess {
public:
    bool isGranted(PrivacyKind kind) override {
        ++asked;
        return granted[std::size_t(kind)];
    }
    void set(PrivacyKind kind, bool on) { granted[std::size_t(kind)] = on; }
    void setAll(bool on) { granted.fill(on); }
    std::array<bool, 3> granted{};
    int asked = 0;
};

} // namespace quelm
