/*
 * Replaces the running copy of the program with an unpacked update bundle and prepares the new
 * version's start. runningCopyOf sorts the copy into an AppImage file, a bundle-shaped folder or a
 * fixed copy. ReplacingUpdateInstaller::install checks that the bundle holds a program this system
 * can start and stages it under a hidden ".quelm-new" name beside the copy. It then swaps it in,
 * keeps the old copy under ".quelm-old", syncs to disk, writes a JSON record and hands a
 * RelaunchPlan to the relaunch callback. scheduleRelaunch and takeScheduledRelaunch hold one plan
 * under a mutex until execRelaunch runs it, and finishInstalledUpdate uses the record at the next
 * start to dispose of the kept copy.
 */
#include "platform/SelfInstall.h"

#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelm {

namespace {

// Paths go to the POSIX calls in the file system's 8-bit encoding, not as UTF-16.
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Reads errno, so it must run right after the failing call; install captures it before any
// rollback rename can overwrite it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Whether the user may rename entries in `folder` and change `path` itself.
bool userMayReplace(const QString& path) {
    // access() tests write permission on both the containing folder (needed to rename entries in
    // it) and the entry itself; if either is missing, the copy counts as fixed.
    const QFileInfo info(path);
    return ::access(encoded(info.absolutePath()).constData(), W_OK) == 0 &&
           ::access(encoded(info.absoluteFilePath()).constData(), W_OK) == 0;
}

// An ELF program or a script: something this system can start.
bool isProgramForThisSystem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Reads at most 4 bytes: a shorter file can't match the ELF header, while "#!" needs only two.
    const QByteArray head = file.read(4);
    return head == QByteArray("\x7f"
                              "ELF",
                              4) ||
           head.startsWith("#!");
}

bool syncPath(const QString& path) {
    // A read-only descriptor is enough for fsync and also opens folders, which is how the renames
    // in a folder are flushed at the end of install.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeEntry(const QString& path) {
    const QFileInfo info(path);
    // A symbolic link to a folder is removed as a link; its target's contents are left untouched.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// A copy of a folder with its links and permissions (for a new version on another file system).
bool copyTree(const QString& from, const QString& to) {
    // The target folder gets the source's permissions before its contents are copied.
    if (!QDir().mkpath(to)) return false;
    QFile::setPermissions(to, QFileInfo(from).permissions());
    // Hidden and system entries are included so the bundle is copied whole; "." and ".." are
    // skipped so the recursion can't loop.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + info.fileName();
        // Links are recreated pointing at their target rather than followed, so a link inside the
        // bundle stays a link.
        if (info.isSymLink()) {
            if (!QFile::link(info.symLinkTarget(), target)) return false;
        } else if (info.isDir()) {
            if (!copyTree(source, target)) return false;
        } else {
            // QFile::copy refuses an existing target; install removes the staged name first, so
            // each target here is new.
            if (!QFile::copy(source, target)) return false;
            QFile::setPermissions(target, info.permissions());
        }
    }
    return true;
}

// A RelaunchPlan holds std::string so execRelaunch can use c_str() without building anything after
// the event loop.
std::string plain(const QString& path) { return encoded(path).toStdString(); }

// Function-local statics are created on first use, so the plan and its lock need no setup before
// scheduleRelaunch.
QMutex& relaunchMutex() {
    static QMutex mutex;
    return mutex;
}
std::optional<RelaunchPlan>& scheduled() {
    static std::optional<RelaunchPlan> plan;
    return plan;
}

} // namespace

RunningCopy runningCopyOf(const QString& program, const QString& appImage) {
    // A set, existing $APPIMAGE file wins over the program's own path, since the program runs from
    // inside that image.
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile()) {
        const QString path = QFileInfo(appImage).absoluteFilePath();
        return {userMayReplace(path) ? RunningCopy::Kind::appImage : RunningCopy::Kind::fixed, path};
    }
    const QFileInfo info(program);
    const QDir macOS = info.absoluteDir();
    QDir contents = macOS;
    // Bundle layout check, e.g. program /home/u/Quelm.app/Contents/MacOS/quelm with
    // Contents/Info.plist present gives the folder /home/u/Quelm.app.
    if (macOS.dirName() == QLatin1String("MacOS") && contents.cdUp() &&
        contents.dirName() == QLatin1String("Contents") &&
        QFileInfo(contents.filePath(QStringLiteral("Info.plist"))).isFile()) {
        QDir bundle = contents;
        bundle.cdUp();
        const QString path = bundle.absolutePath();
        return {userMayReplace(path) ? RunningCopy::Kind::folder : RunningCopy::Kind::fixed, path};
    }
    // Any other program, writable or not, is fixed.
    return {RunningCopy::Kind::fixed, info.absoluteFilePath()};
}

