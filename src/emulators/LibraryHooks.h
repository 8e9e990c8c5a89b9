#pragma once

#include "emulators/Emulators.h"
#include "library/EmulatorHooks.h"

namespace quelm::Emulators {

// The launcher's own functions as the library's EmulatorHooks (the app object hands them to the
// library store), an OpenEmu launch placing the game's window with `place`.
EmulatorHooks libraryHooks(PlaceGameWindow place = {});

} // namespace quelm::Emulators
