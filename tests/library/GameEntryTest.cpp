/*
 * Tests the game library record and its helpers. Status and quality-preset raw strings must
 * round-trip exactly. Default settings are read from UserDefaults each time they are asked for.
 * GameEntry::make, equality and qHash must distinguish a change to any of the listed fields. The
 * compact optional fields must behave like std::optional, with unset kept apart from any stored
 * value. Day keys must follow the machine time zone and ignore the locale. ScopedTimeZone and utc
 * let these tests pin the clock's interpretation independently of the machine running them.
 */
#include "library/GameEntry.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <string>

using namespace quelm;
using quelm::test::HomeTest;

namespace {

// Sets the process time zone for the lifetime of the object and restores the previous one.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied before setenv, because the pointer getenv returns may not
        // survive a later setenv.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // tzset runs again after restoring, otherwise the C library would keep the test zone for later
    // tests in the same process.
    ~ScopedTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // nullopt records that TZ was not set, so the destructor unsets it instead of writing a value.
    std::optional<std::string> old_;
};

// Builds the instant from UTC fields, so the same Date results whatever TZ the test has set.
Date utc(int y, int mo, int d, int h, int mi, int s) {
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()));
}

} // namespace

// Matching is exact: case, spacing and the enum's own name are all rejected, and backlog's raw
// value is "To finish", not "backlog".
TEST(GameStatus, RawValuesAreExact) {
    EXPECT_EQ(rawValue(GameStatus::playing), QStringLiteral("Playing"));
    EXPECT_EQ(rawValue(GameStatus::backlog), QStringLiteral("To finish"));
    EXPECT_EQ(rawValue(GameStatus::completed), QStringLiteral("Completed"));
    for (const GameStatus s : allGameStatuses()) EXPECT_EQ(gameStatusFromRawValue(rawValue(s)), s);
    EXPECT_EQ(gameStatusFromRawValue(u"To finish"), GameStatus::backlog);
    EXPECT_FALSE(gameStatusFromRawValue(u"to finish"));
    EXPECT_FALSE(gameStatusFromRawValue(u"backlog"));
    EXPECT_FALSE(gameStatusFromRawValue(u"Playing "));
}

// Raw values are lowercase; a capitalised, empty or unknown name gives no preset.
TEST(QualityPresetRaw, RawValuesAreExact) {
    for (const QualityPreset q : allQualityPresets()) EXPECT_EQ(qualityPresetFromRawValue(rawValue(q)), q);
    EXPECT_EQ(rawValue(QualityPreset::medium), QStringLiteral("medium"));
    EXPECT_FALSE(qualityPresetFromRawValue(u"Medium"));
    EXPECT_FALSE(qualityPresetFromRawValue(u""));
    EXPECT_FALSE(qualityPresetFromRawValue(u"high"));
}

// An entry without stored settings picks up default60FPS at the moment effectiveSettings is
// called. An entry with stored settings keeps its own fps60.
TEST_F(HomeTest, DefaultSettingsFollowDefault60FPSAtThatMoment) {
    UserDefaults& d = UserDefaults::standard();
    GameSettings s = GameSettings::defaults();
    EXPECT_EQ(s.resolutionScale, 1);
    EXPECT_FALSE(s.fps60); // absent
    EXPECT_FALSE(s.widescreen || s.showFPS || s.fullScreen || s.quality);

    GameEntry unset = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/Ico.iso"));
    GameEntry stored = unset;
    // A value-initialised GameSettings has fps60 false, so this entry must ignore the default
    // flipping to true.
    stored.settings = GameSettings{}; // fps60 stored as false

    d.set(QStringLiteral("default60FPS"), true);
    EXPECT_TRUE(GameSettings::defaults().fps60);
    EXPECT_TRUE(unset.effectiveSettings().fps60);
    EXPECT_FALSE(stored.effectiveSettings().fps60);
    EXPECT_EQ(unset.effectiveSettings().resolutionScale, 1);

    d.set(QStringLiteral("default60FPS"), false);
    EXPECT_FALSE(unset.effectiveSettings().fps60);
}

