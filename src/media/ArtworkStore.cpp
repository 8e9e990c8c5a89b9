/*
 * Finds, keeps and publishes game covers and console logos on the main thread, while file reads,
 * decoding and downloads run in background work or network calls whose callbacks return here. A
 * cover lookup runs as a chain: the user's and cached files in loadCover, then
 * coverFromApplication, then coverFromBoxart and downloadBoxart. Each step checks the game's
 * generation, so after a bump from applyCrop, resetCover or cancelCover a later result only
 * reaches finishCover. Logos go the same way through loadConsoleImage and logoFromName, which try
 * candidate names in turn. Box-art lists are shared per repository: callers wait in listWaiters_
 * and finishBoxartList answers them all, while kept covers form a least-recently-used order held
 * within a count and a byte budget.
 */
#include "media/ArtworkStore.h"

#include "platform/Background.h"

#include "l10n/Localization.h"
#include "media/Images.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

namespace quelm {

namespace {

QString hostSetting(const char* key, const char* fallback) {
    QString host = UserDefaults::standard().string(QString::fromLatin1(key)).value_or(QString::fromLatin1(fallback));
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}

// Joins the host and an already percent-encoded path as bytes and parses them strictly; anything
// that is not a valid http or https address with a host comes back as an empty QUrl, which callers
// test with isValid to end a lookup.
QUrl urlFrom(const QString& host, const QByteArray& encodedPath) {
    const QUrl url = QUrl::fromEncoded(host.toUtf8() + encodedPath, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty()) return QUrl();
    return url;
}

// Creates the file's folder first, then writes the bytes atomically; neither result is checked, so
// a failed write only loses the cached copy.
void writeQuietly(const QString& path, const QByteArray& bytes) {
    Files::makeFolder(QFileInfo(path).absolutePath());
    Files::atomicWrite(path, bytes);
}

} // namespace

ArtworkStore::ArtworkStore(QObject* parent)
    : QObject(parent) {}

// Cancels each cover download still held by a lookup, so that their callbacks, which capture this
// store, are not called once it is gone.
ArtworkStore::~ArtworkStore() {
    for (const Lookup& lookup : std::as_const(coverLookups_))
        if (lookup.call) lookup.call->cancel();
}

void ArtworkStore::setCropRequest(std::optional<CropRequest> request) {
    cropRequest_ = std::move(request);
    Q_EMIT cropRequestChanged();
}

// ---------------------------------------------------------------------------------------------------
// Files and network

QString ArtworkStore::supportFolderPath() { return Files::supportFolder(); }

QString ArtworkStore::supportSubfolder(const QString& relative) {
    const QString folder = supportFolderPath() + QLatin1Char('/') + relative;
    // Made once per run, not on every path asked for (a file written later makes its folder anyway).
    static QMutex mutex;
    static QSet<QString> made;
    QMutexLocker lock(&mutex);
    // The set is shared by every thread that builds a path, hence the mutex; a folder is
    // remembered only when makeFolder reports success, so a failed creation is tried again on the
    // next call.
    if (!made.contains(folder) && Files::makeFolder(folder)) made.insert(folder);
    return folder;
}

QString ArtworkStore::userCoverPath(const QUuid& id) {
    return supportSubfolder(QStringLiteral("covers")) + QLatin1Char('/') + uuidText(id) + QStringLiteral(".png");
}

// The user cover and its unframed source sit side by side in "covers" and differ only by the
// "-source" suffix; the source is what reframeCover decodes again.
QString ArtworkStore::coverSourcePath(const QUuid& id) {
    return supportSubfolder(QStringLiteral("covers")) + QLatin1Char('/') + uuidText(id) + QStringLiteral("-source.png");
}

// Downloaded box art goes under "cache", apart from the user's own files; resetCover removes it
// together with them.
QString ArtworkStore::boxartFilePath(const QUuid& id) {
    return supportSubfolder(QStringLiteral("cache/covers")) + QLatin1Char('/') + uuidText(id) + QStringLiteral(".png");
}

// The repository name is used unchanged as the file name, giving one cached list per repository.
QString ArtworkStore::listFilePath(const QString& repository) {
    return supportSubfolder(QStringLiteral("cache/lists")) + QLatin1Char('/') + repository + QStringLiteral(".json");
}

QString ArtworkStore::userLogoPath(const QString& consoleID) {
    return supportSubfolder(QStringLiteral("logos")) + QLatin1Char('/') + consoleID + QStringLiteral(".png");
}

QString ArtworkStore::downloadedLogoPath(const QString& consoleID) {
    return supportSubfolder(QStringLiteral("cache/systems")) + QLatin1Char('/') + consoleID + QStringLiteral(".png");
}

QString ArtworkStore::apiHost() { return hostSetting(kAPIHostKey, kDefaultAPIHost); }
QString ArtworkStore::rawHost() { return hostSetting(kRawHostKey, kDefaultRawHost); }

// Each variable part is percent-encoded as a single path segment, so a "/" in a repository or file
// name cannot add path levels; the raw host is read from the settings on every call.
QUrl ArtworkStore::boxartURL(const QString& repository, const QString& fileName) {
    return urlFrom(rawHost(), "/libretro-thumbnails/" + encodePathSegment(repository) + "/master/Named_Boxarts/" +
                                  encodePathSegment(fileName));
}

QUrl ArtworkStore::logoURL(const QString& name) {
    return urlFrom(rawHost(),
                   "/libretro/retroarch-assets/master/xmb/systematic/png/" + encodePathSegment(name) + ".png");
}

// Any answer that is not OK, failures included, reaches `done` as nullopt, so callers handle
// success and failure with a single check.
std::shared_ptr<HttpCall> ArtworkStore::fetchData(const QUrl& url,
                                                  std::function<void(std::optional<QByteArray>)> done) {
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = kRequestTimeoutSeconds;
    request.userAgent = "Quelm";
    return Http::shared().get(request, this, [done = std::move(done)](const HttpResponse& response) {
        if (response.isOk())
            done(response.body);
        else
            done(std::nullopt);
    });
}

// Wraps runInBackground for picture work tied to this store: the job runs off the main thread and
// `then` receives its result back here.
void ArtworkStore::decodeInBackground(std::function<std::optional<QImage>()> job,
                                      std::function<void(std::optional<QImage>)> then) {
    runInBackground(
        this, [job = std::move(job)] { return job(); },
        [then = std::move(then)](std::optional<QImage> image) { then(std::move(image)); });
}

// The bytes are captured by value, so the caller's buffer may go away before the job runs.
void ArtworkStore::thumbnailFromData(const QByteArray& bytes, std::function<void(std::optional<QImage>)> done) {
    decodeInBackground([bytes] { return makeThumbnail(bytes); }, std::move(done));
}

// ---------------------------------------------------------------------------------------------------
// Covers

void ArtworkStore::bumpCover(const QUuid& id) {
    // A higher generation makes every callback still in flight for this game fail coverCurrent;
    // removing the entry makes isLookingUp false at once, without cancelling the call.
    ++coverGeneration_[id];
    coverLookups_.remove(id);
}

void ArtworkStore::finishCover(const QUuid& id, quint64 generation) {
    // Only the lookup of this generation is erased: a stale callback that finishes after a bump,
    // or after a newer loadCover inserted its own entry, leaves the newer entry in place. The
    // signal is sent either way.
    const auto found = coverLookups_.constFind(id);
    if (found != coverLookups_.constEnd() && found->generation == generation) coverLookups_.erase(found);
    Q_EMIT coverLookupFinished(id);
}

// Keeps the download so that cancelCover and the destructor can abort it, but only while the
// lookup that started it is still current.
void ArtworkStore::setLookupCall(const QUuid& id, quint64 generation, std::shared_ptr<HttpCall> call) {
    auto found = coverLookups_.find(id);
    if (found != coverLookups_.end() && found->generation == generation) found->call = std::move(call);
}

void ArtworkStore::loadCover(const GameEntry& game) {
    const QUuid id = game.id;
    // Marked as in sight even when the cover is already kept, so storeCover's budget pass skips
    // it.
    coversInSight_.insert(id);
    if (covers_.contains(id)) {
        touchCover(id);
        return;
    }
    // A game is looked up at most once until its mark is cleared by cancelCover on a running
    // lookup, by eviction in storeCover or by resetCover; a lookup that found nothing stays failed
    // for the run.
    if (triedCovers_.contains(id)) return;
    triedCovers_.insert(id);
    // A game never bumped has generation 0, the default of QHash::value; every callback of this
    // lookup captures the value and compares it through coverCurrent.
    const quint64 generation = coverGeneration_.value(id);
    coverLookups_.insert(id, Lookup{generation, nullptr});

    const QString userCover = userCoverPath(id);
    const QString boxartFile = boxartFilePath(id);
    decodeInBackground(
        [userCover, boxartFile]() -> std::optional<QImage> {
            // The user's own cover wins over cached box art; a missing or unreadable file gives
            // nothing and falls through to the next.
            if (auto image = makeThumbnailFromFile(userCover)) return image;
            return makeThumbnailFromFile(boxartFile);
        },
        [this, game, generation](std::optional<QImage> image) {
            // For a stale lookup the picture is discarded, but finishCover still runs so that
            // listeners hear the lookup ended.
            if (!coverCurrent(game.id, generation)) return finishCover(game.id, generation);
            if (image) {
                storeCover(*image, game.id);
                return finishCover(game.id, generation);
            }
            // When neither file decoded, the chain moves on to the application icon and from there
            // to box art.
            coverFromApplication(game, generation);
        });
}

void ArtworkStore::coverFromApplication(const GameEntry& game, quint64 generation) {
    // Only an existing path ending in ".app" counts as an application; anything else goes straight
    // to box art.
    if (!game.path.endsWith(QLatin1String(".app")) || !Files::exists(game.path.toString()))
        return coverFromBoxart(game, generation);

    // An existing application never goes on to box art.
    const QString path = game.path.toString();
    const std::optional<QString> sourceFolder = game.sourceFolder.toOptionalString();
    decodeInBackground(
        [path, sourceFolder]() -> std::optional<QImage> {
            // An icon from the source folder's native build is tried first; failing that, the
            // bundle's own icon is read only when the bundle declares one.
            if (sourceFolder)
                if (const auto icon = nativeBuildIcon(*sourceFolder))
                    if (auto image = makeThumbnailFromFile(*icon)) return image;
            if (!bundleDeclaresIcon(path)) return std::nullopt;
            return appIconImage(path);
        },
        [this, id = game.id, generation](std::optional<QImage> image) {
            if (coverCurrent(id, generation) && image) {
                storeCover(*image, id);
                // Application icons are recorded in squareCovers_, which applyCrop and resetCover
                // clear again; the set only changes for a current lookup that produced a picture.
                squareCovers_.insert(id);
                Q_EMIT squareCoversChanged();
            }
            finishCover(id, generation);
        });
}

void ArtworkStore::coverFromBoxart(const GameEntry& game, quint64 generation) {
    // A console missing from the catalogue, or one with no box-art repository, ends the lookup
    // without a cover.
    const auto console = Console::find(game.consoleID);
    const auto repository = console ? boxartRepository(console->id) : std::nullopt;
    if (!repository) return finishCover(game.id, generation);
    const QString repo = *repository;
    // The callback keeps its own copy of the repository name; `list` is nullopt when neither the
    // cached file nor the API gave names.
    boxartList(repo, [this, game, generation, repo](const std::optional<QStringList>& list) {
        if (!coverCurrent(game.id, generation) || !list) return finishCover(game.id, generation);
        downloadBoxart(game, generation, repo);
    });
}

void ArtworkStore::downloadBoxart(const GameEntry& game, quint64 generation, const QString& repository) {
    // finishBoxartList inserts the index together with the list, so it is found here; a title with
    // no best match, or a name that does not form a valid URL, ends the lookup.
    const auto index = boxartIndex(repository);
    const auto name = index ? index->bestMatch(game.title.toString()) : std::nullopt;
    const QUrl url = name ? boxartURL(repository, *name) : QUrl();
    if (!url.isValid()) return finishCover(game.id, generation);
    const QUuid id = game.id;
    // The response callback and the decode callback each check the generation again, because
    // cancelCover or applyCrop may run between the steps.
    auto call = fetchData(url, [this, id, generation](std::optional<QByteArray> bytes) {
        if (!coverCurrent(id, generation) || !bytes) return finishCover(id, generation);
        // The bytes are copied so that the decode callback can write exactly what was received as
        // the cached box art.
        const QByteArray received = *bytes;
        thumbnailFromData(received, [this, id, generation, received](std::optional<QImage> image) {
            if (coverCurrent(id, generation) && image) {
                // Only a download that decodes as a picture is kept.
                writeQuietly(boxartFilePath(id), received);
                storeCover(*image, id);
            }
            finishCover(id, generation);
        });
    });
    // The handle is stored only after fetchData returns it; setLookupCall ignores it when this
    // lookup is no longer current.
    setLookupCall(id, generation, std::move(call));
}

void ArtworkStore::cancelCover(const QUuid& id) {
    // The cover leaves sight even when no lookup runs, which lets the budget pass in storeCover
    // evict a kept cover.
    coversInSight_.remove(id);
    const auto found = coverLookups_.constFind(id);
    // With nothing running, the attempt mark stays, so a finished lookup is not repeated.
    if (found == coverLookups_.constEnd()) return;
    if (found->call) found->call->cancel();
    bumpCover(id);
    // Clearing the attempt mark lets the next loadCover start over under the new generation.
    triedCovers_.remove(id);
}

void ArtworkStore::storeCover(const QImage& image, const QUuid& id) {
    // A replacement adds only the difference, and covers_.value gives a null image of 0 bytes for
    // a new id; for example, 1,228,800 bytes in place of 900,000 adds 328,800.
    coverBytes_ += image.sizeInBytes() - covers_.value(id).sizeInBytes();
    covers_.insert(id, image);
    touchCover(id);
    // Dropping a cover also forgets its attempt, so an evicted cover is looked up again the next
    // time it is asked for.
    const auto drop = [this](qsizetype at) {
        const QUuid dropped = coverOrder_.takeAt(at);
        coverBytes_ -= covers_.take(dropped).sizeInBytes();
        triedCovers_.remove(dropped);
    };
    while (coverOrder_.size() > kCoverLimit) drop(0);
    // Over the budget the least recently used cover that no view shows goes; the newest always stays.
    for (qsizetype at = 0; coverBytes_ > kCoverBudgetBytes && at < coverOrder_.size() - 1;) {
        // The scan starts at the oldest; removing at `at` shifts the next one into place, so `at`
        // only moves on a skip. With the order [A, B in sight, C, new] over budget, A goes, B is
        // skipped, C goes, and the scan stops before the new one even while still over.
        if (coversInSight_.contains(coverOrder_[at]))
            ++at;
        else
            drop(at);
    }
    Q_EMIT coversChanged();
}

void ArtworkStore::touchCover(const QUuid& id) {
    if (!covers_.contains(id)) return; // only a kept cover has a place in the order
    // Removing the one entry and appending it keeps a single place per id, moved to the end as
    // most recently used; [A, B, C] touched on A becomes [B, C, A].
    const qsizetype last = coverOrder_.lastIndexOf(id);
    if (last >= 0) coverOrder_.removeAt(last);
    coverOrder_.append(id);
}

// ---------------------------------------------------------------------------------------------------
// Box-art lists

std::optional<QStringList> ArtworkStore::cachedBoxartList(const QString& repository) const {
    const auto found = boxartLists_.constFind(repository);
    if (found == boxartLists_.constEnd()) return std::nullopt;
    return *found;
}

// Null when the repository's list has not been loaded in this run.
std::shared_ptr<const BoxartIndex> ArtworkStore::boxartIndex(const QString& repository) {
    const auto found = boxartIndexes_.constFind(repository);
    return found != boxartIndexes_.constEnd() ? *found : nullptr;
}

namespace {

// A list with its match index, both made off the main thread.
ArtworkStore::LoadedList indexed(std::optional<QStringList> names) {
    // A missing list gives both fields empty, which callers read as failure; otherwise the index
    // is built from the names before they are moved into the result.
    ArtworkStore::LoadedList loaded;
    if (!names) return loaded;
    loaded.index = std::make_shared<const BoxartIndex>(*names);
    loaded.names = std::move(names);
    return loaded;
}

} // namespace

void ArtworkStore::boxartList(const QString& repository, ListDone done) {
    // With the list in memory, `done` runs synchronously, before boxartList returns.
    if (const auto found = boxartLists_.constFind(repository); found != boxartLists_.constEnd()) {
        done(*found);
        return;
    }
    // Callers wait in a queue per repository: only the first starts the load, and finishBoxartList
    // answers every one of them with the same result.
    auto& waiters = listWaiters_[repository];
    waiters.push_back(std::move(done));
    if (waiters.size() > 1) return;
    // A list file younger than seven days, read, decoded and indexed off the main thread.
    const QString file = listFilePath(repository);
    // The clock is read on the main thread and passed in, so freshness is measured from the moment
    // of the request.
    const Date current = now();
    runInBackground(
        this,
        [file, current] {
            const QFileInfo info(file);
            if (!info.exists()) return LoadedList{};
            const QDateTime modified = info.lastModified();
            // A file 604,800 seconds old or older, or one whose time cannot be read, counts as
            // absent; a file modified 604,799 s ago is still used.
            if (!modified.isValid() || current.secondsSince(Date::fromDateTime(modified)) >= kListFreshSeconds)
                return LoadedList{};
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) return LoadedList{};
            // A file that does not decode also gives an empty result, which sends the load on to
            // the API.
            return indexed(decodeBoxartListFile(f.readAll()));
        },
        [this, repository](LoadedList loaded) {
            // A list read from disk finishes at once; otherwise the network is tried, and the
            // waiters stay queued throughout.
            if (loaded.names)
                finishBoxartList(repository, std::move(loaded));
            else
                fetchBoxartList(repository);
        });
}

