#include "platform/Archive.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelm {

namespace {

// A path inside an archive that would land outside the folder: empty, absolute or with a ".." part.
bool unsafeEntryPath(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) return true;
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return true;
    return false;
}

// The folder part of an entry path ("a/b/c" -> "a/b", "c" -> "").
QString parentOf(QString path) {
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QStringList partsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

QStringList withoutDots(const QStringList& parts) {
    QStringList out;
    for (const QString& part : parts)
        if (part != QLatin1String(".")) out << part;
    return out;
}

QString keyOf(const QString& entryPath) { return withoutDots(partsOf(entryPath)).join(QLatin1Char('/')); }

// The symbolic links of the unpacked tree (paths relative to the folder, without "." parts). A link is
// read as text, which is where the kernel leads only while no folder on its way is itself a link: so no
// link or entry may pass through a link, whichever of the two the archive holds first ("c -> d/.." then
// "d -> ."), and each link is checked again against the whole tree once everything is unpacked. A link
// may end at another link: that one is held to the same rules.
class UnpackedLinks {
public:
    void add(const QString& entryPath, const QString& target) {
        const QString key = keyOf(entryPath);
        everLinks_.insert(key);
        targets_.insert(key, target);
    }

    bool isLink(const QString& entryPath) const { return everLinks_.contains(keyOf(entryPath)); }

    // True when any folder on the way to `entryPath` is a link.
    bool entryPassesThroughLink(const QString& entryPath) const {
        const QStringList parts = withoutDots(partsOf(entryPath));
        QStringList prefix;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            prefix << parts[i];
            if (everLinks_.contains(prefix.join(QLatin1Char('/')))) return true;
        }
        return false;
    }

    // A symbolic link at `entryPath` pointing to `target` is refused when the target is absolute, climbs
    // above the folder from the link's own folder, or passes through a link known so far.
    bool linkIsUnsafe(const QString& entryPath, const QString& target) const {
        if (target.isEmpty() || target.startsWith(QLatin1Char('/'))) return true;
        QStringList at = withoutDots(partsOf(parentOf(entryPath)));
        const QStringList parts = withoutDots(partsOf(target));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts[i] == QLatin1String("..")) {
                if (at.isEmpty()) return true;
                at.removeLast();
                continue;
            }
            at << parts[i];
            // Only the last part may be a link: the kernel goes on from where that link leads.
            if (i + 1 < parts.size() && everLinks_.contains(at.join(QLatin1Char('/')))) return true;
        }
        return false;
    }

    // The links that, in the whole unpacked tree, lead outside or pass through a link.
    QStringList unsafeInTree() const {
        QStringList out;
        for (auto it = targets_.cbegin(); it != targets_.cend(); ++it)
            if (entryPassesThroughLink(it.key()) || linkIsUnsafe(it.key(), it.value())) out << it.key();
        out.sort();
        return out;
    }

private:
    QSet<QString> everLinks_; // every path a link was written at (a later entry there may have replaced it)
    QHash<QString, QString> targets_; // the last link written at each path -> its target
};

// The permission bits an unpacked file keeps: no set-user-id, set-group-id or sticky bit, and nobody
// but the owner and the group may write it.
constexpr int kKeptPermissions = 0775;

} // namespace

