#include "library/QualityPreset.h"

namespace quelm {

QString rawValue(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return QStringLiteral("minimum");
    case QualityPreset::medium: return QStringLiteral("medium");
    case QualityPreset::maximum: return QStringLiteral("maximum");
    }
    return {};
}

std::optional<QualityPreset> qualityPresetFromRawValue(QStringView raw) {
    if (raw == u"minimum") return QualityPreset::minimum;
    if (raw == u"medium") return QualityPreset::medium;
    if (raw == u"maximum") return QualityPreset::maximum;
    return std::nullopt;
}

const QList<QualityPreset>& allQualityPresets() {
    static const QList<QualityPreset> all{QualityPreset::minimum, QualityPreset::medium, QualityPreset::maximum};
    return all;
}

} // namespace quelm
