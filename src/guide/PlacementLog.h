#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace quelm {

// The placement log: "Library/Logs/Quelm-placement.log" under the home folder, one UTF-8 line per step
// of the guide's window placement, launch supervision and quit escalation (and the problem reports).

// The log file's path.
QString placementLogPath();
// The time of day in the locale's standard time style: hours, minutes and seconds, no date or zone.
QString placementTimeText(const QTime& time, const QLocale& locale);
// One line: time text, two spaces, the message, a line feed.
QString placementLogLine(const QString& message, const QTime& time, const QLocale& locale);

// Appends a line with the current time (in the interface language's locale) to the log. The file is
// opened for appending only (created with owner-only permissions when missing, never truncated) and
// each line is written whole by one writer at a time, from any thread or process. Failures are ignored.
void placementLog(const QString& message);
// A flag as the log writes it: "true" or "false".
inline QString logFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace quelm
