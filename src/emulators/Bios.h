#pragma once

// Stand-in: BIOS files. Installing them comes with the BIOS work; until then every requirement counts
// as met, so no checklist claims a missing BIOS.

#include "library/Console.h"

namespace quelm::Emulators {

// Whether a console's BIOS requirement is met. Stand-in: always.
bool isBiosInstalled(const BiosReq& requirement);

} // namespace quelm::Emulators
