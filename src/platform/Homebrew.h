#pragma once

#include "platform/ServiceReplacement.h"

namespace quelm {

// Whether Homebrew casks (application installs) can be installed on this system. Casks are a macOS
// thing: here the answer is always false, so no screen offers a cask install (a test's fake may say
// true).
class Homebrew {
public:
    virtual ~Homebrew() = default;
    virtual bool casksAvailable() const = 0;

    static Homebrew& shared();
    static inline ServiceReplacement<Homebrew> replacement;
};

// This system's answer: no casks.
class SystemHomebrew final : public Homebrew {
public:
    bool casksAvailable() const override { return false; }
};

// The shared service's answer.
bool homebrewCasksAvailable();

} // namespace quelm
