#pragma once

#include <QString>

namespace quelm {

// The measures of the View + Menu chord glyph, all derived from its base size.
struct ShareGlyphMetrics {
    double circle; // side of each key's square frame and the diameter of its circle: 1.5 x size
    double gap; // between the three items: 0.3 x size
    double keySymbol; // the key symbols' point size: 0.62 x size
    double plus; // the plus sign's point size: 0.9 x size
    static ShareGlyphMetrics forSize(double size) { return {1.5 * size, 0.3 * size, 0.62 * size, 0.9 * size}; }
};

// The texts of the in-game menu chip and its popover, translated.
namespace GuideShortcutTexts {
QString title(); // "In-game menu"
QString help(); // the chip's help text
QString explanation(); // the popover's explanation
QString note(); // the popover's note
} // namespace GuideShortcutTexts

// The chip's measures.
struct GuideShortcutChipMetrics {
    static constexpr int kHeight = 38;
    static constexpr int kPadding = 12;
    static constexpr int kSpacing = 6;
    static constexpr double kGlyphSize = 13;
    static constexpr double kTitlePoints = 13;
    static constexpr int kPopoverWidth = 380;
    static constexpr int kPopoverPadding = 20;
    static constexpr int kPopoverSpacing = 12;
    static constexpr double kPopoverGlyphSize = 22;
};

} // namespace quelm
