#pragma once

#include "library/EmulatorHooks.h"

namespace quelm::Emulators {

// The launcher's own functions as the library's EmulatorHooks (the app object hands them to the
// library store).
EmulatorHooks libraryHooks();

} // namespace quelm::Emulators
