#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace quelm {

// Seconds played per day, keyed by dayKey() ("yyyy-MM-dd"), in key order.
//
// Kept compact: a key of the form "dddd-dd-dd" (ASCII digits) is stored as one packed number beside
// its seconds in a sorted array, which for such keys is the same order as their text. Any other key a
// library file holds is kept as text in a second sorted list (normally there is none), so that every
// file reads and writes back exactly as it was. The whole record is one pointer to one block (a small
// header, the days, and only when there are any, a pointer to the text keys); copies share the block
// until one of them changes.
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

    DailyPlay() noexcept
        : d_(emptyBlock()) {}
    DailyPlay(std::initializer_list<std::pair<QString, double>> entries);
    DailyPlay(const DailyPlay& other) noexcept
        : d_(other.d_) {
        retain(d_);
    }
    DailyPlay(DailyPlay&& other) noexcept
        : d_(std::exchange(other.d_, emptyBlock())) {}
    DailyPlay& operator=(const DailyPlay& other) noexcept {
        DailyPlay(other).swap(*this);
        return *this;
    }
    DailyPlay& operator=(DailyPlay&& other) noexcept {
        DailyPlay(std::move(other)).swap(*this);
        return *this;
    }
    ~DailyPlay() { release(d_); }
    void swap(DailyPlay& other) noexcept { std::swap(d_, other.d_); }

    // The seconds of `key`, or `fallback` when the day has none.
    double value(QStringView key, double fallback = 0) const;
    // The same for a packed day (see packedDay()).
    double valueOfPacked(qint32 packed, double fallback = 0) const;
    bool contains(QStringView key) const;
    // Sets the seconds of `key` (a key already there gets the new value).
    void insert(QStringView key, double seconds);
    // Adds `seconds` to the day of `key` (a new day starts at zero).
    void add(QStringView key, double seconds);
    qsizetype size() const { return d_->size + otherCount(); }
    bool isEmpty() const { return size() == 0; }
    // Room for `days` packed days without growing.
    void reserve(qsizetype days);
    qsizetype capacity() const { return d_->capacity; }

    // Every entry in key order (the order of the keys' text, as the file holds them): `onDay(packed,
    // seconds)` for a packed day, `onOther(key, seconds)` for a key kept as text.
    template <class OnDay, class OnOther>
    void forEachEntry(OnDay&& onDay, OnOther&& onOther) const {
        const Day* days = d_->days();
        const qsizetype dayCount = d_->size;
        const Others* others = d_->others();
        const qsizetype otherCount = others ? others->size() : 0;
        qsizetype i = 0, j = 0;
        while (i < dayCount || j < otherCount) {
            if (j >= otherCount || (i < dayCount && dayText(days[i].packed) < (*others)[j].first)) {
                onDay(days[i].packed, days[i].seconds);
                ++i;
            } else {
                onOther((*others)[j].first, (*others)[j].second);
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
    // The packed days in order (without the keys kept as text).
    std::span<const Day> days() const { return {d_->days(), size_t(d_->size)}; }

    // The packed form of a key "dddd-dd-dd"; nothing for any other text.
    static std::optional<qint32> packedDay(QStringView key);
    static std::optional<qint32> packedDay(std::string_view key);
    // The key of a packed day, "dddd-dd-dd".
    static QString dayText(qint32 packed);
    // Writes the key of a packed day into `out` (ten characters).
    static void writeDayText(qint32 packed, char* out);

    // The reader's fast path: the seconds of a packed day (replacing an earlier value of that day).
    void insertPacked(qint32 packed, double seconds);

    friend bool operator==(const DailyPlay& a, const DailyPlay& b);

private:
    friend class OptionalDaily;
    using Others = QList<std::pair<QString, double>>;

    // The block: this header, `capacity` days, then (when `hasOthers`) the pointer to the text keys.
    struct Block {
        std::atomic<qint32> ref; // -1: the shared empty block, never freed
        qint32 size;
        qint32 capacity;
        qint32 hasOthers;
        Day* days() { return reinterpret_cast<Day*>(this + 1); }
        const Day* days() const { return reinterpret_cast<const Day*>(this + 1); }
        Others* others() const {
            if (!hasOthers) return nullptr;
            Others* o;
            std::memcpy(&o, reinterpret_cast<const char*>(this + 1) + size_t(capacity) * sizeof(Day), sizeof o);
            return o;
        }
    };
    static_assert(sizeof(Block) == 16 && alignof(Day) <= alignof(Block));

    explicit DailyPlay(Block* d) noexcept
        : d_(d) {}
    static Block* emptyBlock() noexcept;
    static void retain(Block* d) noexcept {
        if (d && d->ref.load(std::memory_order_relaxed) >= 0) d->ref.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Block* d) noexcept;
    // A block of this record's own with room for `capacity` days (at least its present ones).
    Block* writable(qsizetype capacity);
    // The list of keys kept as text, made (or unshared) for a change.
    Others& writableOthers();
    qsizetype otherCount() const {
        const Others* others = d_->others();
        return others ? others->size() : 0;
    }

    Block* d_; // never null in a DailyPlay (see OptionalDaily)
};

// An optional DailyPlay in the space of one pointer: unset is a null block. Reads, writes and compares
// like std::optional<DailyPlay>.
class OptionalDaily {
public:
    using value_type = DailyPlay;

    OptionalDaily() noexcept = default;
    OptionalDaily(std::nullopt_t) noexcept {}
    OptionalDaily(const DailyPlay& v) noexcept
        : v_(v) {}
    OptionalDaily(DailyPlay&& v) noexcept
        : v_(std::move(v)) {}
    OptionalDaily(const std::optional<DailyPlay>& v) noexcept {
        if (v) v_ = *v;
    }
    OptionalDaily(const OptionalDaily& other) noexcept
        : v_(other.v_.d_) {
        DailyPlay::retain(v_.d_);
    }
    OptionalDaily(OptionalDaily&& other) noexcept
        : v_(std::exchange(other.v_.d_, nullptr)) {}
    OptionalDaily& operator=(const OptionalDaily& other) noexcept {
        OptionalDaily(other).swap(*this);
        return *this;
    }
    OptionalDaily& operator=(OptionalDaily&& other) noexcept {
        OptionalDaily(std::move(other)).swap(*this);
        return *this;
    }
    OptionalDaily& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    OptionalDaily& operator=(const DailyPlay& v) noexcept {
        OptionalDaily(v).swap(*this);
        return *this;
    }
    OptionalDaily& operator=(DailyPlay&& v) noexcept {
        OptionalDaily(std::move(v)).swap(*this);
        return *this;
    }
    ~OptionalDaily() { DailyPlay::release(std::exchange(v_.d_, nullptr)); }
    void swap(OptionalDaily& other) noexcept { std::swap(v_.d_, other.v_.d_); }

    bool has_value() const noexcept { return v_.d_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    const DailyPlay& operator*() const noexcept { return v_; }
    DailyPlay& operator*() noexcept { return v_; }
    const DailyPlay* operator->() const noexcept { return &v_; }
    DailyPlay* operator->() noexcept { return &v_; }
    const DailyPlay& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return v_;
    }
    DailyPlay value_or(const DailyPlay& fallback) const { return has_value() ? v_ : fallback; }
    void reset() noexcept { DailyPlay::release(std::exchange(v_.d_, nullptr)); }
    DailyPlay& emplace() {
        *this = DailyPlay();
        return v_;
    }

    operator std::optional<DailyPlay>() const { return has_value() ? std::optional<DailyPlay>(v_) : std::nullopt; }

    friend bool operator==(const OptionalDaily& a, const OptionalDaily& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || a.v_ == b.v_);
    }
    friend bool operator==(const OptionalDaily& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalDaily& a, const DailyPlay& b) { return a.has_value() && a.v_ == b; }

private:
    // Holds a null block while unset, which only this class lets a DailyPlay do.
    DailyPlay v_{static_cast<DailyPlay::Block*>(nullptr)};
};

namespace daily_detail {

template <class Char>
std::optional<qint32> packFrom(const Char* s, qsizetype size) {
    if (size != 10 || s[4] != Char('-') || s[7] != Char('-')) return std::nullopt;
    qint32 n = 0;
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        const auto c = s[i];
        if (c < Char('0') || c > Char('9')) return std::nullopt;
        n = n * 10 + int(c - Char('0'));
    }
    return n;
}

} // namespace daily_detail

inline std::optional<qint32> DailyPlay::packedDay(QStringView key) {
    return daily_detail::packFrom(key.utf16(), key.size());
}

inline std::optional<qint32> DailyPlay::packedDay(std::string_view key) {
    return daily_detail::packFrom(key.data(), qsizetype(key.size()));
}

size_t qHash(const DailyPlay& daily, size_t seed = 0) noexcept;

} // namespace quelm
