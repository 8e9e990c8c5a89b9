/*
 * Keeps local copies of the 60 FPS patch lists for PS4 games (a repository archive unpacked into a
 * folder and indexed by serial) and PS3 games (RPCS3's patch list from its site), answers whether
 * a game has such a patch, and writes the chosen patches into shadPS4's and RPCS3's files. A
 * refresh is a shared Run on the main thread: callers join it, one HTTP transfer runs, heavy steps
 * go to the background with the Run as context, and finishRun answers every waiter whose context
 * still lives. Lookups read the downloaded files through ParsedCache, which parses again only when
 * a file's date or size changes. status chains serial reading, refresh and lookup, and the sync
 * functions apply the choice, for RPCS3 including the Vblank Rate remembered in user defaults.
 */
#include "emulators/FPSPatch.h"

#include "platform/Background.h"

#include "emulators/ConfigEditors.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "library/ParamSFO.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <memory>

namespace quelm::FPSPatch {

namespace {

// The repository's name, used both in the record lookup URL and in the archive download URL.
const QString kRepositoryName = QStringLiteral("PS4-PS5-Game-Patch");
// User-defaults key remembering that RPCS3's Vblank Rate was set above 60, so a later sync without
// such a patch can put it back to 60.
const QString kVblankRaised = QStringLiteral("rpcs3VblankRaised");
// Sent with the repository record lookup and the RPCS3 list request; the archive download is made
// without it.
const HttpHeaders kUserAgent{{QByteArrayLiteral("User-Agent"), QByteArray(kHttpUserAgent)}};
// Seconds allowed for the record lookup and the RPCS3 list request.
constexpr double kRequestTimeout = 60;
// A lookup (a release record) ends within this, however its answer trickles in.
constexpr double kLookupDeadline = 30;
// The archive download has no time-out of its own; it only may not stay silent for longer than this.
constexpr double kDownloadSilence = 60;
// Cap on the repository record kept in memory and on the bytes of files.json that are read.
constexpr qsizetype kMaxRecordBytes = 4 * 1024 * 1024;
// Cap on the RPCS3 list body and on index.json and patch.yml read from disk.
constexpr qsizetype kMaxPatchListBytes = 128 * 1024 * 1024;
// Once the downloaded archive would pass this size, the transfer is cancelled and the partial file
// deleted.
constexpr qint64 kMaxArchiveBytes = 1024LL * 1024 * 1024;
// The limits unpackArchive enforces while unpacking the repository archive.
constexpr UnpackLimits kRepositoryLimits{4LL * 1024 * 1024 * 1024, 500000};

// Trailing slashes of the base are dropped so that a path beginning with "/" joins with exactly
// one: base text "a/b//" and path "/c" give "a/b/c".
QUrl joined(const QUrl& base, const QString& path) {
    QString text = base.toString();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return QUrl(text + path);
}

// Fresh: the file exists and was written less than a week before now (a date ahead of now counts).
bool isFresh(const QString& path) {
    const QFileInfo info(path);
    // A missing file is never fresh, so the first refresh always downloads.
    if (!info.exists()) return false;
    return now().secondsSince(Date::fromDateTime(info.lastModified())) < kFreshSeconds;
}

// Nothing when the file cannot be opened or is larger than `limit`; at most `limit + 1` bytes are
// read.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > limit) return std::nullopt;
    return file.read(limit + 1);
}

// A branch name from the repository record, used only when it is safe inside the archive's URL path.
QString safeBranch(const QByteArray& record) {
    // One or more segments of letters, digits, ".", "_" or "-", joined by single slashes, with
    // none at either end.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+(/[A-Za-z0-9._-]+)*$"));
    const QJsonDocument doc = QJsonDocument::fromJson(record);
    const QJsonValue value = doc.isObject() ? doc.object().value(QStringLiteral("default_branch")) : QJsonValue();
    if (!value.isString()) return QStringLiteral("main");
    const QString branch = value.toString();
    // A non-text, over-long or non-matching branch falls back to "main".
    if (branch.size() > 200 || !allowed.match(branch).hasMatch()) return QStringLiteral("main");
    // A "." or ".." segment is refused as well: "release/1.0" is kept, "a/../b" becomes "main".
    for (const QString& part : branch.split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String("..")) return QStringLiteral("main");
    return branch;
}

// ---- shared refresh runs ------------------------------------------------------------------------------

// One refresh of a list, shared by every caller that asks while it runs. It lives on the main thread
// and is the context of its own background steps; each waiter is answered while its context lives.
struct Run : QObject {
    // The requester is held through a QPointer so a requester destroyed before the run ends is
    // skipped.
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };
    // True from the first join until finishRun.
    bool running = false;
    QList<Waiter> waiters;
    // Held so the data handler can cancel the download, and released when the run ends.
    std::shared_ptr<HttpTransfer> transfer;
};

// A run on the main thread, never destroyed: a refresh may still be handing back while the program ends.
Run* newRun() {
    auto* run = new Run;
    // Moved to the application's thread so posts and background completions aimed at the run
    // arrive on the main thread even when it is first created elsewhere; without an application
    // object it stays where it was made.
    if (QCoreApplication* app = QCoreApplication::instance()) run->moveToThread(app->thread());
    return run;
}