void ArtworkStore::fetchBoxartList(const QString& repository) {
    const QString api = apiHost();
    const QByteArray base = "/repos/libretro-thumbnails/" + encodePathSegment(repository) + "/git/trees/";
    // The first request asks the API host for the repository's master tree; an address that does
    // not form answers every waiter with no list.
    const QUrl master = urlFrom(api, base + "master");
    if (!master.isValid()) return finishBoxartList(repository, {});
    fetchData(master, [this, repository, api, base](std::optional<QByteArray> body) {
        // The sha that namedBoxartsSha finds in the master tree is used; with no body or no sha,
        // the load ends with no list.
        const auto sha = body ? namedBoxartsSha(*body) : std::nullopt;
        // The sha comes from the answer: it is sent as one path segment, never as a path of its own.
        const QUrl folder = sha ? urlFrom(api, base + encodePathSegment(*sha)) : QUrl();
        if (!folder.isValid()) return finishBoxartList(repository, {});
        // The second request fetches the tree of that folder, and its body is where the names come
        // from.
        fetchData(folder, [this, repository](std::optional<QByteArray> body) {
            if (!body) return finishBoxartList(repository, {});
            // The tree is decoded, the list file written and the index made off the main thread.
            const QString file = listFilePath(repository);
            runInBackground(
                this,
                [tree = *body, file] {
                    auto names = boxartNamesFromTree(tree);
                    // The list file is written only when names were decoded, so a tree that does
                    // not decode writes nothing.
                    if (names) writeQuietly(file, encodeBoxartListFile(*names));
                    return indexed(std::move(names));
                },
                [this, repository](LoadedList loaded) { finishBoxartList(repository, std::move(loaded)); });
        });
    });
}

