#pragma once

#include "platform/Homebrew.h"

namespace quelm {

// For tests: a system where Homebrew casks can be installed (or not).
class FakeHomebrew final : public Homebrew {
public:
    explicit FakeHomebrew(bool available = true)
        : available(available) {}
    bool casksAvailable() const override { return available; }
    bool available;
};

} // namespace quelm
