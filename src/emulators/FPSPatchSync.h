#pragma once

#include <QString>

// The 60 FPS patch writers the launcher calls before it starts shadPS4 or RPCS3. Until the patch
// lookup lands they change nothing (listed among the stand-ins in docs/architecture.md).

namespace quelm::FPSPatch {

// Writes or removes the game's 60 FPS patches in shadPS4's patch folder.
void syncShadPS4Patches(const QString& gamePath, bool fps60);
// Enables or disables the game's 60 FPS patches in RPCS3's patch configuration.
void syncRPCS3Patches(const QString& gamePath, const QString& title, bool fps60);

} // namespace quelm::FPSPatch
