#pragma once

#include "library/EmulatorServices.h"
#include "library/GameEntry.h"

namespace quelm {

// The game settings packed in a request (the inverse of packLaunchFlags).
GameSettings unpackLaunchFlags(qint64 resolutionScale, quint64 flags);

namespace Emulators {

// The launcher's own functions as the library's EmulatorServices (the app object hands them to the
// library store).
EmulatorServices libraryServices();

} // namespace Emulators

} // namespace quelm
