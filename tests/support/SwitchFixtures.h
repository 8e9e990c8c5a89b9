#pragma once

// Small Switch game files built in code: ".nup" containers, "main.npdm" files, dumps and tool lists.

#include "l10n/Localization.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <optional>
#include <ostream>

#include "support/QStringPrinter.h"

namespace quelm::test {

inline void putU64(QByteArray& b, qsizetype at, quint64 v) {
    for (int i = 0; i < 8; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One metadata record: type, two unused bytes, payload length, payload.
inline QByteArray metadataRecord(quint16 type, const QByteArray& payload) {
    QByteArray r(8, '\0');
    putU16(r, 0, type);
    putU32(r, 4, quint32(payload.size()));
    return r + payload;
}

// Control data: 16 language entries of 0x300 bytes, entry i holding titles[i] (when given) in its first
// 0x200 bytes. `languages` below 16 makes shorter control data.
inline QByteArray controlData(const QList<QByteArray>& titles, int languages = 16) {
    QByteArray payload(qsizetype(languages) * 0x300, '\0');
    for (qsizetype i = 0; i < titles.size() && i < languages; ++i)
        payload.replace(i * 0x300, std::min<qsizetype>(titles[i].size(), 0x200), titles[i].left(0x200));
    return payload;
}

struct NupEntry {
    quint64 titleID = 0;
    quint32 version = 0;
    quint8 kind = 0;
    QByteArray metadata; // the whole metadata block (records); empty for none
};

// A ".nup" container: the 0x80-byte header, the table of contents right after it, then the metadata
// blocks in entry order. The header's total size is the file's size unless `totalSize` says otherwise.
struct NupBuilder {
    QList<NupEntry> entries;
    quint8 formatVersion = 1;
    std::optional<quint64> totalSize;
    std::optional<quint32> countOverride;
    std::optional<quint64> tableSizeOverride;
    std::optional<quint64> tableOffsetOverride;

    QByteArray build() const {
        const qsizetype tableOffset = 0x80;
        const qsizetype tableSize = 0x30 + 64 * entries.size();
        QByteArray out(0x80 + tableSize, '\0');
        out.replace(0, 3, "NUP");
        out[3] = char(formatVersion);
        putU64(out, 0x08, tableOffsetOverride.value_or(quint64(tableOffset)));
        putU64(out, 0x10, tableSizeOverride.value_or(quint64(tableSize)));
        putU32(out, 0x48, countOverride.value_or(quint32(entries.size())));
        out[tableOffset + 0] = 0x54;
        out[tableOffset + 1] = 0x4F;
        out[tableOffset + 2] = 0x43;
        out[tableOffset + 3] = 0x01;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const NupEntry& e = entries[i];
            const qsizetype at = tableOffset + 0x30 + 64 * i;
            putU64(out, at + 0x00, e.titleID);
            putU32(out, at + 0x14, e.version);
            out[at + 0x18] = char(e.kind);
            if (!e.metadata.isEmpty()) {
                putU64(out, at + 0x20, quint64(out.size()));
                putU32(out, at + 0x28, quint32(e.metadata.size()));
                out += e.metadata;
            }
        }
        putU64(out, 0x40, totalSize.value_or(quint64(out.size())));
        return out;
    }
};

// The two-entry container of the tests: base 0x0400ABCDEF120000 with control data naming it, and an
// update at version 65536.
inline QByteArray sampleNup(const QByteArray& title = "Sky Runner 2") {
    NupBuilder b;
    b.entries.append({0x0400ABCDEF120000ull, 0, 0,
                      metadataRecord(1, QByteArray(12, 'x')) + metadataRecord(2, controlData({title}))});
    b.entries.append({0x0400ABCDEF120800ull, 65536, 1, {}});
    return b.build();
}

// A "main.npdm": "META", the ACI0 offset and size at 0x70, and the ACI0 section holding the program id.
inline QByteArray npdmBytes(quint64 programID, quint32 aciOffset = 0x80, quint32 aciSize = 0x40) {
    QByteArray out(qsizetype(aciOffset) + 0x40, '\0');
    out.replace(0, 4, "META");
    putU32(out, 0x70, aciOffset);
    putU32(out, 0x74, aciSize);
    out.replace(aciOffset, 4, "ACI0");
    putU64(out, aciOffset + 0x10, programID);
    return out;
}

// A Switch 2 dump under `root`: "[base/]exefs/main.npdm", "exefs/main" and a romfs with one file.
inline void makeDump(const QString& root, quint64 programID, bool inBase = true, bool withMain = true,
                     bool romfsFilled = true) {
    const QString base = inBase ? root + QStringLiteral("/base") : root;
    writeFile(base + QStringLiteral("/exefs/main.npdm"), npdmBytes(programID));
    if (withMain) writeFile(base + QStringLiteral("/exefs/main"), "code");
    QDir().mkpath(base + QStringLiteral("/romfs"));
    if (romfsFilled) writeFile(base + QStringLiteral("/romfs/data.arc"), "data");
}

inline void touch(const QString& path) { writeFile(path, QByteArray()); }

// A build tool list in "<folder>/<titleID>/game.tsv".
inline QString writeList(const QString& folder, const QString& titleID, const QByteArray& text) {
    return writeFile(folder + QLatin1Char('/') + titleID + QStringLiteral("/game.tsv"), text);
}

// A temporary home with English as the interface language.
class SwitchScanTest : public HomeTest {
protected:
    void SetUp() override { setCurrentLanguage(AppLanguage::english); }
};

} // namespace quelm::test
