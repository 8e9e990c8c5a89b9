/*
 * Appends time-stamped lines to a log file in the program's logs folder. Each line is the local
 * time in the app locale's long time format with its zone fields removed, two spaces, then the
 * message. placementLog opens the file for appending on each call, takes a process-wide mutex and
 * an exclusive flock, writes, then unlocks and closes; a file that cannot be opened drops the
 * line.
 */
#include "guide/PlacementLog.h"

#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace quelm {

namespace {

// Removes the time-zone fields (and the separators before them) from a time format.
QString withoutZone(QString format) {
    // For example, "HH:mm:ss t" loses the t and is trimmed to "HH:mm:ss"; a t inside single quotes
    // is literal text and is kept.
    bool quoted = false;
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out.append(c);
    }
    return out.trimmed();
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    // Loops over short writes and retries on EINTR; any other error gives up with part of the line
    // written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

QString placementLogPath() { return Files::logsFolder() + QStringLiteral("/Quelm-placement.log"); }

QString placementTimeText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, withoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString placementLogLine(const QString& message, const QTime& time, const QLocale& locale) {
    return placementTimeText(time, locale) + QStringLiteral("  ") + message + QLatin1Char('\n');
}

void placementLog(const QString& message) {
    const QTime time = now().toDateTime().toLocalTime().time();
    const QByteArray line = placementLogLine(message, time, appLocale()).toUtf8();
    const QString path = placementLogPath();

    static std::mutex mutex; // one writer at a time within the process; the file lock covers other processes
    std::lock_guard lock(mutex);
    Files::makeFolder(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // If the file cannot be opened, the line is lost without any report.
    if (fd < 0) return;
    ::flock(fd, LOCK_EX);
    writeAll(fd, line);
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace quelm
