/*
 * Matches file names and walks a folder tree breadth first with opendir, readdir and lstat.
 * shared() returns a test's replacement when one is installed, else one never-destroyed walk with
 * the default limits. Folders are queued as encoded bytes, and each folder's names are sorted
 * before they are checked.
 */
#include "platform/FileNameSearch.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace quelm {

bool FileNameQuery::matches(const QString& fileName) const {
    switch (kind) {
    case Kind::exactName: return fileName == name;
    case Kind::titleAndExtension: {
        const QString tail = QLatin1Char('.') + extension;
        // The length check keeps the title and the extension from overlapping: "a.b" with title
        // "a.b" and extension "b" fails, since 3 < 3 + 2.
        return fileName.size() >= name.size() + tail.size() && fileName.startsWith(name, Qt::CaseInsensitive) &&
               fileName.endsWith(tail, Qt::CaseInsensitive);
    }
    }
    return false;
}

FileNameSearch::~FileNameSearch() = default;

FileNameSearch& FileNameSearch::shared() {
    if (FileNameSearch* s = replacement.get()) return *s;
    static FolderWalkSearch* real = new FolderWalkSearch();
    return *real;
}

QStringList FolderWalkSearch::search(const QString& root, const FileNameQuery& query) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds_));
    QStringList found;
    // An empty title would match every file with the extension, so the search returns nothing
    // instead.
    if (query.name.isEmpty()) return found;
    std::deque<QByteArray> folders{QFile::encodeName(root)};
    qint64 seen = 0;
    while (!folders.empty()) {
        const QByteArray folder = std::move(folders.front());
        folders.pop_front();
        DIR* dir = ::opendir(folder.constData());
        if (!dir) continue;
        std::vector<QByteArray> names;
        while (dirent* e = ::readdir(dir)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            names.emplace_back(n);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const QByteArray& rawName : names) {
            // Entries are counted across all folders, hidden and skipped ones included, and the
            // clock is read for each. Reaching either limit returns what was found so far.
            if (++seen > maxEntries_ || Clock::now() > deadline) return found;
            const QByteArray path = folder.endsWith('/') ? folder + rawName : folder + '/' + rawName;
            struct stat st {};
            // lstat describes a link as a link, so a symbolic link is neither S_ISDIR nor S_ISREG:
            // it is never matched and never entered.
            if (::lstat(path.constData(), &st) != 0) continue;
            const QString name = QFile::decodeName(rawName);
            const bool isFolder = S_ISDIR(st.st_mode);
            // A matching folder is listed but not entered, so nothing below it is searched.
            if (query.matches(name) && (isFolder || S_ISREG(st.st_mode))) {
                found.append(QFile::decodeName(path));
                continue;
            }
            if (!isFolder) continue;
            // Hidden folders (".Trash", ".cache", ...), caches and bundles are never entered.
            if (rawName.startsWith('.')) continue;
            if (rawName == "Caches" && folder.endsWith("/Library")) continue;
            if (rawName.endsWith(".app")) continue;
            folders.push_back(path);
        }
    }
    return found;
}

} // namespace quelm
