/*
 * Defines both 60 FPS patch writers with empty bodies, so calls change nothing.
 */
#include "emulators/FPSPatchSync.h"

namespace quelm::FPSPatch {

void syncShadPS4Patches(const QString&, bool) {}
void syncRPCS3Patches(const QString&, const QString&, bool) {}

} // namespace quelm::FPSPatch
