// The compact per-day play record.
#include "library/DailyPlay.h"
#include "library/LibraryFile.h"

#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <malloc.h>
#include <map>
#include <optional>
#include <random>
#include <thread>

using namespace quelm;

TEST(DailyPlay, KeepsKeysInTheOrderAndWithTheValuesOfAMap) {
    // Days, odd keys a file may hold, repeats (the last value wins), in any order.
    const QList<std::pair<QString, double>> inserts{
        {"2024-03-01", 5}, {"2023-12-31", 1},   {"zzz", 2},         {"2024-3-1", 3}, {"2024-03-01", 7},   {"", 4},
        {"0999-01-01", 9}, {"2024-13-45", 0.5}, {"2024-03-01x", 6}, {"É-day", 8},    {"10000-01-01", 11},
    };
    QMap<QString, double> map;
    DailyPlay daily;
    for (const auto& [key, seconds] : inserts) {
        map.insert(key, seconds);
        daily.insert(key, seconds);
    }
    QList<std::pair<QString, double>> expected;
    for (auto it = map.cbegin(); it != map.cend(); ++it) expected.append({it.key(), it.value()});
    EXPECT_EQ(daily.entries(), expected);
    EXPECT_EQ(daily.size(), map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        EXPECT_EQ(daily.value(it.key(), -1), it.value()) << it.key().toStdString();
        EXPECT_TRUE(daily.contains(it.key()));
    }
    EXPECT_EQ(daily.value(u"2024-03-02", -1), -1);
    EXPECT_FALSE(daily.contains(u"2024-03-02"));
}

TEST(DailyPlay, AddingPlayTimeStartsADayAtZero) {
    DailyPlay daily;
    daily.add(u"2026-03-15", 20);
    daily.add(u"2026-03-14", 5);
    daily.add(u"2026-03-15", 5);
    EXPECT_EQ(daily.entries(), (QList<std::pair<QString, double>>{{"2026-03-14", 5}, {"2026-03-15", 25}}));
    // Copies share until one changes.
    DailyPlay copy = daily;
    copy.add(u"2026-03-16", 1);
    EXPECT_EQ(daily.size(), 2);
    EXPECT_EQ(copy.size(), 3);
    EXPECT_NE(copy, daily);
    // Keys kept as text too (they live apart from the days).
    DailyPlay texts{{QStringLiteral("total"), 5}, {QStringLiteral("2026-03-14"), 1}};
    DailyPlay textsCopy = texts;
    textsCopy.add(u"total", 2);
    textsCopy.add(u"week 12", 3);
    EXPECT_EQ(texts.entries(), (QList<std::pair<QString, double>>{{"2026-03-14", 1}, {"total", 5}}));
    EXPECT_EQ(textsCopy.entries(),
              (QList<std::pair<QString, double>>{{"2026-03-14", 1}, {"total", 7}, {"week 12", 3}}));
    EXPECT_NE(texts, textsCopy);
    EXPECT_EQ(texts, (DailyPlay{{QStringLiteral("2026-03-14"), 1}, {QStringLiteral("total"), 5}}));
    // A day started from nothing is counted from zero, as any later addition is.
    DailyPlay negative;
    negative.add(u"2026-03-14", -0.0);
    negative.add(u"other", -0.0);
    EXPECT_FALSE(std::signbit(negative.value(u"2026-03-14", 1)));
    EXPECT_FALSE(std::signbit(negative.value(u"other", 1)));
}

// A library file's per-day records read and write back byte for byte, whatever keys they hold (in key
// order, as the program writes them).
TEST(DailyPlay, LibraryFilesReadAndWriteByteIdentical) {
    const QByteArray head =
        R"([{"id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E","title":"Ico","consoleID":"ps2","path":"\/g\/Ico.iso","addedAt":700000000.25,"daily":)";
    const QList<QByteArray> records{
        R"({})",
        R"({"2024-01-31":60,"2024-02-01":1e-07,"2025-12-31":3600.5})",
        R"({"":1,"0999-01-01":2,"2024-03-01":7,"2024-13-45":0.5,"2024-3-1":3,"zzz":2,"É-day":8})",
        R"({"2024-03-01":1,"2024-03-01x":6,"2024-03-02":0.125})",
    };
    for (const QByteArray& record : records) {
        const QByteArray file = head + record + "}]";
        const auto games = decodeGames(file);
        ASSERT_TRUE(games) << record.toStdString();
        const std::optional<QByteArray> written = encodeGames(*games);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, file) << record.toStdString();
    }

    // Keys out of order or repeated come back in key order with the last value, as they always did.
    const auto shuffled = decodeGames(head + R"({"2024-02-01":1,"2024-01-01":2,"2024-02-01":3})" + "}]");
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(*encodeGames(*shuffled), head + R"({"2024-01-01":2,"2024-02-01":3})" + "}]");
}