// Only a successful result is kept in memory, list and index together; a failure is not
// remembered, so a later boxartList tries again.
void ArtworkStore::finishBoxartList(const QString& repository, LoadedList loaded) {
    if (loaded.names) {
        boxartLists_.insert(repository, *loaded.names);
        boxartIndexes_.insert(repository, loaded.index);
    }
    // The waiters are taken out before any of them runs, so a callback that calls boxartList again
    // starts a fresh queue instead of joining this one.
    const std::vector<ListDone> waiters = listWaiters_.take(repository);
    for (const ListDone& done : waiters) done(loaded.names);
}

// ---------------------------------------------------------------------------------------------------
// Logos

void ArtworkStore::bumpLogo(const QString& id) {
    // Works the same way as for covers: a higher generation makes each callback in flight fail
    // logoCurrent, and the lookup entry goes at once.
    ++consoleGeneration_[id];
    logoLookups_.remove(id);
}

// The entry is erased only for the matching generation, and the signal is sent in every case.
void ArtworkStore::finishLogo(const QString& id, quint64 generation) {
    const auto found = logoLookups_.constFind(id);
    if (found != logoLookups_.constEnd() && *found == generation) logoLookups_.erase(found);
    Q_EMIT logoLookupFinished(id);
}

void ArtworkStore::loadConsoleImage(const Console& console) {
    const QString id = console.id;
    // A console is tried once per run, whether or not it got a logo; resetLogo clears the mark.
    if (consoleImages_.contains(id) || triedConsoles_.contains(id)) return;
    triedConsoles_.insert(id);
    const quint64 generation = consoleGeneration_.value(id);
    logoLookups_.insert(id, generation);
    const QString user = userLogoPath(id);
    const QString downloaded = downloadedLogoPath(id);
    decodeInBackground(
        [user, downloaded]() -> std::optional<QImage> {
            // The user's logo file is preferred to the downloaded one, and both are decoded with
            // kLogoMaxPixels as the limit.
            if (auto image = decodeImageFile(user, kLogoMaxPixels)) return image;
            return decodeImageFile(downloaded, kLogoMaxPixels);
        },
        [this, console, generation](std::optional<QImage> image) {
            if (!logoCurrent(console.id, generation)) return finishLogo(console.id, generation);
            if (image) {
                consoleImages_.insert(console.id, *image);
                Q_EMIT consoleImagesChanged();
                return finishLogo(console.id, generation);
            }
            // With no file, the candidate names from logoNames are tried, starting with the first.
            logoFromName(console, generation, logoNames(console.id), 0);
        });
}

