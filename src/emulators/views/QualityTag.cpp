/*
 * Decides from the emulator settings support of a console whether the adjustable-quality tag is
 * offered, and builds the tag widget from that answer.
 */
#include "emulators/views/QualityTag.h"

#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"

namespace quelm {

std::optional<TagContent> qualityTagContent(const Console& console) {
    // A console whose emulator reports no quality support gets no content.
    if (!Emulators::settingsSupport(console).quality) return std::nullopt;
    return TagContent{localized(QStringLiteral("ADJUSTABLE QUALITY")), Palette::green(),
                      QColor::fromRgbF(0, 0, 0, 0.85f), QStringLiteral("sparkles")};
}

QualityTag::QualityTag(const Console& console, QWidget* parent)
    : Tag(qualityTagContent(console).value_or(TagContent{}).text, Palette::green(), QColor::fromRgbF(0, 0, 0, 0.85f),
          QStringLiteral("sparkles"), parent),
      offered_(qualityTagContent(console).has_value()) {
    // Without the offer the tag is hidden and gives up its space, so a row of tags closes the gap.
    if (!offered_) {
        QSizePolicy policy = sizePolicy();
        policy.setRetainSizeWhenHidden(false);
        setSizePolicy(policy);
        setVisible(false);
    }
}

} // namespace quelm
