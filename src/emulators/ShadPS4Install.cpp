/*
 * Finds, downloads and installs the newest Linux shadPS4 build from its GitHub releases.
 * latestRelease fetches the release JSON; parseLatestRelease picks one asset through
 * linuxBuildIndex and keeps it only when its address passes isAcceptedArchiveURL. Installer
 * streams that asset into Downloads/shadPS4 under the support folder, then runs installDownloaded
 * in the background, which checks the SHA-256 when one is given, unpacks archives, picks an
 * AppImage, checks that it is ELF and moves it into place with putInPlace. On success the path,
 * version, size and modification time are stored under one user default, so installedVersion can
 * later tell whether the file is still the one installed. busy_ allows one install at a time, and
 * each started install ends through finish.
 */
#include "emulators/ShadPS4Install.h"

#include "emulators/EmulatorDescriptor.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "emulators/ReleaseAssets.h"
#include "emulators/ReleaseLookup.h"
#include "l10n/Localization.h"
#include "platform/Archive.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/TextFormat.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quelm {

namespace {

// Holds one map with "path", "version", "size" and "modified", written in downloaded and read by
// installedVersion.
const QString kInstalledKey = QStringLiteral("shadps4InstalledVersion");
// 2 << 30 is 2,147,483,648 bytes, checked both against the announced length and against the bytes
// written.
constexpr qint64 kMaxDownload = qint64(2) << 30; // no shadPS4 build comes near this
// Passed as the timeout in seconds for both the release lookup and the download.
constexpr double kTimeout = 60;

// Compares case-sensitively, so callers pass a lower-case name.
bool endsWithAny(const QString& lower, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
        if (lower.endsWith(QLatin1String(s))) return true;
    return false;
}

bool isAppImageName(const QString& name) { return name.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive); }

// Words that name a processor other than this one's.
QStringList otherProcessorWords() {
    // Any "arm…" name or "aarch64" counts as ARM and everything else as x86, and the words for the
    // other family are returned.
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch.startsWith(QLatin1String("arm")) || arch == QLatin1String("aarch64"))
        return {QStringLiteral("x86_64"), QStringLiteral("x64"), QStringLiteral("amd64"), QStringLiteral("x86-64")};
    return {QStringLiteral("aarch64"), QStringLiteral("arm64"), QStringLiteral("armhf"), QStringLiteral("armv7")};
}

// Compares the first four bytes with 0x7f 'E' 'L' 'F'; a file shorter than four bytes or one that
// cannot be opened fails.
bool isElf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f"
                                                                        "ELF",
                                                                        4);
}

// Opened read-only because fsync needs only a descriptor; this also lets it be used on a folder to
// make a rename last.
bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::optional<QString> sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the whole file through the device and gives nothing on a read error rather than a hash
    // of part of it.
    if (!hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// The AppImages under a folder (links are not followed), the ones named like shadPS4's own first.
QStringList appImagesIn(const QString& folder) {
    QStringList preferred, others;
    // Hidden files are included and subfolders searched; symbolic links are not listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (!isAppImageName(name)) continue;
        (name.startsWith(QLatin1String("shadps4"), Qt::CaseInsensitive) ? preferred : others) << path;
    }
    // Sorting makes the choice repeatable: the first "shadps4…" name in sort order wins, else the
    // first other AppImage.
    preferred.sort();
    others.sort();
    return preferred + others;
}

QStringList archivesIn(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // ".tgz" is accepted here for nested archives, although linuxBuildIndex does not pick it
        // as a download.
        if (endsWithAny(it.fileName().toLower(), {".zip", ".tar.gz", ".tar.xz", ".tgz"})) out << path;
    }
    out.sort();
    return out;
}

// A file name for the download taken from its address: letters, digits, ".", "-" and "_" only.
QString downloadName(const QUrl& url) {
    // Every other character becomes "_", e.g. "shadps4 linux.zip" gives "shadps4_linux.zip";
    // leading dots are removed so the file is not hidden, and ".." leaves nothing and falls back
    // to the fixed name.
    QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unsafe, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("shadps4-download") : name;
}

} // namespace

