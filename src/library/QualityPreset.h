#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace quelm {

// Picture quality preset of a game's emulator settings. Stored (library file, "defaultQuality") as its
// raw value.
enum class QualityPreset : quint8 { minimum, medium, maximum };

// "minimum", "medium", "maximum".
QString rawValue(QualityPreset preset);
// The preset whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
std::optional<QualityPreset> qualityPresetFromRawValue(QStringView raw);
// All presets in declaration order.
const QList<QualityPreset>& allQualityPresets();

} // namespace quelm
