/*
 * Converts a stored date to local time, rounded to whole milliseconds.
 */
#include "platform/Date.h"

#include <cmath>

namespace quelm {

QDateTime Date::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(unixSeconds() * 1000.0)), Qt::UTC).toLocalTime();
}

} // namespace quelm
