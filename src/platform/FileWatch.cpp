/*
 * Reports which files of the given folders were read, by draining a nonblocking inotify
 * descriptor, and checks through /proc whether a process holds a file open for writing. The
 * constructor opens the descriptor and adds one watch per folder. Each read() drains the pending
 * events into a growing list, each path kept once, before returning it.
 */
#include "platform/FileWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace quelm {

bool FileWatch::heldForWriting(qint64 pid, const QString& path) {
    // Resolves links so it can equal the fd link targets; it is empty for a missing path.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (pid <= 0 || target.isEmpty()) return false;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) != target) continue;
        // Its flags, in octal: the access mode is their lowest two bits.
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (!line.startsWith("flags:")) continue;
            bool ok = false;
            const int flags = line.mid(6).trimmed().toInt(&ok, 8);
            if (ok && (flags & O_ACCMODE) != O_RDONLY) return true;
        }
    }
    return false;
}

FileWatch::FileWatch(const QStringList& folders) {
    // With IN_NONBLOCK, update()'s read() fails with EAGAIN instead of waiting when nothing is
    // pending.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    for (const QString& folder : folders) {
        // A folder the system refuses is left out, so watching() counts only the folders added.
        const int wd = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE | IN_ONLYDIR);
        if (wd >= 0) folders_.insert(wd, folder);
    }
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) ::close(fd_);
}

QStringList FileWatch::read() {
    update();
    return read_;
}

void FileWatch::update() {
    if (fd_ < 0) return;
    // Room for 16 events with the longest names; the alignment makes the cast below valid.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the header plus `len` name bytes, so the next one starts there.
            at += ssize_t(sizeof(inotify_event) + event->len);
            const auto folder = folders_.constFind(event->wd);
            // `len` 0 marks an event on the watched folder itself.
            if (folder == folders_.constEnd() || event->len == 0 || (event->mask & IN_ISDIR)) continue;
            const QString path = *folder + QLatin1Char('/') + QFile::decodeName(event->name);
            if (!read_.contains(path)) read_.append(path);
        }
    }
}

} // namespace quelm
