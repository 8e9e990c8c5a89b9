#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quelm {

class DailyPlayBlocks;

// Seconds played per day, keyed by dayKey() ("yyyy-MM-dd"), in key order.
//
// Kept compact: a key of the form "dddd-dd-dd" (ASCII digits) is a packed day, one number whose order
// is the order of the keys' text. Any other key a library file holds is kept as text in a sorted list
// beside them (normally there is none), so that every file reads and writes back exactly as it was.
//
// The whole record is one pointer to one record, shared by copies until one of them changes:
//   a word of 4 bytes (number of days; whether text keys follow; whether it sits in a shared block),
//   the pointer to the text keys (only when there are any),
//   the seconds of each day, 8 bytes kept bit for bit, newest day first,
//   the newest packed day in 4 bytes, then for each older day the gap to the day after it, less one,
//   in 7-bit groups (a byte for a gap of up to 128 in packed form: any day of the next month or so).
// A record made by a change has a block of its own, exactly its size, with its shared count in the 4
// bytes before the word. The records a library file's reader makes sit side by side in blocks of about
// 64 KB (`DailyPlayBlocks`) that count the records and copies in them: the block goes when the last of
// them does, and such a record takes its bytes and nothing more (a game played on ten days: 4 + 80 + 4
// + 9 bytes). A change to a record in a shared block builds it again in a block of its own.
// Walks start from the newest day, where the questions asked of a record (today, the last week or
// month) find their answer in a few steps.
class DailyPlay {
public:
#pragma pack(push, 4)
    // A packed day and its seconds, as handed in and out (not as stored).
    struct Day {
        qint32 packed = 0; // year * 10000 + month * 100 + day
        double seconds = 0;
        friend bool operator==(const Day& a, const Day& b) { return a.packed == b.packed && a.seconds == b.seconds; }
    };
#pragma pack(pop)

    DailyPlay() noexcept
        : d_(emptyRecord()) {}
    DailyPlay(std::initializer_list<std::pair<QString, double>> entries);
    DailyPlay(const DailyPlay& other) noexcept
        : d_(other.d_) {
        retain(d_);
    }
    DailyPlay(DailyPlay&& other) noexcept
        : d_(std::exchange(other.d_, emptyRecord())) {}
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
    double valueOfPacked(qint32 packed, double fallback = 0) const {
        double seconds = fallback;
        walkNewestFirst([&](qint32 day, qint32 i) {
            if (day == packed) seconds = d_->seconds(i);
            return day > packed;
        });
        return seconds;
    }
    bool contains(QStringView key) const;
    // Sets the seconds of `key` (a key already there gets the new value).
    void insert(QStringView key, double seconds);
    // Adds `seconds` to the day of `key` (a new day starts at zero).
    void add(QStringView key, double seconds);
    qsizetype size() const { return d_->size() + otherCount(); }
    bool isEmpty() const { return size() == 0; }
    // The packed days its record has room for: always exactly the days it holds.
    qsizetype capacity() const { return d_->size(); }
    // The bytes the record takes: its own block, or its part of a shared one (none for an empty record
    // that never held anything).
    size_t heapBytes() const;
    // Whether the record sits in a block it shares with other records (one a reader made).
    bool inSharedBlock() const { return d_->inShared(); }

    // Every packed day from `first` to `last` (both included), newest first: `f(packed, seconds)`.
    template <class F>
    void forEachDayIn(qint32 first, qint32 last, F&& f) const {
        walkNewestFirst([&](qint32 day, qint32 i) {
            if (day < first) return false;
            if (day <= last) f(day, d_->seconds(i));
            return true;
        });
    }
    // Every packed day in order, oldest first (without the keys kept as text): `f(packed, seconds)`.
    template <class F>
    void forEachDay(F&& f) const {
        const qint32 n = d_->size();
        if (n == 0) return;
        const Record* d = d_;
        const uchar* gaps = d->gaps();
        qint32 day = d->newest();
        const uchar* p = gaps;
        if (n <= 64) {
            // The days newest first into a small array, then handed out from its end.
            qint32 packed[64];
            packed[0] = day;
            for (qint32 i = 1; i < n; ++i) packed[i] = day = olderDay(day, p);
            for (qint32 i = n - 1; i >= 0; --i) f(packed[i], d->seconds(i));
            return;
        }
        // The oldest day and the end of the gaps first, then the gaps read back from their end.
        for (qint32 i = 1; i < n; ++i) day = olderDay(day, p);
        for (qint32 i = n - 1;; --i) {
            f(day, d->seconds(i));
            if (i == 0) break;
            day = qint32(quint32(day) + readGapBefore(p, gaps) + 1);
        }
    }

