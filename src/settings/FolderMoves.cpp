/*
 * Moves game files into a planned folder layout without ever overwriting: names are numbered until
 * free, and SafeMover renames within a volume or copies to a temporary name and renames it into
 * place across volumes. prepareItemMove picks every target and makes folders up front, reserving
 * names in a shared set; carryOutMove moves each pair and moves back what it moved on failure or
 * cancellation, while abandonPreparedMove removes the folders of an item not carried out. The
 * journal and placing files hold move records as JSON, written through Files::atomicWrite and
 * rejected whole when any record is malformed. The path helpers compare in NFC form.
 */
#include "settings/FolderMoves.h"

#include "library/GameEntry.h"
#include "platform/Files.h"
#include "platform/JsonWriter.h"
#include "platform/UserDefaults.h"
#include "settings/FolderPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace quelm {

namespace {

// Paths reach the POSIX calls in the file-name encoding Qt uses for the local file system.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// lstat, not stat: a symbolic link counts as present even when its target is gone, so a dangling
// link still takes a name.
bool folderMovesLexists(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

QString parentOf(const QString& path) { return QFileInfo(path).path(); }
QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

} // namespace

// =====================================================================================================
// Names
// =====================================================================================================

QString numberedName(const QString& fileName, int n) {
    // 1 and below leave the name as is, so n = 1 is the unnumbered form.
    if (n <= 1) return fileName;
    // The number goes before the last extension: "Game.iso" with 2 gives "Game 2.iso", and
    // "a.tar.gz" gives "a.tar 2.gz"; a name without a dot, or with only a leading one like
    // ".hidden", gets it at the end: ".hidden 2".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return fileName + QLatin1Char(' ') + QString::number(n);
    return fileName.left(dot) + QLatin1Char(' ') + QString::number(n) + fileName.mid(dot);
}

// Returns `path` when free, else the first numbered form from 2 up. A name is taken when it exists
// on disk (links included) or is in `reserved`, which lets planned targets avoid each other before
// any of them exists.
QString freeDestination(const QString& path, const QSet<QString>* reserved) {
    auto taken = [reserved](const QString& candidate) {
        return (reserved && reserved->contains(candidate)) || folderMovesLexists(candidate);
    };
    if (!taken(path)) return path;
    const QString folder = parentOf(path);
    const QString name = nameOf(path);
    for (int n = 2;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + numberedName(name, n);
        if (!taken(candidate)) return candidate;
    }
}

// =====================================================================================================
// Safe moves
// =====================================================================================================

FileResult FileResult::fail(int code) { return FileResult{QString::fromLocal8Bit(std::strerror(code)), code}; }
FileResult FileResult::fail(const QString& message, int code) { return FileResult{message, code}; }

SafeMover::SafeMover(VolumeOf volumeOf, MoveFaults faults)
    : volumeOf_(std::move(volumeOf)),
      faults_(std::move(faults)) {}

// renameat2 with the no-replace flag refuses an existing target in one step; only errors saying
// the flag or call is unsupported fall through to the fallback, and any other error is returned as
// it is.
FileResult SafeMover::renameNoReplace(const QString& from, const QString& to) const {
    const QByteArray a = native(from), b = native(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), 1u /* RENAME_NOREPLACE */) == 0)
        return FileResult::ok();
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return FileResult::fail(errno);
#endif
    // File systems without the flag: a hard link refuses to replace for files; folders are checked
    // first (a rename would replace an empty folder).
    struct stat st {};
    if (::lstat(a.constData(), &st) != 0) return FileResult::fail(errno);
    if (!S_ISDIR(st.st_mode)) {
        // link fails with EEXIST when `to` exists, so the file gains the new name only when it was
        // free; the old name is unlinked afterwards.
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return FileResult::ok();
        }
        // EEXIST and EXDEV are final; other link errors, such as a file system without hard links,
        // go on to the checked rename below.
        if (errno == EEXIST || errno == EXDEV) return FileResult::fail(errno);
    }
    if (folderMovesLexists(to)) return FileResult::fail(EEXIST);
    if (::rename(a.constData(), b.constData()) != 0) return FileResult::fail(errno);
    return FileResult::ok();
}