TEST(DailyPlay, RandomDaysMatchAMap) {
    std::mt19937 random(7);
    QMap<QString, double> map;
    DailyPlay daily;
    for (int i = 0; i < 2000; ++i) {
        const QString key =
            DailyPlay::dayText(int(random() % 3000) * 10000 + int(random() % 13) * 100 + int(random() % 32));
        const double seconds = double(random() % 1000);
        map[key] += seconds;
        daily.add(key, seconds);
    }
    QList<std::pair<QString, double>> expected;
    for (auto it = map.cbegin(); it != map.cend(); ++it) expected.append({it.key(), it.value()});
    EXPECT_EQ(daily.entries(), expected);
}

TEST(DailyPlay, AnOptionalRecordKeepsUnsetApartFromEmptyAndCopiesStayApart) {
    const DailyPlay some{{QStringLiteral("2026-03-14"), 60}, {QStringLiteral("total"), 5}};
    const std::optional<DailyPlay> forms[] = {std::nullopt, DailyPlay(), some};
    for (const std::optional<DailyPlay>& a : forms) {
        const OptionalDaily compact = a;
        EXPECT_EQ(bool(compact), a.has_value());
        EXPECT_EQ(std::optional<DailyPlay>(compact), a);
        for (const std::optional<DailyPlay>& b : forms) EXPECT_EQ(compact == OptionalDaily(b), a == b);
        EXPECT_EQ(compact == std::nullopt, !a);
        EXPECT_EQ(compact.value_or(some), a.value_or(some));
    }
    OptionalDaily daily;
    EXPECT_FALSE(daily);
    daily.emplace().add(u"2026-03-14", 10);
    OptionalDaily copy = daily;
    copy->add(u"2026-03-14", 5);
    copy->add(u"note", 1);
    EXPECT_EQ(daily->value(u"2026-03-14"), 10);
    EXPECT_EQ(copy->value(u"2026-03-14"), 15);
    EXPECT_FALSE(daily->contains(u"note"));
    OptionalDaily moved = std::move(copy);
    EXPECT_EQ(moved->size(), 2);
    moved = std::nullopt;
    EXPECT_FALSE(moved);
    daily = some;
    EXPECT_EQ(*daily, some);
    daily.reset();
    EXPECT_EQ(daily, OptionalDaily());
    // A game's record is one pointer.
    EXPECT_EQ(sizeof(OptionalDaily), sizeof(void*));
}

TEST(DailyPlay, ARecordSizedForItsDaysGrowsOnlyWhenAnotherIsAdded) {
    DailyPlay daily;
    for (int day = 1; day <= 3; ++day) daily.insertPacked(20260300 + day, day);
    EXPECT_EQ(daily.capacity(), 3);
    const DailyPlay shared = daily;
    daily.insertPacked(20260302, 20); // a change: this copy's own block, the other keeps its value
    daily.insertPacked(20260304, 4);
    EXPECT_GE(daily.capacity(), 4);
    EXPECT_EQ(shared.valueOfPacked(20260302), 2);
    EXPECT_EQ(daily.valueOfPacked(20260302), 20);
    EXPECT_EQ(shared.size(), 3);
    // Days inserted before the others keep the order.
    daily.insertPacked(20250101, 9);
    std::vector<qint32> order;
    daily.forEachDay([&](qint32 packed, double) { order.push_back(packed); });
    EXPECT_EQ(order, (std::vector<qint32>{20250101, 20260301, 20260302, 20260303, 20260304}));
}

namespace {

// Days from a starting day and the steps between them (in packed form).
std::vector<qint32> stepped(qint32 first, std::initializer_list<qint32> steps) {
    std::vector<qint32> days{first};
    for (qint32 step : steps) days.push_back(days.back() + step);
    return days;
}

std::vector<qint32> consecutive(int year, int count) {
    std::vector<qint32> days;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31 && int(days.size()) < count; ++day)
            days.push_back(year * 10000 + month * 100 + day);
    return days;
}

} // namespace