void ArtworkStore::logoFromName(const Console& console, quint64 generation, const QStringList& names, int index) {
    // Ends when the lookup is stale or the names run out; with an empty list of names it ends at
    // once.
    if (!logoCurrent(console.id, generation) || index >= names.size()) return finishLogo(console.id, generation);
    const QUrl url = logoURL(names.at(index));
    // A name that does not form a URL, a failed download and bytes that do not decode each move on
    // to the next name.
    if (!url.isValid()) return logoFromName(console, generation, names, index + 1);
    fetchData(url, [this, console, generation, names, index](std::optional<QByteArray> bytes) {
        if (!logoCurrent(console.id, generation)) return finishLogo(console.id, generation);
        if (!bytes) return logoFromName(console, generation, names, index + 1);
        const QByteArray received = *bytes;
        decodeInBackground([received] { return decodeImage(received, kLogoMaxPixels); },
                           [this, console, generation, names, index, received](std::optional<QImage> image) {
                               if (!logoCurrent(console.id, generation)) return finishLogo(console.id, generation);
                               if (!image) return logoFromName(console, generation, names, index + 1);
                               // The downloaded bytes themselves are cached, and only once they
                               // have decoded.
                               writeQuietly(downloadedLogoPath(console.id), received);
                               consoleImages_.insert(console.id, *image);
                               Q_EMIT consoleImagesChanged();
                               finishLogo(console.id, generation);
                           });
    });
}

