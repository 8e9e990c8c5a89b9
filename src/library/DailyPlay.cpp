/*
 * Stores seconds per day in compact, reference-counted records and implements their blocks, gap
 * encoding and changes. A record sits either in a block of its own, with its count just before the
 * word, or in a shared block made by DailyPlayBlocks, whose single count at the block start covers
 * the maker and every record and copy inside. Every change (insert, add, setDays, writable access)
 * goes through rebuild. rebuild writes a complete new record and then drops the old one, so a copy
 * that still points at the old record never sees the change. Day order and day lookups come from
 * walking the stored gaps back from the newest day.
 */
#include "library/DailyPlay.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace quelm {

// Splits the packed number without checking ranges: packed 12345678 gives year 1234, month 56, day
// 78, written as "1234-56-78".
void DailyPlay::writeDayText(qint32 packed, char* out) {
    int year = packed / 10000, month = (packed / 100) % 100, day = packed % 100;
    // Writes the year's digits from the right, so only the low four digits of the year appear.
    for (int i = 3; i >= 0; --i, year /= 10) out[i] = char('0' + year % 10);
    out[4] = '-';
    out[5] = char('0' + month / 10);
    out[6] = char('0' + month % 10);
    out[7] = '-';
    out[8] = char('0' + day / 10);
    out[9] = char('0' + day % 10);
}

QString DailyPlay::dayText(qint32 packed) {
    char text[10];
    writeDayText(packed, text);
    // The length is passed, so the ten characters need no terminating nul.
    return QString::fromLatin1(text, 10);
}

DailyPlay::DailyPlay(std::initializer_list<std::pair<QString, double>> entries)
    : d_(emptyRecord()) {
    for (const auto& [key, seconds] : entries) insert(key, seconds);
}

DailyPlay::Record* DailyPlay::emptyRecord() noexcept {
    // A count of -1 makes retain and release leave this zero-day record alone, so it is never
    // freed.
    static OwnBlock empty{{-1}, {0}};
    return &empty.record;
}

