#pragma once

#include "library/GameEntry.h"
#include "platform/Date.h"

#include <QList>
#include <QString>

namespace quelm {

// Whether the game's save states can be made and loaded through the in-game guide: its console is
// known and played by an emulator that is installed and offers them.
bool supportsSaveStates(const GameEntry& game);

// The play-time text of the statistics, translated, minutes truncated: "< 1 min", "%ld min",
// "%ld h %02ld min".
QString durationText(double seconds);

// The starts of the last `n` days, oldest first, today last (local calendar).
QList<Date> recentDays(int n);

} // namespace quelm
