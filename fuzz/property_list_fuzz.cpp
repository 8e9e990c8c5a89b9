// Feeds one input to the property-list reader (the settings file, an application bundle's Info.plist).
// It reads a value or says no; a value it read is written as a property list that reads back and is
// written the same way again.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_property_list
//   ./build-fuzz/fuzz/fuzz_property_list -max_total_time=300 fuzz/corpus/property_list

#include "platform/PropertyList.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> value = Plist::parse(xml);
    if (!value) return 0;
    const QByteArray written = Plist::serialize(*value);
    QString error;
    const std::optional<QVariant> again = Plist::parse(written, &error);
    if (!again) {
        std::fprintf(stderr, "a written property list does not read back (%s):\n%s\n", error.toUtf8().constData(),
                     written.constData());
        std::abort();
    }
    if (Plist::serialize(*again) != written) {
        std::fprintf(stderr, "a property list is written two ways:\n%s\n", written.constData());
        std::abort();
    }
    return 0;
}