// One run per list, created on first use, so PS4 and RPCS3 refreshes never share waiters.
Run& ps4Run() {
    static Run* run = newRun();
    return *run;
}

Run& rpcs3Run() {
    static Run* run = newRun();
    return *run;
}

// The waiters are taken out and the run is marked idle before anyone is answered, so a callback
// that asks for a refresh again starts or joins a new run instead of landing in the list being
// walked.
void finishRun(Run& run, bool result) {
    const auto waiters = std::move(run.waiters);
    run.waiters.clear();
    run.running = false;
    run.transfer.reset();
    for (const auto& waiter : waiters)
        if (waiter.context && waiter.done) waiter.done(result);
}

// Makes the same request from the main thread (where the run lives), while its requester lives.
void askAgainOnMainThread(Run& run, void (*refresh)(QObject*, std::function<void(bool)>), QObject* context,
                          std::function<void(bool)> done) {
    // If the requester is gone when the post arrives, the request is dropped and `done` is never
    // called.
    postTo(&run, [refresh, context = QPointer<QObject>(context), done = std::move(done)]() mutable {
        if (context) refresh(context, std::move(done));
    });
}

// Joins the run, starting it when none is going. True when the caller must start it.
bool join(Run& run, QObject* context, std::function<void(bool)> done) {
    // Every caller is queued; only the one that finds no run going gets true and must start the
    // transfer.
    run.waiters.append({context, std::move(done)});
    if (run.running) return false;
    run.running = true;
    return true;
}

// ---- caches of parsed lists, by file ----------------------------------------------------------------

struct FileStamp {
    QString path;
    QDateTime modified;
    // -1 never equals the size of a real file, so a default stamp never matches one.
    qint64 size = -1;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A missing path or a folder gives nothing, and the cache then answers null.
std::optional<FileStamp> stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    return FileStamp{path, info.lastModified(), info.size()};
}

template <typename T>
class ParsedCache {
public:
    // The parsed content of `path`, parsed again only when the file's date or size changed.
    std::shared_ptr<const T> get(const QString& path, const std::function<std::optional<T>(const QString&)>& parse) {
        // The stamp is taken before parsing, so a file changed while it is parsed is parsed again
        // on the next call.
        const auto stamp = stampOf(path);
        if (!stamp) return nullptr;
        {
            QMutexLocker lock(&mutex_);
            if (value_ && stamp_ == *stamp) return value_;
        }
        // Parsing runs outside the lock, so two threads may parse the same file; the later store
        // wins.
        auto parsed = parse(path);
        // A failed parse answers null but keeps the previously cached value and stamp.
        if (!parsed) return nullptr;
        auto value = std::make_shared<const T>(std::move(*parsed));
        QMutexLocker lock(&mutex_);
        stamp_ = *stamp;
        value_ = value;
        return value;
    }

private:
    // Guards stamp_ and value_, since lookups run on background threads.
    QMutex mutex_;
    FileStamp stamp_;
    std::shared_ptr<const T> value_;
};

using Index = QHash<QString, QString>;

// One cache for index.json and one for patch.yml; each holds a single file's result.
ParsedCache<Index>& indexCache() {
    static ParsedCache<Index> cache;
    return cache;
}

ParsedCache<QList<PS3PatchEntry>>& patchListCache() {
    static ParsedCache<QList<PS3PatchEntry>> cache;
    return cache;
}

// The index must be a JSON object whose every value is a text; a single other value rejects the
// whole index.
std::optional<Index> parseIndex(const QString& path) {
    const auto bytes = readSmallFile(path, kMaxPatchListBytes);
    if (!bytes) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return std::nullopt;
    Index index;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        index.insert(it.key(), it.value().toString());
    }
    return index;
}

// Reading is capped here; the parsing itself is parsePS3PatchList's.
std::optional<QList<PS3PatchEntry>> parsePatchListFile(const QString& path) {
    const auto bytes = readSmallFile(path, kMaxPatchListBytes);
    if (!bytes) return std::nullopt;
    return parsePS3PatchList(QString::fromUtf8(*bytes));
}

// ---- PS4 repository -----------------------------------------------------------------------------------

// The serial -> patch file map of an unpacked repository. Paths are given as they will be once the
// folder `unpacked` has become `finalFolder`. Files are taken in path order, so a serial listed by two
// files maps to the later one.
Index indexRepository(const QString& unpacked, const QString& finalFolder) {
    QStringList relative;
    // Hidden files are walked too; symbolic links are skipped below.
    QDirIterator it(unpacked, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || info.suffix().toLower() != QLatin1String("xml")) continue;
        const QString rel = info.filePath().mid(unpacked.size()); // begins with "/"
        // Only XML files inside some "patches/xml/" folder count: "/top/patches/xml/a.xml" is
        // taken, "/top/misc/a.xml" is not.
        if (!rel.contains(QLatin1String("/patches/xml/"))) continue;
        relative << rel;
    }
    // Sorting makes "the later file wins" independent of the order the folder is walked in.
    std::sort(relative.begin(), relative.end());
    Index index;
    for (const QString& rel : relative) {
        // Unreadable or over-large files, and files whose title IDs cannot be read, are skipped
        // without failing the index.
        const auto bytes = readSmallFile(unpacked + rel, maxPatchFileSize);
        if (!bytes) continue;
        const auto ids = patchTitleIDs(*bytes);
        if (!ids) continue;
        // insert replaces an earlier file's entry for the same serial.
        for (const QString& id : *ids) index.insert(id, finalFolder + rel);
    }
    return index;
}

