/*
 * Reads the text entries of a PARAM.SFO file into a key-to-text dictionary. readParamSFO reads a
 * size-capped regular file and hands its bytes to parseParamSFO, which checks the magic, takes the
 * key-table offset, data-table offset and entry count from the header, then walks the 16-byte
 * index entries. Each key and value comes from sfoText, which stops at a NUL, at its length limit
 * or at the end, and rejects invalid UTF-8. sfoUInt32 and u16 give 0 for reads past the end.
 * ps4GameFolder calls readParamSFO on up to three folders.
 */
#include "library/ParamSFO.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace quelm::Emulators {

namespace {

// Header layout as read below: magic at 0, key table offset at 8, data table offset at 12, entry
// count at 16.
constexpr qint64 headerSize = 20;
constexpr qint64 entrySize = 16;
// Caps the loop, so a huge count in a damaged file costs at most 300 iterations.
constexpr quint32 maxEntries = 300;
constexpr qint64 maxKeyLength = 512;

quint16 u16(qint64 offset, const QByteArray& bytes) {
    if (offset < 0 || offset + 2 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return quint16(p[0] | (quint16(p[1]) << 8));
}

} // namespace

quint32 sfoUInt32(qint64 offset, const QByteArray& bytes) {
    if (offset < 0 || offset + 4 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

std::optional<QString> sfoText(qint64 offset, qint64 maxLength, const QByteArray& bytes) {
    const qint64 size = bytes.size();
    if (offset < 0 || offset >= size || maxLength < 0) return std::nullopt;
    // Example: size 100, offset 90, maxLength 512 gives limit 10, so the scan never passes the end
    // even without a NUL.
    const qint64 limit = std::min(maxLength, size - offset);
    const char* start = bytes.constData() + offset;
    qint64 length = 0;
    while (length < limit && start[length] != '\0') ++length;
    // A stateless decoder sets hasError on any invalid sequence, and the whole entry is then
    // dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(start, length));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

SFOEntries parseParamSFO(const QByteArray& bytes) {
    SFOEntries out;
    const qint64 size = bytes.size();
    if (size <= headerSize) return out;
    if (bytes[0] != '\0' || bytes[1] != 'P' || bytes[2] != 'S' || bytes[3] != 'F') return out;

    const qint64 keyTable = sfoUInt32(8, bytes);
    const qint64 dataTable = sfoUInt32(12, bytes);
    // Entry count, capped at maxEntries.
    const quint32 count = std::min(sfoUInt32(16, bytes), maxEntries);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 base = headerSize + entrySize * qint64(i);
        // The base only grows with i.
        if (base >= size) break; // no later entry can lie inside the file either
        const qint64 keyOffset = u16(base, bytes);
        const std::optional<QString> key = sfoText(keyTable + keyOffset, maxKeyLength, bytes);
        if (!key) continue;
        if (base + 4 > size) continue;
        const quint16 format = u16(base + 2, bytes);
        if (format != 0x0004 && format != 0x0204) continue;
        const qint64 dataOffset = sfoUInt32(base + 12, bytes);
        // The length field sits at base+4; when that field lies past the end, length is 0, and a
        // zero length becomes 1, so the value is read as at most one byte (a NUL there gives an
        // empty text).
        qint64 length = (base + 8 > size) ? 0 : qint64(sfoUInt32(base + 4, bytes));
        if (length == 0) length = 1;
        // Both table offsets come from 32-bit fields and are summed in 64 bits, so the sum cannot
        // wrap.
        const std::optional<QString> value = sfoText(dataTable + dataOffset, length, bytes);
        if (!value) continue;
        // A repeated key overwrites the earlier one: the later index entry wins.
        out.insert(*key, *value);
    }
    return out;
}

SFOEntries readParamSFO(const QString& path) {
    // Only regular files: opening a pipe would block, and a device or a huge file is not read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxParamSFOSize) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Asks for the size the file has (and a little more, should it grow meanwhile), never for the cap:
    // a buffer of the cap's size for each of thousands of small files is what a library-wide match reads.
    const QByteArray bytes = file.read(std::min<qint64>(info.size() + 4096, maxParamSFOSize + 1));
    // Reading up to one byte over the cap lets a file that grew past it since its size was taken
    // be caught here.
    if (bytes.size() > maxParamSFOSize) return {};
    return parseParamSFO(bytes);
}

std::optional<std::pair<QString, SFOEntries>> ps4GameFolder(const QString& path) {
    const QFileInfo info(path);
    // A file path starts the search from the folder that holds it.
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    for (int i = 0; i < 3; ++i) {
        SFOEntries entries = readParamSFO(folder + QStringLiteral("/sce_sys/param.sfo"));
        if (!entries.isEmpty()) return std::make_pair(folder, std::move(entries));
        const QString parent = QFileInfo(folder).absolutePath();
        // At the root absolutePath gives the same folder back, so the walk stops there.
        if (parent == folder) break;
        folder = parent;
    }
    return std::nullopt;
}

} // namespace quelm::Emulators
