/*
 * Keeps per-thread caches of font keys and text widths, so measuring the same text in the same
 * font again skips QFontMetricsF. When a cache reaches its bound it is emptied whole rather than
 * pruned.
 */
#include "ui/TextMeasures.h"

#include <QFontMetricsF>
#include <QHash>

namespace quelm {

size_t qHash(const MeasuredText& key, size_t seed) noexcept { return qHashMulti(seed, key.text, key.font); }

const QString& keptFontKey(const QFont& font) {
    // The cache is thread_local, so each thread fills its own copy and no locking is needed.
    thread_local QHash<QFont, QString> keys;
    if (const auto it = keys.constFind(font); it != keys.constEnd()) return it.value();
    // The 257th distinct font empties the table and starts it afresh.
    if (keys.size() >= 256) keys.clear();
    return keys.insert(font, font.key()).value();
}

double keptAdvance(const QFont& font, const QString& text) {
    thread_local QHash<MeasuredText, double> widths;
    MeasuredText key{text, font};
    if (const auto it = widths.constFind(key); it != widths.constEnd()) return it.value();
    // The same applies here: with 8192 entries held, the next new pair clears them all.
    if (widths.size() >= 8192) widths.clear();
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    widths.insert(std::move(key), width);
    return width;
}

} // namespace quelm
