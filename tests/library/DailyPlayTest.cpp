// The compact per-day play record.
#include "library/DailyPlay.h"
#include "library/LibraryFile.h"

#include <QMap>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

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
    daily.reserve(3);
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
    for (const DailyPlay::Day& d : daily.days()) order.push_back(d.packed);
    EXPECT_EQ(order, (std::vector<qint32>{20250101, 20260301, 20260302, 20260303, 20260304}));
}
