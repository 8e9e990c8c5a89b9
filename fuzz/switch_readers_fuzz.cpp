// Feeds one input to every Switch file reader: as a ".nup" container, as the metadata block of a
// container, as a "main.npdm" and as a "game.tsv". Seeds: fuzz/corpus/switch_readers.

#include "library/ByteSource.h"
#include "library/GameListFile.h"
#include "library/Npdm.h"
#include "library/NupContainer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelm;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    MemoryByteSource container(bytes);
    if (const std::optional<Nup::Contents> contents = Nup::readContents(container)) {
        if (contents->baseTitleID == 0) __builtin_trap();
    }
    (void)Nup::controlDataTitle(bytes);

    MemoryByteSource metadata(bytes);
    if (const std::optional<quint64> id = Npdm::programID(metadata)) {
        if ((*id & 0xFFF) != 0) __builtin_trap();
    }

    (void)parseGameList(bytes);
    return 0;
}