// Without a volume function, or when either volume is unknown, the paths count as on different
// volumes, which sends move() down the copy path.
bool SafeMover::crossVolume(const QString& a, const QString& b) const {
    const std::optional<QString> va = volumeOf_ ? volumeOf_(a) : std::nullopt;
    const std::optional<QString> vb = volumeOf_ ? volumeOf_(b) : std::nullopt;
    if (!va || !vb) return true;
    return *va != *vb;
}

// Copies a file, link or folder tree to `to`, which must not exist: mkdir, symlink and the O_EXCL
// open all fail on an existing name. Links are copied as links, not followed; sockets, devices and
// other kinds fail with ENOTSUP.
FileResult SafeMover::copyTree(const QString& from, const QString& to) const {
    const QByteArray src = native(from), dst = native(to);
    struct stat st {};
    if (::lstat(src.constData(), &st) != 0) return FileResult::fail(errno);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(src.constData(), target.data(), target.size() - 1);
        if (n < 0) return FileResult::fail(errno);
        target.truncate(n);
        if (::symlink(target.constData(), dst.constData()) != 0) return FileResult::fail(errno);
        return FileResult::ok();
    }
    if (S_ISDIR(st.st_mode)) {
        // Made 0700 so entries can be written into it even when the source folder is read-only;
        // its own mode and times are set only after every entry is in, since adding entries
        // changes a folder's modification time.
        if (::mkdir(dst.constData(), 0700) != 0) return FileResult::fail(errno);
        DIR* dir = ::opendir(src.constData());
        if (!dir) return FileResult::fail(errno);
        // Names are gathered and the directory closed before recursing, so a deep tree holds one
        // open directory at a time.
        QStringList names;
        while (dirent* entry = ::readdir(dir)) {
            const QByteArray n(entry->d_name);
            if (n == "." || n == "..") continue;
            names.append(QFile::decodeName(n));
        }
        ::closedir(dir);
        for (const QString& n : std::as_const(names)) {
            const FileResult r = copyTree(from + QLatin1Char('/') + n, to + QLatin1Char('/') + n);
            // The first failure stops the copy and is returned; the partial tree is left for the
            // caller to remove, as copyNoReplace does.
            if (!r) return r;
        }
        ::chmod(dst.constData(), st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, dst.constData(), times, 0);
        return FileResult::ok();
    }
    if (!S_ISREG(st.st_mode)) return FileResult::fail(ENOTSUP);
    // When beforeCopy returns a message, the file fails with that message and EIO before anything
    // is opened.
    if (faults_.beforeCopy) {
        if (const auto message = faults_.beforeCopy(from)) return FileResult::fail(*message, EIO);
    }
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FileResult::fail(errno);
    // The new file starts as 0600 and gets the source's mode only after all its data is written.
    const int out = ::open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return FileResult::fail(e);
    }
    // Copies in 1 MiB blocks; short writes loop until the block is out, and EINTR on a read or a
    // write retries it.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w = ::write(out, buffer.constData() + written, n - written);
            if (w < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            written += w;
        }
        if (error) break;
        copied += n;
    }
    // fsync before success so the data is on disk before move() removes the source.
    if (!error && ::fsync(out) != 0) error = errno;
    ::fchmod(out, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // close can report a delayed write error, so its result counts unless an earlier error is
    // already kept.
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    // A byte count that differs from the size seen at the start, as when the file changed while
    // copying, fails with EIO.
    if (!error && copied != st.st_size) error = EIO;
    if (error) return FileResult::fail(error);
    return FileResult::ok();
}

