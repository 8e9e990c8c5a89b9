/*
 * Parses a NUP container: readContents checks the header, the table's bounds and magic, then reads
 * the package entries in runs and sorts them by kind into a base entry, update versions and DLC
 * title ids. The base title id comes from the base entry, or failing that from the first update's
 * id. The metadata block of the base entry, or of the first entry when there is none, is read last
 * and handed to controlDataTitle. That function walks type-length records to the type 2 payload
 * and asks titleOfLanguage for each language's title in turn until one is not empty.
 */
#include "library/NupContainer.h"

#include <algorithm>
#include <cstring>

namespace quelm::Nup {

namespace {

constexpr char kTableMagic[4] = {0x54, 0x4F, 0x43, 0x01}; // "TOC" and 1
// Entries are read in runs of this many, so a large table never needs one large buffer.
constexpr quint64 kEntriesPerRead = 1024;

// Reads one table entry starting at byte offset `at`; the bytes between the fields read are
// skipped, and kind is the single unsigned byte at 0x18.
Pkg entryAt(const QByteArray& bytes, qsizetype at) {
    Pkg p;
    p.titleID = readU64LE(bytes, at + 0x00);
    p.version = qint64(readU32LE(bytes, at + 0x14));
    p.kind = int(quint8(bytes.at(at + 0x18)));
    p.metaOff = readU64LE(bytes, at + 0x20);
    p.metaSize = qint64(readU32LE(bytes, at + 0x28));
    return p;
}

// Takes one fixed-size language field, cuts it at the first NUL, decodes it as UTF-8 and trims
// spaces and tabs at both ends, so a field of only blanks gives an empty title.
QString titleOfLanguage(const QByteArray& payload, qsizetype at) {
    const QByteArray field = payload.mid(at, kLanguageTitleSize);
    const qsizetype zero = field.indexOf('\0');
    QString title = QString::fromUtf8(zero < 0 ? field : field.left(zero));
    qsizetype start = 0;
    qsizetype end = title.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(title.at(start))) ++start;
    while (end > start && blank(title.at(end - 1))) --end;
    return title.mid(start, end - start);
}

} // namespace

// Records are an 8-byte head (16-bit type at 0, 32-bit length at 4) followed by the payload; for
// example, a type 1 record of length 10 at 0 moves pos to 18.
std::optional<QString> controlDataTitle(const QByteArray& metadata) {
    const quint64 size = quint64(metadata.size());
    quint64 pos = 0;
    std::optional<QByteArray> payload;
    while (!payload) {
        // pos > size is tested first so that size - pos cannot wrap; fewer than 8 bytes left means
        // no type 2 record exists.
        if (pos > size || size - pos < 8) return std::nullopt;
        const quint16 type = readU16LE(metadata, qsizetype(pos));
        const quint64 length = readU32LE(metadata, qsizetype(pos + 4));
        // A length that runs past the end gives none rather than a short payload.
        if (length > size - pos - 8) return std::nullopt;
        if (type == 2) payload = metadata.mid(qsizetype(pos + 8), qsizetype(length));
        pos += 8 + length;
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        const qsizetype at = qsizetype(i) * kLanguageEntrySize;
        // A payload too short for the next whole entry ends the search, while an empty title only
        // moves on to the next language.
        if (payload->size() - at < kLanguageEntrySize) break;
        const QString title = titleOfLanguage(*payload, at);
        if (!title.isEmpty()) return title;
    }
    return std::nullopt;
}

std::optional<Contents> readContents(ByteSource& source) {
    const std::optional<QByteArray> header = source.read(0, kHeaderSize);
    if (!header || !header->startsWith("NUP") || header->at(3) != 1) return std::nullopt;

    const quint64 tableOffset = readU64LE(*header, 0x08);
    const quint64 tableSize = readU64LE(*header, 0x10);
    const quint64 totalSize = readU64LE(*header, 0x40);
    const quint64 count = readU32LE(*header, 0x48);

    // count < 2^32, so the product can't overflow.
    if (count < 1 || tableSize < kTableEntriesOffset + kEntrySize * count || tableSize >= kTableSizeLimit)
        return std::nullopt;
    // The whole table must be in the file, though only its magic and entries are read.
    const quint64 fileSize = source.size();
    // Compared as a difference so that tableOffset + tableSize cannot overflow.
    if (tableOffset > fileSize || tableSize > fileSize - tableOffset) return std::nullopt;
    const std::optional<QByteArray> magic = source.read(tableOffset, 4);
    if (!magic || std::memcmp(magic->constData(), kTableMagic, 4) != 0) return std::nullopt;

    std::optional<Pkg> base;
    std::optional<Pkg> first;
    std::optional<quint64> firstUpdateID;
    Contents contents;
    contents.totalSize = totalSize;
    // Each run starts right after the previous one, since offsets come from done; a failed read of
    // any run gives none for the whole container.
    for (quint64 done = 0; done < count;) {
        const quint64 run = std::min(kEntriesPerRead, count - done);
        const std::optional<QByteArray> bytes =
            source.read(tableOffset + kTableEntriesOffset + done * kEntrySize, run * kEntrySize);
        if (!bytes) return std::nullopt;
        for (quint64 i = 0; i < run; ++i) {
            const Pkg pkg = entryAt(*bytes, qsizetype(i * kEntrySize));
            // The first entry of any kind is kept so its metadata can be used when no base entry
            // exists.
            if (!first) first = pkg;
            switch (pkg.kind) {
            case 0:
                if (!base) base = pkg;
                break;
            case 1:
                if (!firstUpdateID) firstUpdateID = pkg.titleID;
                contents.updateVersions.append(pkg.version);
                break;
            case 2: contents.dlcTitleIDs.append(pkg.titleID); break;
            default: break;
            }
        }
        done += run;
    }

    // A base entry with a nonzero id wins; otherwise the first update's id with its lowest 12 bits
    // cleared, so 0x0100000000010800 gives 0x0100000000010000, and an id that clears to 0 gives
    // none.
    if (base && base->titleID != 0)
        contents.baseTitleID = base->titleID;
    else if (firstUpdateID && (*firstUpdateID & ~quint64(0xFFF)) != 0)
        contents.baseTitleID = *firstUpdateID & ~quint64(0xFFF);
    else
        return std::nullopt;

    // first is always set here because count is at least 1 and every run was read.
    const Pkg& meta = base ? *base : *first;
    if (meta.metaSize > 0) {
        // The read is capped at kMetadataReadLimit; a failed read or a block with no title leaves
        // controlTitle unset while the contents are still returned.
        const quint64 length = std::min(quint64(meta.metaSize), kMetadataReadLimit);
        if (const std::optional<QByteArray> block = source.read(meta.metaOff, length))
            contents.controlTitle = controlDataTitle(*block);
    }
    return contents;
}

} // namespace quelm::Nup
