/*
 * Reads a base program's id from a program metadata file, checking both magics and the section
 * size before using the offsets and the id it reads.
 */
#include "library/Npdm.h"

namespace quelm::Npdm {

namespace {
constexpr quint64 kHeaderSize = 0x78;
constexpr quint64 kSectionMinimum = 24;
} // namespace

std::optional<quint64> programID(ByteSource& source) {
    const std::optional<QByteArray> header = source.read(0, kHeaderSize);
    if (!header || !header->startsWith("META")) return std::nullopt;
    const quint64 sectionOffset = readU32LE(*header, 0x70);
    const quint64 sectionSize = readU32LE(*header, 0x74);
    if (sectionSize < kSectionMinimum) return std::nullopt;
    // Only the section's first 24 bytes are read, whatever size it declares; the id sits at 0x10
    // within them.
    const std::optional<QByteArray> section = source.read(sectionOffset, kSectionMinimum);
    if (!section || !section->startsWith("ACI0")) return std::nullopt;
    const quint64 id = readU64LE(*section, 0x10);
    if ((id & 0xFFF) != 0) return std::nullopt;
    return id;
}

} // namespace quelm::Npdm
