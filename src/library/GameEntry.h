#pragma once

#include "library/CompactOptional.h"
#include "library/DailyPlay.h"
#include "library/QualityPreset.h"
#include "platform/Date.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>
#include <optional>

namespace quelm {

// The list a game is on. Stored as its raw value.
enum class GameStatus : quint8 { playing, backlog, completed };

// "Playing", "To finish", "Completed".
QString rawValue(GameStatus status);
// The status whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
std::optional<GameStatus> gameStatusFromRawValue(QStringView raw);
const QList<GameStatus>& allGameStatuses();

// A game's own emulator settings.
// Byte aligned (13 bytes), so a game's settings pack with its other small fields.
struct GameSettings {
    Unaligned<qint64> resolutionScale = 1;
    bool fps60 = false;
    bool widescreen = false;
    bool showFPS = false;
    CompactOptional<bool> fullScreen; // unset: the launcher decides
    CompactOptional<QualityPreset> quality; // unset: defaultQualityPreset()

    // The settings used wherever a game has none, and the starting point of new settings: scale 1,
    // fps60 from the user default "default60FPS" read now (false when absent), the rest off or unset.
    static GameSettings defaults();

    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

// An entry without settings keeps "unset" in the settings' own bytes: fullScreen's spare state, which
// no setting makes.
template <>
struct CompactNiche<GameSettings> {
    static GameSettings unset() noexcept {
        GameSettings s;
        s.fullScreen = CompactOptional<bool>::spare();
        return s;
    }
    static bool isUnset(const GameSettings& s) noexcept { return s.fullScreen.isSpare(); }
};

// One game of the library. The first five fields are always present; the others are optional, and
// unset is a state of its own (distinct from false, zero or empty).
//
// Kept compact (a library holds tens of thousands): optional numbers, dates, settings and texts carry
// their unset state in their own bytes (CompactOptional, OptionalText), the session count its exact
// eight bytes beside a flag byte, the small fields sit together at the end, and the texts are eight-byte
// PackedTexts (most in one byte a character; the console and source folder texts shared between games
// by the library reader).
struct GameEntry {
    QUuid id;
    PackedText title;
    PackedText consoleID;
    PackedText path;
    OptionalText sourceFolder;
    OptionalText statePath;
    Date addedAt;
    CompactOptional<Date> lastPlayed;
    CompactOptional<Date> stateSavedAt;
    CompactOptional<double> playSeconds;
    CompactOptional<double> lastSessionSeconds;
    OptionalDaily daily;
    CompactOptional<GameSettings> settings;
    CompactOptional<qint64> sessionCount;
    CompactOptional<bool> favorite;
    CompactOptional<GameStatus> status;

    // A new record: a fresh random id and the current time (of the shared clock) as addedAt.
    static GameEntry make(const QString& title, const QString& consoleID, const QString& path);

    // The stored settings, or GameSettings::defaults() (read now) when none are stored.
    GameSettings effectiveSettings() const { return settings ? *settings : GameSettings::defaults(); }
    bool isFavorite() const { return favorite.value_or(false); }

    friend bool operator==(const GameEntry&, const GameEntry&) = default;
};
static_assert(sizeof(GameSettings) == 13 && sizeof(CompactOptional<GameSettings>) == 13);
static_assert(sizeof(GameEntry) == 128);

size_t qHash(const GameSettings& settings, size_t seed = 0) noexcept;
size_t qHash(const GameEntry& entry, size_t seed = 0) noexcept;

// The id as the library file writes it: 36 characters, upper-case hexadecimal, hyphens, no braces.
QString uuidText(const QUuid& id);

// The key of a day in GameEntry::daily: "yyyy-MM-dd" of the date in the machine's current time zone,
// Gregorian calendar, ASCII digits, whatever the user's language or region.
QString dayKey(const Date& date);
// The start (local midnight) of the day of a key written by dayKey(); nothing for any other text.
std::optional<Date> dateFromDayKey(QStringView key);

// The preset stored under "defaultQuality": minimum for "minimum", maximum for "maximum", medium for
// anything else (absent, "medium", other texts, other letter case). Read anew on every call.
QualityPreset defaultQualityPreset();

} // namespace quelm

// A game's fields point at what they hold and never at themselves, so a list of games grows and moves
// its records by reallocating them as bytes.
Q_DECLARE_TYPEINFO(quelm::GameEntry, Q_RELOCATABLE_TYPE);
