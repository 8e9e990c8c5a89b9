#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace quelm::Emulators {

// The text entries of a PARAM.SFO file, by key.
using SFOEntries = QHash<QString, QString>;

// Reads the PARAM.SFO file at `path`: its text entries (formats 0x0004 and 0x0204) from at most the
// first 300 index entries. Never fails: a missing, unreadable, short, oversized or damaged file gives
// an empty or smaller dictionary. Any thread.
SFOEntries readParamSFO(const QString& path);

// The same over the bytes of a file already in memory. Every offset and length is checked against the
// size of `bytes` in 64-bit arithmetic, so no value in the file can make it read outside them.
SFOEntries parseParamSFO(const QByteArray& bytes);

// Files larger than this are not PARAM.SFO files (real ones are a few kilobytes): readParamSFO gives
// an empty dictionary for them without reading them.
inline constexpr qint64 maxParamSFOSize = 16 * 1024 * 1024;

// The unsigned little-endian 32-bit value at `offset`; 0 when offset + 4 lies beyond the end.
quint32 sfoUInt32(qint64 offset, const QByteArray& bytes);

// The bytes from `offset` up to, not including, the first NUL, at most `maxLength` bytes and never past
// the end, decoded as UTF-8. Nothing when the offset is negative or not inside the bytes, or when the
// bytes are not valid UTF-8. An empty text is valid (a NUL right at the offset).
std::optional<QString> sfoText(qint64 offset, qint64 maxLength, const QByteArray& bytes);

// The PS4 game folder that `path` (a file or folder) lies in, with the text entries of its
// "sce_sys/param.sfo": the folder itself (or the folder holding the file), then its parent, then its
// grandparent; the first whose PARAM.SFO yields at least one entry. Nothing when none does.
std::optional<std::pair<QString, SFOEntries>> ps4GameFolder(const QString& path);

} // namespace quelm::Emulators