void ArtworkStore::setCustomLogo(const QString& imageFile, const Console& console, std::function<void(bool)> done) {
    // Decoded and encoded off the main thread, one request after another (the last one wins).
    const QString target = userLogoPath(console.id);
    runInBackground(
        this, imageWorker_,
        [imageFile, target]() -> std::optional<QImage> {
            // A file that does not decode, or a picture that encodes to no PNG bytes, reports
            // false and writes nothing.
            const auto image = decodeImageFile(imageFile, 0);
            if (!image) return std::nullopt;
            const QByteArray png = pngBytes(*image);
            if (png.isEmpty()) return std::nullopt;
            writeQuietly(target, png);
            return image;
        },
        [this, id = console.id, done = std::move(done)](std::optional<QImage> image) {
            if (image) {
                // A lookup still running for this console is now stale.
                bumpLogo(id);
                consoleImages_.insert(id, *image);
                Q_EMIT consoleImagesChanged();
            }
            // `done` is optional, and an empty function is not called.
            if (done) done(image.has_value());
        });
}

void ArtworkStore::resetLogo(const Console& console) {
    // The lookup is posted instead of run here, so it starts after this call returns, after the
    // bump and the cleared attempt mark, and goes to the downloaded cache or the network.
    QFile::remove(userLogoPath(console.id));
    consoleImages_.remove(console.id);
    triedConsoles_.remove(console.id);
    bumpLogo(console.id);
    Q_EMIT consoleImagesChanged();
    postTo(this, [this, console] { loadConsoleImage(console); });
}