// Copies under a temporary name beside `to` (the prefix, a random UUID, a dash, then the final
// name) and renames it into place without replacing, so `to` only ever appears complete. An
// existing `to` fails with EEXIST before any copying; on a copy or rename failure the temporary
// tree is removed.
FileResult SafeMover::copyNoReplace(const QString& from, const QString& to) const {
    if (folderMovesLexists(to)) return FileResult::fail(EEXIST);
    const QString temp = parentOf(to) + QLatin1Char('/') + partialCopyPrefix +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-') + nameOf(to);
    FileResult copied = copyTree(from, temp);
    if (!copied) {
        removeTree(temp);
        return copied;
    }
    FileResult placed = renameNoReplace(temp, to);
    if (!placed) {
        removeTree(temp);
        return placed;
    }
    return FileResult::ok();
}

namespace {

// True when every folder of the tree at `path`, and the folder holding it, lets us remove entries.
bool removable(const QString& path) {
    // Write and search on the parent let the top entry be unlinked, and each real subfolder also
    // needs read to be listed. Links to folders are not followed, since removing a link only
    // touches its holder; plain files need no check of their own.
    if (::access(native(parentOf(path)).constData(), W_OK | X_OK) != 0) return false;
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return true;
    if (::access(native(path).constData(), W_OK | X_OK | R_OK) != 0) return false;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink() && !removable(entry.filePath())) return false;
    }
    return true;
}

} // namespace

// Moves without replacing: a beforeMove message fails first, a missing source gives ENOENT and an
// existing target EEXIST. On one volume it renames; a rename that answers EXDEV falls through to
// copying, and any other rename result is final.
FileResult SafeMover::move(const QString& from, const QString& to) const {
    if (faults_.beforeMove) {
        if (const auto message = faults_.beforeMove(from, to)) return FileResult::fail(*message, EIO);
    }
    if (!folderMovesLexists(from)) return FileResult::fail(ENOENT);
    if (folderMovesLexists(to)) return FileResult::fail(EEXIST);
    if (!crossVolume(from, parentOf(to))) {
        const FileResult renamed = renameNoReplace(from, to);
        if (renamed || renamed.code != EXDEV) return renamed;
    }
    // Across volumes: the source must be removable afterwards, or the move would leave two copies.
    if (!removable(from)) return FileResult::fail(EACCES);
    const FileResult copied = copyNoReplace(from, to);
    if (!copied) return copied;
    // Measured before removal, since afterwards the source may be gone.
    const bool folder = Files::isDirectory(from) && !QFileInfo(from).isSymLink();
    if (!removeTree(from) && !folder) {
        // A file that could not be removed is still whole: the copy goes, and the move fails.
        removeTree(to);
        return FileResult::fail(EACCES);
    }
    // A folder that could only be removed in part leaves some of its files behind; the copy is whole
    // and stays the game's (or application's) place.
    return FileResult::ok();
}

// Makes `folder` and every missing folder between it and `root`, only below an existing root: a
// missing root gives ENOENT, a folder outside it EINVAL. Each step accepts a folder already there
// and fails with ENOTDIR where something else stands; root /a with folder /a/b/c makes /a/b, then
// /a/b/c.
FileResult makeFolderUnder(const QString& root, const QString& folder) {
    const QString r = Files::standardized(root);
    if (!Files::isDirectory(r)) return FileResult::fail(ENOENT);
    const QString f = Files::standardized(folder);
    if (f != r && !Files::isInside(f, r)) return FileResult::fail(EINVAL);
    if (Files::isDirectory(f)) return FileResult::ok();
    QString current = r;
    // r.size() + 1 skips the root and its slash, which works because f was checked to lie inside
    // r.
    for (const QString& part : f.mid(r.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        if (::mkdir(native(current).constData(), 0755) != 0 && errno != EEXIST) return FileResult::fail(errno);
        if (!Files::isDirectory(current)) return FileResult::fail(ENOTDIR);
    }
    return FileResult::ok();
}

// Removes a file, link or folder tree, removing links rather than following them. A path already
// absent counts as removed; otherwise the result is false when any entry or the folder itself
// stays.
bool removeTree(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        bool ok = true;
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The call comes before `&& ok`, so every sibling is still tried after a failure.
        for (const QString& n : names) ok = removeTree(path + QLatin1Char('/') + n) && ok;
        return ::rmdir(native(path).constData()) == 0 && ok;
    }
    return ::unlink(native(path).constData()) == 0;
}

