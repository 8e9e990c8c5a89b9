/*
 * Works out the accent colour, status strings, loading bar geometry and closing title that the
 * launch screens draw, from a game, a launch state, a time or a date. Nothing is stored between
 * calls, so the screens can call these on every frame or tick.
 */
#include "launch/LaunchTexts.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryLaunch.h"
#include "media/ArtworkStore.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

#include <cmath>

namespace quelm::LaunchTexts {

// The sources are tried in order: a null store skips the cover tint, and an unknown console id
// skips the maker colour.
QColor accentColor(const GameEntry& game, ArtworkStore* artwork) {
    if (artwork) {
        if (const std::optional<QColor> tint = artwork->tint(game.id)) return *tint;
    }
    if (const std::optional<Console> console = Console::find(game.consoleID)) return color(console->maker);
    return Palette::blue();
}

QString savedStateText(const std::optional<Date>& stateSavedAt) {
    if (!stateSavedAt) return {};
    return format(localized(QStringLiteral("Saved %@")), relativeDateText(*stateSavedAt));
}

QString statusText(const LibraryLaunch::Launching& launching) {
    if (launching.note) return *launching.note;
    if (launching.loading) return localized(QStringLiteral("Loading the game…"));
    if (!launching.engine.isEmpty()) return format(localized(QStringLiteral("Opening %@…")), launching.engine);
    return localized(QStringLiteral("Opening the game…"));
}

// trunc rounds toward zero, so 12.9 gives "12 s" and -0.5 gives "0 s".
QString elapsedText(double seconds) { return format(QStringLiteral("%d s"), int(std::trunc(seconds))); }

LoadingBarSegment loadingBarSegment(double time, double width) {
    const double segment = kLoadingBarSegment * width;
    // fmod keeps the sign of `time`, as the motion asks.
    const double phase = std::fmod(time, kLoadingBarPeriod) / kLoadingBarPeriod;
    // With width 100 the segment is 32; at time 0.7 the phase is 0.5, so x = 0.5 × 132 − 32 = 34.
    return {phase * (width + segment) - segment, segment};
}

QString closingText(const Date& date) {
    // At 10.6 s this gives 42 quarters, so 2 dots; at −0.3 s it gives −1 quarter, and −1 − 4 ×
    // floor(−0.25) = 3 dots.
    const double quarters = std::trunc(date.secondsSinceReference * 4);
    // A floored modulo: 0 to 3 for every date, before 2001 too.
    const int dots = int(quarters - 4 * std::floor(quarters / 4));
    // Dots plus spaces always add up to three characters after "Closing".
    return localized(QStringLiteral("Closing")) + QString(dots, QLatin1Char('.')) + QString(3 - dots, QLatin1Char(' '));
}

} // namespace quelm::LaunchTexts