// Runs on the main thread as the second step of refreshPS4Patches, with the run already joined;
// every path ends in finishRun.
void startPS4Download(const QString& branch) {
    Run& run = ps4Run();
    const QString folder = ps4PatchFolder();
    Files::makeFolder(folder);
    // Created inside the patch folder; the shared pointer keeps the file object alive across the
    // handlers and the background build.
    auto file = std::make_shared<QTemporaryFile>(folder + QStringLiteral("/archive-XXXXXX.zip"));
    if (!file->open()) {
        Log::system(QStringLiteral("could not create the PS4 patch download in %1").arg(folder));
        // Without a place to download to, the waiters hear true only when an older index exists.
        finishRun(run, Files::exists(ps4IndexPath()));
        return;
    }
    const Endpoints e = endpoints();
    // For owner "o" and branch "main" the path is "/o/PS4-PS5-Game-Patch/zip/refs/heads/main"
    // after the archive base.
    const QUrl url = joined(e.gitHubArchive,
                            QStringLiteral("/%1/%2/zip/refs/heads/%3").arg(e.repositoryOwner, kRepositoryName, branch));
    // Shared by both handlers: after a failed write, the finish that follows the cancel does
    // nothing, so the run is finished once.
    auto failed = std::make_shared<bool>(false);
    HttpHandlers handlers;
    handlers.onData = [file, failed](const QByteArray& chunk) {
        if (*failed) return;
        // Crossing the size cap and a short write are handled alike: cancel, delete the partial
        // file, finish.
        if (file->size() + chunk.size() > kMaxArchiveBytes || file->write(chunk) != chunk.size()) {
            *failed = true;
            // Read through the run rather than captured, because the transfer is stored only after
            // these handlers are built.
            if (auto transfer = ps4Run().transfer) transfer->cancel();
            Log::system(QStringLiteral("the PS4 patch archive could not be saved"));
            file->close();
            file->remove();
            finishRun(ps4Run(), Files::exists(ps4IndexPath()));
        }
    };
    handlers.onFinished = [file, failed](const std::optional<QString>& error) {
        if (*failed) return;
        file->close();
        // A failed download deletes the partial file, and the waiters' answer depends on an older
        // index.
        if (error) {
            file->remove();
            finishRun(ps4Run(), Files::exists(ps4IndexPath()));
            return;
        }
        const QString archive = file->fileName();
        // The unpack and index run in the background with the run as context, so the completion
        // comes back on the main thread; capturing `file` keeps its object alive until then.
        runInBackground(
            &ps4Run(), [archive] { return buildPS4Index(archive, ps4RepositoryFolder()); },
            [file](bool built) {
                // An older index kept after a failed rebuild can still be read.
                finishRun(ps4Run(), built || Files::exists(ps4IndexPath()));
            });
    };
    run.transfer = HttpClient::shared().get(url, kDownloadSilence, std::move(handlers));
}

// True when the folder is absent afterwards, including when it never existed.
bool removeFolder(const QString& path) {
    QDir dir(path);
    return !dir.exists() || dir.removeRecursively();
}

// ---- shadPS4 ------------------------------------------------------------------------------------------

// files.json as an object of arrays of texts; anything else (after moving a damaged file aside) is empty.
QJsonObject readFilesJson(const QString& path) {
    // A missing list is simply empty; nothing is moved aside.
    if (!Files::exists(path)) return {};
    QFile file(path);
    // An unreadable file stays where it is, but the caller will write a new list over it.
    if (!file.open(QIODevice::ReadOnly)) {
        Log::system(QStringLiteral("could not read %1; it is written anew").arg(path));
        return {};
    }
    // At most one byte past the cap is read.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxRecordBytes + 1));
    file.close();
    bool valid = doc.isObject();
    if (valid) {
        const QJsonObject object = doc.object();
        // Every value must be an array and every array element a text; one wrong value makes the
        // file damaged.
        for (auto it = object.begin(); valid && it != object.end(); ++it) {
            if (!it.value().isArray()) {
                valid = false;
                break;
            }
            for (const QJsonValue& v : it.value().toArray())
                if (!v.isString()) valid = false;
        }
    }
    if (valid) return doc.object();
    // A damaged list is moved aside under a dated name, and the log says where, or that it will be
    // overwritten.
    const auto aside = Files::moveAsideDated(path);
    Log::system(QStringLiteral("%1 is not a list of patch files; %2")
                    .arg(path, aside ? QStringLiteral("moved to ") + *aside : QStringLiteral("it is written anew")));
    return {};
}

