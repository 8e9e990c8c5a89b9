#pragma once

// What the Profile tab shows, apart from its drawing: the user's name and avatar letter, the
// header's figures, the favourite console, the 30-day chart, and the screenshot gallery's choices
// (the group shown, the chips that fit, the overflow menu's texts).

#include "library/Console.h"
#include "library/GameEntry.h"
#include "media/ScreenshotStore.h"
#include "platform/Date.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

// ---- Name and avatar --------------------------------------------------------------------------------

// The first word of the full name (cut of spaces and tabs at both ends, split at U+0020 only), else
// the login name.
QString profileDisplayName(const QString& fullName, const QString& loginName);
// The same for the account the program runs under (UserAccount).
QString profileDisplayName();
// The avatar's one letter: the display name's first grapheme, upper-cased without regard to locale;
// empty for an empty name.
QString avatarLetter(const QString& displayName);

// ---- Header figures ---------------------------------------------------------------------------------

// The earliest addedAt; none for an empty library.
std::optional<Date> memberSince(const QList<GameEntry>& games);
// "Playing on Quelm since %@" with the full month and the year in appLocale, else "Your Quelm profile".
QString memberSinceText(const QList<GameEntry>& games);
// The number of distinct console ids, ids the catalogue lacks included.
qsizetype consoleCount(const QList<GameEntry>& games);

// ---- Highlights -------------------------------------------------------------------------------------

struct FavoriteConsole {
    Console console;
    double seconds = 0;
};
// The console with the most play time: totals per console id in library order; the largest above 0
// wins, a tie going to the console met first; none when that id is not in the catalogue.
std::optional<FavoriteConsole> favoriteConsole(const QList<GameEntry>& games);

// The 30-day chart: one total per day, oldest first, today last.
struct ProfileActivity {
    static constexpr int kDays = 30;
    static constexpr double kBarArea = 104; // points, the full bar
    static constexpr double kMinimumBar = 5; // points, the least bar of a day with play

    QList<Date> days;
    QList<double> values;
    double scale = 60; // the peak day, never under a minute

    // 0 without play, else max(v · 104 / scale, 5).
    double barHeight(double seconds) const;
    // The day's abbreviated date, " · ", its durationText.
    QString helpText(int day) const;
};
// Worked out now, from recentDays(30) and every game's daily record.
ProfileActivity profileActivity(const QList<GameEntry>& games);

// ---- Screenshot gallery -----------------------------------------------------------------------------

// The position of the group shown: the one whose id is `selected`, else the first; none without groups.
std::optional<int> shownGroupIndex(const QList<ScreenshotGroup>& groups, const std::optional<QString>& selected);

// The chip limits the group bar tries, in order.
inline constexpr int kChipLimits[] = {6, 4, 3, 1};

// How many groups get a chip: the first limit whose bar (at most that many chips, then the overflow
// menu when groups remain) has an ideal width that fits `available`; else the last limit. `barWidth`
// gives a bar's ideal width for a chip count.
int chippedGroupCount(int groupCount, int available, const std::function<int(int chips)>& barWidth);

// The overflow menu's label: the shown group's title when it is among the remaining groups, else
// "%ld more games" with their number.
QString overflowLabel(const QList<ScreenshotGroup>& groups, int chipped, std::optional<int> shown);
// Whether the shown group is in the overflow menu.
bool shownInOverflow(int groupCount, int chipped, std::optional<int> shown);
// An entry of the menu: the group's title, " · ", its screenshot count.
QString overflowEntryText(const ScreenshotGroup& group);

} // namespace quelm
