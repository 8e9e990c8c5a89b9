#pragma once

#include "library/GameEntry.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/Date.h"

#include <QColor>
#include <QString>
#include <optional>

namespace quelm {

class ArtworkStore;

// What the launch sheets and the closing screen work out from the stores, Widgets-free.
namespace LaunchTexts {

// The accent colour of a game: its cover's tint when it has one, else its console maker's colour,
// else Palette.blue.
QColor accentColor(const GameEntry& game, ArtworkStore* artwork);

// The launch choice's save-state line: "Saved %@" with the state's date relative to now, or empty when
// the game has no save state.
QString savedStateText(const std::optional<Date>& stateSavedAt);

// The launch progress's status line: the note as it is, else "Loading the game…" once the emulator
// loads it, else "Opening %@…" with the emulator's name, else "Opening the game…".
QString statusText(const LibraryLaunch::Launching& launching);

// The seconds text of the progress: the elapsed time cut to whole seconds, "%d s" (not translated).
QString elapsedText(double seconds);

// The note about slow first launches shows once strictly more than 12 s have passed.
inline constexpr double kFirstLaunchNoteAfter = 12.0;
inline bool firstLaunchNoteShown(double seconds) { return seconds > kFirstLaunchNoteAfter; }

// The loading bar's moving segment for a bar `width` wide at `time` seconds: its width (0.32 of the
// bar) and its leading edge, which travels from -segment to width every 1.4 s, straight with time.
inline constexpr double kLoadingBarPeriod = 1.4;
inline constexpr double kLoadingBarSegment = 0.32;
struct LoadingBarSegment {
    double x;
    double width;
};
LoadingBarSegment loadingBarSegment(double time, double width);

// The closing screen's title at `date`: the translated "Closing", then n full stops and 3 - n spaces,
// n being the quarter seconds since 2001 modulo 4 (never negative, also before 2001).
QString closingText(const Date& date);

} // namespace LaunchTexts

} // namespace quelm