// ---- RPCS3 --------------------------------------------------------------------------------------------

// RPCS3 keeps its configuration in its "config" folder when it has one.
bool rpcs3UsesConfigFolder() { return Files::isDirectory(rpcs3Folder() + QStringLiteral("/config")); }

QString rpcs3ConfigYAMLPath() {
    // config/config.yml only when the config folder holds one; otherwise the top-level config.yml,
    // whether or not it exists.
    return rpcs3UsesConfigFolder() && Files::exists(rpcs3Folder() + QStringLiteral("/config/config.yml"))
               ? rpcs3Folder() + QStringLiteral("/config/config.yml")
               : rpcs3Folder() + QStringLiteral("/config.yml");
}

// Runs in the background on the RPCS3 answer: it needs a JSON object with return_code 0 and a
// non-empty "patch" text; any other body keeps the old list and reports whether one exists.
bool storeRPCS3PatchList(const QByteArray& body) {
    const QString list = rpcs3PatchListPath();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return Files::exists(list);
    const QJsonObject object = doc.object();
    const QJsonValue code = object.value(QStringLiteral("return_code"));
    const QJsonValue patch = object.value(QStringLiteral("patch"));
    if (!code.isDouble() || code.toDouble() != 0 || !patch.isString() || patch.toString().isEmpty())
        return Files::exists(list);
    Files::makeFolder(QFileInfo(list).absolutePath());
    // The current list is copied to ".old", replacing an earlier copy, before the new text is
    // written.
    if (Files::exists(list)) {
        const QString old = list + QStringLiteral(".old");
        QFile::remove(old);
        QFile::copy(list, old);
    }
    QString error;
    // A write failure is logged and reported as not stored.
    if (!Files::atomicWrite(list, patch.toString().toUtf8(), &error)) {
        Log::system(QStringLiteral("could not write %1: %2").arg(list, error));
        return false;
    }
    return true;
}

// Whitespace alone counts as no content.
bool hasContent(const QString& text) { return !text.trimmed().isEmpty(); }

} // namespace

const Endpoints& endpoints() {
    // A test's replacement wins; otherwise the published endpoints, built once.
    if (const Endpoints* replaced = Endpoints::replacement.get()) return *replaced;
    static const Endpoints published;
    return published;
}

// ---- lookup -------------------------------------------------------------------------------------------

void status(QObject* context, const GameEntry& game, const QString& emulatorID, std::function<void(Status)> done) {
    // Path and title are copied out so the lambdas below, which run later and in part on other
    // threads, do not reach back into `game`.
    const QString path = game.path.toString();
    const QString title = game.title.toString();
    // shadPS4: read the serial in the background, refresh the PS4 list, then look the patches up
    // in the background; each step answers through `context`.
    if (emulatorID == EmulatorID::shadps4) {
        runInBackground(
            context, [path] { return ps4TitleIDAndVersion(path).has_value(); },
            [context, path, done](bool hasSerial) {
                // Without a serial nothing is downloaded.
                if (!hasSerial) {
                    done(Status::unavailable(
                        localized(QStringLiteral("Quelm can't read this game's serial (sce_sys/param.sfo)."))));
                    return;
                }
                refreshPS4Patches(context, [context, path, done](bool ready) {
                    if (!ready) {
                        done(Status::unavailable(localized(
                            QStringLiteral("Couldn't download the PS4 patch list. Check your Internet connection."))));
                        return;
                    }
                    using Found = std::pair<QStringList, std::optional<QString>>;
                    runInBackground(
                        context,
                        [path]() -> Found {
                            // Names of the matching patches; when there are none, the game's
                            // version is returned for the message.
                            if (auto choice = ps4Patches(path)) return {choice->names, std::nullopt};
                            const auto ids = ps4TitleIDAndVersion(path);
                            return {{}, ids ? ids->second : std::nullopt};
                        },
                        [done](const Found& found) {
                            if (!found.first.isEmpty()) {
                                done(Status::available(found.first.join(QStringLiteral(", "))));
                                return;
                            }
                            QString suffix;
                            // A version "01.02" turns the message into "No 60 FPS patch for this
                            // game (version 01.02) yet."; without a version the parenthesis is
                            // left out.
                            if (found.second)
                                suffix = QStringLiteral(" (") +
                                         format(localized(QStringLiteral("version %@")), *found.second) +
                                         QLatin1Char(')');
                            done(Status::unavailable(
                                format(localized(QStringLiteral("No 60 FPS patch for this game%@ yet.")), suffix)));
                        });
                });
            });
        return;
    }
    // RPCS3: the list is refreshed before the serial is read, and a game without a readable serial
    // can still match by title.
    if (emulatorID == EmulatorID::rpcs3) {
        refreshRPCS3Patches(context, [context, path, title, done](bool ready) {
            if (!ready) {
                done(Status::unavailable(localized(
                    QStringLiteral("Couldn't download RPCS3's patch list. Check your Internet connection."))));
                return;
            }
            runInBackground(
                context,
                [path, title] {
                    const auto ids = ps3TitleIDAndVersion(path);
                    const auto chosen = ps3Patches(ids ? std::optional<QString>(ids->first) : std::nullopt, title);
                    // Only the first chosen patch's name is reported.
                    return chosen.isEmpty() ? QString() : chosen.first().name;
                },
                [done](const QString& name) {
                    done(name.isEmpty()
                             ? Status::unavailable(localized(QStringLiteral("No 60 FPS patch for this game yet.")))
                             : Status::available(name));
                });
        });
        return;
    }
    // Other emulators get an unavailable status with an empty message, posted so `done` still
    // arrives later through `context`.
    postTo(context, [done] { done(Status::unavailable(QString())); });
}