void DailyPlay::release(Record* d) noexcept {
    if (!d) return;
    if (d->inShared()) {
        std::atomic<qint32>& count = sharedCount(d);
        // The count is the block's first four bytes, so freeing its address frees the whole block,
        // together with every record still in it.
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(&count);
        return;
    }
    OwnBlock* own = ownBlock(d);
    // Only the static empty record has a negative count.
    if (own->ref.load(std::memory_order_relaxed) < 0) return;
    if (own->ref.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The last holder also owns the text-key list the record points to.
    delete d->others();
    std::free(own);
}

DailyPlayBlocks::DailyPlayBlocks(size_t blockBytes)
    : blockBytes_(std::clamp<size_t>(blockBytes, 64, size_t(1) << 16)) {}

DailyPlayBlocks::~DailyPlayBlocks() { releaseBlock(); }

void DailyPlayBlocks::releaseBlock() {
    // The reference this maker held since the block was made; the records made in it hold their own.
    if (block_) {
        auto* count = reinterpret_cast<std::atomic<qint32>*>(block_);
        if (count->fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(block_);
    }
    block_ = nullptr;
    used_ = 0;
}

DailyPlay::Record* DailyPlayBlocks::take(size_t bytes) {
    constexpr size_t kHeader = 8; // the count, and 4 bytes that keep the first record's seconds aligned
    // A record of more than a quarter of a block gets null and is placed in a block of its own.
    if (bytes > blockBytes_ / 4) return nullptr;
    // When the current block lacks room, the maker drops its own reference and starts a new block.
    // The old block lives on while its records hold counts.
    if (!block_ || blockBytes_ - used_ < bytes) {
        releaseBlock();
        block_ = static_cast<char*>(std::malloc(blockBytes_));
        if (!block_) return nullptr; // out of memory: records get blocks of their own
        // The count starts at 1 for the maker's own reference.
        new (block_) std::atomic<qint32>(1);
        // 8 − 4 = 4, so the first record's word fills bytes 4–7 and its seconds begin at byte 8.
        used_ = kHeader - sizeof(DailyPlay::Record);
        bytesMade_ += blockBytes_;
    }
    auto* record = reinterpret_cast<DailyPlay::Record*>(block_ + used_);
    // The caller adds the number of days to the low bits afterwards.
    record->setWord(DailyPlay::Record::kShared | quint32(used_) << DailyPlay::Record::kOffsetShift);
    used_ += bytes;
    // Each record made in the block adds one to the block's count.
    reinterpret_cast<std::atomic<qint32>*>(block_)->fetch_add(1, std::memory_order_relaxed);
    return record;
}

namespace {

int gapBytes(quint32 gap) {
    // Each byte holds 7 bits of the gap: 127 takes 1 byte and 128 takes 2, the same count writeGap
    // produces.
    return gap < (1u << 7) ? 1 : gap < (1u << 14) ? 2 : gap < (1u << 21) ? 3 : gap < (1u << 28) ? 4 : 5;
}

// The low group comes first, and the top bit is set on every byte but the last: 300 is written as
// 0xAC, 0x02.
uchar* writeGap(quint32 gap, uchar* out) {
    while (gap >= 0x80) {
        *out++ = uchar(gap | 0x80);
        gap >>= 7;
    }
    *out++ = uchar(gap);
    return out;
}

// The gap stored between a day and the one after it (the days strictly increasing).
quint32 gapBetween(qint32 earlier, qint32 later) { return quint32(later) - quint32(earlier) - 1; }

// The bytes of the days' packed form: the newest in 4 bytes, then a gap for each other.
size_t packedBytes(std::span<const DailyPlay::Day> days) {
    // With three days and gaps of 0 and 69, the result is 4 + 1 + 1 = 6.
    if (days.empty()) return 0;
    size_t bytes = 4;
    for (size_t i = 1; i < days.size(); ++i) bytes += size_t(gapBytes(gapBetween(days[i - 1].packed, days[i].packed)));
    return bytes;
}

bool strictlyIncreasing(std::span<const DailyPlay::Day> days) {
    for (size_t i = 1; i < days.size(); ++i)
        if (days[i - 1].packed >= days[i].packed) return false;
    return true;
}

// Where `packed` stands among a record's days, newest first: its index, and whether the day is there.
struct Place {
    qint32 index = 0;
    bool found = false;
};

// The walk stops below `packed`, so `index` counts the newer days. That is the day's index in the
// newest-first seconds, or the place a new day would take.
Place placeOf(const DailyPlay& daily, qint32 packed) {
    Place place;
    daily.forEachDayIn(packed, std::numeric_limits<qint32>::max(), [&](qint32 day, double) {
        if (day == packed)
            place.found = true;
        else
            ++place.index;
    });
    return place;
}

} // namespace

size_t DailyPlay::packedDaysBytes() const {
    const qint32 n = d_->size();
    if (n == 0) return 0;
    const uchar* p = d_->gaps();
    // Gaps vary in width, so the end of the packed days is found only by reading past all n − 1
    // gaps.
    for (qint32 i = 1; i < n; ++i) readGap(p);
    return size_t(p - d_->days());
}

size_t DailyPlay::heapBytes() const {
    const Record* d = d_;
    if (d == emptyRecord()) return 0;
    const size_t header = d->inShared() ? sizeof(Record) : sizeof(OwnBlock);
    // Ten days with one-byte gaps take 8 + 80 + 4 + 9 = 101 bytes in a block of their own, or 97
    // bytes in a shared one.
    return header + (d->hasOthers() ? sizeof(Others*) : 0) + size_t(d->size()) * sizeof(double) + packedDaysBytes();
}

DailyPlay::Others* DailyPlay::othersForNewBlock() const {
    Others* others = d_->others();
    // While another copy still sees this block, the list is copied. Otherwise the same pointer
    // moves on, and rebuild must free the old block without deleting the list.
    return others && !own() ? new Others(*others) : others;
}

void DailyPlay::rebuild(std::span<const Day> days, Others* others, DailyPlayBlocks* blocks) {
    const auto n = qint32(days.size());
    const size_t body = (others ? sizeof(Others*) : 0) + size_t(n) * sizeof(double) + packedBytes(days);
    Record* r = nullptr;
    // A shared block takes only records with no text keys and between 1 and 4095 days, since the
    // size field has 12 bits.
    if (blocks && !others && n > 0 && quint32(n) <= Record::kMaxSharedDays) {
        r = blocks->take(sizeof(Record) + body);
        if (r) r->setWord(r->word() | quint32(n));
    }
    if (!r) {
        auto* b = static_cast<OwnBlock*>(std::malloc(sizeof(OwnBlock) + body));
        if (!b) {
            // If allocation fails, only a freshly copied list is deleted. A list still owned by
            // the current record stays with it.
            if (others != d_->others()) delete others;
            throw std::bad_alloc();
        }
        new (&b->ref) std::atomic<qint32>(1);
        r = &b->record;
        r->setWord(quint32(n) | (others ? Record::kOthers : 0));
    }
    uchar* out = r->body();
    if (others) {
        std::memcpy(out, &others, sizeof others);
        out += sizeof others;
    }
    if (n > 0) {
        for (qint32 i = 0; i < n; ++i, out += sizeof(double))
            std::memcpy(out, &days[size_t(n - 1 - i)].seconds, sizeof(double)); // newest first
        std::memcpy(out, &days.back().packed, 4);
        out += 4;
        // Gaps are written from the newest pair down to the oldest, the order in which walks read
        // them.
        for (size_t i = days.size() - 1; i > 0; --i)
            out = writeGap(gapBetween(days[i - 1].packed, days[i].packed), out);
    }
    Record* old = std::exchange(d_, r);
    // The list was taken over from the old record, so the old block is freed without release,
    // which would delete the list.
    if (others && old->others() == others)
        std::free(ownBlock(old)); // its own block: the text keys live on in the new one
    else
        release(old);
}

std::vector<DailyPlay::Day> DailyPlay::daysInOrder(size_t room) const {
    std::vector<Day> days;
    days.reserve(size_t(d_->size()) + room);
    forEachDay([&](qint32 packed, double seconds) { days.push_back(Day{packed, seconds}); });
    return days;
}

void DailyPlay::placeDays(std::span<const Day> days, DailyPlayBlocks* blocks) {
    // Clearing an empty record keeps the shared empty record and allocates nothing.
    if (days.empty() && d_->size() == 0) return;
    // Input that is already in order skips the copy and the sort.
    if (strictlyIncreasing(days)) {
        rebuild(days, othersForNewBlock(), blocks);
        return;
    }
    // Put in order; of days given twice the later one counts.
    std::vector<Day> sorted(days.begin(), days.end());
    // A stable sort keeps equal days in the given order, so the later one wins: (5,1),(3,2),(5,9)
    // becomes (3,2),(5,9).
    std::stable_sort(sorted.begin(), sorted.end(), [](const Day& a, const Day& b) { return a.packed < b.packed; });
    size_t kept = 0;
    for (const Day& day : sorted) {
        if (kept > 0 && sorted[kept - 1].packed == day.packed)
            sorted[kept - 1] = day;
        else
            sorted[kept++] = day;
    }
    sorted.resize(kept);
    rebuild(sorted, othersForNewBlock(), blocks);
}

double* DailyPlay::writableSeconds() {
    // A record in a shared block is never own(), so writing to it always copies it into a block of
    // its own first.
    if (!own()) rebuild(daysInOrder(), othersForNewBlock());
    // A block of its own: the seconds follow the 8 bytes of header (and the text keys' pointer) at an
    // aligned address.
    return reinterpret_cast<double*>(const_cast<uchar*>(d_->secondsStart()));
}

DailyPlay::Others& DailyPlay::writableOthers() {
    // An own block that has no list yet is also rebuilt, this time with a new empty list.
    if (!own() || !d_->hasOthers()) {
        Others* others = othersForNewBlock();
        rebuild(daysInOrder(), others ? others : new Others);
    }
    return *d_->others();
}

void DailyPlay::insertPacked(qint32 packed, double seconds) {
    const Place place = placeOf(*this, packed);
    if (place.found) {
        // place.index is the newest-first index that writableSeconds expects.
        writableSeconds()[place.index] = seconds;
        return;
    }
    std::vector<Day> days = daysInOrder(1);
    // Counting from the end turns the newest-first index into an oldest-first position: with days
    // 1, 2, 5, inserting 3 gives index 1, which yields 1, 2, 3, 5.
    days.insert(days.end() - place.index, Day{packed, seconds});
    rebuild(days, othersForNewBlock());
}

void DailyPlay::insert(QStringView key, double seconds) {
    if (const std::optional<qint32> packed = packedDay(key)) {
        insertPacked(*packed, seconds);
        return;
    }
    Others& others = writableOthers();
    // The text keys stay sorted, so a binary search finds both an existing key and the place for a
    // new one.
    const auto at = std::lower_bound(others.begin(), others.end(), key,
                                     [](const std::pair<QString, double>& e, QStringView k) { return e.first < k; });
    if (at != others.end() && at->first == key)
        at->second = seconds;
    else
        others.insert(at, {key.toString(), seconds});
}

void DailyPlay::add(QStringView key, double seconds) {
    if (const std::optional<qint32> packed = packedDay(key)) {
        if (const Place place = placeOf(*this, *packed); place.found)
            writableSeconds()[place.index] += seconds;
        else
            insertPacked(*packed, 0.0 + seconds); // as a new day counted from zero
        return;
    }
    Others& others = writableOthers();
    auto at = std::lower_bound(others.begin(), others.end(), key,
                               [](const std::pair<QString, double>& e, QStringView k) { return e.first < k; });
    if (at == others.end() || at->first != key)
        others.insert(at, {key.toString(), 0.0 + seconds});
    else
        at->second += seconds;
}

bool DailyPlay::contains(QStringView key) const {
    if (const std::optional<qint32> packed = packedDay(key)) return placeOf(*this, *packed).found;
    const Others* others = d_->others();
    // A linear scan is used for the text keys here, where value() uses a binary search.
    return others && std::any_of(others->cbegin(), others->cend(), [&](const auto& e) { return e.first == key; });
}

bool operator==(const DailyPlay& a, const DailyPlay& b) {
    // Copies share one record, so they compare equal without reading it.
    if (a.d_ == b.d_) return true;
    const qint32 n = a.d_->size();
    if (n != b.d_->size()) return false;
    if (n > 0) {
        // Equal days have equal packed forms, byte for byte; seconds compare as numbers.
        const size_t bytes = a.packedDaysBytes();
        // The gap encoding gives each day list exactly one byte form, so comparing the bytes
        // compares the days.
        if (bytes != b.packedDaysBytes() || std::memcmp(a.d_->days(), b.d_->days(), bytes) != 0) return false;
        for (qint32 i = 0; i < n; ++i)
            if (a.d_->seconds(i) != b.d_->seconds(i)) return false;
    }
    const DailyPlay::Others* ao = a.d_->others();
    const DailyPlay::Others* bo = b.d_->others();
    const bool aEmpty = !ao || ao->isEmpty(), bEmpty = !bo || bo->isEmpty();
    // A missing list and an empty list count as equal.
    if (aEmpty || bEmpty) return aEmpty == bEmpty;
    return *ao == *bo;
}

double DailyPlay::value(QStringView key, double fallback) const {
    if (const std::optional<qint32> packed = packedDay(key)) return valueOfPacked(*packed, fallback);
    const Others* others = d_->others();
    if (!others) return fallback;
    const auto at = std::lower_bound(others->cbegin(), others->cend(), key,
                                     [](const std::pair<QString, double>& e, QStringView k) { return e.first < k; });
    return at != others->cend() && at->first == key ? at->second : fallback;
}

QList<std::pair<QString, double>> DailyPlay::entries() const {
    QList<std::pair<QString, double>> out;
    out.reserve(size());
    forEach([&](const QString& key, double seconds) { out.append({key, seconds}); });
    return out;
}

size_t qHash(const DailyPlay& daily, size_t seed) noexcept {
    // The size is hashed first, then every entry in key order: days by their packed number, other
    // keys by their text.
    size_t h = qHashMulti(seed, daily.size());
    daily.forEachEntry([&](qint32 packed, double seconds) { h = qHashMulti(h, packed, seconds); },
                       [&](const QString& key, double seconds) { h = qHashMulti(h, key, seconds); });
    return h;
}

} // namespace quelm
