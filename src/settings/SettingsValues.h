#pragma once

#include "library/QualityPreset.h"

#include <QString>

namespace quelm {

// Stores the default quality preset's raw value under "defaultQuality".
void setDefaultQualityPreset(QualityPreset preset);

// Big Picture's cover tile size ("bpTileSize") as stored when it is an integer number, else 1; not
// clamped (callers keep it within 0...2).
qint64 bigPictureTileSize();

// "default60FPS": the 60 FPS setting of games without settings of their own (false when absent).
bool default60FPS();
void setDefault60FPS(bool on);

// A switch of positive sense over a stored flag of negative sense ("skipLogoIntro", "skipXboxBanner",
// "hideSetupReminder"): on while the flag is not set; turning it on stores false, off stores true.
bool invertedSwitch(const QString& key);
void setInvertedSwitch(const QString& key, bool on);

} // namespace quelm
