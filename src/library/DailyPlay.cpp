#include "library/DailyPlay.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdlib>
#include <limits>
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
    static Block empty{{-1}, 0};
    return &empty;
}

void DailyPlay::release(Block* d) noexcept {
    if (!d || d->ref.load(std::memory_order_relaxed) < 0) return;
    if (d->ref.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    delete d->others();
    std::free(d);
}

namespace {

int gapBytes(quint32 gap) {
    return gap < (1u << 7) ? 1 : gap < (1u << 14) ? 2 : gap < (1u << 21) ? 3 : gap < (1u << 28) ? 4 : 5;
}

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

size_t DailyPlay::heapBytes() const {
    const Block* d = d_;
    if (d->ref.load(std::memory_order_relaxed) < 0) return 0;
    const qint32 n = d->size();
    const size_t bytes = sizeof(Block) + (d->hasOthers() ? sizeof(Others*) : 0) + size_t(n) * sizeof(double);
    if (n == 0) return bytes;
    const uchar* p = d->gaps();
    for (qint32 i = 1; i < n; ++i) readGap(p);
    return bytes + size_t(p - d->days());
}

DailyPlay::Others* DailyPlay::othersForNewBlock() const {
    Others* others = d_->others();
    return others && !own() ? new Others(*others) : others;
}

void DailyPlay::rebuild(std::span<const Day> days, Others* others) {
    const auto n = qint32(days.size());
    const size_t bytes =
        sizeof(Block) + (others ? sizeof(Others*) : 0) + size_t(n) * sizeof(double) + packedBytes(days);
    auto* b = static_cast<Block*>(std::malloc(bytes));
    if (!b) {
        if (others != d_->others()) delete others;
        throw std::bad_alloc();
    }
    new (&b->ref) std::atomic<qint32>(1);
    b->word = quint32(n) | (others ? Block::kOthers : 0);
    if (others) std::memcpy(b->body(), &others, sizeof others);
    if (n > 0) {
        double* seconds = b->seconds();
        for (qint32 i = 0; i < n; ++i) seconds[i] = days[size_t(n - 1 - i)].seconds; // newest first
        uchar* out = b->days();
        std::memcpy(out, &days.back().packed, 4);
        out += 4;
        for (size_t i = days.size() - 1; i > 0; --i)
            out = writeGap(gapBetween(days[i - 1].packed, days[i].packed), out);
    }
    Block* old = std::exchange(d_, b);
    if (others && old->others() == others)
        std::free(old); // its own block: the text keys live on in the new one
    else
        release(old);
}

std::vector<DailyPlay::Day> DailyPlay::daysInOrder(size_t room) const {
    std::vector<Day> days;
    days.reserve(size_t(d_->size()) + room);
    forEachDay([&](qint32 packed, double seconds) { days.push_back(Day{packed, seconds}); });
    return days;
}

void DailyPlay::setDays(std::span<const Day> days) {
    if (days.empty() && d_->size() == 0) return;
    if (strictlyIncreasing(days)) {
        rebuild(days, othersForNewBlock());
        return;
    }
    // Put in order; of days given twice the later one counts.
    std::vector<Day> sorted(days.begin(), days.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Day& a, const Day& b) { return a.packed < b.packed; });
    size_t kept = 0;
    for (const Day& day : sorted) {
        if (kept > 0 && sorted[kept - 1].packed == day.packed)
            sorted[kept - 1] = day;
        else
            sorted[kept++] = day;
    }
    sorted.resize(kept);
    rebuild(sorted, othersForNewBlock());
}

double* DailyPlay::writableSeconds() {
    if (!own()) rebuild(daysInOrder(), othersForNewBlock());
    return d_->seconds();
}

DailyPlay::Others& DailyPlay::writableOthers() {
    if (!own() || !d_->hasOthers()) {
        Others* others = othersForNewBlock();
        rebuild(daysInOrder(), others ? others : new Others);
    }
    return *d_->others();
}

void DailyPlay::insertPacked(qint32 packed, double seconds) {
    const Place place = placeOf(*this, packed);
    if (place.found) {
        writableSeconds()[place.index] = seconds;
        return;
    }
    std::vector<Day> days = daysInOrder(1);
    days.insert(days.end() - place.index, Day{packed, seconds});
    rebuild(days, othersForNewBlock());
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
    return others && std::any_of(others->cbegin(), others->cend(), [&](const auto& e) { return e.first == key; });
}

bool operator==(const DailyPlay& a, const DailyPlay& b) {
    if (a.d_ == b.d_) return true;
    const qint32 n = a.d_->size();
    if (n != b.d_->size()) return false;
    if (n > 0) {
        // Equal days have equal packed forms, byte for byte; seconds compare as numbers.
        const auto daysBytes = [n](const DailyPlay& r) {
            return r.heapBytes() - sizeof(DailyPlay::Block) - (r.d_->hasOthers() ? sizeof(void*) : 0) -
                   size_t(n) * sizeof(double);
        };
        const size_t bytes = daysBytes(a);
        if (bytes != daysBytes(b) || std::memcmp(a.d_->days(), b.d_->days(), bytes) != 0) return false;
        if (!std::equal(a.d_->seconds(), a.d_->seconds() + n, b.d_->seconds())) return false;
    }
    const DailyPlay::Others* ao = a.d_->others();
    const DailyPlay::Others* bo = b.d_->others();
    const bool aEmpty = !ao || ao->isEmpty(), bEmpty = !bo || bo->isEmpty();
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
    size_t h = qHashMulti(seed, daily.size());
    daily.forEachEntry([&](qint32 packed, double seconds) { h = qHashMulti(h, packed, seconds); },
                       [&](const QString& key, double seconds) { h = qHashMulti(h, key, seconds); });
    return h;
}

} // namespace quelm
