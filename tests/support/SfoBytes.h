#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace quelm::test {

// Builds PARAM.SFO bytes: a header, one index entry per item, the key table, then the data table.
struct SfoItem {
    QByteArray key;
    QByteArray value; // written as given (add the NUL yourself for 0x0204)
    std::uint16_t format = 0x0204;
    std::int64_t length = -1; // the length field; -1: the size of `value`
};

inline void putU16(QByteArray& b, qsizetype at, std::uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void putU32(QByteArray& b, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline QByteArray sfoBytes(const QList<SfoItem>& items, std::uint32_t countField = 0xFFFFFFFF) {
    const qsizetype n = items.size();
    QByteArray keys, data;
    QList<std::uint16_t> keyOffsets;
    QList<std::uint32_t> dataOffsets;
    for (const SfoItem& item : items) {
        keyOffsets.append(std::uint16_t(keys.size()));
        keys += item.key;
        keys += '\0';
        dataOffsets.append(std::uint32_t(data.size()));
        data += item.value;
    }
    const qsizetype keyTable = 20 + 16 * n;
    const qsizetype dataTable = keyTable + keys.size();
    QByteArray b(dataTable, '\0');
    b[0] = '\0';
    b[1] = 'P';
    b[2] = 'S';
    b[3] = 'F';
    putU32(b, 4, 0x101);
    putU32(b, 8, std::uint32_t(keyTable));
    putU32(b, 12, std::uint32_t(dataTable));
    putU32(b, 16, countField == 0xFFFFFFFF ? std::uint32_t(n) : countField);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype base = 20 + 16 * i;
        putU16(b, base, keyOffsets[i]);
        putU16(b, base + 2, items[i].format);
        putU32(b, base + 4, std::uint32_t(items[i].length < 0 ? items[i].value.size() : items[i].length));
        putU32(b, base + 8, std::uint32_t(items[i].value.size()));
        putU32(b, base + 12, dataOffsets[i]);
    }
    b.replace(keyTable, keys.size(), keys);
    return b + data;
}

// A small valid PS4 PARAM.SFO.
inline QByteArray ps4Sfo() {
    return sfoBytes({{"TITLE_ID", QByteArray("CUSA00001\0", 10)}, {"TITLE", QByteArray("Bloodlines\0", 11)}});
}

} // namespace quelm::test