// Only the exact lowercase preset names are honoured. Any other string, a number or a bool falls
// back to medium, the same as when the key is absent.
TEST_F(HomeTest, DefaultQualityPresetReadsDefaultQuality) {
    UserDefaults& d = UserDefaults::standard();
    const QString key = QStringLiteral("defaultQuality");
    EXPECT_EQ(defaultQualityPreset(), QualityPreset::medium); // absent
    const struct {
        QVariant stored;
        QualityPreset expected;
    } cases[] = {
        {QStringLiteral("minimum"), QualityPreset::minimum}, {QStringLiteral("maximum"), QualityPreset::maximum},
        {QStringLiteral("medium"), QualityPreset::medium},   {QStringLiteral("Maximum"), QualityPreset::medium},
        {QStringLiteral("MINIMUM"), QualityPreset::medium},  {QStringLiteral("high"), QualityPreset::medium},
        {QVariant(qint64(2)), QualityPreset::medium},        {QVariant(true), QualityPreset::medium},
    };
    for (const auto& c : cases) {
        d.set(key, c.stored);
        EXPECT_EQ(defaultQualityPreset(), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(GameEntryRecord, MakeGivesFreshIdAndNow) {
    // The manual scheduler fixes "now", so addedAt can be compared exactly, including the half
    // second.
    ScopedManualScheduler clock(Date::fromSecondsSinceReference(700000000.5));
    const GameEntry a = GameEntry::make(QStringLiteral("A"), QStringLiteral("gb"), QStringLiteral("/a.gb"));
    const GameEntry b = GameEntry::make(QStringLiteral("A"), QStringLiteral("gb"), QStringLiteral("/a.gb"));
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.addedAt, Date::fromSecondsSinceReference(700000000.5));
    // 36 characters is the hyphenated UUID form, and comparing with toUpper checks that the
    // letters are uppercase.
    EXPECT_EQ(uuidText(a.id).size(), 36);
    EXPECT_EQ(uuidText(a.id), uuidText(a.id).toUpper());
}

TEST(GameEntryRecord, EqualityCoversEveryField) {
    GameEntry base = GameEntry::make(QStringLiteral("A"), QStringLiteral("gb"), QStringLiteral("/a.gb"));
    // Each lambda changes one field away from what make produced; the one-based index in the
    // message names the field that failed.
    const std::function<void(GameEntry&)> changes[] = {
        [](GameEntry& g) { g.id = QUuid::createUuid(); },
        [](GameEntry& g) { g.title = g.title.toString() + QLatin1Char('x'); },
        [](GameEntry& g) { g.consoleID = QStringLiteral("gbc"); },
        [](GameEntry& g) { g.path = g.path.toString() + QLatin1Char('x'); },
        [](GameEntry& g) { g.addedAt = g.addedAt.addingSeconds(1); },
        [](GameEntry& g) { g.lastPlayed = Date{}; },
        [](GameEntry& g) { g.settings = GameSettings{}; },
        [](GameEntry& g) { g.sourceFolder = QString(); },
        [](GameEntry& g) { g.playSeconds = 0.0; },
        [](GameEntry& g) { g.sessionCount = 0; },
        [](GameEntry& g) { g.lastSessionSeconds = 0.0; },
        [](GameEntry& g) { g.daily = DailyPlay{}; },
        [](GameEntry& g) { g.favorite = false; },
        [](GameEntry& g) { g.status = GameStatus::playing; },
        [](GameEntry& g) { g.stateSavedAt = Date{}; },
        [](GameEntry& g) { g.statePath = QString(); },
    };
    EXPECT_EQ(base, GameEntry(base));
    for (size_t i = 0; i < std::size(changes); ++i) {
        GameEntry changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "field " << i + 1;
        // Unequal entries are also required to hash differently here, so a collision between base
        // and any changed entry fails the test.
        EXPECT_NE(qHash(changed), qHash(base)) << "field " << i + 1;
    }
    GameEntry s1 = base, s2 = base;
    s1.settings = GameSettings{};
    s2.settings = GameSettings{};
    s2.settings->quality = QualityPreset::minimum;
    // Equality reaches inside settings: the same settings apart from an unset versus a set quality
    // must differ.
    EXPECT_NE(s1, s2);
}

TEST(GameEntryRecord, OptionalFieldsKeepUnsetApartFromEveryValue) {
    // The optional numbers, dates and texts are stored compactly; unset must still be a state of its
    // own, distinct from every value, and read, compare and convert as std::optional does.
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    // memcmp checks the stored bits, which == cannot do: -0.0 equals 0.0 and NaN equals nothing.
    for (const double v : values) {
        GameEntry g;
        EXPECT_FALSE(g.playSeconds);
        EXPECT_FALSE(g.lastPlayed.has_value());
        g.playSeconds = v;
        g.lastPlayed = Date::fromSecondsSinceReference(v);
        ASSERT_TRUE(g.playSeconds) << v;
        ASSERT_TRUE(g.lastPlayed) << v;
        const std::optional<double> asOptional = g.playSeconds;
        ASSERT_TRUE(asOptional);
        EXPECT_EQ(std::memcmp(&*asOptional, &v, sizeof v), 0) << v;
        EXPECT_EQ(std::memcmp(&g.lastPlayed->secondsSinceReference, &v, sizeof v), 0) << v;
        // v == v is false only for NaN, whose equality checks are skipped because NaN never
        // compares equal.
        if (v == v) {
            EXPECT_EQ(g.playSeconds, v);
            EXPECT_EQ(GameEntry(g), g);
        }
        EXPECT_NE(g.playSeconds, std::nullopt);
        g.playSeconds = std::nullopt;
        g.lastPlayed = std::optional<Date>();
        EXPECT_FALSE(g.playSeconds);
        EXPECT_FALSE(g.lastPlayed);
        EXPECT_EQ(g.playSeconds.value_or(7), 7);
    }
    // An arithmetic result is a value, never "unset".
    GameEntry g;
    g.playSeconds = 0.0;
    *g.playSeconds = *g.playSeconds / 0.0;
    EXPECT_TRUE(g.playSeconds);
    // Unset orders before any date, even distantPast, as nullopt does in std::optional.
    EXPECT_LT(GameEntry().lastPlayed, CompactOptional<Date>(Date::distantPast()));

    // Texts: empty and null values are set (and read back as the empty text); only nullopt unsets.
    const std::optional<QString> texts[] = {QString(), QStringLiteral(""), QStringLiteral("/roms"), std::nullopt};
    // A null QString and an empty literal both count as set, and both read back as a non-null
    // empty text.
    for (const std::optional<QString>& text : texts) {
        GameEntry t;
        t.statePath = text;
        EXPECT_EQ(t.statePath.has_value(), text.has_value());
        const std::optional<QString> back = t.statePath.toOptionalString();
        EXPECT_EQ(back, text);
        if (text) {
            EXPECT_FALSE(t.statePath->isNull());
            EXPECT_EQ(*t.statePath, *text);
            EXPECT_EQ(t.statePath, *text);
        } else {
            EXPECT_EQ(t.statePath, std::nullopt);
        }
    }
    GameEntry t;
    // Setting a null text still makes the entry differ from a default one; only reset brings it
    // back to equal.
    t.sourceFolder = QString();
    EXPECT_TRUE(t.sourceFolder);
    EXPECT_NE(t, GameEntry());
    t.sourceFolder.reset();
    EXPECT_EQ(t, GameEntry());

    // Kept small: a library holds tens of thousands of these.
    EXPECT_LE(sizeof(GameEntry), 208u);
}

namespace {
// The field as a std::optional, by copy-initialisation (std::optional<bool>(field) would construct an
// optional holding the field's truth value, as it would from any type that tests as a bool).
template <class T>
std::optional<T> asOptional(const CompactOptional<T>& field) {
    // Converts through the field's implicit conversion to std::optional.
    return field;
}
} // namespace

TEST(GameEntryRecord, SmallOptionalFieldsKeepEveryValueApartFromUnset) {
    // The session count keeps its exact eight bytes beside a flag: every qint64 is a value, including
    // the bit patterns the other compact fields use for "unset".
    const qint64 counts[] = {0,
                             1,
                             -1,
                             std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max(),
                             9007199254740993LL,
                             qint64(0x7FF4'0000'5155'454Cull),
                             qint64(0xFFFF'FFFF'FFFF'FF00ull)};
    for (const qint64 n : counts) {
        GameEntry g;
        EXPECT_FALSE(g.sessionCount) << n;
        EXPECT_EQ(g.sessionCount, std::nullopt);
        g.sessionCount = n;
        ASSERT_TRUE(g.sessionCount.has_value()) << n;
        EXPECT_EQ(*g.sessionCount, n);
        EXPECT_EQ(g.sessionCount, n);
        EXPECT_EQ(g.sessionCount.value_or(7), n);
        EXPECT_EQ(asOptional(g.sessionCount), n);
        // Any set count, zero included, makes the entry differ from a default one; resetting it
        // restores equality.
        EXPECT_NE(g, GameEntry());
        EXPECT_EQ(GameEntry(g), g);
        g.sessionCount = std::nullopt;
        EXPECT_FALSE(g.sessionCount);
        EXPECT_EQ(g.sessionCount.value_or(7), 7);
        EXPECT_EQ(g, GameEntry());
        // Assigning from a std::optional must set the field just as assigning the plain value
        // does.
        g.sessionCount = std::optional<qint64>(n);
        EXPECT_EQ(g.sessionCount, std::optional<qint64>(n));
    }

    // Favourite and status: unset, false and true (every status) are all different.
    const std::optional<bool> favorites[] = {std::nullopt, false, true};
    const std::optional<GameStatus> statuses[] = {std::nullopt, GameStatus::playing, GameStatus::backlog,
                                                  GameStatus::completed};
    // 3 × 4 combinations. An entry equals the default only when both fields are unset, and
    // isFavorite reads unset as false.
    for (const std::optional<bool> favorite : favorites) {
        for (const std::optional<GameStatus> status : statuses) {
            GameEntry g;
            g.favorite = favorite;
            g.status = status;
            EXPECT_EQ(asOptional(g.favorite), favorite);
            EXPECT_EQ(asOptional(g.status), status);
            EXPECT_EQ(g.isFavorite(), favorite.value_or(false));
            EXPECT_EQ(g == GameEntry(), !favorite && !status);
            if (status) EXPECT_EQ(*g.status, *status);
        }
    }

    // Settings: "no settings" is apart from the default settings and from every setting, including
    // fullScreen and quality unset inside settings that are there.
    const std::optional<bool> fullScreens[] = {std::nullopt, false, true};
    const std::optional<QualityPreset> qualities[] = {std::nullopt, QualityPreset::minimum, QualityPreset::medium,
                                                      QualityPreset::maximum};
    const qint64 scales[] = {1, 0, -1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    QList<GameSettings> all;
    // 3 × 4 × 5 = 60 settings. fps60 follows the low bit of the scale: 1 and -1 give true, 0 and
    // min give false, and max gives true.
    for (const std::optional<bool> fullScreen : fullScreens)
        for (const std::optional<QualityPreset> quality : qualities)
            for (const qint64 scale : scales) {
                GameSettings s;
                s.resolutionScale = scale;
                s.fullScreen = fullScreen;
                s.quality = quality;
                s.fps60 = (scale & 1) != 0;
                all.append(s);
            }
    for (const GameSettings& s : all) {
        GameEntry g;
        ASSERT_FALSE(g.settings);
        g.settings = s;
        ASSERT_TRUE(g.settings);
        EXPECT_EQ(*g.settings, s);
        EXPECT_EQ(g.settings->resolutionScale, s.resolutionScale);
        EXPECT_EQ(asOptional(g.settings->fullScreen), asOptional(s.fullScreen));
        EXPECT_EQ(asOptional(g.settings->quality), asOptional(s.quality));
        // With stored settings, effectiveSettings returns them unchanged instead of the defaults.
        EXPECT_EQ(g.effectiveSettings(), s);
        EXPECT_NE(g, GameEntry());
        const std::optional<GameSettings> asOptional = g.settings;
        EXPECT_EQ(asOptional, s);
        g.settings = std::nullopt;
        EXPECT_FALSE(g.settings.has_value());
        EXPECT_EQ(g, GameEntry());
    }
    GameEntry changed;
    changed.settings = GameSettings{};
    // Writes through operator-> must reach the stored settings, and resetting the inner field
    // leaves the settings themselves set.
    changed.settings->fullScreen = true; // changed in place, as with std::optional
    changed.settings->quality = QualityPreset::maximum;
    EXPECT_EQ(changed.settings->fullScreen, true);
    EXPECT_EQ(changed.settings->quality, QualityPreset::maximum);
    changed.settings->fullScreen.reset();
    EXPECT_TRUE(changed.settings);
    EXPECT_FALSE(changed.settings->fullScreen);

    // Compile-time bound on the record's size.
    static_assert(sizeof(GameEntry) <= 128);
}

namespace {
// A game's hash as it was worked out over std::optional fields: the compact fields must not change it
// (hashes may be kept, and equal games must hash alike whichever form they came from).
template <typename O>
size_t hashAsOptional(const O& v, size_t seed) {
    using ::qHash;
    using quelm::qHash;
    // A presence flag is mixed in before the value, so unset and set hash differently. The
    // using-declarations let both the global and the quelm qHash overloads be found.
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}
size_t settingsHashAsOptional(const GameSettings& s, size_t seed) {
    // The settings fields are mixed in a fixed order; the library's qHash must mix them in the
    // same order to match.
    size_t h = qHashMulti(seed, qint64(s.resolutionScale), s.fps60, s.widescreen, s.showFPS);
    h = hashAsOptional(asOptional(s.fullScreen), h);
    const std::optional<QualityPreset> q = asOptional(s.quality);
    return q ? qHashMulti(h, true, int(*q)) : qHashMulti(h, false);
}
size_t hashAsOptional(const GameEntry& e, size_t seed) {
    const auto date = [](const std::optional<Date>& d, size_t h) {
        return d ? qHashMulti(h, true, d->secondsSinceReference) : qHashMulti(h, false);
    };
    size_t h = qHashMulti(seed, e.id, e.title, e.consoleID, e.path, e.addedAt.secondsSinceReference);
    h = date(e.lastPlayed, h);
    const std::optional<GameSettings> settings = e.settings;
    // The settings' presence flag is folded into the seed before the settings hash is taken.
    h = settings ? settingsHashAsOptional(*settings, qHashMulti(h, true)) : qHashMulti(h, false);
    h = hashAsOptional(e.sourceFolder.toOptionalString(), h);
    h = hashAsOptional(asOptional(e.playSeconds), h);
    h = hashAsOptional(asOptional(e.sessionCount), h);
    h = hashAsOptional(asOptional(e.lastSessionSeconds), h);
    h = e.daily ? qHash(*e.daily, qHashMulti(h, true)) : qHashMulti(h, false);
    h = hashAsOptional(asOptional(e.favorite), h);
    const std::optional<GameStatus> status = e.status;
    h = status ? qHashMulti(h, true, int(*status)) : qHashMulti(h, false);
    h = date(e.stateSavedAt, h);
    return hashAsOptional(e.statePath.toOptionalString(), h);
}
} // namespace

// Covers an untouched entry, boundary values, and one change that sets several optional fields at
// once. Two seeds check that the seed is actually mixed in.
TEST(GameEntryRecord, HashesAreThoseOfTheOptionalFields) {
    GameEntry base = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/Ico.iso"));
    const std::function<void(GameEntry&)> changes[] = {
        [](GameEntry&) {},
        [](GameEntry& g) { g.sessionCount = 0; },
        [](GameEntry& g) { g.sessionCount = std::numeric_limits<qint64>::min(); },
        [](GameEntry& g) { g.favorite = false; },
        [](GameEntry& g) { g.favorite = true; },
        [](GameEntry& g) { g.status = GameStatus::completed; },
        [](GameEntry& g) { g.settings = GameSettings{}; },
        [](GameEntry& g) {
            GameSettings s;
            s.resolutionScale = std::numeric_limits<qint64>::max();
            s.fullScreen = false;
            s.quality = QualityPreset::minimum;
            g.settings = s;
            g.playSeconds = 12.5;
            g.lastPlayed = Date{};
            g.daily = DailyPlay{{QStringLiteral("2024-01-31"), 60.0}};
            g.statePath = QString();
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        GameEntry g = base;
        changes[i](g);
        for (const size_t seed : {size_t(0), size_t(12345)}) EXPECT_EQ(qHash(g, seed), hashAsOptional(g, seed)) << i;
    }
    GameSettings s;
    s.fullScreen = true;
    // The settings hash is also checked alone, with fullScreen set.
    EXPECT_EQ(qHash(s, 3), settingsHashAsOptional(s, 3));
}

TEST(DayKey, NearMidnightFollowsTheMachineTimeZone) {
    // In UTC these two instants fall on 9 and 10 March; other zones move them across midnight.
    const Date lateUtc = utc(2024, 3, 9, 23, 30, 0); // 23:30 UTC
    const Date earlyUtc = utc(2024, 3, 10, 0, 30, 0); // 00:30 UTC
    {
        ScopedTimeZone tz("UTC");
        EXPECT_EQ(dayKey(lateUtc), QStringLiteral("2024-03-09"));
        EXPECT_EQ(dayKey(earlyUtc), QStringLiteral("2024-03-10"));
        // 23:59:59.999 is still the 9th, so fractions are not rounded up into the next day.
        EXPECT_EQ(dayKey(utc(2024, 3, 9, 23, 59, 59).addingSeconds(0.999)), QStringLiteral("2024-03-09"));
    }
    {
        ScopedTimeZone tz("Asia/Tokyo"); // UTC+9
        // 23:30 UTC is 08:30 on the 10th in Tokyo, and 15:00 UTC is exactly Tokyo midnight.
        EXPECT_EQ(dayKey(lateUtc), QStringLiteral("2024-03-10"));
        EXPECT_EQ(dayKey(utc(2024, 3, 9, 14, 59, 59)), QStringLiteral("2024-03-09"));
        EXPECT_EQ(dayKey(utc(2024, 3, 9, 15, 0, 0)), QStringLiteral("2024-03-10"));
    }
    {
        ScopedTimeZone tz("America/Los_Angeles"); // UTC-8 that night
        EXPECT_EQ(dayKey(earlyUtc), QStringLiteral("2024-03-09"));
        EXPECT_EQ(dayKey(utc(2024, 3, 10, 7, 59, 59)), QStringLiteral("2024-03-09"));
        // 08:00 UTC is local midnight at UTC-8, so the day changes there.
        EXPECT_EQ(dayKey(utc(2024, 3, 10, 8, 0, 0)), QStringLiteral("2024-03-10"));
    }
}

TEST(DayKey, IgnoresTheUserLocale) {
    const QLocale old;
    // The key must use ASCII digits even when the default locale's digits are not.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt)); // non-ASCII digits
    ScopedTimeZone tz("UTC");
    const QString key = dayKey(utc(2001, 2, 3, 12, 0, 0));
    // The default locale is restored right after the call, so later code runs with it.
    QLocale::setDefault(old);
    EXPECT_EQ(key, QStringLiteral("2001-02-03"));
    // Years below 1000 are zero-padded to four digits.
    EXPECT_EQ(dayKey(utc(987, 1, 1, 12, 0, 0)), QStringLiteral("0987-01-01"));
}

TEST(DayKey, ParsesBackToLocalMidnight) {
    ScopedTimeZone tz("Europe/Paris");
    const auto d = dateFromDayKey(u"2024-07-14");
    ASSERT_TRUE(d);
    EXPECT_EQ(dayKey(*d), QStringLiteral("2024-07-14"));
    // Paris is UTC+2 in July, so local midnight of the 14th is 22:00 UTC on the 13th.
    EXPECT_EQ(*d, utc(2024, 7, 13, 22, 0, 0));
    EXPECT_EQ(dayKey(d->addingSeconds(-1)), QStringLiteral("2024-07-13"));
    // Unpadded fields, an impossible date, other separators, empty text, full-width digits and
    // trailing space are all rejected.
    for (const char16_t* bad : {u"2024-7-14", u"2024-02-30", u"2024/07/14", u"", u"２０２４-07-14", u"2024-07-14 "})
        EXPECT_FALSE(dateFromDayKey(bad)) << QString::fromUtf16(bad).toStdString();
}
