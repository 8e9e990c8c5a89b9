// Fuzzes the readers of untrusted game files: PARAM.SFO and the track lists and playlists that
// companionFiles follows.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_game_files
//   mkdir -p build-fuzz/corpus-game-files
//   ./build-fuzz/fuzz/fuzz_game_files -max_total_time=60 build-fuzz/corpus-game-files fuzz/corpus/game_files

#include "library/CompanionFiles.h"
#include "library/ParamSFO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// A folder with a few tracks, a sub-folder, a folder named like a track and a link that leads out.
const QString& playground() {
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString r = dir.path() + QStringLiteral("/games");
        QDir().mkpath(r + QStringLiteral("/sub"));
        QDir().mkpath(r + QStringLiteral("/folder.bin"));
        writeAll(dir.path() + QStringLiteral("/outside.bin"), "o");
        for (const char* name : {"a.bin", "b.bin", "Track 01.bin", "sub/c.bin", "sub/d.cue"})
            writeAll(r + QLatin1Char('/') + QString::fromLatin1(name), "t");
        QFile::link(dir.path() + QStringLiteral("/outside.bin"), r + QStringLiteral("/link.bin"));
        return r;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // PARAM.SFO straight from memory, and the field readers at offsets taken from the input.
    const quelm::Emulators::SFOEntries entries = quelm::Emulators::parseParamSFO(bytes);
    (void)entries;
    if (size >= 8) {
        const qint64 offset = qint64(quelm::Emulators::sfoUInt32(0, bytes)) - 0x7FFFFFFF;
        const qint64 length = qint64(quelm::Emulators::sfoUInt32(4, bytes));
        (void)quelm::Emulators::sfoText(offset, length, bytes);
        (void)quelm::Emulators::sfoUInt32(offset, bytes);
    }

    // The same bytes as a list file of the kind the first byte picks, named twice so that lists can
    // name each other ("list.*" and "other.m3u").
    if (size == 0) return 0;
    static const char* const kinds[] = {"cue", "gdi", "m3u", "CUE"};
    const QString root = playground();
    const QString list = root + QStringLiteral("/list.") + QString::fromLatin1(kinds[data[0] % 4]);
    const QByteArray text = bytes.mid(1);
    writeAll(list, text);
    writeAll(root + QStringLiteral("/other.m3u"), text);
    writeAll(root + QStringLiteral("/sub/d.cue"), text);
    const QStringList found = quelm::companionFiles(list);
    for (const QString& path : found) {
        // Every answer lies inside the list's folder and is a file.
        if (!path.startsWith(root + QLatin1Char('/')) || !QFileInfo(path).isFile()) __builtin_trap();
    }
    QFile::remove(list);
    return 0;
}