// ---- PS4 ----------------------------------------------------------------------------------------------

QString ps4PatchFolder() { return Files::supportFolder() + QStringLiteral("/patches/ps4"); }
// buildPS4Index puts the index beside the repository folder, which these two paths match.
QString ps4RepositoryFolder() { return ps4PatchFolder() + QStringLiteral("/repo"); }
QString ps4IndexPath() { return ps4PatchFolder() + QStringLiteral("/index.json"); }

// The serial must pass isSerial; the game's own APP_VER is replaced by one from a sibling update
// folder when there is one.
std::optional<std::pair<QString, std::optional<QString>>> ps4TitleIDAndVersion(const QString& path) {
    const auto found = Emulators::ps4GameFolder(path);
    if (!found) return std::nullopt;
    const auto& [folder, entries] = *found;
    const QString serial = entries.value(QStringLiteral("TITLE_ID"));
    if (!isSerial(serial)) return std::nullopt;
    std::optional<QString> version;
    if (entries.contains(QStringLiteral("APP_VER"))) version = entries.value(QStringLiteral("APP_VER"));
    const QDir game(QDir::cleanPath(folder));
    // The parent of the game folder: for "/g/Game" the checks look at
    // "/g/Game-UPDATE/sce_sys/param.sfo", then "/g/Game-patch/sce_sys/param.sfo".
    const QString parent = QFileInfo(game.absolutePath()).absolutePath();
    // The first of the two with an APP_VER wins.
    for (const QString& suffix : {QStringLiteral("-UPDATE"), QStringLiteral("-patch")}) {
        const auto update = Emulators::readParamSFO(parent + QLatin1Char('/') + game.dirName() + suffix +
                                                    QStringLiteral("/sce_sys/param.sfo"));
        if (update.contains(QStringLiteral("APP_VER"))) {
            version = update.value(QStringLiteral("APP_VER"));
            break;
        }
    }
    return std::make_pair(serial, version);
}

void refreshPS4Patches(QObject* context, std::function<void(bool)> done) {
    Run& run = ps4Run();
    // Called off the main thread, the request is posted to the run's thread and made again there.
    if (!isMainThread()) {
        askAgainOnMainThread(run, refreshPS4Patches, context, std::move(done));
        return;
    }
    // A fresh index answers at once, without joining the run.
    if (isFresh(ps4IndexPath())) {
        done(true);
        return;
    }
    // Later callers only wait; the first one makes the requests below.
    if (!join(run, context, std::move(done))) return;
    const Endpoints e = endpoints();
    const QUrl url = joined(e.gitHubAPI, QStringLiteral("/repos/%1/%2").arg(e.repositoryOwner, kRepositoryName));
    auto record = std::make_shared<QByteArray>();
    HttpHandlers handlers;
    handlers.onData = [record](const QByteArray& chunk) {
        // A chunk that would pass the cap is dropped, leaving a record that may not parse, which
        // gives "main".
        if (record->size() + chunk.size() <= kMaxRecordBytes) record->append(chunk);
    };
    handlers.onFinished = [record](const std::optional<QString>& error) {
        // A failed lookup still downloads, from "main".
        startPS4Download(error ? QStringLiteral("main") : safeBranch(*record));
    };
    run.transfer =
        HttpClient::shared().getWithDeadline(url, kRequestTimeout, kLookupDeadline, kUserAgent, std::move(handlers));
}