bool ArtworkStore::hasCustomLogo(const Console& console) const { return Files::exists(userLogoPath(console.id)); }

QString ArtworkStore::chooseLogoMessage(const Console& console) {
    return format(localized(QStringLiteral("Choose a logo for %@ (a PNG with a transparent background looks best)")),
                  console.name);
}

// ---------------------------------------------------------------------------------------------------
// User covers, crop and tint

QString ArtworkStore::chooseCoverMessage(const GameEntry& game) {
    return format(localized(QStringLiteral("Choose a cover for %@")), game.title.toString());
}

std::function<void(std::optional<QImage>)> ArtworkStore::askToFrame(const GameEntry& game,
                                                                    std::function<void(bool)> done) {
    // A new UUID per request makes each one distinct, even for the same game and picture; a failed
    // decode sets no request and reports false.
    return [this, game, done = std::move(done)](std::optional<QImage> image) {
        if (image) setCropRequest(CropRequest{QUuid::createUuid(), game, *image, *image});
        if (done) done(image.has_value());
    };
}

void ArtworkStore::startCoverCrop(const QString& imageFile, const GameEntry& game, std::function<void(bool)> done) {
    const QString source = coverSourcePath(game.id);
    runInBackground(
        this, imageWorker_,
        [imageFile, source]() -> std::optional<QImage> {
            const auto image = decodeImageFile(imageFile, 0);
            if (!image) return std::nullopt;
            const QByteArray png = pngBytes(*image);
            // The source PNG is written only when encoding gave bytes, but the decoded picture
            // goes on to framing either way.
            if (!png.isEmpty()) writeQuietly(source, png);
            return image;
        },
        askToFrame(game, std::move(done)));
}

