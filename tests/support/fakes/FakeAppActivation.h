#pragma once

#include "platform/AppActivation.h"

namespace quelm {

// For tests: an active flag set by hand; activation makes it active and is counted.
class FakeAppActivation final : public AppActivation {
public:
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {
        ++activations;
        active = true;
    }
    void hideCursorUntilMouseMoves() override { ++cursorHides; }
    void showCursor() override { ++cursorShows; }

    bool active = true;
    int activations = 0;
    int cursorHides = 0;
    int cursorShows = 0;
};

} // namespace quelm
