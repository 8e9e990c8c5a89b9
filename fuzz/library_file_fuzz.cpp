// Feeds one input to the library file's reader as a whole library.json (read at every start, and as the
// "Quelm Library.json" of a folder the user picks). It reads the games or says no; games it read are
// written again and that text reads back to the same games.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_library_file
//   ./build-fuzz/fuzz/fuzz_library_file -max_total_time=300 fuzz/corpus/library_file

#include "library/LibraryCodec.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<QList<GameEntry>> games = decodeGames(bytes, &error);
    if (!games) {
        if (error.isEmpty()) {
            std::fprintf(stderr, "an unreadable library came without a description\n");
            std::abort();
        }
        return 0;
    }
    const std::optional<QByteArray> written = encodeGames(*games);
    if (!written) return 0; // a number that is not finite: nothing would be written
    const std::optional<QList<GameEntry>> again = decodeGames(*written, &error);
    if (!again || again->size() != games->size()) {
        std::fprintf(stderr, "games written by the codec do not read back: %s\n", error.toUtf8().constData());
        std::abort();
    }
    // What was written once is written the same way again.
    if (encodeGames(*again) != written) {
        std::fprintf(stderr, "the codec writes the same games two ways\n");
        std::abort();
    }
    return 0;
}
