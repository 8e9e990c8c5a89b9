#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace quelm {

// Seconds played per day, keyed by dayKey() ("yyyy-MM-dd"), in key order.
//
// Kept compact: a key of the form "dddd-dd-dd" (ASCII digits) is stored as one packed number beside
// its seconds in a sorted array, which for such keys is the same order as their text. Any other key a
// library file holds is kept as text in a second sorted list (normally empty), so that every file
// reads and writes back exactly as it was. Copies share their arrays until one of them changes.
class DailyPlay {
public:
    struct Day {
        qint32 packed = 0; // year * 10000 + month * 100 + day
        double seconds = 0;
        friend bool operator==(const Day&, const Day&) = default;
    };

    DailyPlay() = default;
    DailyPlay(std::initializer_list<std::pair<QString, double>> entries);

    // The seconds of `key`, or `fallback` when the day has none.
    double value(QStringView key, double fallback = 0) const;
    // The same for a packed day (see packedDay()).
    double valueOfPacked(qint32 packed, double fallback = 0) const;
    bool contains(QStringView key) const;
    // Sets the seconds of `key` (a key already there gets the new value).
    void insert(QStringView key, double seconds);
    // Adds `seconds` to the day of `key` (a new day starts at zero).
    void add(QStringView key, double seconds);
    // The seconds of `key`, inserted as zero when the day has none.
    double& operator[](QStringView key);

    qsizetype size() const { return days_.size() + others_.size(); }
    bool isEmpty() const { return size() == 0; }
    void reserve(qsizetype days) { days_.reserve(days); }

    // Every entry in key order (the order of the keys' text, as the file holds them): `onDay(packed,
    // seconds)` for a packed day, `onOther(key, seconds)` for a key kept as text.
    template <class OnDay, class OnOther>
    void forEachEntry(OnDay&& onDay, OnOther&& onOther) const {
        qsizetype i = 0, j = 0;
        while (i < days_.size() || j < others_.size()) {
            if (j >= others_.size() || (i < days_.size() && dayText(days_[i].packed) < others_[j].first)) {
                onDay(days_[i].packed, days_[i].seconds);
                ++i;
            } else {
                onOther(others_[j].first, others_[j].second);
                ++j;
            }
        }
    }
    // Every (key, seconds) in key order.
    template <class F>
    void forEach(F&& f) const {
        forEachEntry([&](qint32 packed, double seconds) { f(dayText(packed), seconds); },
                     [&](const QString& key, double seconds) { f(key, seconds); });
    }
    QList<std::pair<QString, double>> entries() const;
    const QList<Day>& days() const { return days_; }

    // The packed form of a key "dddd-dd-dd"; nothing for any other text.
    static std::optional<qint32> packedDay(QStringView key);
    static std::optional<qint32> packedDay(std::string_view key);
    // The key of a packed day, "dddd-dd-dd".
    static QString dayText(qint32 packed);
    // Writes the key of a packed day into `out` (ten characters).
    static void writeDayText(qint32 packed, char* out);

    // The reader's fast path: the seconds of a packed day (replacing an earlier value of that day).
    void insertPacked(qint32 packed, double seconds);

    friend bool operator==(const DailyPlay&, const DailyPlay&) = default;

private:
    QList<Day> days_;
    QList<std::pair<QString, double>> others_;
};

size_t qHash(const DailyPlay& daily, size_t seed = 0) noexcept;

} // namespace quelm