bool buildPS4Index(const QString& archivePath, const QString& repositoryFolder) {
    // For ".../ps4/repo" the index is ".../ps4/index.json", with "repo.incoming" and
    // "repo.previous" beside it.
    const QString repo = QDir::cleanPath(QFileInfo(repositoryFolder).absoluteFilePath());
    const QString parent = QFileInfo(repo).absolutePath();
    const QString indexPath = parent + QStringLiteral("/index.json");
    const QString incoming = repo + QStringLiteral(".incoming");
    const QString previous = repo + QStringLiteral(".previous");
    Files::makeFolder(parent);
    // Leftovers of an interrupted rebuild.
    removeFolder(incoming);
    // A leftover ".previous" means an earlier swap stopped partway: it is put back when the
    // repository is missing, otherwise discarded.
    if (Files::isDirectory(previous)) {
        if (!Files::isDirectory(repo))
            QDir().rename(previous, repo);
        else
            removeFolder(previous);
    }

    const auto unpackError = unpackArchive(archivePath, incoming, kRepositoryLimits);
    // The archive is deleted whether or not unpacking worked.
    QFile::remove(archivePath);
    if (unpackError) {
        Log::system(QStringLiteral("the PS4 patch archive was not used: %1").arg(*unpackError));
        removeFolder(incoming);
        return false;
    }
    // Index paths name the final folder, because "incoming" takes the repository's name before the
    // index is written.
    const Index index = indexRepository(incoming, repo);
    // An archive with no patch files leaves the old repository and index untouched.
    if (index.isEmpty()) {
        Log::system(QStringLiteral("the PS4 patch archive holds no patch file"));
        removeFolder(incoming);
        return false;
    }
    QJsonObject object;
    for (auto it = index.begin(); it != index.end(); ++it) object.insert(it.key(), it.value());
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);

    // Swap: the old repository steps aside, the new one takes its name, then the index is written.
    const bool hadOld = Files::isDirectory(repo);
    // Order: repository to ".previous", ".incoming" to repository, write the index, delete
    // ".previous"; each failure undoes the earlier steps.
    if (hadOld && !QDir().rename(repo, previous)) {
        removeFolder(incoming);
        return false;
    }
    if (!QDir().rename(incoming, repo)) {
        if (hadOld) QDir().rename(previous, repo);
        removeFolder(incoming);
        return false;
    }
    QString error;
    if (!Files::atomicWrite(indexPath, json, &error)) {
        Log::system(QStringLiteral("could not write %1: %2").arg(indexPath, error));
        // If the index cannot be written, the old index still matches the old repository, which is
        // put back.
        removeFolder(repo);
        if (hadOld) QDir().rename(previous, repo);
        return false;
    }
    removeFolder(previous);
    return true;
}

// Runs on background threads; the parsed index comes from the cache.
std::optional<PS4Choice> ps4Patches(const QString& path) {
    const auto ids = ps4TitleIDAndVersion(path);
    if (!ids) return std::nullopt;
    const auto& [serial, version] = *ids;
    const auto index = indexCache().get(ps4IndexPath(), parseIndex);
    if (!index) return std::nullopt;
    const QString file = index->value(serial);
    // The index only ever points into the repository.
    if (file.isEmpty() || !Files::isInside(file, ps4RepositoryFolder())) return std::nullopt;
    const auto bytes = readSmallFile(file, maxPatchFileSize);
    if (!bytes) return std::nullopt;
    auto document = parseXml(*bytes);
    if (!document) return std::nullopt;
    QStringList names;
    for (const XmlNode* element : std::as_const(*document).metadata()) {
        const QString name = element->attribute(QStringLiteral("Name")).value_or(QString());
        const QString note = element->attribute(QStringLiteral("Note")).value_or(QString());
        const QString appVer = element->attribute(QStringLiteral("AppVer")).value_or(QString());
        if (!isSixtyFPSPatch(name, note)) continue;
        // AppVer "mask" fits every version, and an unknown game version accepts every element;
        // otherwise the texts must match exactly: game "01.05" skips an element for "01.00".
        if (appVer != QLatin1String("mask") && version && appVer != *version) continue;
        // Elements without a Name attribute are passed over, even when an empty name passed the
        // filter.
        if (element->attribute(QStringLiteral("Name"))) names << name;
    }
    if (names.isEmpty()) return std::nullopt;
    // The parsed document is kept with the names so syncShadPS4Patches can mark the same elements
    // enabled.
    return PS4Choice{std::move(*document), names};
}

// ---- PS3 ----------------------------------------------------------------------------------------------

QString rpcs3Folder() { return Emulators::find(EmulatorID::rpcs3)->folder(); }
QString rpcs3PatchListPath() { return rpcs3Folder() + QStringLiteral("/patches/patch.yml"); }

// Walks up at most four folders from the game file's folder: for
// ".../Game/PS3_GAME/USRDIR/EBOOT.BIN" it tries USRDIR, then PS3_GAME, whose PARAM.SFO holds the
// serial.
std::optional<std::pair<QString, std::optional<QString>>> ps3TitleIDAndVersion(const QString& path) {
    QDir folder = QFileInfo(QDir::cleanPath(path)).absoluteDir();
    std::optional<Emulators::SFOEntries> game;
    for (int level = 0; level < 4 && !game; ++level) {
        for (const QString& name : {QStringLiteral("PARAM.SFO"), QStringLiteral("PS3_GAME/PARAM.SFO")}) {
            auto entries = Emulators::readParamSFO(folder.filePath(name));
            if (isSerial(entries.value(QStringLiteral("TITLE_ID")))) {
                game = std::move(entries);
                break;
            }
        }
        // The walk also stops at the file system's root.
        if (!folder.cdUp()) break;
    }
    if (!game) return std::nullopt;
    const QString serial = game->value(QStringLiteral("TITLE_ID"));
    std::optional<QString> version;
    // An update installed in RPCS3's dev_hdd0/game/<serial> gives the version before the disc's
    // own.
    const auto update = Emulators::readParamSFO(rpcs3Folder() + QStringLiteral("/dev_hdd0/game/") + serial +
                                                QStringLiteral("/PARAM.SFO"));
    if (update.contains(QStringLiteral("APP_VER")))
        version = update.value(QStringLiteral("APP_VER"));
    else if (game->contains(QStringLiteral("APP_VER")))
        version = game->value(QStringLiteral("APP_VER"));
    return std::make_pair(serial, version);
}

