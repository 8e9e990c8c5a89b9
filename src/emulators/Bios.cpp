#include "emulators/Bios.h"

namespace quelm::Emulators {

bool isBiosInstalled(const BiosReq&) { return true; }

} // namespace quelm::Emulators
