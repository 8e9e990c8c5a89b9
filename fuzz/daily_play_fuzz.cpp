// Feeds one input to the play-day records: the days it spells (four bytes of day, eight of seconds,
// again and again) made into records every way a record is made (by the reader beside other records in a
// shared block, in a block of its own, one day at a time, as text keys), each read back every way and
// compared with a plain map of the same days; then the rest of the input as a day key. Seeds:
// fuzz/corpus/daily_play.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_daily_play
//   ./build-fuzz/fuzz/fuzz_daily_play -max_total_time=180 fuzz/corpus/daily_play

#include "library/DailyPlay.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

using quelm::DailyPlay;
using Model = std::map<qint32, double>;

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Everything a record gives back matches the model.
void expectModel(const DailyPlay& record, const Model& model) {
    check(record.size() == qsizetype(model.size()));
    auto it = model.begin();
    record.forEachDay([&](qint32 packed, double seconds) {
        check(it != model.end() && it->first == packed && same(it->second, seconds));
        ++it;
    });
    check(it == model.end());
    for (const auto& [packed, seconds] : model) check(same(record.valueOfPacked(packed, -1), seconds));
    if (model.empty()) return;
    // A range in the middle, newest first.
    const qint32 first = model.begin()->first / 2 + std::prev(model.end())->first / 2;
    std::vector<std::pair<qint32, double>> seen;
    record.forEachDayIn(first, std::prev(model.end())->first, [&](qint32 packed, double seconds) {
        seen.push_back({packed, seconds});
    });
    auto back = model.rbegin();
    for (const auto& [packed, seconds] : seen) {
        check(back != model.rend() && back->first == packed && same(back->second, seconds) && packed >= first);
        ++back;
    }
    check(back == model.rend() || back->first < first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kEntry = 12;
    std::vector<DailyPlay::Day> days;
    Model model;
    bool anyNaN = false; // a NaN is never equal to itself: the records' == is then left out
    size_t at = 0;
    for (; at + kEntry <= size && days.size() < 5000; at += kEntry) {
        qint32 packed;
        double seconds;
        std::memcpy(&packed, data + at, 4);
        std::memcpy(&seconds, data + at + 4, 8);
        days.push_back({packed, seconds});
        model[packed] = seconds; // of a day given twice the later one counts
        anyNaN = anyNaN || std::isnan(seconds);
    }

    // The reader's way, twice into one shared block (the second starts at whatever byte the first ended).
    {
        quelm::DailyPlayBlocks blocks(4096);
        DailyPlay first, second;
        first.setDays(days, blocks);
        second.setDays(days, blocks);
        expectModel(first, model);
        expectModel(second, model);
        // A copy keeps the days when the original changes.
        const DailyPlay copy = second;
        second.insertPacked(20240101, 1.5);
        expectModel(copy, model);
        Model changed = model;
        changed[20240101] = 1.5;
        expectModel(second, changed);
        check(anyNaN || copy == first);
    }
    // A block of its own, and one day at a time.
    {
        DailyPlay own, oneByOne;
        own.setDays(days);
        for (const DailyPlay::Day& day : days) oneByOne.insertPacked(day.packed, day.seconds);
        expectModel(own, model);
        expectModel(oneByOne, model);
        check(anyNaN || own == oneByOne);
    }

    // The rest as a key: a day key packs and comes back as the same text; any other key is kept as text.
    const QString key = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
    DailyPlay withText;
    withText.setDays(days);
    withText.insert(key, 2.0);
    if (const std::optional<qint32> packed = DailyPlay::packedDay(key)) {
        check(DailyPlay::dayText(*packed) == key);
        check(DailyPlay::packedDay(std::string_view(reinterpret_cast<const char*>(data + at), size - at)) == packed);
        Model withKey = model;
        withKey[*packed] = 2.0;
        expectModel(withText, withKey);
    } else {
        check(withText.size() == qsizetype(model.size()) + 1);
        check(same(withText.value(key, -1), 2.0));
        qsizetype entries = 0;
        withText.forEach([&](const QString&, double) { ++entries; });
        check(entries == withText.size());
    }
    return 0;
}