void refreshRPCS3Patches(QObject* context, std::function<void(bool)> done) {
    Run& run = rpcs3Run();
    // Same flow as refreshPS4Patches: reposted off the main thread, answered at once when fresh,
    // otherwise one request per run.
    if (!isMainThread()) {
        askAgainOnMainThread(run, refreshRPCS3Patches, context, std::move(done));
        return;
    }
    if (isFresh(rpcs3PatchListPath())) {
        done(true);
        return;
    }
    if (!join(run, context, std::move(done))) return;
    QUrl url = joined(endpoints().rpcs3Site, QStringLiteral("/compatibility"));
    url.setQuery(QStringLiteral("patch&api=v1&v=1.2"));
    auto body = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    HttpHandlers handlers;
    // Records that any HTTP status arrived, so a transfer error after a response still hands the
    // body to storeRPCS3PatchList.
    handlers.onResponse = [answered](int status, qint64) { *answered = *answered || status > 0; };
    handlers.onData = [body, tooLarge](const QByteArray& chunk) {
        // Once the body would pass the cap, later chunks are ignored and the run keeps the old
        // list.
        if (body->size() + chunk.size() > kMaxPatchListBytes)
            *tooLarge = true;
        else if (!*tooLarge)
            body->append(chunk);
    };
    handlers.onFinished = [body, answered, tooLarge](const std::optional<QString>& error) {
        // Whatever the status, an answer's body is read; no answer at all leaves the list as it is.
        if ((error && !*answered) || *tooLarge) {
            finishRun(rpcs3Run(), Files::exists(rpcs3PatchListPath()));
            return;
        }
        // Parsing and writing happen in the background; the run finishes with whether a list was
        // stored.
        runInBackground(
            &rpcs3Run(), [body] { return storeRPCS3PatchList(*body); },
            [](bool stored) { finishRun(rpcs3Run(), stored); });
    };
    run.transfer = HttpClient::shared().getWithHeaders(url, kRequestTimeout, kUserAgent, std::move(handlers));
}

QList<PS3Patch> ps3Patches(const std::optional<QString>& serial, const QString& gameTitle) {
    // Empty when there is no list file or it does not parse; the choice among entries is
    // choosePS3Patches'.
    const auto entries = patchListCache().get(rpcs3PatchListPath(), parsePatchListFile);
    if (!entries) return {};
    return choosePS3Patches(*entries, serial, gameTitle);
}

// ---- shadPS4 ------------------------------------------------------------------------------------------

QString shadPS4PatchFolder() {
    return Emulators::find(EmulatorID::shadps4)->pathInFolder(QStringLiteral("patches/VuzedEza"));
}

// Without a readable serial nothing is touched.
void syncShadPS4Patches(const QString& path, bool fps60) {
    const auto ids = ps4TitleIDAndVersion(path);
    if (!ids) return;
    const QString serial = ids->first; // four letters and five digits: safe as a file name
    const QString folder = shadPS4PatchFolder();
    const QString listPath = folder + QStringLiteral("/files.json");
    QJsonObject list = readFilesJson(listPath);
    const QString fileName = serial + QStringLiteral(".xml");
    const QString filePath = folder + QLatin1Char('/') + fileName;

    std::optional<PS4Choice> choice;
    // With the setting off no patch is chosen, so the game's file and list entry are removed.
    if (fps60) choice = ps4Patches(path);
    if (choice) {
        // Every metadata element's isEnabled is replaced: "true" for the chosen names, "false" for
        // the rest.
        for (XmlNode* element : choice->document.metadata()) {
            const QString name = element->attribute(QStringLiteral("Name")).value_or(QString());
            element->removeAttribute(QStringLiteral("isEnabled"));
            element->setAttribute(QStringLiteral("isEnabled"),
                                  choice->names.contains(name) ? QStringLiteral("true") : QStringLiteral("false"));
        }
        Files::makeFolder(folder);
        QString error;
        // The list entry, the file name mapped to an array holding the serial, is added only when
        // the XML was written.
        if (Files::atomicWrite(filePath, serializeXml(choice->document), &error))
            list.insert(fileName, QJsonArray{serial});
        else
            Log::system(QStringLiteral("could not write %1: %2").arg(filePath, error));
    } else {
        QFile::remove(filePath);
        list.remove(fileName);
    }
    // files.json is rewritten on every call, also when nothing changed.
    Files::makeFolder(folder);
    QString error;
    if (!Files::atomicWrite(listPath, QJsonDocument(list).toJson(QJsonDocument::Indented), &error))
        Log::system(QStringLiteral("could not write %1: %2").arg(listPath, error));
}

// ---- RPCS3 --------------------------------------------------------------------------------------------

