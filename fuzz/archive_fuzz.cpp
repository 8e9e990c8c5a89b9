// Feeds one input to the archive unpacker as a downloaded archive (an emulator build, the patch
// repository, a nested archive), unpacking it into a scratch folder with limits. Whatever it holds,
// nothing appears beside the folder, no link in it leads outside it (now or once the links it passes
// through are followed), and no file keeps a set-id bit or a mode that lets anyone write it.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_archive
//   ./build-fuzz/fuzz/fuzz_archive -max_total_time=300 fuzz/corpus/archive

#include "platform/Archive.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelm;

namespace {

void fail(const char* what, const QString& path) {
    std::fprintf(stderr, "property broken: %s: %s\n", what, QFile::encodeName(path).constData());
    std::abort();
}

bool inside(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// Where a link leads, read as text from its own folder: outside when it climbs above the root.
bool climbsOut(const QString& link, const QString& target, const QString& root) {
    if (target.startsWith(QLatin1Char('/'))) return !inside(QDir::cleanPath(target), root);
    QStringList at = QFileInfo(link).absolutePath().mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (at.isEmpty()) return true;
            at.removeLast();
        } else {
            at << part;
        }
    }
    return false;
}

// Lets the owner into every folder again (an archive may have stored a folder no one may enter), then
// removes the whole tree.
void clear(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(QFile::encodeName(path).constData(), 0700);
        for (const QString& name :
             QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
            clear(path + u'/' + name);
        ::rmdir(QFile::encodeName(path).constData());
    } else {
        ::unlink(QFile::encodeName(path).constData());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir scratch;
    if (!scratch.isValid()) std::abort();
    const QString base = QFileInfo(scratch.path()).canonicalFilePath();
    const QString run = base + QStringLiteral("/run");
    const QString archive = base + QStringLiteral("/download");
    const QString folder = run + QStringLiteral("/unpacked");
    clear(run);
    if (!QDir().mkpath(run)) std::abort();
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();

    UnpackLimits limits;
    limits.maxTotalBytes = 8 * 1024 * 1024;
    limits.maxEntries = 256;
    (void)unpackArchive(archive, folder, limits);

    // Nothing beside the folder.
    const QStringList beside =
        QDir(run).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    if (beside.size() > 1 || (beside.size() == 1 && beside.first() != QLatin1String("unpacked")))
        fail("something was written beside the folder", run + u'/' + beside.value(0));

    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX + 1];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, PATH_MAX);
            if (length < 0) continue;
            target[length] = 0;
            if (climbsOut(path, QFile::decodeName(target), folder)) fail("a link climbs out of the folder", path);
            char resolved[PATH_MAX];
            if (::realpath(QFile::encodeName(path).constData(), resolved) &&
                !inside(QFile::decodeName(resolved), folder))
                fail("a link leads outside the folder", path);
            continue;
        }
        if (st.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) fail("a file kept a set-id or sticky bit", path);
        if (st.st_mode & S_IWOTH) fail("a file anyone may write", path);
    }
    clear(run);
    return 0;
}