    // Every entry in key order (the order of the keys' text, as the file holds them): `onDay(packed,
    // seconds)` for a packed day, `onOther(key, seconds)` for a key kept as text.
    template <class OnDay, class OnOther>
    void forEachEntry(OnDay&& onDay, OnOther&& onOther) const {
        const Others* others = d_->others();
        const qsizetype otherCount = others ? others->size() : 0;
        qsizetype j = 0;
        forEachDay([&](qint32 packed, double seconds) {
            if (j < otherCount) {
                const QString text = dayText(packed);
                for (; j < otherCount && (*others)[j].first < text; ++j)
                    onOther((*others)[j].first, (*others)[j].second);
            }
            onDay(packed, seconds);
        });
        for (; j < otherCount; ++j) onOther((*others)[j].first, (*others)[j].second);
    }
    // Every (key, seconds) in key order.
    template <class F>
    void forEach(F&& f) const {
        forEachEntry([&](qint32 packed, double seconds) { f(dayText(packed), seconds); },
                     [&](const QString& key, double seconds) { f(key, seconds); });
    }
    QList<std::pair<QString, double>> entries() const;

    // The packed form of a key "dddd-dd-dd"; nothing for any other text.
    static std::optional<qint32> packedDay(QStringView key);
    static std::optional<qint32> packedDay(std::string_view key);
    // The key of a packed day, "dddd-dd-dd".
    static QString dayText(qint32 packed);
    // Writes the key of a packed day into `out` (ten characters).
    static void writeDayText(qint32 packed, char* out);

    // The seconds of a packed day (replacing an earlier value of that day).
    void insertPacked(qint32 packed, double seconds);
    // The reader's fast path: the packed days become `days` (in any order; of days given twice the
    // later one counts), in one block of exactly their size. Keys kept as text stay.
    void setDays(std::span<const Day> days) { placeDays(days, nullptr); }
    // The same, the record placed in `blocks`' current block beside the records made before it (unless
    // it keeps text keys or is too large for a shared block: then in one of its own).
    void setDays(std::span<const Day> days, DailyPlayBlocks& blocks) { placeDays(days, &blocks); }

    friend bool operator==(const DailyPlay& a, const DailyPlay& b);

private:
    friend class OptionalDaily;
    friend class DailyPlayBlocks;
    using Others = QList<std::pair<QString, double>>;

    // A record's word; what follows it is described above the class. Nothing in or after it is aligned
    // in a shared block, so it is read byte-wise (on this processor, a plain load).
    struct Record {
        // Four bytes, not a quint32: a record in a shared block may start at any byte, so the type has
        // no alignment of its own.
        uchar wordBytes[4];
        quint32 word() const {
            quint32 w;
            std::memcpy(&w, wordBytes, sizeof w);
            return w;
        }
        void setWord(quint32 w) { std::memcpy(wordBytes, &w, sizeof w); }
        static constexpr quint32 kOthers = 0x80000000u; // the pointer to the text keys follows
        static constexpr quint32 kShared = 0x40000000u; // in a shared block
        static constexpr quint32 kOwnSize = 0x3fffffffu; // the number of days, in a block of its own
        // In a shared block: the number of days in the low 12 bits, the record's offset from its block's
        // start in the 16 above them.
        static constexpr quint32 kSharedSize = 0xfffu;
        static constexpr int kOffsetShift = 12;
        static constexpr quint32 kMaxSharedDays = kSharedSize;

        bool inShared() const { return word() & kShared; }
        qint32 size() const { return qint32(word() & (inShared() ? kSharedSize : kOwnSize)); }
        bool hasOthers() const { return word() & kOthers; }
        size_t offset() const { return (word() >> kOffsetShift) & 0xffffu; }
        const uchar* body() const { return wordBytes + sizeof wordBytes; }
        uchar* body() { return wordBytes + sizeof wordBytes; }
        Others* others() const {
            if (!hasOthers()) return nullptr;
            Others* o;
            std::memcpy(&o, body(), sizeof o);
            return o;
        }
        const uchar* secondsStart() const { return body() + (hasOthers() ? sizeof(Others*) : 0); }
        double seconds(qint32 i) const {
            double s;
            std::memcpy(&s, secondsStart() + size_t(i) * sizeof(double), sizeof s);
            return s;
        }
        // The newest day's 4 bytes, then the gaps.
        const uchar* days() const { return secondsStart() + size_t(size()) * sizeof(double); }
        const uchar* gaps() const { return days() + 4; }
        qint32 newest() const {
            qint32 day;
            std::memcpy(&day, days(), sizeof day);
            return day;
        }
    };
    static_assert(sizeof(Record) == 4 && alignof(Record) == 1);
    // A record with a block of its own: its shared count (-1: the shared empty record, never freed) in
    // the 4 bytes before the word. Allocated 16-byte aligned, so the seconds that follow are aligned.
    struct OwnBlock {
        std::atomic<qint32> ref;
        Record record;
    };
    static_assert(sizeof(OwnBlock) == 8);
    static OwnBlock* ownBlock(Record* d) noexcept {
        return reinterpret_cast<OwnBlock*>(reinterpret_cast<char*>(d) - offsetof(OwnBlock, record));
    }
    // The count of the shared block a record sits in (its first 4 bytes).
    static std::atomic<qint32>& sharedCount(Record* d) noexcept {
        return *reinterpret_cast<std::atomic<qint32>*>(reinterpret_cast<char*>(d) - d->offset());
    }

