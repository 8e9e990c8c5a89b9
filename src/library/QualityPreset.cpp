/*
 * Maps each QualityPreset to its stored raw text and back through one shared table, and lists the
 * presets in declaration order.
 */
#include "library/QualityPreset.h"

#include "platform/RawValues.h"

namespace quelm {

namespace {
// Both directions read this table, so a new preset needs a row here and in allQualityPresets.
constexpr RawName<QualityPreset> kQualityPresetNames[] = {
    {QualityPreset::minimum, u"minimum"},
    {QualityPreset::medium, u"medium"},
    {QualityPreset::maximum, u"maximum"},
};
} // namespace

QString rawValue(QualityPreset preset) { return rawValueIn(kQualityPresetNames, preset); }

std::optional<QualityPreset> qualityPresetFromRawValue(QStringView raw) {
    return fromRawValueIn(kQualityPresetNames, raw);
}

const QList<QualityPreset>& allQualityPresets() {
    static const QList<QualityPreset> all{QualityPreset::minimum, QualityPreset::medium, QualityPreset::maximum};
    return all;
}

} // namespace quelm