namespace {

// Compares two files in 256 KiB chunks up to `size`, then checks both are at their end. O_NOFOLLOW
// fails the open when either path is a symbolic link, and O_NONBLOCK keeps opening a FIFO from
// waiting for a writer.
bool sameFileContent(const QByteArray& a, const QByteArray& b, off_t size) {
    const int fa = ::open(a.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fa < 0) return false;
    const int fb = ::open(b.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    constexpr size_t kChunk = 256 * 1024;
    std::vector<char> ba(kChunk), bb(kChunk);
    bool same = true;
    off_t left = size;
    auto readAll = [](int fd, char* into, size_t bytes) {
        size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::read(fd, into + got, bytes - got);
            if (n < 0 && errno == EINTR) continue;
            // An early end (zero bytes) or a read error makes the chunk count as unequal.
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    };
    while (same && left > 0) {
        const size_t bytes = size_t(std::min<off_t>(left, off_t(kChunk)));
        same = readAll(fa, ba.data(), bytes) && readAll(fb, bb.data(), bytes) &&
               std::memcmp(ba.data(), bb.data(), bytes) == 0;
        left -= off_t(bytes);
    }
    // Nothing more in either (a file that grew meanwhile is not the same).
    char extra;
    if (same) same = ::read(fa, &extra, 1) == 0 && ::read(fb, &extra, 1) == 0;
    ::close(fa);
    ::close(fb);
    return same;
}

// readlink adds no terminator; a result that fills the whole buffer may be cut short, so it counts
// as unreadable.
std::optional<QByteArray> linkTarget(const QByteArray& path) {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
    if (n < 0 || n >= target.size()) return std::nullopt;
    target.truncate(n);
    return target;
}

} // namespace

// True when everything at `part` has an equal copy at the same relative place under `whole`: same
// kind, same bytes for files, same target text for links, and the same check for each folder
// entry. `whole` may hold extra entries, since only those of `part` are checked; devices and other
// kinds are false.
bool heldWhollyIn(const QString& part, const QString& whole) {
    const QByteArray p = native(part), w = native(whole);
    struct stat sp {
    }, sw{};
    if (::lstat(p.constData(), &sp) != 0 || ::lstat(w.constData(), &sw) != 0) return false;
    if ((sp.st_mode & S_IFMT) != (sw.st_mode & S_IFMT)) return false;
    if (sp.st_dev == sw.st_dev && sp.st_ino == sw.st_ino) return false; // one thing, not two copies
    if (S_ISREG(sp.st_mode)) return sp.st_size == sw.st_size && sameFileContent(p, w, sp.st_size);
    if (S_ISLNK(sp.st_mode)) {
        const auto a = linkTarget(p), b = linkTarget(w);
        return a && b && *a == *b;
    }
    if (!S_ISDIR(sp.st_mode)) return false;
    DIR* dir = ::opendir(p.constData());
    if (!dir) return false;
    QStringList names;
    while (dirent* entry = ::readdir(dir)) {
        const QByteArray n(entry->d_name);
        if (n == "." || n == "..") continue;
        names.append(QFile::decodeName(n));
    }
    ::closedir(dir);
    for (const QString& n : std::as_const(names))
        if (!heldWhollyIn(part + QLatin1Char('/') + n, whole + QLatin1Char('/') + n)) return false;
    return true;
}

// =====================================================================================================
// One item
// =====================================================================================================

namespace {

// Makes a new, empty folder at the first free numbered form of `wanted`; returns its path.
std::optional<QString> makeFreshFolder(const QString& wanted, FileResult* error) {
    // mkdir is the claim: it fails with EEXIST on any existing name, so the loop tries "Name",
    // "Name 2", and so on, and the folder it makes is new and empty. Any other error goes into
    // *error.
    const QString folder = parentOf(wanted);
    const QString name = nameOf(wanted);
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + numberedName(name, n);
        if (::mkdir(native(candidate).constData(), 0755) == 0) return candidate;
        if (errno != EEXIST) {
            *error = FileResult::fail(errno);
            return std::nullopt;
        }
    }
}

// The first n at which every name of `names`, numbered together, is free in `folder` (and not among
// the `reserved` paths). The first name is numbered; the others are "<first numbered><their suffix>"
// when they begin with the first name.
int freeGroupNumber(const QString& folder, const QStringList& names, const QSet<QString>* reserved) {
    // Starts at 1, the unnumbered names. With "Game" and "Game.sav" taken, n = 2 checks "Game 2"
    // and "Game 2.sav"; a name not starting with the first, such as "Other.bin", is numbered
    // alone, as "Other 2.bin".
    for (int n = 1;; ++n) {
        bool free = true;
        for (qsizetype i = 0; i < names.size() && free; ++i) {
            QString candidate;
            if (i == 0)
                candidate = numberedName(names[0], n);
            else if (names[i].startsWith(names[0]))
                candidate = numberedName(names[0], n) + names[i].mid(names[0].size());
            else
                candidate = numberedName(names[i], n);
            const QString path = folder + QLatin1Char('/') + candidate;
            free = !(reserved && reserved->contains(path)) && !folderMovesLexists(path);
        }
        if (free) return n;
    }
}

// Must name exactly as freeGroupNumber does, since the number found free there is applied here.
QString groupName(const QStringList& names, qsizetype i, int n) {
    if (i == 0) return numberedName(names[0], n);
    if (names[i].startsWith(names[0])) return numberedName(names[0], n) + names[i].mid(names[0].size());
    return numberedName(names[i], n);
}

// Removes the folders made for an item (when empty), last made first.
void removeMadeFolders(const QStringList& madeFolders) {
    // rmdir removes only empty folders, so one that still holds something stays; going last-made
    // first lets a parent empty out once its children are gone.
    for (qsizetype i = madeFolders.size() - 1; i >= 0; --i) ::rmdir(native(madeFolders[i]).constData());
}

} // namespace

