#include "library/DailyPlay.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace quelm {

void DailyPlay::writeDayText(qint32 packed, char* out) {
    int year = packed / 10000, month = (packed / 100) % 100, day = packed % 100;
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
    return QString::fromLatin1(text, 10);
}

DailyPlay::DailyPlay(std::initializer_list<std::pair<QString, double>> entries)
    : d_(emptyBlock()) {
    for (const auto& [key, seconds] : entries) insert(key, seconds);
}

DailyPlay::Block* DailyPlay::emptyBlock() noexcept {
    static Block empty{{-1}, 0, 0, 0};
    return &empty;
}

void DailyPlay::release(Block* d) noexcept {
    if (!d || d->ref.load(std::memory_order_relaxed) < 0) return;
    if (d->ref.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    delete d->others();
    std::free(d);
}

namespace {

size_t blockBytes(qsizetype capacity, bool others) {
    return 16 + size_t(capacity) * sizeof(DailyPlay::Day) + (others ? sizeof(void*) : 0);
}

} // namespace

DailyPlay::Block* DailyPlay::writable(qsizetype capacity) {
    Block* d = d_;
    const bool own = d->ref.load(std::memory_order_relaxed) == 1;
    if (own && d->capacity >= capacity) return d;
    capacity = std::max<qsizetype>(capacity, d->size);
    Others* others = d->others();
    if (others && !own) others = new Others(*others); // the copy's own text keys
    auto* n = static_cast<Block*>(std::malloc(blockBytes(capacity, others)));
    if (!n) throw std::bad_alloc();
    new (&n->ref) std::atomic<qint32>(1);
    n->size = d->size;
    n->capacity = qint32(capacity);
    n->hasOthers = others ? 1 : 0;
    if (d->size) std::memcpy(n->days(), d->days(), size_t(d->size) * sizeof(Day));
    if (others) std::memcpy(static_cast<void*>(n->days() + capacity), &others, sizeof others);
    if (own)
        std::free(d); // its text keys moved to the new block
    else
        release(d);
    d_ = n;
    return n;
}

void DailyPlay::reserve(qsizetype days) {
    if (days > d_->capacity) writable(days);
}

DailyPlay::Others& DailyPlay::writableOthers() {
    Block* d = writable(d_->capacity);
    if (Others* others = d->others()) return *others;
    // The first key kept as text: the block grows by the pointer to the list.
    auto* n = static_cast<Block*>(std::realloc(d, blockBytes(d->capacity, true)));
    if (!n) throw std::bad_alloc();
    auto* others = new Others;
    std::memcpy(static_cast<void*>(n->days() + n->capacity), &others, sizeof others);
    n->hasOthers = 1;
    d_ = n;
    return *others;
}

namespace {

// Room for one more day: half as much again (the reader sizes its records exactly; play adds one day
// at a time).
qsizetype grown(qsizetype size) { return size + size / 2 + 1; }

const DailyPlay::Day* lowerBound(const DailyPlay::Day* begin, const DailyPlay::Day* end, qint32 packed) {
    return std::lower_bound(begin, end, packed, [](const DailyPlay::Day& d, qint32 p) { return d.packed < p; });
}

} // namespace

void DailyPlay::insertPacked(qint32 packed, double seconds) {
    Block* d = d_;
    // Days mostly arrive in order: appending is then the whole work.
    if (d->size == 0 || d->days()[d->size - 1].packed < packed) {
        if (d->ref.load(std::memory_order_relaxed) != 1 || d->size == d->capacity)
            d = writable(d->size == d->capacity ? grown(d->size) : d->capacity);
        d->days()[d->size++] = Day{packed, seconds};
        return;
    }
    const qsizetype at = lowerBound(d->days(), d->days() + d->size, packed) - d->days();
    if (at < d->size && d->days()[at].packed == packed) {
        writable(d->capacity)->days()[at].seconds = seconds;
        return;
    }
    d = writable(d->size == d->capacity ? grown(d->size) : d->capacity);
    Day* days = d->days();
    std::memmove(days + at + 1, days + at, size_t(d->size - at) * sizeof(Day));
    days[at] = Day{packed, seconds};
    ++d->size;
}

void DailyPlay::insert(QStringView key, double seconds) {
    if (const std::optional<qint32> packed = packedDay(key)) {
        insertPacked(*packed, seconds);
        return;
    }
    Others& others = writableOthers();
    const auto at = std::lower_bound(others.begin(), others.end(), key,
                                     [](const std::pair<QString, double>& e, QStringView k) { return e.first < k; });
    if (at != others.end() && at->first == key)
        at->second = seconds;
    else
        others.insert(at, {key.toString(), seconds});
}

void DailyPlay::add(QStringView key, double seconds) {
    if (const std::optional<qint32> packed = packedDay(key)) {
        const Day* begin = d_->days();
        const qsizetype at = lowerBound(begin, begin + d_->size, *packed) - begin;
        if (at < d_->size && begin[at].packed == *packed)
            writable(d_->capacity)->days()[at].seconds += seconds;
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

double DailyPlay::valueOfPacked(qint32 packed, double fallback) const {
    const Day* begin = d_->days();
    const Day* end = begin + d_->size;
    const Day* at = lowerBound(begin, end, packed);
    return at != end && at->packed == packed ? at->seconds : fallback;
}

double DailyPlay::value(QStringView key, double fallback) const {
    if (const std::optional<qint32> packed = packedDay(key)) return valueOfPacked(*packed, fallback);
    const Others* others = d_->others();
    if (!others) return fallback;
    const auto at = std::lower_bound(others->cbegin(), others->cend(), key,
                                     [](const std::pair<QString, double>& e, QStringView k) { return e.first < k; });
    return at != others->cend() && at->first == key ? at->second : fallback;
}

bool DailyPlay::contains(QStringView key) const {
    if (const std::optional<qint32> packed = packedDay(key)) {
        const Day* begin = d_->days();
        const Day* end = begin + d_->size;
        const Day* at = lowerBound(begin, end, *packed);
        return at != end && at->packed == *packed;
    }
    const Others* others = d_->others();
    return others && std::any_of(others->cbegin(), others->cend(), [&](const auto& e) { return e.first == key; });
}

bool operator==(const DailyPlay& a, const DailyPlay& b) {
    if (a.d_ == b.d_) return true;
    if (a.d_->size != b.d_->size) return false;
    if (!std::equal(a.d_->days(), a.d_->days() + a.d_->size, b.d_->days())) return false;
    const DailyPlay::Others* ao = a.d_->others();
    const DailyPlay::Others* bo = b.d_->others();
    const bool aEmpty = !ao || ao->isEmpty(), bEmpty = !bo || bo->isEmpty();
    if (aEmpty || bEmpty) return aEmpty == bEmpty;
    return *ao == *bo;
}

QList<std::pair<QString, double>> DailyPlay::entries() const {
    QList<std::pair<QString, double>> out;
    out.reserve(size());
    forEach([&](const QString& key, double seconds) { out.append({key, seconds}); });
    return out;
}

size_t qHash(const DailyPlay& daily, size_t seed) noexcept {
    size_t h = qHashMulti(seed, daily.size());
    daily.forEachEntry([&](qint32 packed, double seconds) { h = qHashMulti(h, packed, seconds); },
                       [&](const QString& key, double seconds) { h = qHashMulti(h, key, seconds); });
    return h;
}

} // namespace quelm