    // Walks the days newest first while `step(packed, index)` returns true.
    template <class Step>
    void walkNewestFirst(Step&& step) const {
        const qint32 n = d_->size();
        if (n == 0) return;
        const uchar* p = d_->gaps();
        qint32 day = d_->newest();
        for (qint32 i = 0;; ++i) {
            if (!step(day, i) || i + 1 == n) return;
            day = olderDay(day, p);
        }
    }

    // A gap written in 7-bit groups, low group first, the top bit of every byte but the last set.
    static quint32 readGap(const uchar*& p) {
        quint32 b = *p++;
        if (b < 0x80) return b;
        quint32 v = b & 0x7f;
        for (int shift = 7;; shift += 7) {
            b = *p++;
            v |= (b & 0x7f) << shift;
            if (b < 0x80) return v;
        }
    }
    // The day before `day` whose gap starts at `p`; `p` moves past the gap.
    static qint32 olderDay(qint32 day, const uchar*& p) { return qint32(quint32(day) - readGap(p) - 1); }
    // The gap that ends just before `p` (none starts before `begin`), read backwards; `p` moves to its
    // first byte.
    static quint32 readGapBefore(const uchar*& p, const uchar* begin) {
        --p;
        quint32 v = *p;
        while (p > begin && p[-1] >= 0x80) {
            --p;
            v = (v << 7) | (*p & 0x7f);
        }
        return v;
    }

    explicit DailyPlay(Record* d) noexcept
        : d_(d) {}
    static Record* emptyRecord() noexcept;
    static void retain(Record* d) noexcept {
        if (!d) return;
        if (d->inShared())
            sharedCount(d).fetch_add(1, std::memory_order_relaxed);
        else if (std::atomic<qint32>& ref = ownBlock(d)->ref; ref.load(std::memory_order_relaxed) >= 0)
            ref.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Record* d) noexcept;
    // Whether no other copy sees this record's block (a shared block is never taken as its own).
    bool own() const { return !d_->inShared() && ownBlock(d_)->ref.load(std::memory_order_relaxed) == 1; }
    // The record's seconds, in a block of its own (copied first when shared).
    double* writableSeconds();
    // The list of keys kept as text, made (or unshared) for a change.
    Others& writableOthers();
    // Puts a new record with `days` (oldest first, strictly increasing) and `others` in place of this
    // one, in a block of its own, or in `blocks` when they take it.
    void rebuild(std::span<const Day> days, Others* others, DailyPlayBlocks* blocks = nullptr);
    void placeDays(std::span<const Day> days, DailyPlayBlocks* blocks);
    // This record's text keys for a new block: taken over when the block is its own, else copied.
    Others* othersForNewBlock() const;
    // The packed days, oldest first, with room for `room` more.
    std::vector<Day> daysInOrder(size_t room = 0) const;
    // The bytes of the packed days (the newest and the gaps).
    size_t packedDaysBytes() const;
    qsizetype otherCount() const {
        const Others* others = d_->others();
        return others ? others->size() : 0;
    }

    Record* d_; // never null in a DailyPlay (see OptionalDaily)
};

// Makes the records of a reader side by side in blocks of about 64 KB instead of a block each: each
// block holds one count for itself and for every record and copy in it, and goes when the last of them
// does. The maker's own reference to the block it fills goes when it moves on or is destroyed. Used by
// one thread; the records it makes are shared between threads as any record is.
class DailyPlayBlocks {
public:
    // Blocks of `blockBytes` (at most 64 KB); a record of more than a quarter of that gets a block of its
    // own.
    explicit DailyPlayBlocks(size_t blockBytes = kBlockBytes);
    ~DailyPlayBlocks();
    DailyPlayBlocks(const DailyPlayBlocks&) = delete;
    DailyPlayBlocks& operator=(const DailyPlayBlocks&) = delete;

    // The bytes of the blocks made so far.
    size_t bytesMade() const { return bytesMade_; }

    // 64 KB with the allocator's header: below the size the allocator maps on its own, so blocks come
    // from the heap like the rest of a reader's memory.
    static constexpr size_t kBlockBytes = 64 * 1024 - 16;

private:
    friend class DailyPlay;
    // Room for a record of `bytes`, counted in its block; null when it should have a block of its own.
    DailyPlay::Record* take(size_t bytes);
    void releaseBlock();

    char* block_ = nullptr; // starts with the block's count
    size_t used_ = 0;
    size_t blockBytes_;
    size_t bytesMade_ = 0;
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
    DailyPlay v_{static_cast<DailyPlay::Record*>(nullptr)};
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
