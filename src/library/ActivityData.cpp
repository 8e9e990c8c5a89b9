/*
 * Turns a game's per-day play record into what its chart draws: fourteen day values, a scale taken
 * from the busiest day, and the sum of the last seven; barHeight maps one value onto that scale.
 */
#include "library/ActivityData.h"

#include "library/LibraryLaunch.h"

#include <algorithm>

namespace quelm {

double ActivityData::barHeight(double seconds) const {
    // The negated test also gives NaN a zero height.
    if (!(seconds > 0)) return 0;
    return std::max(kBarArea * seconds / scale, kMinimumBar);
}

ActivityData activityData(const GameEntry& game) {
    ActivityData data;
    data.days = recentDays(ActivityData::kDays);
    double busiest = 0;
    for (const Date& day : std::as_const(data.days)) {
        const double seconds = game.daily ? game.daily->value(dayKey(day), 0.0) : 0.0;
        data.values.append(seconds);
        busiest = std::max(busiest, seconds);
        if (seconds != 0) data.empty = false;
    }
    // A busiest day of 30 s still scales against 60, so that day draws 110*30/60 = 55 points and a
    // 1 s day is raised to 6.
    data.scale = std::max(busiest, 60.0);
    const qsizetype firstOfWeek = std::max<qsizetype>(0, data.values.size() - 7);
    for (qsizetype i = firstOfWeek; i < data.values.size(); ++i) data.weekSeconds += data.values[i];
    return data;
}

} // namespace quelm