QString rpcs3PatchConfigPath() {
    // The copy RPCS3 reads follows the same config-folder rule as config.yml; the other path is
    // the opposite location.
    return rpcs3UsesConfigFolder() ? rpcs3Folder() + QStringLiteral("/config/patch_config.yml")
                                   : rpcs3Folder() + QStringLiteral("/patch_config.yml");
}

QString rpcs3OtherPatchConfigPath() {
    return rpcs3UsesConfigFolder() ? rpcs3Folder() + QStringLiteral("/patch_config.yml")
                                   : rpcs3Folder() + QStringLiteral("/config/patch_config.yml");
}

// Edits both copies of RPCS3's patch configuration, then sets or restores its Vblank Rate.
void syncRPCS3Patches(const QString& path, const QString& title, bool fps60) {
    const auto ids = ps3TitleIDAndVersion(path);
    const std::optional<QString> serial = ids ? std::optional<QString>(ids->first) : std::nullopt;
    const QList<PS3Patch> chosen = ps3Patches(serial, title);
    // With the setting on but no patch chosen, files and rate stay as they are.
    if (fps60 && chosen.isEmpty()) return;

    const QString primary = rpcs3PatchConfigPath();
    const QString other = rpcs3OtherPatchConfigPath();
    bool primaryMissing = false;
    bool otherMissing = false;
    QString problem;
    // A primary copy that exists but cannot be read stops the whole sync.
    const auto primaryFile = ConfigFiles::read(primary, &primaryMissing, &problem);
    if (!primaryFile && !primaryMissing) {
        Log::system(
            QStringLiteral("could not read %1 (%2); RPCS3's patches were left as they are").arg(primary, problem));
        return;
    }
    QString otherProblem;
    const auto otherFile = ConfigFiles::read(other, &otherMissing, &otherProblem);
    // The edit starts from the primary's text, else the other copy's, else an empty text.
    const QString text = primaryFile ? primaryFile->text : otherFile ? otherFile->text : QString();
    const QString edited = editPatchConfig(text, chosen, serial, fps60);

    // Whether `target` holds the edited text afterwards.
    auto writeCopy = [&](const QString& target, const std::optional<TextFile>& file, bool missing) {
        QString error;
        if (file) {
            if (file->text == edited) return true;
            if (Files::atomicWrite(target, file->encode(edited), &error)) return true;
            Log::system(QStringLiteral("could not write %1: %2").arg(target, error));
            return false;
        }
        // A missing copy is created only where RPCS3 has its folder, and only to hold entries.
        if (!missing || !hasContent(edited) || !Files::isDirectory(QFileInfo(target).absolutePath())) return false;
        if (Files::atomicWrite(target, edited.toUtf8(), &error)) return true;
        Log::system(QStringLiteral("could not write %1: %2").arg(target, error));
        return false;
    };
    // Lets a missing primary copy be created, since writeCopy requires its folder to exist.
    if (primaryMissing) Files::makeFolder(QFileInfo(primary).absolutePath());
    const bool written = writeCopy(primary, primaryFile, primaryMissing);
    // The other copy is written when readable or missing; one that exists but cannot be read is
    // left alone.
    if (otherFile || otherMissing)
        writeCopy(other, otherFile, otherMissing);
    else
        Log::system(QStringLiteral("could not read %1 (%2); it was left as it is").arg(other, otherProblem));

    // The frame rate is raised only for patches RPCS3 finds enabled for this game in the file it reads: a
    // patch chosen by the title alone, for a serial it does not list, is written for other serials.
    int rate = 60;
    // The highest rate any applicable patch needs, never below 60: patches needing 120 and 60 give
    // 120; every patch applies when the serial is unknown.
    if (fps60 && written)
        for (const PS3Patch& patch : chosen)
            if (!serial || patch.serials.contains(*serial)) rate = std::max(rate, requiredVblankRate(patch.notes));
    // A rate of 60 is written back only when an earlier raise was remembered.
    if (rate != 60)
        setRPCS3VblankRate(rate);
    else if (UserDefaults::standard().boolValue(kVblankRaised))
        setRPCS3VblankRate(60);
}

// Sets the Vblank Rate in the config.yml RPCS3 reads; true when the edit took effect.
bool setRPCS3VblankRate(int rate) {
    const QString path = rpcs3ConfigYAMLPath();
    const EditResult result =
        Emulators::setYAMLValue(path, QStringLiteral("Video"), QStringLiteral("Vblank Rate"), QString::number(rate));
    if (result.holdsValues()) {
        // Remembers whether the rate now stands above 60.
        UserDefaults::standard().set(kVblankRaised, rate != 60);
        return true;
    }
    // Without RPCS3's configuration there is no raised rate to remember.
    if (rate == 60 && result.outcome == EditResult::Outcome::missing)
        UserDefaults::standard().set(kVblankRaised, false);
    Log::system(QStringLiteral("could not set RPCS3's Vblank Rate to %1 in %2%3")
                    .arg(rate)
                    .arg(path, result.problem.isEmpty() ? QString() : QStringLiteral(": ") + result.problem));
    return false;
}

} // namespace quelm::FPSPatch
