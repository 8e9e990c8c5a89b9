#include "platform/Files.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quelm::Files {

QString homeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(home));
    return QDir::homePath();
}

QString underHome(const QString& relative) { return homeFolder() + QLatin1Char('/') + relative; }
QString supportFolder() { return underHome(QStringLiteral("Library/Application Support/VuzedEza")); }
QString logsFolder() { return underHome(QStringLiteral("Library/Logs")); }
QString picturesFolder() { return underHome(QStringLiteral("Pictures")); }

bool makeFolder(const QString& path) { return QDir().mkpath(path); }

bool atomicWrite(const QString& path, const QByteArray& data, QString* error, std::optional<unsigned> mode,
                 int* errorCode) {
    const auto fail = [&](int code, const QString& text) {
        if (errorCode) *errorCode = code;
        if (error) *error = code ? qt_error_string(code) : text;
        return false;
    };
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return fail(errno, file.errorString());
    // The bytes go straight to the temporary file, each call checked: through QSaveFile's own buffer a
    // disk that fills up can go unnoticed (a short write is not an error to it, and a failed flush of its
    // buffer still commits), and the good file would be replaced by a cut one.
    const int fd = file.handle();
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            file.cancelWriting();
            return fail(code, QString());
        }
        done += n;
    }
    if (mode) ::fchmod(fd, *mode);
    // Some file systems only tell at this point that the data did not fit (a network share); a file
    // system that cannot sync (EINVAL) has nothing to tell.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int code = errno;
        file.cancelWriting();
        return fail(code, QString());
    }
    errno = 0;
    if (!file.commit()) return fail(errno, file.errorString());
    return true;
}

std::optional<QString> moveAsideDated(const QString& path, const QString& tag) {
    const QString stamp = now().toDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > 10000) return std::nullopt;
        target = base + QLatin1Char('-') + QString::number(n);
    }
    // rename(2) would replace a file that appeared in between; link + unlink never replaces.
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return target;
    }
    if (QFile::rename(path, target)) return target; // file systems without hard links
    return std::nullopt;
}

QString standardized(const QString& path) { return QDir::cleanPath(path); }

bool isInside(const QString& path, const QString& folder) {
    const QString f = standardized(folder);
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
    return standardized(path).startsWith(prefix);
}

bool exists(const QString& path) {
    QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

bool isDirectory(const QString& path) { return QFileInfo(path).isDir(); }

ChangeStamp changeStamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return ChangeStamp{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_size)};
}

bool isSettled(const ChangeStamp& stamp) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    const qint64 changedNs = stamp.seconds * 1000000000 + stamp.nanoseconds;
    return nowNs - changedNs > 50 * 1000000;
}

QFileInfoList visibleEntries(const QString& folder) {
    struct Listing {
        ChangeStamp stamp;
        QFileInfoList entries;
    };
    static QMutex mutex;
    static QHash<QString, Listing> listings;
    const ChangeStamp stamp = changeStamp(folder);
    if (stamp == ChangeStamp{}) return {};
    {
        const QMutexLocker lock(&mutex);
        const auto it = listings.constFind(folder);
        if (it != listings.constEnd() && it->stamp == stamp) return it->entries;
    }
    QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (!isSettled(stamp)) return entries;
    const QMutexLocker lock(&mutex);
    if (listings.size() > 512) listings.clear();
    listings.insert(folder, Listing{stamp, entries});
    return entries;
}

} // namespace quelm::Files
