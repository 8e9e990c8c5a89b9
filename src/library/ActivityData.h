#pragma once

#include "library/GameEntry.h"
#include "platform/Date.h"

#include <QList>

namespace quelm {

// What the activity chart draws of one game: the seconds played on each of the last 14 days (oldest
// first, today last), the scale the bars are measured against, and the rolling week's total.
struct ActivityData {
    static constexpr int kDays = 14;
    static constexpr double kBarArea = 110; // points, the full bar
    static constexpr double kMinimumBar = 6; // points, the least bar of a day with play

    QList<Date> days;
    QList<double> values; // seconds per day, one per entry of `days`
    double scale = 60; // the busiest day, never under one minute
    double weekSeconds = 0; // the last 7 values
    bool empty = true; // no play on any of the days

    // The bar height of a day's seconds: none without play, else at least kMinimumBar.
    double barHeight(double seconds) const;
};

// The chart's data for a game, worked out now (recentDays and the day keys of the library).
ActivityData activityData(const GameEntry& game);

} // namespace quelm
