#pragma once

// The entry points of the feature modules: shared libraries of this program (src/modules/<name>/, built
// as modules/libquelm_<name>.so beside the program) that hold the code using a large system library the
// program needs only now and then, so that a start loads none of them. `FeatureModule`
// (platform/FeatureModule.h) loads a module the first time one of its functions is asked for.
//
// Each entry point is a plain C symbol of the name given here; every module checks, as it is compiled,
// that its functions have the types declared here. The program and its modules are always built
// together, so the arguments are C++ types passed by reference or pointer.

#include <QByteArray>
#include <QString>

class QImage;

namespace quelm::modules {

// libquelm_archive.so (libarchive): unpackArchive()'s work once the folder exists. Unpacks
// `archivePath` under the real path of `folder`, with every check unpackArchive promises (platform/Archive.h)
// and its limits (0: none). True on success; else false with the reason in `error`.
inline constexpr char kArchiveModule[] = "archive";
inline constexpr char kUnpackArchive[] = "quelm_archive_unpack";
using UnpackArchive = bool(const QString& archivePath, const QString& folder, qint64 maxTotalBytes, qint64 maxEntries,
                           QString* error);

// libquelm_heif.so (libheif): decodes a picture file's bytes when libheif takes them for HEIF, into
// `image` (RGBA, turned and mirrored as the file says, at full size), refusing a picture whose pixels would
// take more than `maxBytes`.
enum class HeifResult { notHeif, undecodable, decoded };
inline constexpr char kHeifModule[] = "heif";
inline constexpr char kDecodeHeif[] = "quelm_heif_decode";
using DecodeHeif = HeifResult(const QByteArray& data, qint64 maxBytes, QImage* image);

// libquelm_sound.so (libcanberra): plays the sound theme's sound for an event id and returns at once;
// silent without a sound server or such a sound. Main thread.
inline constexpr char kSoundModule[] = "sound";
inline constexpr char kPlayEventSound[] = "quelm_sound_play";
using PlayEventSound = void(const QString& eventId);

// Every entry point the program resolves, by module.
struct EntryPoint {
    const char* module;
    const char* function;
};
inline constexpr EntryPoint kEntryPoints[] = {
    {kArchiveModule, kUnpackArchive},
    {kHeifModule, kDecodeHeif},
    {kSoundModule, kPlayEventSound},
};

} // namespace quelm::modules
