#include "l10n/DateTexts.h"

#include "l10n/Localization.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QMutex>
#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <optional>

namespace quelm {

namespace {

enum class Style { shortTime, abbreviatedDate, longDate, longDateTime, monthYear };

constexpr int kStyles = 5;

// The formatters of one locale, each made the first time its own texts are asked for (ICU's data for a
// style, and the pattern generator behind the month and year, are loaded only when a screen shows such
// a date), all set to the same time zone.
struct LocaleFormatters {
    explicit LocaleFormatters(const QString& name)
        : locale(name.toLatin1().constData()) {}
    icu::Locale locale;
    std::unique_ptr<icu::DateFormat> dates[kStyles];
    bool datesMade[kStyles] = {}; // tried, whether or not ICU could make it
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    bool relativeMade = false;
    std::unique_ptr<icu::Calendar> calendar;
    bool calendarMade = false;
    std::optional<QByteArray> zoneID; // the zone they are set to
    std::unique_ptr<icu::TimeZone> zone; // that zone, for the formatters made later
};

QMutex& cacheMutex() {
    static QMutex mutex;
    return mutex;
}

std::map<QString, std::unique_ptr<LocaleFormatters>>& cache() {
    static std::map<QString, std::unique_ptr<LocaleFormatters>> formatters;
    return formatters;
}

// The current time zone as ICU knows it; the process's default when ICU has no zone of that name.
icu::TimeZone* makeZone(const QByteArray& id) {
    if (!id.isEmpty()) {
        std::unique_ptr<icu::TimeZone> zone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData())));
        icu::UnicodeString resolved;
        if (zone && zone->getID(resolved) != icu::UnicodeString::fromUTF8(UCAL_UNKNOWN_ZONE_ID)) return zone.release();
    }
    return icu::TimeZone::createDefault();
}

icu::DateFormat* makeDateFormat(Style style, const icu::Locale& locale) {
    switch (style) {
    case Style::shortTime: return icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale);
    case Style::abbreviatedDate: return icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale);
    case Style::longDate: return icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale);
    case Style::longDateTime:
        return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort, locale);
    case Style::monthYear: {
        UErrorCode status = U_ZERO_ERROR;
        icu::DateFormat* format =
            icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString("MMMMy"), locale, status);
        if (U_FAILURE(status)) {
            delete format;
            return nullptr;
        }
        return format;
    }
    }
    return nullptr;
}

// The formatters of the current formatting locale made so far, set to the current time zone (which the
// ones made later take too). Caller holds the lock.
LocaleFormatters& formattersNow() {
    const QString name = appLocale().name();
    const QByteArray zoneID = QTimeZone::systemTimeZoneId();
    auto& entry = cache()[name];
    if (!entry) entry = std::make_unique<LocaleFormatters>(name);
    if (entry->zoneID != zoneID) {
        entry->zone.reset(makeZone(zoneID));
        for (auto& format : entry->dates)
            if (format) format->setTimeZone(*entry->zone);
        if (entry->calendar) entry->calendar->setTimeZone(*entry->zone);
        entry->zoneID = zoneID;
    }
    return *entry;
}

// The formatter of `style`, made on its first use; null when ICU cannot make it. Caller holds the lock.
icu::DateFormat* dateFormat(LocaleFormatters& formatters, Style style) {
    const int i = int(style);
    if (!formatters.datesMade[i]) {
        formatters.datesMade[i] = true;
        formatters.dates[i].reset(makeDateFormat(style, formatters.locale));
        if (formatters.dates[i]) formatters.dates[i]->setTimeZone(*formatters.zone);
    }
    return formatters.dates[i].get();
}

// The relative formatter and the calendar it counts with, made on their first use. Caller holds the lock.
icu::RelativeDateTimeFormatter* relativeFormatter(LocaleFormatters& formatters) {
    if (!formatters.relativeMade) {
        formatters.relativeMade = true;
        UErrorCode status = U_ZERO_ERROR;
        formatters.relative = std::make_unique<icu::RelativeDateTimeFormatter>(
            formatters.locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status)) formatters.relative.reset();
    }
    return formatters.relative.get();
}

icu::Calendar* calendar(LocaleFormatters& formatters) {
    if (!formatters.calendarMade) {
        formatters.calendarMade = true;
        UErrorCode status = U_ZERO_ERROR;
        formatters.calendar.reset(icu::Calendar::createInstance(formatters.locale, status));
        if (U_FAILURE(status))
            formatters.calendar.reset();
        else
            formatters.calendar->setTimeZone(*formatters.zone);
    }
    return formatters.calendar.get();
}

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

UDate udate(const Date& date) { return date.unixSeconds() * 1000.0; }

QString formatted(Style style, const Date& date) {
    QMutexLocker lock(&cacheMutex());
    icu::DateFormat* format = dateFormat(formattersNow(), style);
    if (!format) return {};
    icu::UnicodeString out;
    format->format(udate(date), out);
    return toQString(out);
}

} // namespace

QString shortTimeText(const Date& date) { return formatted(Style::shortTime, date); }
QString abbreviatedDateText(const Date& date) { return formatted(Style::abbreviatedDate, date); }
QString longDateText(const Date& date) { return formatted(Style::longDate, date); }
QString longDateTimeText(const Date& date) { return formatted(Style::longDateTime, date); }
QString monthYearText(const Date& date) { return formatted(Style::monthYear, date); }

QString relativeDateText(const Date& date) { return relativeDateText(date, now()); }

QString relativeDateText(const Date& date, const Date& reference) {
    static constexpr struct {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    } kUnits[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},         {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},  {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    QMutexLocker lock(&cacheMutex());
    LocaleFormatters& formatters = formattersNow();
    icu::RelativeDateTimeFormatter* relative = relativeFormatter(formatters);
    icu::Calendar* counting = relative ? calendar(formatters) : nullptr;
    if (!counting) return {};
    icu::Calendar& calendar = *counting;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(udate(reference), status);
    const UDate target = udate(date);
    // Each difference moves the calendar on by that many units, so the next one counts what is left.
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& u : kUnits) {
        const int32_t difference = calendar.fieldDifference(target, u.field, status);
        if (U_FAILURE(status)) return {};
        if (difference != 0) {
            offset = difference;
            unit = u.unit;
            break;
        }
    }
    icu::UnicodeString out;
    relative->format(offset, unit, out, status);
    return U_FAILURE(status) ? QString() : toQString(out);
}

} // namespace quelm