std::optional<QString> unpackArchive(const QString& archivePath, const QString& folder, UnpackLimits limits) {
    struct archive* in = archive_read_new();
    struct archive* out = archive_write_disk_new();
    archive_read_support_format_all(in);
    archive_read_support_filter_all(in);
    archive_write_disk_set_options(out, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                            ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    // Entry paths are checked below and then made absolute under the folder, so the library's own
    // refusal of absolute paths cannot be used.
    archive_write_disk_set_standard_lookup(out);
    std::optional<QString> error;
    QByteArray base; // the folder's real path and a slash, once known
    UnpackedLinks links;
    auto finish = [&] {
        archive_read_free(in);
        archive_write_free(out);
        // However the run ended, every link is checked against the whole tree; one that leads outside
        // or through another link is taken away again.
        const QStringList unsafe = links.unsafeInTree();
        for (const QString& path : unsafe) {
            const QByteArray at = base + QFile::encodeName(path);
            struct stat st {};
            if (!links.entryPassesThroughLink(path) && ::lstat(at.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                ::unlink(at.constData());
        }
        if (!unsafe.isEmpty() && !error)
            error = QStringLiteral("the archive holds a link that leaves the folder: %1").arg(unsafe.first());
        return error;
    };
    if (!Files::makeFolder(folder)) {
        error = QStringLiteral("could not create %1").arg(folder);
        return finish();
    }
    if (archive_read_open_filename(in, QFile::encodeName(archivePath).constData(), 65536) != ARCHIVE_OK) {
        error = QString::fromUtf8(archive_error_string(in));
        return finish();
    }
    // Entries are written under the folder's real path: the home folder may itself be reached through
    // a link (/home -> /var/home), which the archive library's own link check would refuse.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty()) {
        error = QStringLiteral("could not resolve %1").arg(folder);
        return finish();
    }
    base = QFile::encodeName(realFolder) + '/';
    struct archive_entry* entry = nullptr;
    qint64 entries = 0;
    qint64 totalBytes = 0;
    auto overLimit = [&](qint64 more) {
        totalBytes += std::max<qint64>(0, more);
        return limits.maxTotalBytes > 0 && totalBytes > limits.maxTotalBytes;
    };
    for (;;) {
        const int r = archive_read_next_header(in, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            error = QString::fromUtf8(archive_error_string(in));
            return finish();
        }
        if (limits.maxEntries > 0 && entries >= limits.maxEntries) {
            error = QStringLiteral("the archive holds more than %1 entries").arg(limits.maxEntries);
            return finish();
        }
        const QString path = QString::fromUtf8(archive_entry_pathname(entry));
        if (unsafeEntryPath(path)) {
            error = QStringLiteral("the archive holds an unsafe path: %1").arg(path);
            return finish();
        }
        if (links.entryPassesThroughLink(path)) {
            error = QStringLiteral("the archive holds a path through a link: %1").arg(path);
            return finish();
        }
        const char* hardlink = archive_entry_hardlink(entry);
        const auto type = hardlink ? AE_IFREG : archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            error = QStringLiteral("the archive holds a special file: %1").arg(path);
            return finish();
        }
        if (type == AE_IFLNK) {
            const char* link = archive_entry_symlink(entry);
            const QString target = link ? QString::fromUtf8(link) : QString();
            if (links.linkIsUnsafe(path, target)) {
                error = QStringLiteral("the archive holds a link that leaves the folder: %1 -> %2").arg(path, target);
                return finish();
            }
            links.add(path, target);
        } else {
            archive_entry_set_perm(entry, archive_entry_perm(entry) & kKeptPermissions);
        }
        archive_entry_set_pathname(entry, (base + QFile::encodeName(path)).constData());
        if (hardlink) {
            const QString target = QString::fromUtf8(hardlink);
            // A hard link to a symbolic link would be a copy of that link at another place, where its
            // target may lead elsewhere.
            if (unsafeEntryPath(target) || links.entryPassesThroughLink(target) || links.isLink(target)) {
                error = QStringLiteral("the archive holds an unsafe link: %1").arg(target);
                return finish();
            }
            archive_entry_set_hardlink(entry, (base + QFile::encodeName(target)).constData());
        }
        if (archive_entry_size_is_set(entry) && overLimit(archive_entry_size(entry))) {
            error = QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
            return finish();
        }
        if (archive_write_header(out, entry) < ARCHIVE_WARN) {
            error = QString::fromUtf8(archive_error_string(out));
            return finish();
        }
        if (type == AE_IFREG) {
            const void* buffer = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            qint64 written = 0;
            const qint64 announced = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
            for (;;) {
                const int d = archive_read_data_block(in, &buffer, &size, &offset);
                if (d == ARCHIVE_EOF) break;
                if (d < ARCHIVE_WARN || archive_write_data_block(out, buffer, size, offset) < ARCHIVE_WARN) {
                    error = QString::fromUtf8(d < ARCHIVE_WARN ? archive_error_string(in) : archive_error_string(out));
                    return finish();
                }
                written += qint64(size);
                // Only what goes beyond the announced size still counts against the limit.
                if (written > announced && overLimit(std::min<qint64>(written - announced, qint64(size)))) {
                    error = QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
                    return finish();
                }
            }
        }
        if (archive_write_finish_entry(out) < ARCHIVE_WARN) {
            error = QString::fromUtf8(archive_error_string(out));
            return finish();
        }
        ++entries;
    }
    if (entries == 0) error = QStringLiteral("the archive is empty");
    return finish();
}

} // namespace quelm
