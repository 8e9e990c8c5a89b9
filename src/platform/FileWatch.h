#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quelm {

// Which files of a few folders were read since the watch began, as the system reports it (inotify): a
// file counts once it is closed after being opened for reading only. It answers without waiting;
// nothing is reported for the folders themselves nor for subfolders. Not a service: it watches the real
// file system, in tests too. Any thread, one at a time.
class FileWatch {
public:
    explicit FileWatch(const QStringList& folders);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Whether at least one folder is watched (the system may refuse: a folder missing, too many watches).
    bool watching() const { return !folders_.isEmpty(); }
    // The files read since the watch began (full paths, each once, in the order seen).
    QStringList read();

    // Whether process `pid` (any of its threads) holds `path` open for writing now: a file it is still
    // writing (from /proc; false when that cannot be read).
    static bool heldForWriting(qint64 pid, const QString& path);

private:
    // Takes in what the system reported since the last look.
    void update();

    int fd_ = -1;
    QHash<int, QString> folders_; // by watch descriptor
    QStringList read_;
};

} // namespace quelm
