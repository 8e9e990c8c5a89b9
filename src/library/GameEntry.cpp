/*
 * Implements the game record's helpers: the raw names of the three statuses, default settings read
 * from user defaults, new entries, hashes over every field, and the day keys of the daily play map
 * with their inverse. Each optional field is hashed together with a presence flag, so an unset
 * field and a set field holding zero or false hash apart. Day keys are built from the machine's
 * local calendar day with hand-written digits, and dateFromDayKey reads such a key back as local
 * midnight of that day.
 */
#include "library/GameEntry.h"

#include "platform/RawValues.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace quelm {

namespace {
// rawValue and gameStatusFromRawValue both look up this one table, so renaming an entry changes
// both what is written and what is read back.
constexpr RawName<GameStatus> kGameStatusNames[] = {
    {GameStatus::playing, u"Playing"},
    {GameStatus::backlog, u"To finish"},
    {GameStatus::completed, u"Completed"},
};
} // namespace

QString rawValue(GameStatus status) { return rawValueIn(kGameStatusNames, status); }

std::optional<GameStatus> gameStatusFromRawValue(QStringView raw) { return fromRawValueIn(kGameStatusNames, raw); }

const QList<GameStatus>& allGameStatuses() {
    // The list is built once, on the first call, in the order of the enum.
    static const QList<GameStatus> all{GameStatus::playing, GameStatus::backlog, GameStatus::completed};
    return all;
}

GameSettings GameSettings::defaults() {
    GameSettings s;
    // The user default is read on every call, so a change to it reaches the next defaults()
    // without a restart.
    s.fps60 = UserDefaults::standard().boolValue(QStringLiteral("default60FPS"));
    return s;
}

GameEntry GameEntry::make(const QString& title, const QString& consoleID, const QString& path) {
    GameEntry e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.consoleID = consoleID;
    e.path = path;
    e.addedAt = now();
    return e;
}

namespace {
template <typename O>
size_t hashOptional(const O& v, size_t seed) {
    using ::qHash;
    using quelm::qHash;
    // The flag is folded in before the value, so unset and set states differ. Both qHash names are
    // in scope so that the overload for the element type is found, whether Qt or this namespace
    // declares it.
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}
size_t hashDate(const std::optional<Date>& d, size_t seed) {
    // A date is hashed through its seconds count, the field that also stores it.
    return d ? qHashMulti(seed, true, d->secondsSinceReference) : qHashMulti(seed, false);
}
} // namespace

size_t qHash(const GameSettings& s, size_t seed) noexcept {
    // resolutionScale is converted to a plain qint64 to read it out of its unaligned storage
    // before hashing.
    size_t h = qHashMulti(seed, qint64(s.resolutionScale), s.fps60, s.widescreen, s.showFPS);
    h = hashOptional(s.fullScreen, h);
    return s.quality ? qHashMulti(h, true, int(*s.quality)) : qHashMulti(h, false);
}

size_t qHash(const GameEntry& e, size_t seed) noexcept {
    // Fields fold into the running hash one after another. Reordering these steps changes every
    // hash value but leaves equality untouched.
    size_t h = qHashMulti(seed, e.id, e.title, e.consoleID, e.path, e.addedAt.secondsSinceReference);
    h = hashDate(e.lastPlayed, h);
    // Settings and daily play use their own qHash overloads, seeded with the running hash after
    // the presence flag.
    h = e.settings ? qHash(*e.settings, qHashMulti(h, true)) : qHashMulti(h, false);
    h = hashOptional(e.sourceFolder, h);
    h = hashOptional(e.playSeconds, h);
    h = hashOptional(e.sessionCount, h);
    h = hashOptional(e.lastSessionSeconds, h);
    h = e.daily ? qHash(*e.daily, qHashMulti(h, true)) : qHashMulti(h, false);
    h = hashOptional(e.favorite, h);
    h = e.status ? qHashMulti(h, true, int(*e.status)) : qHashMulti(h, false);
    h = hashDate(e.stateSavedAt, h);
    return hashOptional(e.statePath, h);
}

// For example "{a1b2…}" becomes "A1B2…", 36 characters.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

namespace {
// Collects digits least significant first into buf, then writes the sign, zero padding up to width
// and the digits in reverse. Examples: 7 at width 2 gives "07", and -44 at width 4 gives "-0044".
void appendDigits(QString& out, int value, int width) {
    char buf[16];
    int n = 0;
    unsigned v = unsigned(value < 0 ? -value : value);
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) out += QLatin1Char('-');
    for (int i = n; i < width; ++i) out += QLatin1Char('0');
    while (n) out += QLatin1Char(buf[--n]);
}
} // namespace

QString dayKey(const Date& date) {
    // Local time of the machine (the TZ environment / system zone), proleptic Gregorian; the digits are
    // written by hand so no locale can change them.
    const double ms = std::floor(date.unixSeconds() * 1000.0);
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::LocalTime).date();
    QString key;
    key.reserve(10);
    appendDigits(key, day.year(), 4);
    key += QLatin1Char('-');
    appendDigits(key, day.month(), 2);
    key += QLatin1Char('-');
    appendDigits(key, day.day(), 2);
    return key;
}

std::optional<Date> dateFromDayKey(QStringView key) {
    // Only the exact shape "dddd-dd-dd" is read: ten characters with hyphens at 4 and 7.
    if (key.size() != 10 || key[4] != u'-' || key[7] != u'-') return std::nullopt;
    auto number = [&](qsizetype from, qsizetype count) -> int {
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = key[i].unicode();
            // Only ASCII digits count. Any other character makes the lambda return -1, which the
            // check below turns into nothing.
            if (c < u'0' || c > u'9') return -1;
            v = v * 10 + int(c - u'0');
        }
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    const QDate day(y, m, d);
    // QDate refuses impossible days, such as "2023-02-30" or month 13.
    if (!day.isValid()) return std::nullopt;
    // startOfDay gives the first moment of that local day, which matters where a time zone change
    // skips midnight.
    return Date::fromDateTime(day.startOfDay(Qt::LocalTime));
}

QualityPreset defaultQualityPreset() {
    const QVariant stored = UserDefaults::standard().object(QStringLiteral("defaultQuality"));
    // Only a stored string is read. A number or any other stored type falls through to medium.
    if (stored.typeId() == QMetaType::QString) {
        const QString raw = stored.toString();
        if (raw == u"minimum") return QualityPreset::minimum;
        if (raw == u"maximum") return QualityPreset::maximum;
    }
    return QualityPreset::medium;
}

} // namespace quelm
