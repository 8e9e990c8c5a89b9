#pragma once

#include <QFont>
#include <QString>

// Text measures that screens ask for again and again (pages made anew, a grid that scrolls), kept: each is
// a function of its whole key, so a kept answer is the answer. Kept per thread and bounded: a cache that
// fills up is emptied, and its measures are made again.

namespace quelm {

// A line of text in a font: the key of the kept widths.
struct MeasuredText {
    QString text;
    QFont font;
    friend bool operator==(const MeasuredText&, const MeasuredText&) = default;
};
size_t qHash(const MeasuredText& key, size_t seed = 0) noexcept;

// A font's key (QFont::key()). Making one describes the whole font, and the measures of labels and tiles ask
// for it each time. The reference holds until the next call on the same thread.
const QString& keptFontKey(const QFont& font);

// The width of a line of text in a font (QFontMetricsF::horizontalAdvance).
double keptAdvance(const QFont& font, const QString& text);

} // namespace quelm
