#include "library/DailyPlay.h"

#include <QHashFunctions>

#include <algorithm>

namespace quelm {

namespace {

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

} // namespace

std::optional<qint32> DailyPlay::packedDay(QStringView key) { return packFrom(key.utf16(), key.size()); }

std::optional<qint32> DailyPlay::packedDay(std::string_view key) { return packFrom(key.data(), qsizetype(key.size())); }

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

DailyPlay::DailyPlay(std::initializer_list<std::pair<QString, double>> entries) {
    for (const auto& [key, seconds] : entries) insert(key, seconds);
}

void DailyPlay::insertPacked(qint32 packed, double seconds) {
    // Days mostly arrive in order: appending is then the whole work.
    if (days_.isEmpty() || days_.constLast().packed < packed) {
        days_.append(Day{packed, seconds});
        return;
    }
    const auto at =
        std::lower_bound(days_.begin(), days_.end(), packed, [](const Day& d, qint32 p) { return d.packed < p; });
    if (at != days_.end() && at->packed == packed)
        at->seconds = seconds;
    else
        days_.insert(at, Day{packed, seconds});
}

DailyPlay::Others& DailyPlay::writableOthers() {
    if (!others_)
        others_ = std::make_shared<Others>();
    else if (others_.use_count() > 1)
        others_ = std::make_shared<Others>(*others_);
    return *others_;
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
        auto at =
            std::lower_bound(days_.begin(), days_.end(), *packed, [](const Day& d, qint32 p) { return d.packed < p; });
        if (at == days_.end() || at->packed != *packed)
            days_.insert(at, Day{*packed, 0.0 + seconds}); // as a new day counted from zero
        else
            at->seconds += seconds;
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
    const auto at =
        std::lower_bound(days_.cbegin(), days_.cend(), packed, [](const Day& d, qint32 p) { return d.packed < p; });
    return at != days_.cend() && at->packed == packed ? at->seconds : fallback;
}

double DailyPlay::value(QStringView key, double fallback) const {
    if (const std::optional<qint32> packed = packedDay(key)) return valueOfPacked(*packed, fallback);
    if (!others_) return fallback;
    const auto at = std::lower_bound(others_->cbegin(), others_->cend(), key,
                                     [](const std::pair<QString, double>& e, QStringView k) { return e.first < k; });
    return at != others_->cend() && at->first == key ? at->second : fallback;
}

bool DailyPlay::contains(QStringView key) const {
    if (const std::optional<qint32> packed = packedDay(key)) {
        return std::binary_search(days_.cbegin(), days_.cend(), Day{*packed, 0},
                                  [](const Day& a, const Day& b) { return a.packed < b.packed; });
    }
    return others_ && std::any_of(others_->cbegin(), others_->cend(), [&](const auto& e) { return e.first == key; });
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
