#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

namespace quelm::test {

// A figure in kilobytes of this process's status ("VmRSS:", "VmHWM:").
inline long statusKilobytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return 0;
}

inline long residentKilobytes() { return statusKilobytes("VmRSS:"); }
// The most this process has held resident since it started, or since resetPeakResident.
inline long peakResidentKilobytes() { return statusKilobytes("VmHWM:"); }

// Starts the peak of resident memory afresh (the kernel's "5" to clear_refs).
inline void resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

} // namespace quelm::test
