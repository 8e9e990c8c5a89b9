// Feeds one input to the screenshot thumbnail reader as a picture file's bytes (PNG, JPEG, HEIC or
// anything else), at a small and a large size: it decodes or says no, within its bounds. Seeds:
// fuzz/corpus/thumbnails.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_thumbnails
//   ./build-fuzz/fuzz/fuzz_thumbnails -max_total_time=180 -rss_limit_mb=4096 fuzz/corpus/thumbnails

#include "media/Thumbnails.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quelm::mayBeHeif(bytes);
    for (const int maxPixel : {64, 2400}) {
        if (const std::optional<QImage> image = quelm::decodeThumbnailData(bytes, maxPixel)) {
            if (image->isNull() || std::max(image->width(), image->height()) > maxPixel) __builtin_trap();
        }
    }
    return 0;
}
