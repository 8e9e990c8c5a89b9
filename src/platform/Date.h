#pragma once

#include <QDateTime>
#include <compare>

namespace quelm {

// A point in time as the library file stores it: seconds since 2001-01-01 00:00:00 UTC, with fraction.
// Kept as the raw double so values read from disk are written back unchanged.
struct Date {
    // Seconds between 1970-01-01 and 2001-01-01 (UTC).
    static constexpr double kReferenceToUnix = 978307200.0;

    double secondsSinceReference = 0;

    static Date fromSecondsSinceReference(double s) { return Date{s}; }
    // 1 January of the year 1, 00:00 UTC (proleptic Gregorian): before every real moment.
    static Date distantPast() { return Date{-63113904000.0}; }
    static Date fromUnixSeconds(double s) { return Date{s - kReferenceToUnix}; }
    static Date fromDateTime(const QDateTime& dt) { return fromUnixSeconds(double(dt.toMSecsSinceEpoch()) / 1000.0); }

    double unixSeconds() const { return secondsSinceReference + kReferenceToUnix; }
    QDateTime toDateTime() const;
    Date addingSeconds(double s) const { return Date{secondsSinceReference + s}; }
    double secondsSince(const Date& other) const { return secondsSinceReference - other.secondsSinceReference; }

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date& a, const Date& b) {
        return a.secondsSinceReference <=> b.secondsSinceReference;
    }
};

} // namespace quelm
