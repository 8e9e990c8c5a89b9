#pragma once

// Stand-in: the long date with the short time, the one date text the screenshot viewer needs, until the
// shared date texts of every screen land here.

#include "platform/Date.h"

#include <QString>

namespace quelm {

// The long date with the short time in appLocale: "March 7, 2025, 9:04 PM".
QString longDateTimeText(const Date& date);

} // namespace quelm