// Patterns of days a record may hold: each reads from a library file and writes back byte for byte,
// answers every question about its days as a map would, and takes a header (4 bytes read beside the
// other games' records, 8 in a block of its own), 8 bytes of seconds a day and its packed days in as
// few bytes as their gaps need.
TEST(DailyPlay, DayPatternsReadWriteBackAndTakeTheirPackedSize) {
    const QByteArray head =
        R"([{"id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E","title":"Ico","consoleID":"ps2","path":"\/g\/Ico.iso","addedAt":700000000.25,"daily":)";
    // Seconds as the program writes them, kept bit for bit.
    const char* const secondsTexts[] = {"0.1", "1e-300", "86400", "3600.5", "0.30000000000000004", "5e-324", "0"};
    struct Case {
        const char* name;
        std::vector<qint32> days;
        size_t packedBytes; // the newest day's 4 bytes and the gaps
    };
    const Case cases[] = {
        {"one day", {20260314}, 4},
        {"ten consecutive days", consecutive(2025, 10), 4 + 9},
        {"across months and a year", {20251230, 20251231, 20260101, 20260131, 20260201}, 4 + 1 + 2 + 1 + 1},
        {"a month apart (the sample library)", stepped(20250105, {101, 101, 101, 101, 101}), 4 + 5},
        {"the longest gap of one byte and the shortest of two", stepped(20250101, {128, 129}), 4 + 1 + 2},
        {"gaps of years", stepped(19991231, {10000, 250000, 1}), 4 + 2 + 3 + 1},
        {"the year 0000 and 9999", {101, 99991231}, 4 + 4},
        {"the smallest and largest keys", {0, 99999999}, 4 + 4},
        {"digits that are no date", {20251345, 20259999, 20260000}, 4 + 2 + 1},
        {"a year of play", consecutive(2024, 366), 4 + 365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray record = "{";
        std::map<qint32, double> map;
        for (size_t i = 0; i < c.days.size(); ++i) {
            const char* text = secondsTexts[i % std::size(secondsTexts)];
            map[c.days[i]] = std::strtod(text, nullptr);
            record += (i ? ",\"" : "\"") + DailyPlay::dayText(c.days[i]).toLatin1() + "\":" + text;
        }
        record += '}';
        const QByteArray file = head + record + "}]";
        const auto games = decodeGames(file);
        ASSERT_TRUE(games);
        EXPECT_EQ(encodeGames(*games), file);
        const DailyPlay& read = *(*games)[0].daily;

        EXPECT_TRUE(read.inSharedBlock());
        EXPECT_EQ(read.heapBytes(), 4 + 8 * c.days.size() + c.packedBytes);
        EXPECT_EQ(read.capacity(), qsizetype(c.days.size()));
        std::vector<std::pair<qint32, double>> inOrder;
        read.forEachDay([&](qint32 packed, double seconds) { inOrder.emplace_back(packed, seconds); });
        EXPECT_EQ(inOrder, (std::vector<std::pair<qint32, double>>(map.begin(), map.end())));
        for (const auto& [packed, seconds] : map) {
            EXPECT_EQ(std::bit_cast<quint64>(read.valueOfPacked(packed, -1)), std::bit_cast<quint64>(seconds));
            EXPECT_TRUE(read.contains(DailyPlay::dayText(packed)));
            for (const qint32 near : {packed - 1, packed + 1})
                EXPECT_EQ(read.valueOfPacked(near, -1), map.contains(near) ? map.at(near) : -1) << near;
        }
        // A window of days, newest first.
        const qint32 first = c.days[c.days.size() / 3], last = c.days[c.days.size() * 2 / 3];
        std::vector<qint32> window, expectedWindow;
        read.forEachDayIn(first, last, [&](qint32 packed, double) { window.push_back(packed); });
        for (auto it = map.rbegin(); it != map.rend(); ++it)
            if (it->first >= first && it->first <= last) expectedWindow.push_back(it->first);
        EXPECT_EQ(window, expectedWindow);

        // Built a day at a time in any order, the record is the same; so is one given all its days.
        DailyPlay built;
        for (size_t i = c.days.size(); i-- > 0;) built.insertPacked(c.days[i], map.at(c.days[i]));
        EXPECT_EQ(built, read);
        EXPECT_FALSE(built.inSharedBlock());
        EXPECT_EQ(built.heapBytes(), 8 + 8 * c.days.size() + c.packedBytes);
        DailyPlay set;
        std::vector<DailyPlay::Day> given;
        for (const auto& [packed, seconds] : map) given.push_back({packed, seconds});
        set.setDays(given);
        EXPECT_EQ(set, read);
        EXPECT_EQ(qHash(set), qHash(read));
    }
}

// A change on one copy never shows in another: of the days (one already there, a new newest, oldest or
// middle day), of the keys kept as text, or of all the days at once.
TEST(DailyPlay, ChangesOnSharedCopiesStayTheirOwn) {
    const DailyPlay original{{"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-05", 5}, {"note", 7}};
    const QList<std::pair<QString, double>> before = original.entries();
    struct Change {
        const char* name;
        std::function<void(DailyPlay&)> apply;
        QList<std::pair<QString, double>> after;
    };
    const Change changes[] = {
        {"add to a day",
         [](DailyPlay& d) { d.add(u"2026-03-03", 2); },
         {{"2026-03-01", 1}, {"2026-03-03", 5}, {"2026-03-05", 5}, {"note", 7}}},
        {"set a day",
         [](DailyPlay& d) { d.insertPacked(20260305, 50); },
         {{"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-05", 50}, {"note", 7}}},
        {"a new newest day",
         [](DailyPlay& d) { d.add(u"2026-04-01", 9); },
         {{"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-05", 5}, {"2026-04-01", 9}, {"note", 7}}},
        {"a new oldest day",
         [](DailyPlay& d) { d.insert(u"0000-01-01", 9); },
         {{"0000-01-01", 9}, {"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-05", 5}, {"note", 7}}},
        {"a day in the middle",
         [](DailyPlay& d) { d.insert(u"2026-03-04", 4); },
         {{"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-04", 4}, {"2026-03-05", 5}, {"note", 7}}},
        {"a key kept as text",
         [](DailyPlay& d) { d.add(u"note", 1); },
         {{"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-05", 5}, {"note", 8}}},
        {"another key kept as text",
         [](DailyPlay& d) { d.insert(u"2026-3-2", 2); },
         {{"2026-03-01", 1}, {"2026-03-03", 3}, {"2026-03-05", 5}, {"2026-3-2", 2}, {"note", 7}}},
        {"all the days",
         [](DailyPlay& d) {
             d.setDays(std::vector<DailyPlay::Day>{{20260302, 2}});
         },
         {{"2026-03-02", 2}, {"note", 7}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        DailyPlay copy = original;
        change.apply(copy);
        EXPECT_EQ(copy.entries(), change.after);
        EXPECT_EQ(original.entries(), before);
        EXPECT_NE(copy, original);
        // The same change on a record whose block is already its own (adding nothing made it so).
        DailyPlay own = original;
        own.add(u"2026-03-01", 0);
        const DailyPlay kept = own;
        own.add(u"2026-03-01", 0);
        change.apply(own);
        EXPECT_EQ(own, copy);
        EXPECT_EQ(kept, original);
    }
}

// Many records of random days, gaps and keys, built as play builds them and read as the reader reads
// them, against a map.
TEST(DailyPlay, RandomRecordsMatchAMapThroughAFile) {
    std::mt19937 random(21);
    QList<GameEntry> games;
    QList<QMap<QString, double>> maps;
    for (int i = 0; i < 300; ++i) {
        QMap<QString, double> map;
        DailyPlay daily;
        qint32 day = qint32(random() % 100000000);
        const int count = int(random() % 40);
        for (int d = 0; d < count; ++d) {
            // Mostly near days; now and then years apart, backwards, or a key that is no packed day.
            const unsigned kind = random() % 10;
            day = kind < 6   ? day + qint32(random() % 3)
                  : kind < 8 ? day + qint32(random() % 2000000)
                             : qint32(random() % 100000000);
            day = std::clamp(day, 0, 99999999);
            const QString key = kind == 9 && d % 2 ? QStringLiteral("week %1").arg(day % 53) : DailyPlay::dayText(day);
            const double seconds = double(random()) / double(1 + random() % 1000);
            map[key] += seconds;
            daily.add(key, seconds);
        }
        GameEntry g = GameEntry::make(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"),
                                      QStringLiteral("/g/%1.iso").arg(i));
        g.daily = daily;
        games.append(g);
        maps.append(map);
    }
    const std::optional<QByteArray> file = encodeGames(games);
    ASSERT_TRUE(file);
    const auto read = decodeGames(*file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), games.size());
    for (qsizetype i = 0; i < games.size(); ++i) {
        QList<std::pair<QString, double>> expected;
        for (auto it = maps[i].cbegin(); it != maps[i].cend(); ++it) expected.append({it.key(), it.value()});
        EXPECT_EQ(games[i].daily->entries(), expected) << i;
        EXPECT_EQ((*read)[i].daily->entries(), expected) << i;
        EXPECT_EQ((*read)[i].daily, games[i].daily) << i;
    }
    EXPECT_EQ(encodeGames(*read), file);
}

namespace {

// The bytes the allocator has handed out and not yet taken back (none when a memory checker has
// replaced the allocator: it checks the frees itself).
size_t heapInUse() { return mallinfo2().uordblks; }

// A record of `count` days a week apart from `first`, the seconds telling the record and day apart.
std::vector<DailyPlay::Day> weekly(qint32 first, int count, double tag) {
    std::vector<DailyPlay::Day> days;
    for (int i = 0; i < count; ++i) days.push_back({first + 7 * i, tag + i});
    return days;
}

} // namespace

// The records a reader makes sit side by side in blocks they share: each takes its own bytes, they
// outlive the maker, and a change to one gives it a block of its own while the others and their copies
// keep their days.
TEST(DailyPlay, RecordsMadeTogetherShareBlocksAndChangeApart) {
    // Blocks of 256 bytes hold four records of 4 + 6 * 8 + 4 + 5 bytes beside the block's count: ten
    // records take three.
    std::vector<DailyPlay> records(10);
    std::optional<DailyPlayBlocks> blocks(std::in_place, 256);
    for (size_t i = 0; i < records.size(); ++i) records[i].setDays(weekly(20260101, 6, 100.0 * double(i)), *blocks);
    EXPECT_EQ(blocks->bytesMade(), 3 * 256u);
    blocks.reset(); // the maker goes; the records keep their blocks
    const DailyPlay copy = records[3];
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(records[i].inSharedBlock());
        EXPECT_EQ(records[i].heapBytes(), 4 + 6 * 8 + 4 + 5u);
        DailyPlay expected;
        expected.setDays(weekly(20260101, 6, 100.0 * double(i)));
        EXPECT_EQ(records[i], expected);
    }

    // A change: this record alone, in a block of its own; its copy and its neighbours stay as they were.
    records[3].add(u"2026-01-15", 1000);
    records[4].insertPacked(20260101, -1);
    EXPECT_FALSE(records[3].inSharedBlock());
    EXPECT_EQ(records[3].valueOfPacked(20260115), 1302);
    EXPECT_EQ(records[4].valueOfPacked(20260101), -1);
    EXPECT_TRUE(copy.inSharedBlock());
    EXPECT_EQ(copy.valueOfPacked(20260115), 302);
    for (size_t i : {size_t(2), size_t(5)}) EXPECT_EQ(records[i].valueOfPacked(20260101), 100.0 * double(i));
    EXPECT_NE(copy, records[3]);
    // Changed again, it changes in place, its block its own.
    records[3].add(u"2026-01-15", 1);
    EXPECT_EQ(records[3].valueOfPacked(20260115), 1303);

    // Records with text keys, none, or too many days for a shared block keep blocks of their own.
    DailyPlayBlocks more(256);
    DailyPlay texts{{QStringLiteral("note"), 1}}, none, many;
    texts.setDays(weekly(20260101, 2, 0), more);
    none.setDays({}, more);
    many.setDays(weekly(20260101, 8, 0), more); // 4 + 64 + 4 + 7 bytes: more than a quarter of the block
    for (const DailyPlay* d : {&texts, &none, &many}) EXPECT_FALSE(d->inSharedBlock());
    EXPECT_EQ(more.bytesMade(), 0u);
    EXPECT_EQ(texts.entries(), (QList<std::pair<QString, double>>{{"2026-01-01", 0}, {"2026-01-08", 1}, {"note", 1}}));
    EXPECT_EQ(many.size(), 8);
}

// Records in a shared block start at whatever byte the one before them ended at: read at every start
// (one to four days of 4 + 8n + 4 + (n - 1) bytes: every remainder of four), each reads back its own
// days, through every reader and after a copy and a change.
TEST(DailyPlay, RecordsStartingAtAnyByteOfASharedBlockReadBack) {
    DailyPlayBlocks blocks(4096);
    std::vector<DailyPlay> records(24);
    for (size_t i = 0; i < records.size(); ++i) records[i].setDays(weekly(20260101, int(i % 4) + 1, double(i)), blocks);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const int n = int(i % 4) + 1;
        DailyPlay& r = records[i];
        EXPECT_TRUE(r.inSharedBlock());
        EXPECT_EQ(r.size(), n);
        EXPECT_EQ(r.heapBytes(), size_t(4 + 8 * n + 4 + (n - 1)));
        EXPECT_EQ(r.valueOfPacked(20260101), double(i));
        std::vector<DailyPlay::Day> seen;
        r.forEachDay([&](qint32 packed, double seconds) { seen.push_back({packed, seconds}); });
        EXPECT_EQ(seen, weekly(20260101, n, double(i)));
        const DailyPlay copy = r;
        r.add(u"2026-01-01", 1);
        EXPECT_EQ(copy.valueOfPacked(20260101), double(i));
        EXPECT_EQ(r.valueOfPacked(20260101), double(i) + 1);
    }
}