namespace ShadPS4 {

QString releaseAPIBase() { return releaseAPIHost(); }

QUrl latestReleaseURL() { return quelm::latestReleaseURL(QStringLiteral("shadps4-emu/shadPS4")); }

// Every part is checked: https only, host exactly github.com, no user info, the default or 443
// port, and a path under the project's release downloads without "/../" or "/./".
bool isAcceptedArchiveURL(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && url.host() == QLatin1String("github.com") &&
           url.userInfo().isEmpty() && (url.port() == -1 || url.port() == 443) &&
           url.path().startsWith(QLatin1String("/shadps4-emu/shadPS4/releases/download/")) &&
           !url.path().contains(QLatin1String("/../")) && !url.path().contains(QLatin1String("/./"));
}

// A candidate must be an AppImage, or a .zip/.tar.gz/.tar.xz with "linux" in its name, with a
// valid address and no word for another processor. "sdl" adds 2 and "debug" or "symbols" takes 5;
// a later asset wins only with a higher score. Example: "linux-qt.zip" scores 0 and
// "linux-sdl.zip" scores 2, so the SDL one is chosen; the first candidate is taken even with a
// negative score.
std::optional<qsizetype> linuxBuildIndex(const QJsonArray& assets) {
    const QStringList otherProcessors = otherProcessorWords();
    std::optional<qsizetype> best;
    int bestScore = 0;
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const QJsonObject asset = assets.at(i).toObject();
        const QString lower = asset.value(QStringLiteral("name")).toString().toLower();
        const bool appImage = isAppImageName(lower);
        const bool archive =
            endsWithAny(lower, {".zip", ".tar.gz", ".tar.xz"}) && lower.contains(QLatin1String("linux"));
        if (!appImage && !archive) continue;
        if (!QUrl(asset.value(QStringLiteral("browser_download_url")).toString(), QUrl::StrictMode).isValid()) continue;
        if (std::any_of(otherProcessors.begin(), otherProcessors.end(),
                        [&](const QString& w) { return lower.contains(w); }))
            continue;
        int score = 0;
        if (lower.contains(QLatin1String("sdl"))) score += 2;
        if (lower.contains(QLatin1String("debug")) || lower.contains(QLatin1String("symbols"))) score -= 5;
        if (!best || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Gives nothing when the body is not an object, tag_name is not a string, no asset qualifies, the
// address is rejected or the digest is damaged.
std::optional<Release> parseLatestRelease(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject release = doc.object();
    const QJsonValue tag = release.value(QStringLiteral("tag_name"));
    if (!tag.isString()) return std::nullopt;
    QJsonArray assets;
    const QJsonValue assetsValue = release.value(QStringLiteral("assets"));
    // Non-object entries are dropped first, so the index from linuxBuildIndex points into this
    // filtered array.
    if (assetsValue.isArray()) {
        for (const QJsonValue& a : assetsValue.toArray())
            if (a.isObject()) assets.append(a);
    }
    const std::optional<qsizetype> index = linuxBuildIndex(assets);
    if (!index) return std::nullopt;
    const QJsonObject asset = assets.at(*index).toObject();
    Release out;
    out.archiveURL = QUrl(asset.value(QStringLiteral("browser_download_url")).toString(), QUrl::StrictMode);
    if (!isAcceptedArchiveURL(out.archiveURL)) return std::nullopt;
    out.version = versionText(tag.toString());
    const QString digest = asset.value(QStringLiteral("digest")).toString().trimmed();
    // Without a "sha256:" digest, sha256 is not set here and the download is later installed
    // without a checksum.
    if (digest.startsWith(QLatin1String("sha256:"), Qt::CaseInsensitive)) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        // mid(7) skips the seven characters of "sha256:"; the sum is lowered to match sha256Of's
        // lower-case hex.
        const QString sum = digest.mid(7);
        if (!hex.match(sum).hasMatch()) return std::nullopt; // a damaged digest: never install unchecked
        out.sha256 = sum.toLower();
    }
    return out;
}

// The body is capped at 8 MiB; any transport error, like an unparsable body, reaches done as
// nothing.
std::shared_ptr<HttpCall> latestRelease(QObject* context, std::function<void(std::optional<Release>)> done) {
    HttpRequest request;
    request.url = latestReleaseURL();
    request.timeoutSeconds = kTimeout;
    request.deadlineSeconds = 30;
    request.userAgent = "Quelm";
    request.headers = {{"Accept", "application/vnd.github+json"}};
    request.maxBytes = 8 * 1024 * 1024;
    return Http::shared().get(request, context, [done = std::move(done)](const HttpResponse& response) {
        if (response.error) {
            done(std::nullopt);
            return;
        }
        done(parseLatestRelease(response.body));
    });
}

// A path the user chose counts only when it has an AppImage name and is a file; the looked-up path
// only when it is an AppImage install and a file.
std::optional<QString> appPath() {
    if (const std::optional<QString> located = Emulators::userAppPath(EmulatorID::shadps4)) {
        const QFileInfo info(*located);
        if (isAppImageName(info.fileName()) && info.isFile()) return info.absoluteFilePath();
    }
    if (const std::optional<QString> found = Emulators::lookup().appPath(EmulatorID::shadps4)) {
        if (EmulatorInstall::fromPath(*found).kind == InstallKind::appImage && QFileInfo(*found).isFile())
            return QFileInfo(*found).absoluteFilePath();
    }
    return std::nullopt;
}

// When there is no AppImage install, or its folder cannot be written, the file goes to
// "Applications/<fileName>" under the home folder.
QString destination(const QString& fileName) {
    if (const std::optional<QString> installed = appPath()) {
        // An AppImage in a folder this user cannot change (installed for everyone) stays as it is.
        if (QFileInfo(QFileInfo(*installed).absolutePath()).isWritable()) return *installed;
    }
    return Files::underHome(QStringLiteral("Applications/") + fileName);
}

// Size and modification time must match to the byte and millisecond; an empty stored version
// counts as none.
std::optional<QString> installedVersion(const QString& path) {
    const QVariant stored = UserDefaults::standard().object(kInstalledKey);
    if (stored.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap record = stored.toMap();
    const QFileInfo info(path);
    if (!info.isFile() || record.value(QStringLiteral("path")).toString() != info.absoluteFilePath())
        return std::nullopt;
    // A file changed since (replaced by hand) is not the version the program installed.
    if (record.value(QStringLiteral("size")).toLongLong() != info.size() ||
        record.value(QStringLiteral("modified")).toLongLong() != info.lastModified().toMSecsSinceEpoch())
        return std::nullopt;
    const QString version = record.value(QStringLiteral("version")).toString();
    if (version.isEmpty()) return std::nullopt;
    return version;
}

// The new file is copied to a hidden ".<name>.quelm-new" in the destination's own folder, so the
// final rename stays within one file system and replaces the old file in one step. Example:
// "~/Applications/shadPS4.AppImage" is staged as "~/Applications/.shadPS4.AppImage.quelm-new".
// Gives nothing on success, else the message.
std::optional<QString> putInPlace(const QString& appImage, const QString& destination) {
    const QFileInfo target(destination);
    const QString folder = target.absolutePath();
    const auto failed = [](const QString& why) {
        return format(localized(QStringLiteral("shadPS4 couldn't be installed: %@")), why);
    };
    if (!QDir().mkpath(folder)) return failed(folder);
    const QString staged = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".quelm-new");
    const QString kept = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".quelm-old");
    // QFile::copy will not overwrite an existing file, so a staged copy left from an earlier run
    // is removed first.
    QFile::remove(staged);
    QFile copy(appImage);
    if (!copy.copy(staged)) {
        QFile::remove(staged);
        return failed(copy.errorString());
    }
    // Owner read, write and run; group and others read and run.
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (!syncFile(staged)) {
        QFile::remove(staged);
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The installed version keeps a second name until the new one is in place, then goes to the Trash.
    QFile::remove(kept);
    // A hard link keeps the old file reachable after the rename; when linking fails the old file
    // is simply replaced and not trashed.
    const bool keptOld =
        target.exists() && ::link(QFile::encodeName(destination).constData(), QFile::encodeName(kept).constData()) == 0;
    // On failure the destination is untouched, so only the staged copy and the extra link are
    // removed.
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(destination).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staged);
        if (keptOld) QFile::remove(kept);
        return failed(why);
    }
    // Syncs the folder so the rename itself is written; its result does not change the outcome.
    syncFile(folder);
    // In the Trash under the installed name, not the hidden second one.
    if (keptOld && !Trash::moveToTrash(kept, nullptr, target.fileName())) QFile::remove(kept);
    return std::nullopt;
}

