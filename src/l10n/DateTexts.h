#pragma once

// The date texts of every screen, in the interface language's formatting locale (appLocale), with the
// current calendar and time zone. Qt has neither the abbreviated date style nor a relative formatter,
// so ICU formats them; each locale's formatter of each style is made on its first use and kept. Any
// thread.

#include "platform/Date.h"

#include <QString>

namespace quelm {

// The short time: "3:04 PM", "15:04".
QString shortTimeText(const Date& date);
// The abbreviated date: "Oct 17, 2024", "17 oct. 2024".
QString abbreviatedDateText(const Date& date);
// The long date: "October 17, 2024", "17 octobre 2024".
QString longDateText(const Date& date);
// The long date with the short time: "October 17, 2024 at 3:04 PM".
QString longDateTimeText(const Date& date);
// The month's full name and the year: "October 2024", "octobre 2024", "octubre de 2024".
QString monthYearText(const Date& date);

// `date` relative to the shared clock's now: the largest calendar unit (year, month, week, day, hour,
// minute, second) whose difference is at least 1, in its named form where the language has one
// ("yesterday", "last week", "tomorrow") and in wide units otherwise ("3 days ago", "in 2 hours");
// "now" under a second. Worked out when called; nothing updates it as time passes.
QString relativeDateText(const Date& date);
// The same against a given moment instead of now.
QString relativeDateText(const Date& date, const Date& reference);

} // namespace quelm