// Chooses every target of an item without moving anything. It makes the planned folder under
// `root`, names the targets, adds them to `reserved` so later items of the same batch avoid them,
// and adjusts newPath to follow a renamed first source. An error sets prepared.error and leaves
// planned empty.
PreparedMove prepareItemMove(const FolderPlanItem& item, const QString& root, QSet<QString>* reserved) {
    PreparedMove prepared;
    if (item.sources.isEmpty()) {
        prepared.error = FileResult::fail(ENOENT).error;
        return prepared;
    }
    // A container's own folder is made fresh below, possibly numbered, so only its parent is made
    // here.
    const QString plannedDir = item.container ? parentOf(item.destDir) : item.destDir;
    if (const FileResult made = makeFolderUnder(root, plannedDir); !made) {
        prepared.error = made.error;
        return prepared;
    }

    prepared.destDir = item.destDir;
    QList<QString> targets;
    if (item.container) {
        // The fresh folder is made now, so its name is taken from here on.
        FileResult error;
        const std::optional<QString> fresh = makeFreshFolder(item.destDir, &error);
        if (!fresh) {
            prepared.error = error.error;
            return prepared;
        }
        prepared.destDir = *fresh;
        prepared.madeFolders.append(prepared.destDir);
        // Companions keep their place relative to the list file, so the list keeps pointing at them.
        const QString base = parentOf(Files::standardized(item.sources.first()));
        for (const QString& source : item.sources) {
            const QString s = Files::standardized(source);
            targets.append(Files::isInside(s, base) ? prepared.destDir + s.mid(base.size())
                                                    : prepared.destDir + QLatin1Char('/') + nameOf(s));
        }
    } else if (item.sources.size() > 1) {
        QStringList names;
        for (const QString& source : item.sources) names.append(nameOf(Files::standardized(source)));
        // One number for the whole group keeps the names paired: "Game" and "Game.sav" become
        // "Game 2" and "Game 2.sav" together.
        const int n = freeGroupNumber(prepared.destDir, names, reserved);
        for (qsizetype i = 0; i < names.size(); ++i)
            targets.append(prepared.destDir + QLatin1Char('/') + groupName(names, i, n));
    } else {
        // One file or bundle: the first free name.
        targets.append(freeDestination(
            prepared.destDir + QLatin1Char('/') + nameOf(Files::standardized(item.sources.first())), reserved));
    }
    if (reserved)
        for (const QString& target : std::as_const(targets)) reserved->insert(target);

    // The new path follows a first source that received another name.
    const QString expected = item.destDir + QLatin1Char('/') + nameOf(Files::standardized(item.sources.first()));
    const QString firstTarget = targets.first();
    prepared.newPath = item.newPath;
    // Example: destDir /out, first source Game.iso, newPath /out/Game.iso; when the target became
    // /out/Game 2.iso, newPath becomes that. A newPath below the first source keeps its tail, a
    // container's newPath under the planned folder moves into the fresh folder, and any other
    // newPath is kept.
    if (firstTarget != expected) {
        if (item.newPath == expected)
            prepared.newPath = firstTarget;
        else if (item.newPath.startsWith(expected + QLatin1Char('/')))
            prepared.newPath = firstTarget + item.newPath.mid(expected.size());
        else if (item.container && item.newPath.startsWith(item.destDir + QLatin1Char('/')))
            prepared.newPath = prepared.destDir + item.newPath.mid(item.destDir.size());
    }

    // Each planned entry is a [source, target] pair in source order; targets[i] lines up with
    // sources[i] in all three naming cases.
    for (qsizetype i = 0; i < item.sources.size(); ++i)
        prepared.planned.append(QStringList{Files::standardized(item.sources[i]), targets[i]});
    return prepared;
}