Outcome installDownloaded(const QString& download, const QString& name, const std::optional<QString>& sha256,
                          const QString& scratch) {
    if (sha256) {
        const std::optional<QString> sum = sha256Of(download);
        // Both sides are lower-case hex, so the comparison does not depend on how the release
        // wrote the digest.
        if (!sum || *sum != sha256->toLower())
            return {std::nullopt, localized(QStringLiteral(
                                      "The download doesn't match the release's checksum. Nothing was installed."))};
    }
    QString appImage;
    if (isAppImageName(name)) {
        appImage = download;
    } else {
        // Cleared first so AppImages from an earlier unpack cannot be picked.
        QDir(scratch).removeRecursively();
        const QString unpacked = scratch + QStringLiteral("/x");
        if (const std::optional<QString> error = unpackArchive(download, unpacked))
            return {std::nullopt, format(localized(QStringLiteral("shadPS4 couldn't be installed: %@")), *error)};
        // An archive inside the archive (build artifacts come that way): opened once more.
        int n = 0;
        // Each inner archive gets its own "inner-N" folder; a failure there is ignored and only
        // the AppImage search decides.
        for (const QString& inner : archivesIn(unpacked))
            unpackArchive(inner, scratch + QStringLiteral("/inner-%1").arg(++n));
        // The whole scratch folder is searched, covering "x" and every "inner-N", in appImagesIn's
        // order.
        const QStringList found = appImagesIn(scratch);
        if (found.isEmpty()) return {std::nullopt, localized(QStringLiteral("The download doesn't contain shadPS4."))};
        appImage = found.first();
    }
    // Rejects any file that does not start with the ELF magic, whatever its name says.
    if (!isElf(appImage))
        return {std::nullopt,
                localized(QStringLiteral("The download isn't a build for this system. Nothing was installed."))};
    // The found AppImage's name is used only when there is no writable existing install to
    // replace.
    const QString target = destination(QFileInfo(appImage).fileName());
    if (const std::optional<QString> error = putInPlace(appImage, target)) return {std::nullopt, error};
    return {target, std::nullopt};
}

