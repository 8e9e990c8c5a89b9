#pragma once

#include "library/ByteSource.h"

#include <QList>
#include <QString>
#include <optional>

namespace quelm::Nup {

// The parts of a ".nup" container (a Switch 2 game with its updates and DLC in one file) that the
// scanner uses. All integers in the file are unsigned little-endian.
inline constexpr quint64 kHeaderSize = 0x80;
inline constexpr quint64 kTableEntriesOffset = 0x30;
inline constexpr quint64 kEntrySize = 64;
inline constexpr quint64 kTableSizeLimit = quint64(1) << 28; // table sizes must stay below this
inline constexpr quint64 kMetadataReadLimit = 0x400000;
inline constexpr qsizetype kLanguageEntrySize = 0x300;
inline constexpr qsizetype kLanguageTitleSize = 0x200;
inline constexpr int kLanguageCount = 16;

// One entry of the table of contents.
struct Pkg {
    quint64 titleID = 0;
    qint64 version = 0;
    int kind = 0; // 0 base game, 1 update, 2 downloadable content
    quint64 metaOff = 0;
    qint64 metaSize = 0;
};

struct Contents {
    quint64 baseTitleID = 0; // never 0
    QList<qint64> updateVersions; // in table order
    QList<quint64> dlcTitleIDs; // in table order
    std::optional<QString> controlTitle; // the first non-empty title of the control data
    quint64 totalSize = 0; // the size the header says the file has
};

// Reads a container: header, table of contents, entries and the control data of the base entry (else
// of the first entry). None when the source is no container of format 1, its table is malformed or
// lies outside the source, or it names no base game. Reads the header, the entries and at most
// kMetadataReadLimit bytes of one metadata block; never the whole source.
std::optional<Contents> readContents(ByteSource& source);

// The first non-empty title of a metadata block's control data (its first record of type 2), looking
// at the 16 language entries in order; none when the records run past the block, there is no control
// record, or no entry holds a title.
std::optional<QString> controlDataTitle(const QByteArray& metadata);

} // namespace quelm::Nup