void abandonPreparedMove(const PreparedMove& prepared) { removeMadeFolders(prepared.madeFolders); }

// Moves the planned pairs in order, checking for cancellation before each. On cancel or a failed
// move, every pair moved so far is moved back, last first, the folders made for the item are
// removed when empty, and the error is returned with pairs empty; on success pairs lists every
// move made.
ItemMoveResult carryOutMove(const PreparedMove& prepared, const SafeMover& mover, const std::atomic<bool>* cancel) {
    ItemMoveResult result;
    result.newPath = prepared.newPath;
    if (prepared.error) {
        result.error = prepared.error;
        return result;
    }
    // A copy, so folders made here for companion subfolders join the prepared ones in a rollback.
    QStringList madeFolders = prepared.madeFolders;
    auto rollBack = [&] {
        for (qsizetype i = result.pairs.size() - 1; i >= 0; --i) mover.move(result.pairs[i][1], result.pairs[i][0]);
        result.pairs.clear();
        removeMadeFolders(madeFolders);
    };

    for (const QStringList& pair : prepared.planned) {
        const QString& source = pair[0];
        const QString& target = pair[1];
        if (cancel && cancel->load()) {
            rollBack();
            result.error = FileResult::fail(ECANCELED).error;
            return result;
        }
        const QString holder = parentOf(target);
        if (!Files::isDirectory(holder)) {
            // Missing subfolders are made one level at a time from destDir, and only those this
            // call created are recorded for removal.
            QString current = prepared.destDir;
            for (const QString& part :
                 holder.mid(prepared.destDir.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                current += QLatin1Char('/') + part;
                if (::mkdir(native(current).constData(), 0755) == 0) madeFolders.append(current);
            }
        }
        const FileResult moved = mover.move(source, target);
        if (!moved) {
            rollBack();
            result.error = moved.error;
            return result;
        }
        result.pairs.append(pair);
    }
    return result;
}

// =====================================================================================================
// The journal
// =====================================================================================================

QByteArray encodeJournal(const QList<FolderMove>& records) {
    // Written straight as text: a batch of placements records thousands of items at once.
    qsizetype capacity = 2;
    // Estimates the output length to size the writer: 160 per record for keys, identifiers and
    // punctuation, plus each path's length and 4 for its quotes and separator.
    for (const FolderMove& record : records) {
        capacity += 160 + record.oldPath.size() + record.newPath.value_or(QString()).size();
        for (const QStringList& pair : record.moves)
            for (const QString& path : pair) capacity += path.size() + 4;
    }
    JsonWriter out(capacity);
    out.raw('[');
    bool firstRecord = true;
    for (const FolderMove& record : records) {
        if (!firstRecord) out.raw(',');
        firstRecord = false;
        out.raw('{');
        // oldPath and moves are always written; the other members only when present, so an absent
        // one is omitted rather than written as null.
        bool first = true;
        if (record.gameID) {
            out.key("gameID", first);
            out.uuid(*record.gameID);
        }
        if (record.emulatorID) {
            out.key("emulatorID", first);
            out.string(*record.emulatorID);
        }
        out.key("oldPath", first);
        out.string(record.oldPath);
        out.key("moves", first);
        out.raw('[');
        for (qsizetype p = 0; p < record.moves.size(); ++p) {
            if (p > 0) out.raw(',');
            out.raw('[');
            for (qsizetype i = 0; i < record.moves[p].size(); ++i) {
                if (i > 0) out.raw(',');
                out.string(record.moves[p][i]);
            }
            out.raw(']');
        }
        out.raw(']');
        if (record.installation) {
            out.key("installation", first);
            out.string(*record.installation);
        }
        if (record.state) {
            out.key("state", first);
            out.string(*record.state);
        }
        if (record.newPath) {
            out.key("newPath", first);
            out.string(*record.newPath);
        }
        out.raw('}');
    }
    out.raw(']');
    return out.take();
}

// Any malformed record fails the whole journal with nullopt: a non-array document, a non-object
// entry, a missing or non-string oldPath, non-array moves or pairs, or a non-string path. Optional
// members may be absent or null; present, they must be strings, and gameID a valid UUID. Unknown
// members are ignored.
std::optional<QList<FolderMove>> decodeJournal(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<FolderMove> records;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        const QJsonValue oldPath = object.value(QStringLiteral("oldPath"));
        const QJsonValue moves = object.value(QStringLiteral("moves"));
        if (!oldPath.isString() || !moves.isArray()) return std::nullopt;
        FolderMove record;
        record.oldPath = oldPath.toString();
        for (const QJsonValue& pair : moves.toArray()) {
            if (!pair.isArray()) return std::nullopt;
            QStringList paths;
            for (const QJsonValue& p : pair.toArray()) {
                if (!p.isString()) return std::nullopt;
                paths.append(p.toString());
            }
            record.moves.append(paths);
        }
        const QJsonValue gameID = object.value(QStringLiteral("gameID"));
        if (!gameID.isUndefined() && !gameID.isNull()) {
            // Parsed before the type check: a non-string reads as an empty string and gives a null
            // id, so it is rejected either way.
            const QUuid id = QUuid::fromString(gameID.toString());
            if (!gameID.isString() || id.isNull()) return std::nullopt;
            record.gameID = id;
        }
        const QJsonValue emulatorID = object.value(QStringLiteral("emulatorID"));
        if (!emulatorID.isUndefined() && !emulatorID.isNull()) {
            if (!emulatorID.isString()) return std::nullopt;
            record.emulatorID = emulatorID.toString();
        }
        const QJsonValue installation = object.value(QStringLiteral("installation"));
        if (!installation.isUndefined() && !installation.isNull()) {
            if (!installation.isString()) return std::nullopt;
            record.installation = installation.toString();
        }
        for (const auto& [key, field] : {std::pair{QStringLiteral("state"), &record.state},
                                         std::pair{QStringLiteral("newPath"), &record.newPath}}) {
            const QJsonValue value = object.value(key);
            if (value.isUndefined() || value.isNull()) continue;
            if (!value.isString()) return std::nullopt;
            *field = value.toString();
        }
        records.append(record);
    }
    return records;
}