// ---- The installer -------------------------------------------------------------------------------------

void Installer::installLatest() {
    // A second request while one runs is ignored without any signal.
    if (busy_) return;
    busy_ = true;
    fraction_.reset();
    error_.reset();
    Q_EMIT changed();
    // lookup_ holds the call while it runs and is cleared as soon as the answer arrives.
    lookup_ = latestRelease(this, [this](std::optional<Release> release) {
        lookup_.reset();
        if (!release) {
            finish(localized(
                QStringLiteral("Couldn't reach shadPS4's GitHub page. Check your Internet connection and try again.")));
            return;
        }
        download(*release);
    });
}

void Installer::install(const Release& release) {
    if (busy_) return;
    busy_ = true;
    fraction_.reset();
    error_.reset();
    Q_EMIT changed();
    download(release);
}

void Installer::download(const Release& release) {
    // A rejected address is reported with the same message as a failed lookup.
    if (!isAcceptedArchiveURL(release.archiveURL)) {
        finish(localized(QStringLiteral("Couldn't reach shadPS4's GitHub page. Check your Internet connection and try "
                                        "again.")));
        return;
    }
    const QString folder = Files::supportFolder() + QStringLiteral("/Downloads/shadPS4");
    // The folder is wiped each time, so only the current download is ever kept there.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + downloadName(release.archiveURL);
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        finish(format(localized(QStringLiteral("Couldn't download shadPS4: %@")), file->errorString()));
        return;
    }
    // Shared by the handlers: -1 until the response announces a length; a length of zero or below
    // gives no progress.
    auto expected = std::make_shared<qint64>(-1);
    HttpHandlers handlers;
    handlers.onResponse = [this, expected](int, qint64 length) {
        *expected = length;
        // Stops before any data when the announced length is already over the limit.
        if (length > kMaxDownload) {
            transfer_->cancel();
            transfer_.reset();
            finish(format(localized(QStringLiteral("Couldn't download shadPS4: %@")),
                          QStringLiteral("the build is larger than expected")));
        }
    };
    handlers.onData = [this, file, expected](const QByteArray& chunk) {
        // transfer_ is cleared once the download has been stopped, so later chunks are dropped.
        if (!transfer_) return;
        // Stops on a short write too, e.g. 10 bytes asked and 4 written; the file's error then
        // gives the reason, else the size limit does.
        if (file->size() + chunk.size() > kMaxDownload || file->write(chunk) != chunk.size()) {
            const QString why = file->error() != QFile::NoError ? file->errorString()
                                                                : QStringLiteral("the build is larger than expected");
            transfer_->cancel();
            transfer_.reset();
            file->close();
            finish(format(localized(QStringLiteral("Couldn't download shadPS4: %@")), why));
            return;
        }
        if (*expected > 0) {
            // Capped at 1.0 in case more bytes arrive than were announced.
            fraction_ = std::min(1.0, double(file->size()) / double(*expected));
            Q_EMIT changed();
        }
    };
    handlers.onFinished = [this, file, release](const std::optional<QString>& error) {
        file->close();
        // A handler that already stopped the download has cleared transfer_ and called finish, so
        // nothing more is done.
        if (!transfer_) return;
        transfer_.reset();
        if (error) {
            finish(format(localized(QStringLiteral("Couldn't download shadPS4: %@")), *error));
            return;
        }
        downloaded(release, file->fileName());
    };
    // transfer_ is set only after the handlers are built; each handler reads it before acting.
    transfer_ = HttpClient::shared().getWithHeaders(release.archiveURL, kTimeout,
                                                    {{"User-Agent", QByteArray(kHttpUserAgent)}}, std::move(handlers));
}

