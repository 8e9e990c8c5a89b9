#pragma once

#include "library/EmulatorServices.h"

namespace quelm::Emulators {

// The launcher's own functions as the library's EmulatorServices (the app object hands them to the
// library store).
EmulatorServices libraryServices();

} // namespace quelm::Emulators
