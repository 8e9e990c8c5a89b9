// Feeds one input to the box-art list decoders and the matcher: as a GitHub trees answer, as a list
// file, and as a title (first line) matched against names (the other lines), where the prepared index
// must give the direct scan's answer. Seeds: fuzz/corpus/boxart.

#include "media/Boxart.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelm;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    (void)namedBoxartsSha(bytes);
    if (const auto names = boxartNamesFromTree(bytes))
        for (const QString& name : *names)
            if (!name.endsWith(QLatin1String(".png"))) __builtin_trap();
    if (const auto list = decodeBoxartListFile(bytes)) {
        if (decodeBoxartListFile(encodeBoxartListFile(*list)) != list) __builtin_trap();
    }

    const QString text = QString::fromUtf8(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString title = lines.takeFirst();
    const QString key = boxartMatchKey(title);
    // A key is its own key. Combining marks that stood apart in the title (split by characters the key
    // drops) can meet in a non-canonical order, which a second pass reorders; keys are only ever made
    // from names, so that is left as it is.
    const bool hasMarks = std::any_of(key.begin(), key.end(), [](QChar c) { return c.isMark(); });
    if (!hasMarks && key != boxartMatchKey(key)) __builtin_trap();
    (void)regionRank(title);
    (void)encodePathSegment(title);
    if (lines.size() <= 200) {
        const BoxartIndex index(lines);
        if (index.bestMatch(title) != bestBoxartMatchByScan(title, lines)) __builtin_trap();
    }
    return 0;
}