void Installer::downloaded(const Release& release, const QString& file) {
    // Unpacking happens next to the download, inside the folder that each new download wipes.
    const QString scratch = QFileInfo(file).absolutePath() + QStringLiteral("/unpacked");
    const QString name = downloadName(release.archiveURL);
    runInBackground(
        this, [file, name, sha = release.sha256, scratch] { return installDownloaded(file, name, sha, scratch); },
        [this, release, file, scratch](const Outcome& outcome) {
            // The download and the unpacked files are removed whatever the outcome.
            QFile::remove(file);
            QDir(scratch).removeRecursively();
            if (outcome.path) {
                const QFileInfo info(*outcome.path);
                // Written only on success; installedVersion later compares these values with the
                // file.
                UserDefaults::standard().set(
                    kInstalledKey, QVariantMap{{QStringLiteral("path"), info.absoluteFilePath()},
                                               {QStringLiteral("version"), release.version},
                                               {QStringLiteral("size"), info.size()},
                                               {QStringLiteral("modified"), info.lastModified().toMSecsSinceEpoch()}});
                // Cleared so later app lookups can find the newly installed file.
                Emulators::clearAppCache();
            }
            finish(outcome.error);
        });
}

// busy_ is cleared before the signals, so a handler of finished may start a new install at once.
void Installer::finish(const std::optional<QString>& error) {
    busy_ = false;
    fraction_.reset();
    error_ = error;
    Q_EMIT changed();
    Q_EMIT finished(error);
}

} // namespace ShadPS4

} // namespace quelm
