/*
 * Defines the abstract unlocker's defaulted virtual destructor outside the class.
 */
#include "emulators/FPSUnlocker.h"

namespace quelm {

FPSUnlocker::~FPSUnlocker() = default;

} // namespace quelm