RunningCopy runningCopy() {
    return runningCopyOf(QCoreApplication::applicationFilePath(), qEnvironmentVariable("APPIMAGE"));
}

std::optional<QString> whyNotReplaceable(const RunningCopy& copy) {
    if (copy.kind != RunningCopy::Kind::fixed) return std::nullopt;
    return QStringLiteral("This copy of Quelm can't replace itself: update it the way you installed it (with your "
                          "package manager, for a system package).");
}

QString installRecordPath(const QString& recordFolder) {
    return recordFolder + QStringLiteral("/installed-update.json");
}

ReplacingUpdateInstaller::ReplacingUpdateInstaller(RunningCopy copy, QString recordFolder, Relaunch relaunch)
    : copy_(std::move(copy)),
      recordFolder_(std::move(recordFolder)),
      relaunch_(std::move(relaunch)) {}

std::optional<QString> ReplacingUpdateInstaller::install(const QString& bundlePath) {
    // Refuses at once for a fixed copy, before anything of the bundle is read.
    if (const std::optional<QString> why = whyNotReplaceable(copy_)) return why;
    const auto info = Plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
    // The name comes from the bundle's Info.plist; one with a slash or a leading dot is refused so
    // the program path stays a plain entry inside Contents/MacOS.
    const QString executable = info && info->typeId() == QMetaType::QVariantMap
                                   ? info->toMap().value(QStringLiteral("CFBundleExecutable")).toString()
                                   : QString();
    const QString newProgram = bundlePath + QStringLiteral("/Contents/MacOS/") + executable;
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable.startsWith(QLatin1Char('.')) ||
        !QFileInfo(newProgram).isFile() || !isProgramForThisSystem(newProgram))
        return QStringLiteral("The update holds no program for this system: it was not installed.");

    const QFileInfo target(copy_.path);
    const QString folder = target.absolutePath();
    // E.g. /home/u/Apps/Quelm.AppImage stages as /home/u/Apps/.Quelm.AppImage.quelm-new and keeps
    // the old one as .Quelm.AppImage.quelm-old in the same folder, so the renames stay on one file
    // system.
    const QString staged = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".quelm-new");
    const QString kept = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".quelm-old");
    // Leftovers of an earlier attempt are removed, because the rename, copy and link below need
    // free names.
    removeEntry(staged);
    removeEntry(kept);
    RelaunchPlan plan;
    plan.installed = plain(copy_.path);
    plan.kept = plain(kept);

    if (copy_.kind == RunningCopy::Kind::folder) {
        plan.folder = true;
        // The new folder beside the old one, then the two exchanged in one step.
        if (::rename(encoded(bundlePath).constData(), encoded(staged).constData()) != 0 &&
            !copyTree(bundlePath, staged)) {
            removeEntry(staged);
            return QStringLiteral("The update couldn't be copied beside Quelm: %1").arg(systemError());
        }
        // The staged folder's entries are flushed before it takes the installed name.
        syncPath(staged);
        // RENAME_EXCHANGE swaps both names in one step, so the staged name then holds the old
        // folder, which is moved to the kept name.
        if (::renameat2(AT_FDCWD, encoded(staged).constData(), AT_FDCWD, encoded(copy_.path).constData(),
                        RENAME_EXCHANGE) == 0) {
            ::rename(encoded(staged).constData(), encoded(kept).constData());
        } else if (::rename(encoded(copy_.path).constData(), encoded(kept).constData()) == 0) {
            // A file system without the exchange: the old folder steps aside, the new one takes its place.
            if (::rename(encoded(staged).constData(), encoded(copy_.path).constData()) != 0) {
                // The reason is taken before the rollback rename, which may change errno.
                const QString why = systemError();
                ::rename(encoded(kept).constData(), encoded(copy_.path).constData());
                removeEntry(staged);
                return QStringLiteral("The update couldn't be put in place: %1").arg(why);
            }
        } else {
            const QString why = systemError();
            removeEntry(staged);
            return QStringLiteral("The update couldn't be put in place: %1").arg(why);
        }
        // For a folder the program lives inside the installed path, under the executable name read
        // from Info.plist.
        plan.program = plain(copy_.path + QStringLiteral("/Contents/MacOS/") + executable);
    } else {
        // The new AppImage beside the old one, on disk, then renamed over it; the old one keeps a second name.
        if (!QFile::copy(newProgram, staged)) {
            removeEntry(staged);
            return QStringLiteral("The update couldn't be copied beside Quelm: %1").arg(systemError());
        }
        // Permissions rwxr-xr-x, so the new file can be executed whatever mode the copy gave it.
        QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        syncPath(staged);
        // A hard link gives the old file a second name, so it stays reachable at the kept name
        // after the rename replaces the installed name.
        const bool keptOld = ::link(encoded(copy_.path).constData(), encoded(kept).constData()) == 0;
        if (::rename(encoded(staged).constData(), encoded(copy_.path).constData()) != 0) {
            const QString why = systemError();
            removeEntry(staged);
            if (keptOld) QFile::remove(kept);
            return QStringLiteral("The update couldn't be put in place: %1").arg(why);
        }
        // Without the link there is no kept copy, so the plan holds no fallback and execRelaunch
        // only tries the new version.
        if (!keptOld) plan.kept.clear();
        plan.program = plan.installed;
    }
    // Flushing the folder makes the renames of its entries durable.
    syncPath(folder);

    QDir().mkpath(recordFolder_);
    // QSaveFile writes to a temporary file and replaces the record only on commit; if it can't be
    // opened, the install still counts as done but no record is left.
    QSaveFile record(installRecordPath(recordFolder_));
    if (record.open(QIODevice::WriteOnly)) {
        record.write(QJsonDocument(QJsonObject{{QStringLiteral("installed"), copy_.path},
                                               {QStringLiteral("kept"), QString::fromStdString(plan.kept)}})
                         .toJson());
        record.commit();
    }
    // The relaunch is handed over only after the replacement succeeded; each earlier failure
    // returns a message first.
    if (relaunch_) relaunch_(plan);
    return std::nullopt;
}