// A block goes when the last record or copy in it does, whatever the order and on whichever thread.
TEST(DailyPlay, TheLastRecordOfABlockFreesIt) {
    constexpr int kRecords = 2000; // 61 bytes each: about two blocks of 64 KB
    const size_t before = heapInUse();
    auto records = std::make_unique<std::vector<DailyPlay>>(kRecords);
    {
        DailyPlayBlocks blocks;
        for (int i = 0; i < kRecords; ++i) (*records)[size_t(i)].setDays(weekly(20250101, 6, i), blocks);
        EXPECT_EQ(blocks.bytesMade(), 2 * DailyPlayBlocks::kBlockBytes);
    }
    const bool counted = heapInUse() > 0;
    if (counted) EXPECT_GE(heapInUse(), before + 2 * DailyPlayBlocks::kBlockBytes);
    // Copies made and dropped on two threads at once, as the library's writer copies the games.
    std::vector<DailyPlay> kept;
    const auto copyAndDrop = [&] {
        for (int round = 0; round < 20; ++round) {
            std::vector<DailyPlay> copies(records->begin(), records->end());
            for (const DailyPlay& c : copies) ASSERT_EQ(c.size(), 6);
        }
    };
    std::thread other(copyAndDrop);
    copyAndDrop();
    other.join();
    // Dropped in an order that leaves one record of the first block to the end, with a copy.
    kept.push_back((*records)[0]);
    records->erase(records->begin());
    std::shuffle(records->begin(), records->end(), std::mt19937(3));
    records.reset();
    if (counted) {
        EXPECT_GE(heapInUse(), before + DailyPlayBlocks::kBlockBytes);
        EXPECT_LT(heapInUse(), before + 2 * DailyPlayBlocks::kBlockBytes);
    }
    EXPECT_EQ(kept[0].valueOfPacked(20250101), 0);
    kept.clear();
    if (counted) EXPECT_LT(heapInUse(), before + 4096);
}

