#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <memory>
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
#pragma pack(push, 4)
    // Twelve bytes: no padding between the day and its seconds in the array of a game's days.
    struct Day {
        qint32 packed = 0; // year * 10000 + month * 100 + day
        double seconds = 0;
        friend bool operator==(const Day& a, const Day& b) { return a.packed == b.packed && a.seconds == b.seconds; }
    };
#pragma pack(pop)
    static_assert(sizeof(Day) == 12);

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
    qsizetype size() const { return days_.size() + otherCount(); }
    bool isEmpty() const { return size() == 0; }
    void reserve(qsizetype days) { days_.reserve(days); }

    // Every entry in key order (the order of the keys' text, as the file holds them): `onDay(packed,
    // seconds)` for a packed day, `onOther(key, seconds)` for a key kept as text.
    template <class OnDay, class OnOther>
    void forEachEntry(OnDay&& onDay, OnOther&& onOther) const {
        static const Others none;
        const Others& others = others_ ? *others_ : none;
        qsizetype i = 0, j = 0;
        while (i < days_.size() || j < others.size()) {
            if (j >= others.size() || (i < days_.size() && dayText(days_[i].packed) < others[j].first)) {
                onDay(days_[i].packed, days_[i].seconds);
                ++i;
            } else {
                onOther(others[j].first, others[j].second);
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

    friend bool operator==(const DailyPlay& a, const DailyPlay& b) {
        return a.days_ == b.days_ && (a.others_ == b.others_ || (a.otherCount() == 0 && b.otherCount() == 0) ||
                                      (a.others_ && b.others_ && *a.others_ == *b.others_));
    }

private:
    using Others = QList<std::pair<QString, double>>;
    qsizetype otherCount() const { return others_ ? others_->size() : 0; }
    // The list of keys kept as text, made (or unshared) for a change.
    Others& writableOthers();

    QList<Day> days_;
    // Keys kept as text are rare: they live out of line, shared between copies until one changes.
    std::shared_ptr<Others> others_;
};

size_t qHash(const DailyPlay& daily, size_t seed = 0) noexcept;

} // namespace quelm
