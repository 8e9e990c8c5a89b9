/*
 * Returns the test's replacement when one is installed, otherwise one SystemHomebrew made once.
 */
#include "platform/Homebrew.h"

namespace quelm {

Homebrew& Homebrew::shared() {
    if (Homebrew* replaced = replacement.get()) return *replaced;
    static SystemHomebrew system;
    return system;
}

bool homebrewCasksAvailable() { return Homebrew::shared().casksAvailable(); }

} // namespace quelm