void ArtworkStore::reframeCover(const GameEntry& game, std::function<void(bool)> done) {
    // The saved source is decoded again; when there is none, the decode gives nothing and `done`
    // gets false.
    runInBackground(
        this, imageWorker_, [source = coverSourcePath(game.id)] { return decodeImageFile(source, 0); },
        askToFrame(game, std::move(done)));
}

void ArtworkStore::applyCrop(const QImage& cropped, const QUuid& id, std::function<void(bool)> done) {
    runInBackground(
        this, imageWorker_,
        [cropped, file = userCoverPath(id)]() -> std::optional<QImage> {
            const QByteArray png = pngBytes(cropped);
            if (png.isEmpty()) return std::nullopt;
            writeQuietly(file, png);
            // The PNG is written and then read back as a thumbnail, which is how loadCover reads
            // the same file; if that fails, the cropped picture itself is kept.
            return makeThumbnailFromFile(file).value_or(cropped);
        },
        [this, id, done = std::move(done)](std::optional<QImage> image) {
            if (image) {
                // A lookup still running for this game is now stale: its result must not replace this cover.
                bumpCover(id);
                // The tint is dropped before storing, so tint() computes it from the new picture.
                tintCache_.remove(id);
                storeCover(*image, id);
                // The square mark goes, and the signal is sent only when a mark was actually
                // removed.
                if (squareCovers_.remove(id)) Q_EMIT squareCoversChanged();
            }
            if (done) done(image.has_value());
        });
}

void ArtworkStore::resetCover(const GameEntry& game) {
    const QUuid id = game.id;
    QFile::remove(userCoverPath(id));
    QFile::remove(boxartFilePath(id));
    // All three files go, so the repeated lookup can only reach the application icon or a fresh
    // download.
    QFile::remove(coverSourcePath(id));
    tintCache_.remove(id);
    // covers_.take gives a null image of 0 bytes when no cover was kept, so the byte count stays
    // correct.
    coverBytes_ -= covers_.take(id).sizeInBytes();
    coverOrder_.removeAll(id);
    const bool wasSquare = squareCovers_.remove(id);
    triedCovers_.remove(id);
    bumpCover(id);
    Q_EMIT coversChanged();
    if (wasSquare) Q_EMIT squareCoversChanged();
    // Posted after the bump and the cleared attempt mark, so loadCover finds nothing in memory and
    // starts a lookup under the new generation.
    postTo(this, [this, game] { loadCover(game); });
}

bool ArtworkStore::hasUserCover(const QUuid& id) { return Files::exists(userCoverPath(id)); }

std::optional<QColor> ArtworkStore::tint(const QUuid& id) {
    // The tint is cached per game until applyCrop or resetCover clears it; a cover not in memory
    // gives nullopt and caches nothing, and a cover with no tint is computed again on each call.
    if (const auto found = tintCache_.constFind(id); found != tintCache_.constEnd()) return *found;
    const auto cover = covers_.constFind(id);
    if (cover == covers_.constEnd()) return std::nullopt;
    const auto colour = coverTint(*cover);
    if (colour) tintCache_.insert(id, *colour);
    return colour;
}

} // namespace quelm