// A library file's records share blocks once read, and live on when the reader is gone.
TEST(DailyPlay, RecordsReadFromAFileShareBlocks) {
    QList<GameEntry> games;
    for (int i = 0; i < 3000; ++i) {
        GameEntry g = GameEntry::make(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"),
                                      QStringLiteral("/g/%1.iso").arg(i));
        DailyPlay daily;
        daily.setDays(weekly(20240101 + i % 20, 1 + i % 9, i));
        if (i % 500 == 7) daily.insert(u"note", i); // a key kept as text: a block of its own
        g.daily = daily;
        games.append(g);
    }
    const std::optional<QByteArray> file = encodeGames(games);
    ASSERT_TRUE(file);
    auto read = decodeGames(*file);
    ASSERT_TRUE(read);
    for (qsizetype i = 0; i < games.size(); ++i) {
        EXPECT_EQ((*read)[i].daily->inSharedBlock(), i % 500 != 7) << i;
        EXPECT_EQ((*read)[i].daily, games[i].daily) << i;
    }
    // A record changed and a copy of one kept, the rest dropped: the file's records still read back.
    GameEntry changed = (*read)[10], kept = (*read)[11];
    changed.daily->add(DailyPlay::dayText(20240111), 1);
    EXPECT_EQ(changed.daily->valueOfPacked(20240111), 10 + 1);
    EXPECT_EQ((*read)[10].daily, games[10].daily);
    EXPECT_EQ(encodeGames(*read), file);
    read.reset();
    EXPECT_TRUE(kept.daily->inSharedBlock());
    EXPECT_EQ(kept.daily, games[11].daily);
    EXPECT_EQ(changed.daily->valueOfPacked(20240118), 11);
}