namespace {

// Three outcomes: a missing file keeps the status JournalRead starts with, a file that cannot be
// opened or decoded is unreadable, and a decoded one is read with its records.
JournalRead readRecords(const QString& path) {
    JournalRead read;
    if (!folderMovesLexists(path)) return read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.status = JournalRead::Status::unreadable;
        return read;
    }
    const std::optional<QList<FolderMove>> records = decodeJournal(file.readAll());
    if (!records) {
        read.status = JournalRead::Status::unreadable;
        return read;
    }
    read.status = JournalRead::Status::read;
    read.records = *records;
    return read;
}

} // namespace

JournalRead readJournal(const QString& root) { return readRecords(root + QLatin1Char('/') + journalFileName); }

bool writeJournal(const QString& root, const QList<FolderMove>& records) {
    return Files::atomicWrite(root + QLatin1Char('/') + journalFileName, encodeJournal(records));
}

JournalRead readPlacing(const QString& root) { return readRecords(root + QLatin1Char('/') + placingFileName); }

bool writePlacing(const QString& root, const QList<FolderMove>& records) {
    const QString path = root + QLatin1Char('/') + placingFileName;
    // An empty list removes the file rather than writing "[]", so no records and no file are the
    // same state; a file already gone counts as success.
    if (records.isEmpty()) return removeTree(path);
    return Files::atomicWrite(path, encodeJournal(records));
}