void scheduleRelaunch(const RelaunchPlan& plan) {
    // Setting and taking go through the same lock; a second schedule replaces the first plan.
    QMutexLocker lock(&relaunchMutex());
    scheduled() = plan;
}

std::optional<RelaunchPlan> takeScheduledRelaunch() {
    QMutexLocker lock(&relaunchMutex());
    // The plan is taken and cleared in one step, so it can be taken at most once.
    return std::exchange(scheduled(), std::nullopt);
}

void execRelaunch(const RelaunchPlan& plan) {
    // The new program gets only its own path as argv[0]; execv keeps the current environment.
    char* const argv[] = {const_cast<char*>(plan.program.c_str()), nullptr};
    ::execv(plan.program.c_str(), argv);
    // execv returns only on failure; with no kept copy there is nothing to put back.
    if (plan.kept.empty()) return;
    // The new version cannot be started: the kept copy goes back in its place and starts instead.
    if (plan.folder) {
        // A folder is exchanged again, putting the old folder back at the installed name and the
        // new one at the kept name; an AppImage is renamed back over the new file.
        if (::renameat2(AT_FDCWD, plan.kept.c_str(), AT_FDCWD, plan.installed.c_str(), RENAME_EXCHANGE) != 0) return;
    } else if (::rename(plan.kept.c_str(), plan.installed.c_str()) != 0) {
        return;
    }
    ::execv(plan.program.c_str(), argv);
}

void finishInstalledUpdate(const QString& recordFolder, const QString& runningPath) {
    const QString path = installRecordPath(recordFolder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString installed = record.value(QStringLiteral("installed")).toString();
    // The record applies only when this process runs the copy it names; another copy sharing the
    // record folder leaves it in place.
    if (installed.isEmpty() || QFileInfo(installed).absoluteFilePath() != QFileInfo(runningPath).absoluteFilePath())
        return;
    const QString kept = record.value(QStringLiteral("kept")).toString();
    // Only the hidden name beside the installed copy is ever removed.
    const QFileInfo keptInfo(kept);
    // The kept entry is disposed of only if it is exactly ".<installed name>.quelm-old" in the
    // installed copy's folder, whatever the record holds; a dangling link still counts as present.
    if (!kept.isEmpty() && keptInfo.absolutePath() == QFileInfo(installed).absolutePath() &&
        keptInfo.fileName() == QStringLiteral(".") + QFileInfo(installed).fileName() + QStringLiteral(".quelm-old") &&
        (keptInfo.exists() || keptInfo.isSymLink())) {
        // In the Trash under the installed name, not the hidden one it was kept under.
        if (!Trash::moveToTrash(kept, nullptr, QFileInfo(installed).fileName())) removeEntry(kept);
    }
    // The record is removed even when the kept entry was missing or refused.
    QFile::remove(path);
}

} // namespace quelm