// An identifier kept in user defaults, made on first use as an uppercase UUID without braces; a
// stored empty string is replaced as if absent.
QString installationTag() {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("installationID");
    if (const auto stored = defaults.string(key); stored && !stored->isEmpty()) return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.set(key, made);
    return made;
}

// =====================================================================================================
// Paths
// =====================================================================================================

QString comparablePath(const QString& path) {
    // NFC makes composed and decomposed accents compare equal, such as "é" as one code point or as
    // e plus a combining accent.
    return Files::standardized(path).normalized(QString::NormalizationForm_C);
}

// True only strictly inside: the folder is not inside itself, and the trailing slash keeps /games
// from matching /games2. An empty folder holds nothing.
bool pathInside(const QString& path, const QString& folder) {
    const QString f = comparablePath(folder);
    if (f.isEmpty()) return false;
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
    return comparablePath(path).startsWith(prefix);
}

// Swaps the oldFolder prefix for newFolder: with /old to /new, /old/a.iso gives /new/a.iso, /old
// gives /new, and /older/a.iso is unchanged. Matching is done in NFC and a rewritten tail comes
// from the normalized path; an unmatched path returns untouched.
QString rewriteFolderPath(const QString& path, const QString& oldFolder, const QString& newFolder) {
    const QString p = path.normalized(QString::NormalizationForm_C);
    const QString o = oldFolder.normalized(QString::NormalizationForm_C);
    if (o.isEmpty()) return path;
    if (p == o) return newFolder;
    if (p.startsWith(o + QLatin1Char('/'))) return newFolder + p.mid(o.size());
    return path;
}

} // namespace quelm
